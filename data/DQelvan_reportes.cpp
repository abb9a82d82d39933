// The layouts' side of the report data module: the wiring of every layout's handlers, the value
// handlers that answer the layouts' variables, the function handlers that run the module's band
// functions for the layouts' scripts, and the description lines of the payroll groups and classes.
// The band functions are in a file per layout (DQelvan_conpl, _rcomp, _rresu, _cts).
#include "data/DQelvan.h"
#include "data/layouts/layouts.h"
#include "data/reportes_comunes.h"
#include "library/UGnLibre.h"
#include "platform/excel/object_model.h"
#include "platform/report/output.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/handover.h"

using namespace qelvan::reportes;

namespace {

// The program name that ValoresComunes answers for gStNomProg.
const char* const kPrograma = "VQelvan";

// The first value of a column over every row of the scratch dataset, joined by ", ".
std::string unirFilas(YClientDataSet& ds, const std::string& campo) {
    // The walk moves the dataset's own cursor and leaves it past the last row, so a caller that
    // needs its current row again must reposition it. A closed or empty dataset gives an empty
    // string.
    std::string r;
    if (!ds.Active()) return r;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        // The separator goes in front of a value once some text is there, so the rows ADMIN and
        // OBRA give "ADMIN, OBRA" with nothing trailing.
        if (!r.empty()) r += ", ";
        r += texto(ds, campo);
    }
    return r;
}

using Metodo = bool (TDtmQelvan::*)();
// Ties a name used by a layout's script to the band function that runs for it. The text must match
// what the script passes to callFunction, apart from case; the member's own name may change
// freely.
struct Funcion {
    const char* nombre;
    Metodo metodo;
};

// A script's call: the name compared without case with the layout's functions, in order.
void despachar(TDtmQelvan& dm, const std::vector<Funcion>& funciones, const std::string& llamada,
               rtl::Variant& resultado) {
    const std::string nombre = rtl::UpperCase(llamada);
    // The loop does not stop at a match, so the names within one table must differ, or several
    // functions would run and the last result would stay. An unknown name runs nothing and leaves
    // resultado as it came.
    for (const Funcion& f : funciones)
        if (nombre == rtl::UpperCase(f.nombre)) resultado = rtl::Variant((dm.*f.metodo)());
}

// Which kind of hand-over a file of the report engine is.
vcl::THandOverKind claseArchivo(const std::string& path) {
    // The preview mark is tested first, so a path that carries both marks counts as a preview. A
    // path with neither is an export.
    if (path.find("-preview") != std::string::npos) return vcl::THandOverKind::Preview;
    if (path.find("-printout") != std::string::npos) return vcl::THandOverKind::Printout;
    return vcl::THandOverKind::Export;
}

} // namespace

// ---- wiring

void TDtmQelvan::AsignarManejadoresReportes() {
    // The engine writes previews and printouts into the host's folder and hands every file over.
    report::setOutputFolder(vcl::OutputFolder());
    // The lambda captures nothing, so it does not depend on the lifetime of this module.
    report::setAnnouncer([](const std::string& path) { vcl::HandOverFile(path, claseArchivo(path)); });
    // Workbooks are handed over the same way when Excel becomes visible, unless whoever embeds the
    // program installed its own receiver.
    if (!excel::Settings().OnHandOver) {
        // The folder is filled in only while it is empty, so one chosen earlier is kept. When a
        // receiver is already installed, neither setting is touched.
        if (excel::Settings().OutputFolder.empty()) excel::Settings().OutputFolder = vcl::OutputFolder();
        excel::Settings().OnHandOver = [](const std::string& path) {
            vcl::HandOverFile(path, vcl::THandOverKind::Workbook);
        };
    }

    // Binds a member handler to this instance in the shape the engine calls. The closure keeps a
    // raw this, so the module must outlive any run that uses it; h is captured by value because it
    // is gone once valor returns.
    auto valor = [this](void (TDtmQelvan::*h)(const std::string&, rtl::Variant&)) {
        return [this, h](const std::string& n, rtl::Variant& v) { (this->*h)(n, v); };
    };
    // The same binding for script calls, which also carry a parameter list.
    auto funcion =
        [this](void (TDtmQelvan::*h)(const std::string&, const std::vector<rtl::Variant>&, rtl::Variant&)) {
            return [this, h](const std::string& n, const std::vector<rtl::Variant>& p, rtl::Variant& r) {
                (this->*h)(n, p, r);
            };
        };
    // The report components must already exist at this point, because their pointers are followed
    // at once.
    frxRptQelvan->Report.onGetValue = valor(&TDtmQelvan::frxRptQelvanGetValue);
    frxRptNmAbono->Report.onGetValue = valor(&TDtmQelvan::frxRptNmAbonoGetValue);
    frxRptNmConpl->Report.onGetValue = valor(&TDtmQelvan::frxRptNmConplGetValue);
    frxRptNmRcomp->Report.onGetValue = valor(&TDtmQelvan::frxRptNmRcompGetValue);
    frxRptNmRresu->Report.onGetValue = valor(&TDtmQelvan::frxRptNmRresuGetValue);
    frxRptNmRicts->Report.onGetValue = valor(&TDtmQelvan::frxRptNmRictsGetValue);
    frxRptNmMects->Report.onGetValue = valor(&TDtmQelvan::frxRptNmMectsGetValue);
    // The script calls of these five layouts are wired to the module. frxRptQelvan and
    // frxRptNmAbono receive only a value handler here.
    frxRptNmConpl->Report.onUserFunction = funcion(&TDtmQelvan::frxRptNmConplUserFunction);
    frxRptNmRcomp->Report.onUserFunction = funcion(&TDtmQelvan::frxRptNmRcompUserFunction);
    frxRptNmRresu->Report.onUserFunction = funcion(&TDtmQelvan::frxRptNmRresuUserFunction);
    frxRptNmRicts->Report.onUserFunction = funcion(&TDtmQelvan::frxRptNmRictsUserFunction);
    frxRptNmMects->Report.onUserFunction = funcion(&TDtmQelvan::frxRptNmMectsUserFunction);
}

// ---- value handlers

bool TDtmQelvan::ValoresComunes(const std::string& VarName, rtl::Variant& Value) {
    // The result tells the caller whether the name was answered. On false, Value has not been
    // touched and the layout's handler can try its own names. The comparison is exact, case
    // included, unlike the one in despachar.
    if (VarName == "gStDateFormat") {
        Value = rtl::Variant(rtl::FormatSettings().ShortDateFormat);
    } else if (VarName == "gSmCodEmpr") {
        // The application's Tag carries the company code; NombresDeLosContratos compares COD_EMPR
        // with the same number.
        Value = rtl::Variant(static_cast<int>(vcl::Application().Tag));
    } else if (VarName == "gStCodUsua") {
        // Without the shared library module the user code is answered as an empty string instead
        // of following a null pointer.
        Value = rtl::Variant(DtmGnLibre != nullptr ? DtmGnLibre->gStCodUsua : std::string());
    } else if (VarName == "gStNomProg") {
        Value = rtl::Variant(kPrograma);
    } else {
        return false;
    }
    return true;
}

void TDtmQelvan::frxRptQelvanGetValue(const std::string& VarName, rtl::Variant& Value) {
    // The common names are tried first because they need no report parameters. The rest depend on
    // the selection, so without parameters Value stays as the engine passed it.
    if (ValoresComunes(VarName, Value) || ParametrosReporte() == nullptr) return;
    const TSeleccionReporte f = SeleccionActual();
    // A true result means the name was one of the interval dates and Value is already set, so the
    // chain below must not run.
    if (fechasIntervalos(f, VarName, Value)) return;
    if (VarName == "gStPriInte")
        Value = rtl::Variant(f.TextoFecha(1, false) + " al " + f.TextoFecha(1, true));
    else if (VarName == "gStSegInte")
        Value = rtl::Variant(f.TextoFecha(2, false) + " al " + f.TextoFecha(2, true));
    else if (VarName == "gInCantEmpl1")
        Value = rtl::Variant(static_cast<int>(gInCantEmpl1));
    else if (VarName == "gInCantEmpl2")
        Value = rtl::Variant(static_cast<int>(gInCantEmpl2));
    else if (VarName == "gInVarEmpl")
        Value = rtl::Variant(static_cast<int>(gInVarEmpl));
    else if (VarName == "gDoPorEmpl")
        Value = rtl::Variant(gDoPorEmpl);
    else if (VarName == "gStTitulo")
        Value = rtl::Variant(f.acumulados ? "NOMINA - Reporte de Acumulados por Concepto"
                                          : "NOMINA - Reporte de Prenómina por Concepto");
    else if (VarName == "gStDescripcion")
        Value = rtl::Variant(f.titulo);
}

void TDtmQelvan::frxRptNmAbonoGetValue(const std::string& VarName, rtl::Variant& Value) {
    if (ValoresComunes(VarName, Value)) return;
    // Both names are answered from the row QryEntidades stands on at the moment of the call, so
    // the layout has to ask while the dataset is on the bank it is printing. A closed or empty
    // dataset gives code 0.
    if (VarName == "gTotal" || VarName == "gNroEmpleados") {
        // A bank whose code lies outside the table has no totals.
        const int e = QryEntidades.Active() && !QryEntidades.IsEmpty()
                          ? QryEntidades.FieldByName("COD_ENTI").AsInteger()
                          : 0;
        // The range check comes before either use of RcEntidad[e], which is indexed directly by
        // the bank code. The zero total given for an invalid code makes the layout's script hide
        // that bank's line.
        const bool valido = TRcEntidades::Valido(e);
        if (VarName == "gTotal")
            Value = rtl::Variant(valido ? static_cast<double>(RcEntidad[e].Total) : 0.0);
        else
            Value = rtl::Variant(valido ? RcEntidad[e].NroEmpleados : int16_t{0});
    } else if (VarName == "gDoTotalCheques") {
        Value = rtl::Variant(gDoTotalCheques);
    } else if (VarName == "gDoNroEmplCheques") {
        Value = rtl::Variant(gDoNroEmplCheques);
    } else if (VarName == "gStTitulo") {
        Value = rtl::Variant("RESUMEN DE ABONOS");
    } else if (VarName == "gStDescripcion") {
        // This is the one Abono name that needs the report parameters, for the period; the others
        // are answered without them. The \r puts the period on its own line below the description.
        if (ParametrosReporte() != nullptr)
            Value = rtl::Variant(gStDescAbono + "\r" + periodo(SeleccionActual()));
    } else if (VarName == "gStNitAbono") {
        Value = rtl::Variant(gStNitAbono);
    }
}

void TDtmQelvan::frxRptNmRcompGetValue(const std::string& VarName, rtl::Variant& Value) {
    if (ValoresComunes(VarName, Value) || ParametrosReporte() == nullptr) return;
    const TSeleccionReporte f = SeleccionActual();
    // The layout's script reads gDtFecIni1 to gDtFecFin2 through this handler, and this call is
    // the one that can answer them. They must be resolved before the script can place a row in an
    // interval.
    if (fechasIntervalos(f, VarName, Value)) return;
    if (VarName == "gStDescTitulo") Value = rtl::Variant(f.titulo);
}

void TDtmQelvan::frxRptNmRresuGetValue(const std::string& VarName, rtl::Variant& Value) {
    // The result can be ignored because no other names follow. The layout's remaining texts are
    // written straight into its memos by the band functions, so they never pass through here.
    ValoresComunes(VarName, Value);
}
void TDtmQelvan::frxRptNmRictsGetValue(const std::string& VarName, rtl::Variant& Value) {
    ValoresComunes(VarName, Value);
}
void TDtmQelvan::frxRptNmMectsGetValue(const std::string& VarName, rtl::Variant& Value) {
    ValoresComunes(VarName, Value);
}

// ---- function handlers

void TDtmQelvan::frxRptNmConplUserFunction(const std::string& MethodName, const std::vector<rtl::Variant>&,
                                           rtl::Variant& Result) {
    // The table is built anew for the call and the script's parameters are dropped, since a Metodo
    // takes none. A new band function needs an entry here as well as its declaration in the class.
    despachar(*this,
              {{"BeforePrintfrxRptNmConpl", &TDtmQelvan::BeforePrintfrxRptNmConpl},
               {"BeforePrintGrppHeadNmConpl", &TDtmQelvan::BeforePrintGrppHeadNmConpl},
               {"BeforeSumaryNmConpl", &TDtmQelvan::BeforeSumaryNmConpl}},
              MethodName, Result);
}

void TDtmQelvan::frxRptNmRcompUserFunction(const std::string& MethodName, const std::vector<rtl::Variant>&,
                                           rtl::Variant& Result) {
    // The comparative sums its rows in its own script and calls the module just once, at the start
    // of its summary.
    despachar(*this, {{"BeforeSumaryNmRcomp", &TDtmQelvan::BeforeSumaryNmRcomp}}, MethodName, Result);
}

void TDtmQelvan::frxRptNmRresuUserFunction(const std::string& MethodName, const std::vector<rtl::Variant>&,
                                           rtl::Variant& Result) {
    // These functions share the run state kept in DQelvan_rresu.cpp, so the script must call them
    // in band order: the start clears the sums, the rows add to them, the group prints them and
    // the summary closes the run.
    despachar(*this,
              {{"BeforePrintfrxRptNmRresu", &TDtmQelvan::BeforePrintfrxRptNmRresu},
               {"BeforeMasterData1RptNmRresu", &TDtmQelvan::BeforeMasterData1RptNmRresu},
               {"GrpBeforeRptNmRresuPrint", &TDtmQelvan::GrpBeforeRptNmRresuPrint},
               {"BeforeSumaryRresu", &TDtmQelvan::BeforeSumaryRresu}},
              MethodName, Result);
}

void TDtmQelvan::frxRptNmRictsUserFunction(const std::string& MethodName, const std::vector<rtl::Variant>&,
                                           rtl::Variant& Result) {
    despachar(*this,
              {{"BeforePageHeaderRptNmRicts", &TDtmQelvan::BeforePageHeaderRptNmRicts},
               {"BeforeMasterData1RptNmRicts", &TDtmQelvan::BeforeMasterData1RptNmRicts}},
              MethodName, Result);
}

void TDtmQelvan::frxRptNmMectsUserFunction(const std::string& MethodName, const std::vector<rtl::Variant>&,
                                           rtl::Variant& Result) {
    despachar(*this,
              {{"BeforePageHeaderRptNmMects", &TDtmQelvan::BeforePageHeaderRptNmMects},
               {"BeforeMasterData1RptNmMects", &TDtmQelvan::BeforeMasterData1RptNmMects},
               {"BeforerGrpFooterRptNmMects", &TDtmQelvan::BeforerGrpFooterRptNmMects},
               {"BeforeSumaryRptNmMects", &TDtmQelvan::BeforeSumaryRptNmMects}},
              MethodName, Result);
}

// ---- description lines

std::string TDtmQelvan::NombresDeLosContratos(const TSeleccionReporte& seleccion, const std::string& tabla,
                                              const std::string& codigo, const std::string& nombre,
                                              const rtl::Variant& inicio, const rtl::Variant& fin) {
    // The selection stays whole, as a subquery: its conditions keep their meaning, and only the
    // contracts of its rows name a group.
    Buscar("SELECT DISTINCT G." + nombre + " FROM " + tabla + " G WHERE G.COD_EMPR = " +
               std::to_string(vcl::Application().Tag) + " AND G." + codigo + " IN (SELECT C." + codigo + " " +
               desdeFrom(seleccion.guardada.sentencia) + ") ORDER BY G." + nombre,
           {inicio, fin});
    // The column is read by its bare name, without the G. prefix of the query. DISTINCT and ORDER
    // BY make the line list each name once and in order. The subquery takes C.codigo, so the
    // selection must give its contracts the alias C and the code column must have the same name in
    // both tables.
    return unirFilas(QryTemporal, nombre);
}
