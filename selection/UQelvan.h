#pragma once
// The parameters form of the report "Reporte Prenóm. o Acum. Inter-Fechas por Concepto": the data
// origin, two date intervals, the payroll types, the vacation options, the report kind and the
// choice "Llevar cantidad al reporte", on top of the base report form's session, company list,
// selection control and grid.
#include <cstdint>
#include <string>

#include "data/parametros_reporte.h"
#include "excel/UQelvanExcel.h"
#include "platform/rtl/datetime.h"
#include "platform/runtime/jxfecha.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/stdctrls.h"
#include "shell/UPARAREP.h"

// ---- unit globals
extern int16_t gSmPais;             // the current company's country (PAI_EMPR); 6 selects the country variant
extern int16_t gSmTipoReporte;      // the report kind, 0 to 6
extern std::string gStMascaraIdent; // as many "0" as the country's identification length

// Colours of the second interval's edits: editable (kind 0) and not.
inline constexpr vcl::TColor kColorIntervaloActivo = 0xFFFFFF;
inline constexpr vcl::TColor kColorIntervaloInactivo = 0xE9E9E9;

class TFrmQelvan : public TfrmFormaReporte,
                   public TQelvanExcel,
                   public IParametrosReporte,
                   public IFormaLibros {
    VCL_CLASS(TFrmQelvan, TfrmFormaReporte)
    explicit TFrmQelvan(vcl::TComponent* AOwner);
    ~TFrmQelvan() override;

    // ---- what the report data module reads of the form
    bool OrigenAcumulados() const override;
    std::string TextoFecha(int intervalo, bool final) const override;
    std::string Subtitulo() const override;
    int16_t Pais() const override { return gSmPais; }
    int16_t TipoReporte() const override { return gSmTipoReporte; }
    std::vector<std::string> NombresTiposNomina() const override;
    bool ConCesantias() const override;
    bool ConPrima() const override;
    bool VacacionesTiempo() const override;
    bool VacacionesDinero() const override;
    std::string SqlParafiscales(const std::string& conceptos) override { return sSqlParafiscales(conceptos); }
    void MostrarCantidadRegistros(const std::string& texto) override;

    // ---- what the workbooks read of the form
    TSeleccionLibro SeleccionLibro() override;
    int EleccionLlevarCantidad() const override;
    void AsignarLlevarCantidad(bool llevar) override { gBoLlevarCant = llevar; }

    // ---- controls
    vcl::TPanel* Panel1;
    vcl::TLabel* Label2;
    vcl::TComboBox* CmbBoxTabla;
    vcl::TGroupBox* GrpBoxPrimerIntervalo;
    vcl::TLabel* LblFecIni1;
    vcl::TLabel* LblFecFin1;
    vcl::TEdit* EdtFecIni1;
    vcl::TEdit* EdtFecFin1;
    TJxFecha* JxFecIni1;
    TJxFecha* JxFecFin1;
    vcl::TGroupBox* GrpBoxSegundoIntervalo;
    vcl::TLabel* LblFecIni2;
    vcl::TLabel* LblFecFin2;
    vcl::TEdit* EdtFecIni2;
    vcl::TEdit* EdtFecFin2;
    TJxFecha* JxFecIni2;
    TJxFecha* JxFecFin2;
    vcl::TGroupBox* grpTiposNomina;
    vcl::TCheckBox* chkNormal;
    vcl::TCheckBox* chkExtranomina;
    vcl::TCheckBox* chkAdicional;
    vcl::TCheckBox* chkDefinitiva;
    vcl::TCheckBox* chkCesantias;
    vcl::TCheckBox* chkVacaciones;
    vcl::TCheckBox* chkPrima;
    vcl::TCheckBox* chkPrimaExtra;
    vcl::TGroupBox* GroupBox1;
    vcl::TRadioButton* rbComparativo;
    vcl::TRadioButton* rbResAbonos;
    vcl::TRadioButton* rbControlPlanilla;
    vcl::TRadioButton* rbEmpleado;
    vcl::TRadioButton* rbResumen;
    vcl::TRadioButton* rbCTS;
    vcl::TRadioButton* rbVacaciones;
    vcl::TGroupBox* grpTipoVacac;
    vcl::TCheckBox* chkTiempo;
    vcl::TCheckBox* chkDinero;
    vcl::TRadioGroup* grpRgrLlevarCant;
    vcl::TLabel* LblCantidadRegistros;
    vcl::TSpeedButton* BtnExcel;

    // Read by the Excel export.
    bool gBoLlevarCant = false;

    // ---- handlers
    void FormCreate(vcl::TObject* Sender) override;
    void cmbEmpresaChange(vcl::TObject* Sender) override;
    void GroupBox1Click(vcl::TObject* Sender);
    void CmbBoxTablaChange(vcl::TObject* Sender);
    void chkVacacionesClick(vcl::TObject* Sender);
    void JxFecIni1Click(vcl::TObject* Sender);
    void JxFecFin1Click(vcl::TObject* Sender);
    void JxFecIni2Click(vcl::TObject* Sender);
    void JxFecFin2Click(vcl::TObject* Sender);
    void EdtFecIni1DblClick(vcl::TObject* Sender);
    void EdtFecFin1DblClick(vcl::TObject* Sender);
    void EdtFecIni2DblClick(vcl::TObject* Sender);
    void EdtFecFin2DblClick(vcl::TObject* Sender);
    void DBQbe1SetupParametros(vcl::TObject* Sender);
    void BitBtnCancelarClick(vcl::TObject* Sender) override;

    // ---- commands (UQelvan_comandos.cpp)
    void BitBtnPreliminClick(vcl::TObject* Sender);
    void BitBtnImprimirClick(vcl::TObject* Sender);
    void PresentacinPreliminar1Click(vcl::TObject* Sender);
    void Imprimir1Click(vcl::TObject* Sender);
    void PrepararPgina1Click(vcl::TObject* Sender);

    // ---- launchers (UQelvan_lanzadores.cpp): each prepares what its layout reads and starts it
    void ReporteComparativo(bool pBoImprimir);
    void ReporteResumenAbonos();
    void ReporteControlPlanilla();
    void ReporteResumen();
    void ReporteCtsDetallado();
    void ReporteCtsPorMetas();
    // The employee counts of the comparative: the selection's employees with values in each
    // interval, their variation and its percentage.
    void ContarEmpleadosLiquidados();
    // The per-bank and cheque totals of the payment summary over the open employee list.
    void TotalizarAbonos(rtl::TDateTime pDtFecIni, rtl::TDateTime pDtFecFin);

    // ---- operations
    // The quoted codes of the checked payroll types, in the order N, E, A, D, C, V, P, X.
    std::string TiposDeNominaSeleccionados() override;
    // The country of the current company (0 when it has no row or no country).
    int PaisEmpresa();
    // Rebuilds the main selection for the origin and the report kind and opens it empty.
    void ArmarSentenciaSeleccion();
    // Stops with the message of the first date edit that does not hold a date.
    void RevisarDatos();
    // The statement of the provision concepts of a selection statement (country 6 only).
    std::string sSqlParafiscales(const std::string& lSqlNmRpren);

    // The payroll-type boxes in the order of the code list.
    std::vector<vcl::TCheckBox*> CajasTiposNomina() const;
    // The report-kind buttons, kind 0 to 6.
    std::vector<vcl::TRadioButton*> BotonesTipoReporte() const;

private:
    void crearControles();
    void asignarComandos();
    // Reopens the main selection with the saved statement in the report's order.
    void reabrirSeleccion();
    // Shows a layout, or prints it while "Imprimir" runs; a layout that cannot run is refused.
    void lanzar(TfrxReport* reporte);
    // Starts the report of the chosen kind for "Preliminar" or "Imprimir".
    void lanzarReporteElegido(bool imprimir);
    bool imprimiendo_ = false;
    static void copiarFecha(TJxFecha* picker, vcl::TEdit* edit);
};

extern TFrmQelvan* FrmQelvan;
