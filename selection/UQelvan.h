#pragma once
// The parameters form of the report "Reporte Prenóm. o Acum. Inter-Fechas por Concepto": the data
// origin, two date intervals, the payroll types, the vacation options, the report kind and the
// choice "Llevar cantidad al reporte", on top of the base report form's session, company list,
// selection control and grid.
#include <cstdint>
#include <string>

#include "data/parametros_reporte.h"
#include "excel/UQelvanExcel.h"
#include "excel/forma_libros.h"
#include "platform/rtl/datetime.h"
#include "platform/runtime/jxfecha.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/stdctrls.h"
#include "shell/UPARAREP.h"

// Colours of the second interval's edits: editable (kind 0) and not.
inline constexpr vcl::TColor kColorIntervaloActivo = 0xFFFFFF;
inline constexpr vcl::TColor kColorIntervaloInactivo = 0xE9E9E9;

class TFrmQelvan : public TfrmFormaReporte, public TQelvanExcel, public IFormaLibros {
    VCL_CLASS(TFrmQelvan, TfrmFormaReporte)
    explicit TFrmQelvan(vcl::TComponent* AOwner);
    ~TFrmQelvan() override;

    // ---- the report's selection, for the data module, the launchers and the workbooks
    // The choices as the controls hold them now, what the company change read, and the statement
    // the data module saved at the last open of the main selection.
    TSeleccionReporte SeleccionReporte() override;
    void MostrarCantidadRegistros(const std::string& texto) override;
    // The captions of the checked payroll types, in the order of the descriptions: N, E, A, C, P, X, V, D.
    std::vector<std::string> NombresTiposNomina() const;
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

    // ---- launchers (UQelvan_lanzadores.cpp): each prepares what its layout reads of the selection
    // and starts it
    void ReporteComparativo(const TSeleccionReporte& seleccion, bool pBoImprimir);
    void ReporteResumenAbonos(const TSeleccionReporte& seleccion);
    void ReporteControlPlanilla(const TSeleccionReporte& seleccion);
    void ReporteResumen();
    void ReporteCtsDetallado(const TSeleccionReporte& seleccion);
    void ReporteCtsPorMetas(const TSeleccionReporte& seleccion);
    // The employee counts of the comparative: the selection's employees with values in each
    // interval, their variation and its percentage.
    void ContarEmpleadosLiquidados(const TSeleccionReporte& seleccion);
    // The per-bank and cheque totals of the payment summary over the open employee list.
    void TotalizarAbonos(const TSeleccionReporte& seleccion, rtl::TDateTime pDtFecIni,
                         rtl::TDateTime pDtFecFin);

    // ---- operations
    // The quoted codes of the checked payroll types, in the order N, E, A, D, C, V, P, X.
    std::string TiposDeNominaSeleccionados();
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
    // What the company change read and the report kind chosen, kept between reports.
    int16_t pais_ = 0; // the current company's country (PAI_EMPR)
    TTipoReporte tipoReporte_ = trComparativo;
    std::string mascaraIdent_; // as many "0" as the country's identification length
    int16_t codSueldo_ = 0;    // the company's basic-salary concept
    int16_t maxEntidad_ = 0;   // the company's highest bank entity code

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
