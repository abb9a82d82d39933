// The report launchers: each derives its own statements from the saved selection (its part from the
// first FROM, without an ordering), leaves in the data module what its layout prints, and starts it.
#include <set>

#include "data/DQelvan.h"
#include "data/layouts/layouts.h"
#include "data/sentencias_texto.h"
#include "library/UGnLibre.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/dialogs.h"
#include "selection/UQelvan.h"

namespace {

// The saved selection from its first FROM to its end, cut before its first ORDER BY.
std::string parteSeleccion(const TSeleccionReporte& seleccion) {
    std::string t = seleccion.guardada.sentencia;
    // The cut starts at the word FROM itself, so each launcher puts its own SELECT list in front
    // and its own ordering behind. "SELECT X FROM T WHERE A ORDER BY B" comes back as "FROM T
    // WHERE A ".
    const size_t from = qelvan::findOutsideQuotes(t, "FROM");
    // Without a saved selection there is nothing to derive from; the exception leaves the launcher
    // before it touches a dataset.
    if (from == qelvan::kNoEncontrado) throw rtl::Exception("No se ha realizado la selección");
    t = t.substr(from);
    const size_t order = qelvan::findOutsideQuotes(t, "ORDER BY");
    if (order != qelvan::kNoEncontrado) t = t.substr(0, order);
    return t;
}

int empresa() {
    // The company is read again at each call, so a statement runs for the one that is current at
    // that moment.
    return static_cast<int>(vcl::Application().Tag);
}

// Points a statement at the payroll table of the origin.
void tablaDelOrigen(YClientDataSet& ds, bool acumulados) {
    // Closed before the text changes, so that rows read with the previous statement do not stay
    // open under the new one.
    ds.Close();
    const std::string texto = ds.CommandText();
    // The swap works in both directions because the dataset keeps its text between reports. "FROM
    // NM_PRENO P" becomes "FROM NM_ACUMU P" for accumulated values, and the next launch from the
    // pre-payroll turns it back.
    ds.SetCommandText(acumulados ? qelvan::replaceOutsideQuotes(texto, "NM_PRENO", "NM_ACUMU")
                                 : qelvan::replaceOutsideQuotes(texto, "NM_ACUMU", "NM_PRENO"));
}

// Sets the employee list's statement and opens it for the first interval.
void abrirEmpleados(TDtmQelvan& dm, const std::string& sentencia, rtl::TDateTime fi, rtl::TDateTime ff) {
    YClientDataSet& q = dm.QryAcumEmpls;
    q.Close();
    q.SetCommandText(sentencia);
    DtmGnLibre->ReConsultar(q, {rtl::Variant::FromDateTime(fi), rtl::Variant::FromDateTime(ff)}, true);
    q.First();
}

// A concept code of the CTS parameters (QryNmParco), 0 when there are none or the field is empty.
int16_t conceptoCts(TDtmQelvan& dm, const char* campo) {
    // The null pointer test has to come first, since the other tests and the read use the field.
    // The result is cut to 16 bits, so a concept code must fit in an int16_t.
    const data::TField* f = dm.QryNmParco.FindField(campo);
    return static_cast<int16_t>(f == nullptr || f->IsNull() || dm.QryNmParco.IsEmpty() ? 0 : f->AsInteger());
}

} // namespace

// Last step of the launchers. It refuses a report whose object is null, whose layout cannot be
// obtained, or whose layout has no page or no bands; otherwise imprimiendo_ decides between
// printing and showing it.
void TFrmQelvan::lanzar(TfrxReport* reporte) {
    bool disponible = false;
    // A layout that fails to load is swallowed here on purpose: disponible stays false and the
    // user gets the same message as for an empty layout.
    if (reporte != nullptr) try {
            const report::Layout& l = reporte->Report.layout();
            disponible = l.page != nullptr && !l.page->bands.empty();
        } catch (const rtl::Exception&) {
        }
    if (!disponible) throw rtl::Exception("El formato de este reporte no está disponible en el programa");
    if (imprimiendo_)
        reporte->Report.print();
    else
        reporte->Report.showReport();
}

// ---- comparative

void TFrmQelvan::ContarEmpleadosLiquidados(const TSeleccionReporte& seleccion) {
    // Counts the employees paid in each of the two intervals by running one statement twice with
    // different dates, and leaves both counts, their difference and the percentage in the data
    // module for the comparative layout.
    TDtmQelvan& dm = *DtmQelvan;
    const bool acumulados = seleccion.acumulados;
    YClientDataSet& q = acumulados ? dm.QryEmplLiquA : dm.QryEmplLiquP;
    q.Close();
    q.SQL().Clear();
    // The LIQUIDADOS column is not read. Because of the GROUP BY the server returns one row per
    // employee, and the number of rows is the answer: three values of one employee and two of
    // another give 2.
    q.SQL().Add("SELECT COUNT(P.COD_EMPL)LIQUIDADOS");
    q.SQL().Add(acumulados ? "FROM NM_ACUMU P, NM_CONTR C" : "FROM NM_PRENO P, NM_CONTR C");
    q.SQL().Add("WHERE P.COD_EMPL = C.COD_EMPL");
    q.SQL().Add("  AND P.NRO_CONT = C.NRO_CONT");
    q.SQL().Add("  AND P.COD_EMPR = C.COD_EMPR");
    q.SQL().Add("  AND P.COD_EMPR = :COD_EMPR");
    q.SQL().Add("  AND P.COD_EMPL > 0");
    // The parenthesis is opened here and nothing added later closes it, so gStQuerySQL has to
    // bring the closing one.
    q.SQL().Add((acumulados ? "AND  (" : "  AND (") + dm.gStQuerySQL);
    q.SQL().Add("GROUP BY P.COD_EMPL");
    // The lines added above name only COD_EMPR, so the two dates of the interval can come only
    // from gStQuerySQL. Checking for them here gives a clear message before anything is sent to
    // the server.
    if (q.Params().FindParam("FecInic2") == nullptr || q.Params().FindParam("FecFina2") == nullptr)
        throw rtl::Exception("La selección no tiene el segundo intervalo: elija el reporte Comparativo y "
                             "realice la selección de nuevo");

    // The dates go to the server as date-time values, read from the edits in the short date format.
    auto contar = [&](int intervalo) {
        // The statement's parameters carry the names of the second interval in both passes; the
        // argument chooses whose dates go into them.
        q.Close();
        q.ParamByName("FecFina2").SetAsDateTime(rtl::StrToDate(seleccion.TextoFecha(intervalo, true)));
        q.ParamByName("cod_empr").SetAsInteger(empresa());
        q.ParamByName("FecInic2").SetAsDateTime(rtl::StrToDate(seleccion.TextoFecha(intervalo, false)));
        q.Open();
        return q.IsEmpty() ? 0 : q.RecordCount();
    };
    dm.gInCantEmpl1 = contar(1);
    q.Close();
    dm.gInCantEmpl2 = contar(2);
    // The variation is the second interval less the first: 40 employees and then 50 give 10, and a
    // fall gives a negative number.
    dm.gInVarEmpl = dm.gInCantEmpl2 - dm.gInCantEmpl1;
    dm.gDoPorEmpl = PorcentajeVariacion(dm.gInCantEmpl1, dm.gInCantEmpl2);
}

void TFrmQelvan::ReporteComparativo(const TSeleccionReporte& seleccion, bool pBoImprimir) {
    ContarEmpleadosLiquidados(seleccion);
    // The print flag is shared with the other launchers, so its earlier value is kept and put back
    // on both ways out. Otherwise one printed comparative would make the following reports print
    // instead of show.
    const bool antes = imprimiendo_;
    imprimiendo_ = pBoImprimir;
    try {
        lanzar(DtmQelvan->frxRptQelvan);
    } catch (...) {
        imprimiendo_ = antes;
        throw;
    }
    imprimiendo_ = antes;
}

// ---- payment summary

void TFrmQelvan::TotalizarAbonos(const TSeleccionReporte& seleccion, rtl::TDateTime pDtFecIni,
                                 rtl::TDateTime pDtFecFin) {
    // Walks the employee list, which must already be open, reads the net pay of each contract and
    // adds it to its bank (form G) or to the cheques (form C). Other payment forms enter no total.
    TDtmQelvan& dm = *DtmQelvan;
    dm.gDoTotalCheques = 0;
    dm.gDoNroEmplCheques = 0;
    dm.gInEntidadesFueraRango = 0;
    dm.RcEntidad.Reiniciar(seleccion.maxEntidad);
    // The net pay reads the table of the chosen origin.
    tablaDelOrigen(dm.QryAboEmpl, seleccion.acumulados);

    // Codes already met in this run. With a highest code of 4 and two payments to entity 9, the
    // first one clears entry 9 of anything an earlier report left there, and the second only adds.
    std::set<int> tocadas;
    YClientDataSet& e = dm.QryAcumEmpls;
    for (e.First(); !e.Eof(); e.Next()) {
        YClientDataSet& a = dm.QryAboEmpl;
        a.Close();
        a.ParamByName("COD_EMPR").SetAsInteger(empresa());
        a.ParamByName("COD_EMPL").SetAsFloat(e.FieldByName("COD_EMPL").AsFloat());
        a.ParamByName("NRO_CONT").SetAsString(e.FieldByName("NRO_CONT").AsString());
        a.ParamByName("FEC_INIC").SetAsDateTime(pDtFecIni);
        a.ParamByName("FEC_FINA").SetAsDateTime(pDtFecFin);
        a.Open();
        const data::TField& v = a.FieldByName("VAL_ACUM");
        // A contract without net pay in the interval adds 0 to the amount but still counts as one
        // employee.
        const double neto = a.IsEmpty() || v.IsNull() ? 0.0 : v.AsFloat();

        const std::string forma = rtl::Trim(e.FieldByName("FOR_PAGO").AsString());
        if (forma == "G") {
            const data::TField& c = e.FieldByName("DtfCodEnti");
            const int codigo = c.IsNull() ? 0 : c.AsInteger();
            // A transfer without an entity code is passed over and does not enter the warning's
            // count, which is for codes outside the table's range.
            if (codigo <= 0) continue;
            // The code is used as an index into RcEntidad, so it is checked before any access.
            if (!TRcEntidades::Valido(codigo)) {
                ++dm.gInEntidadesFueraRango;
                continue;
            }
            // Every entry the run touches starts from zero, also above the company's highest code.
            if (tocadas.insert(codigo).second && codigo > seleccion.maxEntidad)
                dm.RcEntidad[codigo] = TRcEntidad{};
            dm.RcEntidad[codigo].Total += neto;
            dm.RcEntidad[codigo].NroEmpleados = static_cast<int16_t>(dm.RcEntidad[codigo].NroEmpleados + 1);
        } else if (forma == "C") {
            dm.gDoTotalCheques += neto;
            dm.gDoNroEmplCheques += 1;
        }
    }
    // One message after the loop, with the count, instead of one for each payment.
    if (dm.gInEntidadesFueraRango > 0)
        vcl::ShowMessage(std::to_string(dm.gInEntidadesFueraRango) +
                         " pago(s) por transferencia tienen un código de entidad fuera del rango " +
                         std::to_string(TRcEntidades::kMinimo) + " a " +
                         std::to_string(TRcEntidades::kMaximo) +
                         " y no se incluyen en los totales por banco.");
}

void TFrmQelvan::ReporteResumenAbonos(const TSeleccionReporte& seleccion) {
    TDtmQelvan& dm = *DtmQelvan;
    // The statement and both dates are worked out first, so that a missing selection or an
    // unreadable date stops the report while the employee list is still as it was.
    const std::string t = parteSeleccion(seleccion);
    const rtl::TDateTime fi = rtl::StrToDate(seleccion.fechaInicio1),
                         ff = rtl::StrToDate(seleccion.fechaFin1);

    YClientDataSet& e = dm.QryAcumEmpls;
    e.Close();
    e.SQL().Clear();
    // DISTINCT reduces the many payroll values of a contract to one row. TotalizarAbonos adds the
    // net pay once per row, so repeated rows would multiply it.
    e.SQL().Add("SELECT DISTINCT P.COD_EMPL, P.NRO_CONT, C.COD_CCOS, C.FEC_INGR, C.FOR_PAGO  " + t +
                " ORDER BY P.COD_EMPL, P.NRO_CONT");
    e.ParamByName("FECINIC1").SetAsDateTime(fi);
    e.ParamByName("FECFINA1").SetAsDateTime(ff);
    e.Open();
    TotalizarAbonos(seleccion, fi, ff);

    const std::string nombres =
        dm.NombresDeLosContratos(seleccion, "NM_GPROT", "COD_GPRO", "NOM_GPRO",
                                 rtl::Variant::FromDateTime(fi), rtl::Variant::FromDateTime(ff));
    dm.gStDescAbono = rtl::AnsiUpperCase("PLANILLA " + seleccion.guardada.tiposNomina + " - " + nombres);
    // The label of the tax number depends on the country: RUC for country 6, NIT for the others.
    dm.gStNitAbono = std::string(seleccion.pais == 6 ? "RUC: " : "NIT: ") +
                     dm.QryGnEmpre.FieldByName("NIT_EMPR").AsString();
    lanzar(dm.frxRptNmAbono);
}

// ---- Control Planilla, Resumen, CTS

void TFrmQelvan::ReporteControlPlanilla(const TSeleccionReporte& seleccion) {
    // The names are in the SELECT list because the list is ordered by them, and SQL requires the
    // ordering columns of a SELECT DISTINCT to be selected.
    abrirEmpleados(*DtmQelvan,
                   "SELECT DISTINCT P.COD_EMPL, P.NRO_CONT, C.COD_CCOS, C.FEC_INGR, C.FOR_PAGO, B.NOM_EMPL, "
                   "B.APE_EMPL " +
                       parteSeleccion(seleccion) + " ORDER BY B.APE_EMPL, B.NOM_EMPL, P.COD_EMPL, P.NRO_CONT",
                   rtl::StrToDate(seleccion.fechaInicio1), rtl::StrToDate(seleccion.fechaFin1));
    lanzar(DtmQelvan->frxRptNmConpl);
}

void TFrmQelvan::ReporteResumen() {
    // Prepares no statement of its own: the layout runs on what the data module already holds.
    lanzar(DtmQelvan->frxRptNmRresu);
}

void TFrmQelvan::ReporteCtsDetallado(const TSeleccionReporte& seleccion) {
    TDtmQelvan& dm = *DtmQelvan;
    // The concept codes must be in the data module before the launch. This report uses the fields
    // ending in Rc and the one by cost centre those ending in Rm, so neither disturbs the other.
    dm.SmCodConcRc = conceptoCts(dm, "COD_CESA");
    dm.SmCodPri1Rc = conceptoCts(dm, "COD_PRI1");
    abrirEmpleados(dm,
                   "SELECT DISTINCT P.COD_EMPL, P.NRO_CONT, C.COD_CCOS, C.FEC_INGR, C.FOR_PAGO, B.NOM_EMPL, "
                   "B.APE_EMPL " +
                       parteSeleccion(seleccion) + " ORDER BY APE_EMPL,NOM_EMPL,COD_EMPL,NRO_CONT",
                   rtl::StrToDate(seleccion.fechaInicio1), rtl::StrToDate(seleccion.fechaFin1));
    tablaDelOrigen(dm.QryNmAcumPren, seleccion.acumulados);
    lanzar(dm.frxRptNmRicts);
}

void TFrmQelvan::ReporteCtsPorMetas(const TSeleccionReporte& seleccion) {
    TDtmQelvan& dm = *DtmQelvan;
    dm.SmCodConcRm = conceptoCts(dm, "COD_CESA");
    dm.SmCodPri1Rm = conceptoCts(dm, "COD_PRI1");
    // Both totals go back to zero at each launch, so that nothing is carried over from an earlier
    // run.
    dm.ExTotalRm = 0;
    dm.TotalMetaRm = 0;
    // Ordered by cost centre, so that the employees of one centre come together.
    abrirEmpleados(dm,
                   "SELECT DISTINCT P.COD_EMPL, P.NRO_CONT, C.COD_CCOS, C.FEC_INGR, C.FOR_PAGO " +
                       parteSeleccion(seleccion) + " ORDER BY COD_CCOS",
                   rtl::StrToDate(seleccion.fechaInicio1), rtl::StrToDate(seleccion.fechaFin1));
    tablaDelOrigen(dm.QryNmAcumPren, seleccion.acumulados);
    lanzar(dm.frxRptNmMects);
}
