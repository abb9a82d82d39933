// The band functions of the CTS layouts: detailed (frxRptNmRicts) and by goals (frxRptNmMects).
#include "data/DQelvan.h"
#include "data/reportes_comunes.h"
#include "library/UGnLibre.h"
#include "platform/rtl/sysutils.h"

using namespace qelvan::reportes;

namespace {

// The CTS semester that contains `d`; `prefijo` names the report.
std::string tituloSemestre(const std::string& prefijo, rtl::TDateTime d) {
    // The year alone is not enough, because the November semester crosses New Year. A date of 15
    // December 2023 reaches the last return and one of 10 February 2024 the first, and both give
    // "NOVIEMBRE 2023 - ABRIL 2024".
    int y = 0, m = 0, dd = 0;
    rtl::DecodeDate(d, y, m, dd);
    const int anio = y;
    if (m <= 4) return prefijo + "NOVIEMBRE " + std::to_string(anio - 1) + " - ABRIL " + std::to_string(anio);
    // Months 5 to 10 stay within one calendar year, so both ends of the title carry the same year.
    if (m <= 10) return prefijo + "MAYO " + std::to_string(anio) + " - OCTUBRE " + std::to_string(anio);
    return prefijo + "NOVIEMBRE " + std::to_string(anio) + " - ABRIL " + std::to_string(anio + 1);
}

} // namespace

// The semester comes from the start date of the selection alone; the end date plays no part in the
// title.
bool TDtmQelvan::BeforePageHeaderRptNmRicts() {
    textoMemo(frxRptNmRicts, "QRLlDescripcion", tituloSemestre("CTS SEMESTRE ", inicio1(SeleccionActual())));
    return true;
}

// Fills the band for the contract on which QryAcumEmpls stands. The order of the queries matters:
// the end date of the CTS row is a parameter of the base query and of the count of days not
// worked.
bool TDtmQelvan::BeforeMasterData1RptNmRicts() {
    TfrxReport* rpt = frxRptNmRicts;
    const TSeleccionReporte seleccion = SeleccionActual();
    const rtl::TDateTime ini = inicio1(seleccion), fin = fin1(seleccion);
    const rtl::Variant empresa(static_cast<int>(vcl::Application().Tag));
    const double empleado = numero(QryAcumEmpls, "COD_EMPL");
    const std::string contrato = QryAcumEmpls.FieldByName("NRO_CONT").AsString();
    // The values carry no names, so their order has to follow the parameters of the statement in
    // disenoConsultas: company, employee, contract, concept, then the two dates.
    DtmGnLibre->ReConsultar(QryNmAcumPren,
                            {empresa, rtl::Variant(empleado), rtl::Variant(contrato),
                             rtl::Variant(static_cast<int>(SmCodConcRc)), rtl::Variant::FromDateTime(ini),
                             rtl::Variant::FromDateTime(fin)});
    DtmGnLibre->ReConsultar(QryNmCuent,
                            {empresa, rtl::Variant(empleado), rtl::Variant(contrato), rtl::Variant("AFC")});
    const std::string moneda = texto(QryNmCuent, "TIP_MONE");
    // A currency other than PEN or USD, or none, blanks the memo, so the text of the previous
    // contract does not stay.
    textoMemo(rpt, "QRLMoneda", moneda == "PEN" ? "SOLES" : moneda == "USD" ? "DOLAR" : "");
    // When the period has no CTS row, both dates are 0, and the steps below receive that 0 as it
    // is.
    const rtl::TDateTime fecIni =
        QryNmAcumPren.IsEmpty() ? 0 : QryNmAcumPren.FieldByName("FEC_INIC").AsDateTime();
    const rtl::TDateTime fecFin =
        QryNmAcumPren.IsEmpty() ? 0 : QryNmAcumPren.FieldByName("FEC_FINA").AsDateTime();
    textoMemo(rpt, "QRLFechaInicial", rtl::DateToStr(fecIni));
    textoMemo(rpt, "QRLFechaFinal", rtl::DateToStr(fecFin));
    // Zero prints as an empty memo, but the number itself still enters the subtraction for
    // QRLGratificacion.
    double basico = numero(QryAcumEmpls, "DtfSueBasi");
    textoMemo(rpt, "QRLSueBasic", basico != 0 ? rtl::FormatFloat("#,##0.00", basico) : "");
    double asignacion = numero(QryAcumEmpls, "DtfConFij1");
    textoMemo(rpt, "QRLAsigFamil", asignacion != 0 ? rtl::FormatFloat("#,##0.00", asignacion) : "");
    textoMemo(rpt, "QRLEncargatura", "");
    textoMemo(rpt, "QRLGratificacion", "");
    double baseSueldo = 0;
    DtmGnLibre->ReConsultar(QryNmConce, {empresa, rtl::Variant(static_cast<int>(SmCodConcRc))});
    // The base is looked up just when the concept is marked "S" in man_base and the selection
    // names a salary concept; otherwise baseSueldo stays 0.
    if (texto(QryNmConce, "man_base") == "S" && seleccion.codSueldo != 0) {
        // The CTS concept goes to CON_LIQU and the salary concept to COD_CONC. Both are plain
        // integers, so swapping them would still run but sum other rows.
        DtmGnLibre->ReConsultar(QryNmBases, {empresa, rtl::Variant(empleado), rtl::Variant(contrato),
                                             rtl::Variant("C"), rtl::Variant::FromDateTime(fecFin),
                                             rtl::Variant(static_cast<int>(SmCodConcRc)),
                                             rtl::Variant(static_cast<int>(seleccion.codSueldo))});
        if (!QryNmBases.IsEmpty()) baseSueldo = numero(QryNmBases, "VAL_BASE");
    }
    const double total = numero(QryNmAcumPren, "VAL_TOTA");
    // What remains of the total once the known parts are removed: 3,500 less 2,800 basic, 100
    // allowance and 0 base prints 600.00.
    textoMemo(rpt, "QRLGratificacion",
              rtl::FormatFloat("#,##0.00", total - basico - asignacion - baseSueldo));
    textoMemo(rpt, "QRLBaseCts", rtl::FormatFloat("#,##0.00", total));
    textoMemo(rpt, "QRLDiasTrab", rtl::FormatFloat("#,##0.00", numero(QryNmAcumPren, "NUM_DIAS")));
    // Counted over the dates of the CTS row, which may differ from the range of the selection.
    const double noTrabajados = static_cast<double>(DiasNoTrabajados(empleado, contrato, fecIni, fecFin));
    textoMemo(rpt, "QRLDiasNTrab", rtl::FormatFloat("#,##0.00", noTrabajados));
    // Adds the days not worked to NUM_DIAR: 2 and 3 print 5.00.
    textoMemo(rpt, "QRLTardanzas",
              rtl::FormatFloat("#,##0.00", numero(QryNmAcumPren, "NUM_DIAR") + noTrabajados));
    const double aPagar = numero(QryNmAcumPren, "VAL_ACUM");
    textoMemo(rpt, "QRLCtsPagar", rtl::FormatFloat("#,##0.00", aPagar));
    // A running total across contracts; this band adds to it and does not reset it, so running it
    // twice for one contract would count that contract twice.
    ExValTotaRc += aPagar;
    return true;
}

bool TDtmQelvan::BeforePageHeaderRptNmMects() {
    textoMemo(frxRptNmMects, "QRLlDescripcion",
              tituloSemestre("CUADRO METAS CTS ", inicio1(SeleccionActual())));
    return true;
}

// Writes no memo: it adds the contract's CTS to TotalMetaRm, which the group footer prints and
// clears.
bool TDtmQelvan::BeforeMasterData1RptNmMects() {
    const TSeleccionReporte seleccion = SeleccionActual();
    const rtl::TDateTime ini = inicio1(seleccion), fin = fin1(seleccion);
    DtmGnLibre->ReConsultar(QryNmAcumPren,
                            {rtl::Variant(static_cast<int>(vcl::Application().Tag)),
                             rtl::Variant(numero(QryAcumEmpls, "COD_EMPL")),
                             rtl::Variant(QryAcumEmpls.FieldByName("NRO_CONT").AsString()),
                             rtl::Variant(static_cast<int>(SmCodConcRm)), rtl::Variant::FromDateTime(ini),
                             rtl::Variant::FromDateTime(fin)});
    TotalMetaRm += numero(QryNmAcumPren, "VAL_ACUM");
    return true;
}

// The group total must join ExTotalRm before it is cleared. With groups of 1,000 and 500 the
// footers print 1,000.00 and 500.00, and the summary prints 1,500.00.
bool TDtmQelvan::BeforerGrpFooterRptNmMects() {
    ExTotalRm += TotalMetaRm;
    textoMemo(frxRptNmMects, "QRLCts", rtl::FormatFloat("#,##0.00", static_cast<double>(TotalMetaRm)));
    // The code and name are those of the row on which QryAcumEmpls stands when the footer runs.
    textoMemo(frxRptNmMects, "QRLMeta",
              QryAcumEmpls.FieldByName("COD_CCOS").AsString() + " - " +
                  QryAcumEmpls.FieldByName("DtfNomCcos").AsString());
    TotalMetaRm = 0;
    return true;
}

// Clearing after printing lets the next run of the report start from zero.
bool TDtmQelvan::BeforeSumaryRptNmMects() {
    textoMemo(frxRptNmMects, "QRLCtsTotal", rtl::FormatFloat("#,##0.00", static_cast<double>(ExTotalRm)));
    ExTotalRm = 0;
    return true;
}
