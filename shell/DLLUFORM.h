#pragma once
// The generic capture dialog: the user queries a remote table with the selection control, finds a row
// by incremental search or by value and accepts it; the dialog copies chosen columns of that row into
// a list of values and, when a target dataset is set, into named fields of its current record.
#include <string>

#include "platform/rtl/classes.h"
#include "platform/runtime/jxcmbcodigo.h"
#include "platform/runtime/jxdbqbe.h"
#include "platform/runtime/tolvex_dbgrid.h"
#include "platform/runtime/vnavegador.h"
#include "platform/runtime/yclient_dataset.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/db.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"

// A lookup component that the dialog fills from the accepted row: LookUpField names the column and
// Valor receives its text.
class TCmpLookup : public vcl::TComponent {
    VCL_CLASS(TCmpLookup, vcl::TComponent)
    explicit TCmpLookup(vcl::TComponent* AOwner) : vcl::TComponent(AOwner) {}
    std::string LookUpField;
    std::string Valor;
};

class TCaptura : public vcl::TForm {
    VCL_CLASS(TCaptura, vcl::TForm)
    explicit TCaptura(vcl::TComponent* AOwner);
    ~TCaptura() override;

    std::unique_ptr<YClientDataSet> CdsTmp;
    vcl::TDataSource* Datos1;
    TTolvexDBgrid* DBGrid1;
    TVNavegador* VNavegador1;
    TJxCmbCodigo* CmbCampos;
    vcl::TEdit* edtBusqueda;
    vcl::TEdit* edtValor;
    vcl::TSpeedButton* SpeedButton1;
    TJXDBQbe* JXDBQbe1;
    vcl::TBitBtn* BitBtnAceptar;
    vcl::TBitBtn* BitBtn2;
    vcl::TBitBtn* BitBtn3;
    vcl::TLabel* LblCampo;
    vcl::TLabel* LblBusqueda;
    vcl::TLabel* LblValor;
    vcl::TPanel* PnlTolvex;
    vcl::TImage* ImgTolvex;
    vcl::TLabel* LblFabricante;
    vcl::TLabel* LblVersion;

    virtual void FormShow(vcl::TObject* Sender);
    virtual void BitBtnAceptarClick(vcl::TObject* Sender);
    virtual void Datos1DataChange(vcl::TObject* Sender);
    virtual void CdsTmpAfterOpen(data::TDataSet& DataSet);
    virtual void DBGrid1DblClick(vcl::TObject* Sender);
    virtual void CmbCamposClick(vcl::TObject* Sender);
    virtual void edtBusquedaKeyPress(vcl::TObject* Sender, char& Key);
    virtual void edtBusquedaChange(vcl::TObject* Sender);
    virtual void SpeedButton1Click(vcl::TObject* Sender);

    // The settings a caller gives the dialog.
    bool& Abrir() { return FBoAbrir; }
    rtl::TStringList& Valores() { return *FValores; }
    rtl::TStringList& Variables() { return *FVariables; }
    rtl::TStringList& Destino() { return *FDestino; }
    data::TDataSet*& DataSet() { return FDataSet; }

private:
    bool FBoAbrir = false;
    rtl::TStringList* FValores = nullptr;
    rtl::TStringList* FVariables = nullptr;
    rtl::TStringList* FDestino = nullptr;
    data::TDataSet* FDataSet = nullptr;

    // Moves to the first row whose column starts with (or equals) the text; false when the text does
    // not convert to the column's type.
    bool buscar(const std::string& campo, const std::string& valor, bool parcial);
};

extern TCaptura* Captura;

// Unit settings of the dialog.
extern bool gBoSeleccion;
extern std::string gStPermiteInsertar;
extern std::string gStPermiteEditar;
extern rtl::TStringList* gSlTitulos;
extern TCmpLookup* gCmpLookup;
extern std::string gStBusquedaAnterior;
