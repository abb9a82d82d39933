#pragma once
// The Excel export of the parameters form: a session with a new Excel instance holding one workbook
// with one worksheet, the cell writer and reader, the cell cursor the builders walk the sheet with, the
// export command and the three workbook builders ("Control Planilla", "Empleado", "CTS").
//
// TFrmQelvan inherits this class; the builders take the report's selection as a value and read the
// report data module through DtmQelvan.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "data/parametros_reporte.h"
#include "platform/excel/wrappers.h"

namespace vcl {
class TObject;
}

// Colours of the workbooks (Excel colour numbers).
inline constexpr int kColorBlanco = 0xFFFFFF;
inline constexpr int kColorPlata = 0xC0C0C0;
inline constexpr int kColorAzulMarino = 0x800000;

// The last column the cell cursor may address: LetraColumna stops at ZZ.
inline constexpr int kUltimaColumnaExcel = 702;
// The last row the cell cursor may address: rows are counted in 16 bits.
inline constexpr int kUltimaFilaExcel = 32767;

// The part of a saved selection statement that the workbooks build on: from its first "FROM" (the
// whole text when there is none) to just before its first "ORDER BY", ending in a blank so that what
// is appended stays a word of its own. Quoted literals are never searched.
std::string colaDeSeleccion(const std::string& pStSentencia);

class TQelvanExcel {
public:
    TQelvanExcel();
    virtual ~TQelvanExcel();
    TQelvanExcel(const TQelvanExcel&) = delete;
    TQelvanExcel& operator=(const TQelvanExcel&) = delete;

    // ---- session
    int LCID = 0; // locale identifier of the automation calls; nothing assigns it
    std::unique_ptr<excel::TExcelApplication> FExcelApplication;
    std::unique_ptr<excel::TExcelWorkbook> FExcelWorkbook;
    std::unique_ptr<excel::TExcelWorksheet> FExcelWorksheet;

    // Starts a new Excel instance with one new workbook and connects the three wrappers. A failure is
    // raised as "Error al Conectarse a Excel: " and its cause; nothing stays connected then.
    void ConectarExcel();
    // Shows Excel with the workbook and releases the wrappers; the instance stays with the user.
    virtual void DesconectarExcel();

    // "A" to "ZZ" for columns 1 to 702; below 1 "A", above 702 "ZZ".
    std::string LetraColumna(int pInColumna) const;

    // Writes one cell (pBoCombinar false; pStCeldaFinal is ignored) or merges the range from pStCelda
    // to pStCeldaFinal, centres it and writes it. pStTipo: "T" text (number format of as many "0" as
    // the trimmed value has characters), "F" date in the short date format, "D" decimal (single cells
    // only), anything else the value as text.
    void EscribirCelda(const std::string& pStCelda, int pInColorFondo, int pInColorLetra, bool pBoNegrita,
                       const std::string& pStValor, const std::string& pStTipo, bool pBoCombinar,
                       const std::string& pStCeldaFinal);
    // The text Excel displays in the cell.
    std::string LeerCelda(const std::string& pStCelda);

    // ---- cell cursor of the builders
    int16_t SmColumna = 0; // current column, 1 for A
    int16_t SmFila = 0;    // current row
    // The address of the current cell; then the current column moves one to the right.
    std::string SiguienteCelda();
    // The same step for the "CTS" builder.
    std::string SiguienteCeldaCts();
    // Moves the current column by pSmDesplazamiento, then gives the address of the current cell.
    std::string DesplazarCelda(int16_t pSmDesplazamiento);

    // ---- export command and builders (compiled with the parameters form)
    // Click of BtnExcel: checks the selection and the "Llevar cantidad al reporte" choice, warns,
    // shows the wait cursor and runs the builder of the report kind on the form's selection.
    void BtnExcelClick(vcl::TObject* Sender);
    void ExcelControlPlanilla(const TSeleccionReporte& seleccion);
    void ExcelEmpleado(const TSeleccionReporte& seleccion);
    void ExcelCts(const TSeleccionReporte& seleccion);

protected:
    // A single cell in the navy font: EscribirCelda without merging.
    void escribir(const std::string& pStCelda, int pInColorFondo, const std::string& pStValor,
                  const std::string& pStTipo = "", bool pBoNegrita = true);
    // Runs `cuerpo` with the session open: DesconectarExcel runs afterwards, also when it raises.
    void conSesionExcel(const std::function<void()>& cuerpo);
    // The address of the cell cursor, refused with a clear message outside the sheet's reach.
    std::string direccionActual() const;

private:
    // ---- the steps of ExcelControlPlanilla (excel_control_planilla.cpp), over the workbook being built
    struct PlanillaEnCurso;
    void planillaEncabezado(const PlanillaEnCurso& p);
    void planillaSentencias(PlanillaEnCurso& p);
    void planillaColumnasConceptos(PlanillaEnCurso& p);
    void planillaColumnasProvisiones(PlanillaEnCurso& p);
    void planillaReiniciarBancos(PlanillaEnCurso& p);
    void planillaFilasEmpleados(PlanillaEnCurso& p);
    void planillaFilaEmpleado(PlanillaEnCurso& p);
    long double planillaPasada(PlanillaEnCurso& p, int desde, int hasta);
    void planillaSuma(PlanillaEnCurso& p, int columna, long double suma);
    void planillaProvisionesEmpleado(PlanillaEnCurso& p);
    void planillaPago(PlanillaEnCurso& p, long double neto);
    void planillaTotales(PlanillaEnCurso& p);
    void planillaResumenPagos(PlanillaEnCurso& p);
    // The column of a concept code in row 7, from `desde` up to `hasta` (excluded); 0 when none.
    int columnaDeConcepto(int codigo, int desde, int hasta);
};
