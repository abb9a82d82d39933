// The layouts' side of the report data module: the value handlers that answer the layouts'
// variables, the function handlers that run the module's band functions for the layouts' scripts,
// and those band functions (Control Planilla, country-6 comparative, Resumen, CTS), with the payroll
// computations over one contract that the CTS report uses.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "data/DQelvan.h"
#include "data/layouts/layouts.h"
#include "data/parametros_reporte.h"
#include "data/reescritura.h"
#include "data/sentencias_texto.h"
#include "library/UGnLibre.h"
#include "platform/excel/object_model.h"
#include "platform/report/output.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/handover.h"

namespace {

// ---- Control Planilla: column tables and totals of the running report

struct TRcLinea {
    std::string QRLabel;
    int32_t Concepto = 0;
    double Valor = 0;
};

constexpr int kLineas = 2;
constexpr int kColumnas = 30;

// A [1..2, 1..30] table of cells; an index outside it is refused, never written.
class TablaLineas {
public:
    TRcLinea& operator()(int r, int c) {
        if (r < 1 || r > kLineas || c < 1 || c > kColumnas)
            throw rtl::ERangeError("La columna " + std::to_string(c) + " de la línea " + std::to_string(r) +
                                   " está fuera de las " + std::to_string(kColumnas) +
                                   " columnas del reporte");
        return celdas_[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)];
    }
    void Limpiar(int r) {
        for (TRcLinea& c : celdas_[static_cast<size_t>(r - 1)])
            c = TRcLinea{};
    }
    void Limpiar() {
        for (int r = 1; r <= kLineas; ++r)
            Limpiar(r);
    }

private:
    std::array<std::array<TRcLinea, kColumnas>, kLineas> celdas_{};
};

TablaLineas RcColumnas;
TablaLineas RcValores;
TablaLineas RcTotales;
int16_t gSmCantIngresos = 0;
int16_t gSmCantEgresos = 0;
int16_t gSmColTotales = 0;
int16_t gSmColAportes = 0;
long double gExTotBasico = 0;
long double gExTotAsfa = 0;
long double gExTotProVari = 0;
long double gExTotDiaNo = 0;
int32_t gInTotRegistros = 0;

// ---- Resumen: run state

long double gExNroEmpl = 0;
long double gExEmplAnt = -1;
long double gExMonto = 0;
long double gExTotGrupo = 0;
long double gExTotPagar = 0;
long double gExDiasTrab = 0;
long double gExMinTard = 0;
int32_t gInCantVariables = 1;
constexpr int kVariables = 20;
std::array<std::string, kVariables> gStVariables;
std::array<long double, kVariables> gExVariables{};

// A slot of the Resumen variables; the cursor never leaves the 20 slots.
long double& variable(int slot) {
    return gExVariables[static_cast<size_t>(std::clamp(slot, 1, kVariables) - 1)];
}
std::string& nombreVariable(int slot) {
    return gStVariables[static_cast<size_t>(std::clamp(slot, 1, kVariables) - 1)];
}

// ---- helpers

const char* const kPrograma = "VQelvan";

// The date of an interval's start or end as the selection holds it.
rtl::TDateTime fechaDe(const TSeleccionReporte& s, int intervalo, bool final) {
    return rtl::StrToDate(s.TextoFecha(intervalo, final));
}

// The four interval dates of the selection as the layouts' date variables; false for any other name.
bool fechasIntervalos(const TSeleccionReporte& s, const std::string& VarName, rtl::Variant& Value) {
    int intervalo = 0;
    bool final = false;
    if (VarName == "gDtFecIni1")
        intervalo = 1;
    else if (VarName == "gDtFecFin1")
        intervalo = 1, final = true;
    else if (VarName == "gDtFecIni2")
        intervalo = 2;
    else if (VarName == "gDtFecFin2")
        intervalo = 2, final = true;
    if (intervalo == 0) return false;
    Value = rtl::Variant::FromDateTime(fechaDe(s, intervalo, final));
    return true;
}

rtl::TDateTime inicio1(const TSeleccionReporte& s) {
    return fechaDe(s, 1, false);
}
rtl::TDateTime fin1(const TSeleccionReporte& s) {
    return fechaDe(s, 1, true);
}

// "Periodo : MARZO 2024" for the start of interval 1.
std::string periodo(const TSeleccionReporte& s) {
    const rtl::TDateTime d = inicio1(s);
    return "Periodo : " + rtl::AnsiUpperCase(rtl::FormatDateTime("mmmm", d)) + " " +
           rtl::FormatDateTime("yyyy", d);
}

double numero(const data::TDataSet& ds, const std::string& campo) {
    const data::TField* f = ds.FindField(campo);
    return f == nullptr || f->IsNull() ? 0.0 : f->AsFloat();
}

std::string texto(const data::TDataSet& ds, const std::string& campo) {
    const data::TField* f = ds.FindField(campo);
    return f == nullptr || f->IsNull() ? std::string() : rtl::Trim(f->AsString());
}

// The first value of a column over every row of the scratch dataset, joined by ", ".
std::string unirFilas(YClientDataSet& ds, const std::string& campo) {
    std::string r;
    if (!ds.Active()) return r;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        if (!r.empty()) r += ", ";
        r += texto(ds, campo);
    }
    return r;
}

// The saved selection from its first FROM, cut before ORDER BY, with a select list in front.
std::string desdeFrom(const std::string& sentencia) {
    std::string t = sentencia;
    const size_t from = qelvan::findOutsideQuotes(t, "FROM");
    if (from != qelvan::kNoEncontrado) t = t.substr(from);
    const size_t order = qelvan::findOutsideQuotes(t, "ORDER BY");
    if (order != qelvan::kNoEncontrado) t = t.substr(0, order);
    return t;
}

void textoMemo(TfrxReport* rpt, const std::string& memo, const std::string& valor) {
    if (report::Memo* m = rpt->Report.findMemo(memo)) m->setText(valor);
}
std::string textoMemo(TfrxReport* rpt, const std::string& memo) {
    report::Memo* m = rpt->Report.findMemo(memo);
    return m ? m->text() : std::string();
}
void verObjeto(TfrxReport* rpt, const std::string& nombre, bool visible) {
    if (report::ReportObject* o = rpt->Report.findObject(nombre)) o->setVisible(visible);
}

// The title of a concept type.
std::string tituloTipo(const std::string& tip) {
    if (tip == "I") return "INGRESOS";
    if (tip == "A") return "APORTES";
    return "DESCUENTOS";
}

// The CTS semester that contains `d`; `prefijo` names the report.
std::string tituloSemestre(const std::string& prefijo, rtl::TDateTime d) {
    int y = 0, m = 0, dd = 0;
    rtl::DecodeDate(d, y, m, dd);
    const int anio = y;
    if (m <= 4) return prefijo + "NOVIEMBRE " + std::to_string(anio - 1) + " - ABRIL " + std::to_string(anio);
    if (m <= 10) return prefijo + "MAYO " + std::to_string(anio) + " - OCTUBRE " + std::to_string(anio);
    return prefijo + "NOVIEMBRE " + std::to_string(anio) + " - ABRIL " + std::to_string(anio + 1);
}

using Metodo = bool (TDtmQelvan::*)();
struct Funcion {
    const char* nombre;
    Metodo metodo;
};

// A script's call: the name compared without case with the layout's functions, in order.
void despachar(TDtmQelvan& dm, const std::vector<Funcion>& funciones, const std::string& llamada,
               rtl::Variant& resultado) {
    const std::string nombre = rtl::UpperCase(llamada);
    for (const Funcion& f : funciones)
        if (nombre == rtl::UpperCase(f.nombre)) resultado = rtl::Variant((dm.*f.metodo)());
}

// Which kind of hand-over a file of the report engine is.
vcl::THandOverKind claseArchivo(const std::string& path) {
    if (path.find("-preview") != std::string::npos) return vcl::THandOverKind::Preview;
    if (path.find("-printout") != std::string::npos) return vcl::THandOverKind::Printout;
    return vcl::THandOverKind::Export;
}

} // namespace

// ---- wiring

void TDtmQelvan::AsignarManejadoresReportes() {
    // The engine writes previews and printouts into the host's folder and hands every file over.
    report::setOutputFolder(vcl::OutputFolder());
    report::setAnnouncer([](const std::string& path) { vcl::HandOverFile(path, claseArchivo(path)); });
    // Workbooks are handed over the same way when Excel becomes visible, unless whoever embeds the
    // program installed its own receiver.
    if (!excel::Settings().OnHandOver) {
        if (excel::Settings().OutputFolder.empty()) excel::Settings().OutputFolder = vcl::OutputFolder();
        excel::Settings().OnHandOver = [](const std::string& path) {
            vcl::HandOverFile(path, vcl::THandOverKind::Workbook);
        };
    }

    auto valor = [this](void (TDtmQelvan::*h)(const std::string&, rtl::Variant&)) {
        return [this, h](const std::string& n, rtl::Variant& v) { (this->*h)(n, v); };
    };
    auto funcion =
        [this](void (TDtmQelvan::*h)(const std::string&, const std::vector<rtl::Variant>&, rtl::Variant&)) {
            return [this, h](const std::string& n, const std::vector<rtl::Variant>& p, rtl::Variant& r) {
                (this->*h)(n, p, r);
            };
        };
    frxRptQelvan->Report.onGetValue = valor(&TDtmQelvan::frxRptQelvanGetValue);
    frxRptNmAbono->Report.onGetValue = valor(&TDtmQelvan::frxRptNmAbonoGetValue);
    frxRptNmConpl->Report.onGetValue = valor(&TDtmQelvan::frxRptNmConplGetValue);
    frxRptNmRcomp->Report.onGetValue = valor(&TDtmQelvan::frxRptNmRcompGetValue);
    frxRptNmRresu->Report.onGetValue = valor(&TDtmQelvan::frxRptNmRresuGetValue);
    frxRptNmRicts->Report.onGetValue = valor(&TDtmQelvan::frxRptNmRictsGetValue);
    frxRptNmMects->Report.onGetValue = valor(&TDtmQelvan::frxRptNmMectsGetValue);
    frxRptNmConpl->Report.onUserFunction = funcion(&TDtmQelvan::frxRptNmConplUserFunction);
    frxRptNmRcomp->Report.onUserFunction = funcion(&TDtmQelvan::frxRptNmRcompUserFunction);
    frxRptNmRresu->Report.onUserFunction = funcion(&TDtmQelvan::frxRptNmRresuUserFunction);
    frxRptNmRicts->Report.onUserFunction = funcion(&TDtmQelvan::frxRptNmRictsUserFunction);
    frxRptNmMects->Report.onUserFunction = funcion(&TDtmQelvan::frxRptNmMectsUserFunction);
}

// ---- value handlers

bool TDtmQelvan::ValoresComunes(const std::string& VarName, rtl::Variant& Value) {
    if (VarName == "gStDateFormat") {
        Value = rtl::Variant(rtl::FormatSettings().ShortDateFormat);
    } else if (VarName == "gSmCodEmpr") {
        Value = rtl::Variant(static_cast<int>(vcl::Application().Tag));
    } else if (VarName == "gStCodUsua") {
        Value = rtl::Variant(DtmGnLibre != nullptr ? DtmGnLibre->gStCodUsua : std::string());
    } else if (VarName == "gStNomProg") {
        Value = rtl::Variant(kPrograma);
    } else {
        return false;
    }
    return true;
}

void TDtmQelvan::frxRptQelvanGetValue(const std::string& VarName, rtl::Variant& Value) {
    if (ValoresComunes(VarName, Value) || ParametrosReporte() == nullptr) return;
    const TSeleccionReporte f = SeleccionActual();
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
    if (VarName == "gTotal" || VarName == "gNroEmpleados") {
        // A bank whose code lies outside the table has no totals.
        const int e = QryEntidades.Active() && !QryEntidades.IsEmpty()
                          ? QryEntidades.FieldByName("COD_ENTI").AsInteger()
                          : 0;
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
        if (ParametrosReporte() != nullptr)
            Value = rtl::Variant(gStDescAbono + "\r" + periodo(SeleccionActual()));
    } else if (VarName == "gStNitAbono") {
        Value = rtl::Variant(gStNitAbono);
    }
}

void TDtmQelvan::frxRptNmConplGetValue(const std::string& VarName, rtl::Variant& Value) {
    if (ValoresComunes(VarName, Value)) return;
    if (VarName == "gStTitulo") {
        Value = rtl::Variant("CONTROL PLANILLAS");
    } else if (VarName == "gStDescripcion") {
        if (ParametrosReporte() != nullptr)
            Value = rtl::Variant(gStDescConpl + "\r" + periodo(SeleccionActual()));
    } else if (VarName.size() >= 4 && VarName[0] == 'g' && (VarName[1] == '1' || VarName[1] == '2') &&
               VarName[2] == '_') {
        int c = 0;
        if (rtl::TryStrToInt(VarName.substr(3), c) && std::to_string(c) == VarName.substr(3) && c >= 1 &&
            c <= kColumnas)
            Value = rtl::Variant(RcValores(VarName[1] - '0', c).QRLabel);
    }
}

void TDtmQelvan::frxRptNmRcompGetValue(const std::string& VarName, rtl::Variant& Value) {
    if (ValoresComunes(VarName, Value) || ParametrosReporte() == nullptr) return;
    const TSeleccionReporte f = SeleccionActual();
    if (fechasIntervalos(f, VarName, Value)) return;
    if (VarName == "gStDescTitulo") Value = rtl::Variant(f.titulo);
}

void TDtmQelvan::frxRptNmRresuGetValue(const std::string& VarName, rtl::Variant& Value) {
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
    despachar(*this,
              {{"BeforePrintfrxRptNmConpl", &TDtmQelvan::BeforePrintfrxRptNmConpl},
               {"BeforePrintGrppHeadNmConpl", &TDtmQelvan::BeforePrintGrppHeadNmConpl},
               {"BeforeSumaryNmConpl", &TDtmQelvan::BeforeSumaryNmConpl}},
              MethodName, Result);
}

void TDtmQelvan::frxRptNmRcompUserFunction(const std::string& MethodName, const std::vector<rtl::Variant>&,
                                           rtl::Variant& Result) {
    despachar(*this, {{"BeforeSumaryNmRcomp", &TDtmQelvan::BeforeSumaryNmRcomp}}, MethodName, Result);
}

void TDtmQelvan::frxRptNmRresuUserFunction(const std::string& MethodName, const std::vector<rtl::Variant>&,
                                           rtl::Variant& Result) {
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
    return unirFilas(QryTemporal, nombre);
}

// ---- Control Planilla

bool TDtmQelvan::BeforePrintfrxRptNmConpl() {
    TfrxReport* rpt = frxRptNmConpl;
    const TSeleccionReporte seleccion = SeleccionActual();
    // Tax identifier.
    if (rpt->Report.findMemo("QryGnEmpreNIT_EMPR") != nullptr)
        textoMemo(rpt, "QryGnEmpreNIT_EMPR",
                  std::string(seleccion.pais == 6 ? "RUC: " : "NIT: ") + texto(QryGnEmpre, "NIT_EMPR"));
    const rtl::Variant ini = rtl::Variant::FromDateTime(inicio1(seleccion));
    const rtl::Variant fin = rtl::Variant::FromDateTime(fin1(seleccion));

    gSmCantIngresos = gSmCantEgresos = gSmColAportes = 0;
    gInTotRegistros = 0;
    gExTotBasico = gExTotAsfa = gExTotProVari = gExTotDiaNo = 0;
    RcColumnas.Limpiar();
    RcTotales.Limpiar();
    RcValores.Limpiar();

    // Payroll description.
    gStDescConpl =
        rtl::AnsiUpperCase("PLANILLA " + seleccion.guardada.tiposNomina + " - " +
                           NombresDeLosContratos(seleccion, "NM_GPROT", "COD_GPRO", "NOM_GPRO", ini, fin));

    SentenciaQryEmplAcum(seleccion);

    // Concept columns: incomes on line 1, every other type on line 2. A line holds 30 columns with its
    // totals; concepts beyond what fits are left out.
    const std::string conceptos = "SELECT DISTINCT P.COD_CONC, A.NOM_CONC, A.TIP_CONC " +
                                  desdeFrom(seleccion.guardada.sentencia) +
                                  " ORDER BY A.TIP_CONC DESC, P.COD_CONC";
    Buscar(conceptos, {ini, fin});
    constexpr int kMaxConceptos = kColumnas - 2;
    for (QryTemporal.First(); !QryTemporal.Eof(); QryTemporal.Next()) {
        const bool ingreso = texto(QryTemporal, "TIP_CONC") == "I";
        int16_t& n = ingreso ? gSmCantIngresos : gSmCantEgresos;
        if (n >= kMaxConceptos) continue;
        ++n;
        TRcLinea& celda = RcColumnas(ingreso ? 1 : 2, n);
        celda.QRLabel = texto(QryTemporal, "NOM_CONC");
        celda.Concepto = static_cast<int32_t>(numero(QryTemporal, "COD_CONC"));
    }
    gSmColTotales = static_cast<int16_t>(std::max(gSmCantIngresos, gSmCantEgresos) + 1);
    const int T = gSmColTotales;
    RcColumnas(1, T).QRLabel = "TOTAL INGRESOS";
    RcColumnas(2, T).QRLabel = "TOTAL EGRESOS";
    RcColumnas(2, T + 1).QRLabel = "NETO A PAGAR";

    // Provision columns (country 6).
    const std::string provisiones = qelvan::sentenciaParafiscales(conceptos, seleccion.pais);
    if (!provisiones.empty()) {
        Buscar(provisiones, {ini, fin});
        std::vector<int> codigos;
        for (QryTemporal.First(); !QryTemporal.Eof(); QryTemporal.Next())
            codigos.push_back(static_cast<int>(numero(QryTemporal, "COD_CONC")));
        int k = T + 2;
        for (int codigo : codigos) {
            if (k >= kColumnas) break;
            DtmGnLibre->ReConsultar(
                QryNmBepro, {rtl::Variant(static_cast<int>(vcl::Application().Tag)), rtl::Variant(codigo)});
            RcColumnas(1, k).QRLabel = texto(QryNmBepro, "NOM_PROV");
            RcColumnas(1, k).Concepto = codigo;
            ++k;
        }
        if (!codigos.empty()) {
            RcColumnas(1, k).QRLabel = "TOTAL APORTES";
            gSmColAportes = static_cast<int16_t>(k);
        }
    }

    for (int r = 1; r <= kLineas; ++r)
        for (int c = 1; c <= kColumnas; ++c) {
            const std::string nombre = "QRLinea" + std::to_string(r) + "_" + std::to_string(c);
            if (rpt->Report.findMemo(nombre) == nullptr) continue;
            const std::string& caption = RcColumnas(r, c).QRLabel;
            textoMemo(rpt, nombre, caption);
            verObjeto(rpt, nombre, !caption.empty());
        }
    return true;
}

bool TDtmQelvan::BeforePrintGrppHeadNmConpl() {
    const int T = gSmColTotales;
    if (T < 1) return true;
    RcValores.Limpiar(1);
    const TSeleccionReporte seleccion = SeleccionActual();
    const rtl::TDateTime ini = inicio1(seleccion), fin = fin1(seleccion);
    const int empresa = static_cast<int>(vcl::Application().Tag);
    const double empleado = numero(QryAcumEmpls, "COD_EMPL");
    const std::string contrato = QryAcumEmpls.FieldByName("NRO_CONT").AsString();

    auto abrir = [&](const char* tipo) {
        QryEmplAcum.Close();
        QryEmplAcum.ParamByName("COD_EMPR").SetAsInteger(empresa);
        QryEmplAcum.ParamByName("COD_EMPL").SetAsFloat(empleado);
        QryEmplAcum.ParamByName("NRO_CONT").SetAsString(contrato);
        QryEmplAcum.ParamByName("FEC_INIC").SetAsDateTime(ini);
        QryEmplAcum.ParamByName("FEC_FINA").SetAsDateTime(fin);
        QryEmplAcum.ParamByName("TIP_CONC").SetAsString(tipo);
        QryEmplAcum.Open();
    };

    abrir("I");
    lBoTuboIng = false;
    for (QryEmplAcum.First(); !QryEmplAcum.Eof(); QryEmplAcum.Next()) {
        const int codigo = static_cast<int>(numero(QryEmplAcum, "COD_CONC"));
        const double valor = numero(QryEmplAcum, "VAL_ACUM");
        for (int c = 1; c <= gSmCantIngresos; ++c)
            if (RcColumnas(1, c).Concepto == codigo) {
                RcValores(1, c).QRLabel = rtl::FormatFloat("#,##.00", valor);
                RcValores(1, T).Valor += valor;
                RcTotales(1, c).Valor += valor;
                lBoTuboIng = true;
                break;
            }
    }
    if (lBoTuboIng) {
        RcValores(1, T).QRLabel = rtl::FloatToStr(RcValores(1, T).Valor);
        RcTotales(1, T).Valor += RcValores(1, T).Valor;
        if (seleccion.pais == 6 && gSmColAportes != 0) {
            QryEmplProp.Close();
            QryEmplProp.SQL().Clear();
            for (const char* l :
                 {"SELECT COD_EMPL, NRO_CONT, VAL_LIQU, COD_PROV", "FROM NM_PROPA",
                  "WHERE COD_EMPR = :COD_EMPR", "AND COD_EMPL = :COD_EMPL", "AND NRO_CONT = :NRO_CONT",
                  "AND IND_PROV = 'A'", "AND FEC_LIQU BETWEEN :FEC_INIC AND :FEC_FINA", "ORDER BY COD_PROV"})
                QryEmplProp.SQL().Add(l);
            DtmGnLibre->ReConsultar(QryEmplProp,
                                    {rtl::Variant(empresa), rtl::Variant(empleado), rtl::Variant(contrato),
                                     rtl::Variant::FromDateTime(ini), rtl::Variant::FromDateTime(fin)});
            // Each provision column holds the sum of that provision's liquidations in the interval,
            // whatever the number of rows and their order.
            const int A = gSmColAportes;
            for (QryEmplProp.First(); !QryEmplProp.Eof(); QryEmplProp.Next()) {
                const int prov = static_cast<int>(numero(QryEmplProp, "COD_PROV"));
                const double valor = numero(QryEmplProp, "VAL_LIQU");
                for (int k = T + 2; k < A; ++k)
                    if (RcColumnas(1, k).Concepto == prov) {
                        RcValores(1, k).Valor += valor;
                        RcValores(1, k).QRLabel = rtl::FloatToStr(RcValores(1, k).Valor);
                        RcTotales(1, k).Valor += valor;
                        RcValores(1, A).Valor += valor;
                        break;
                    }
            }
            RcValores(1, A).QRLabel = rtl::FloatToStr(RcValores(1, A).Valor);
            RcTotales(1, A).Valor += RcValores(1, A).Valor;
        }
        gExTotBasico += numero(QryAcumEmpls, "DtfSueBasi");
        gExTotProVari += numero(QryAcumEmpls, "DtfBasVari");
    }

    RcValores.Limpiar(2);
    abrir("E");
    for (QryEmplAcum.First(); !QryEmplAcum.Eof(); QryEmplAcum.Next()) {
        const int codigo = static_cast<int>(numero(QryEmplAcum, "COD_CONC"));
        const double valor = numero(QryEmplAcum, "VAL_ACUM");
        for (int c = 1; c <= gSmCantEgresos; ++c)
            if (RcColumnas(2, c).Concepto == codigo) {
                RcValores(2, c).QRLabel = rtl::FormatFloat("#,##.00", valor);
                RcValores(2, T).Valor += valor;
                RcTotales(2, c).Valor += valor;
                break;
            }
    }
    RcValores(2, T).QRLabel = rtl::FormatFloat("#,#0.00", RcValores(2, T).Valor);
    RcTotales(2, T).Valor += RcValores(2, T).Valor;
    RcValores(2, T + 1).Valor = RcValores(1, T).Valor - RcValores(2, T).Valor;
    RcValores(2, T + 1).QRLabel = rtl::FormatFloat("#,#0.00", RcValores(2, T + 1).Valor);
    RcTotales(2, T + 1).Valor += RcValores(2, T + 1).Valor;

    gExTotAsfa += numero(QryAcumEmpls, "DtfConFij1");
    gExTotDiaNo += numero(QryAcumEmpls, "DtfDiaNotr");
    ++gInTotRegistros;
    return true;
}

bool TDtmQelvan::BeforeSumaryNmConpl() {
    TfrxReport* rpt = frxRptNmConpl;
    for (int r = 1; r <= kLineas; ++r)
        for (int c = 1; c <= kColumnas; ++c) {
            const std::string nombre = "QRTotal" + std::to_string(r) + "_" + std::to_string(c);
            if (rpt->Report.findMemo(nombre) == nullptr) continue;
            const double total = RcTotales(r, c).Valor;
            if (total != 0) textoMemo(rpt, nombre, rtl::FormatFloat("#,#0.00", total));
            verObjeto(rpt, nombre, total != 0);
        }
    textoMemo(rpt, "QRLTotBasico", rtl::FormatFloat("#,#0.00", static_cast<double>(gExTotBasico)));
    textoMemo(rpt, "QRLTotProVari", rtl::FormatFloat("#,#0.00", static_cast<double>(gExTotProVari)));
    textoMemo(rpt, "QRLTotAsfa", rtl::FormatFloat("#,#0.00", static_cast<double>(gExTotAsfa)));
    textoMemo(rpt, "QRLTotDiaNo", rtl::FormatFloat("#,#0.00", static_cast<double>(gExTotDiaNo)));
    textoMemo(rpt, "QRLTotReg", std::to_string(gInTotRegistros));
    return true;
}

bool TDtmQelvan::IniciarLabels() {
    for (int r = 1; r <= kLineas; ++r)
        for (int c = 1; c <= kColumnas; ++c)
            RcColumnas(r, c).QRLabel = "QRLinea" + std::to_string(r) + "_" + std::to_string(c);
    return true;
}

bool TDtmQelvan::ImprimirLabels() {
    textoMemo(frxRptNmConpl, "Memo13", "FastReport");
    return true;
}

// ---- country-6 comparative

// Counts the liquidated employees of each interval over the origin's table; the layout has no place
// for them, so nothing is kept.
bool TDtmQelvan::BeforeSumaryNmRcomp() {
    if (ParametrosReporte() == nullptr) return false;
    const TSeleccionReporte f = SeleccionActual();
    QryEmplLiquP.Close();
    QryEmplLiquP.SQL().Clear();
    for (const std::string& l :
         {std::string("SELECT COUNT(P.COD_EMPL)LIQUIDADOS"),
          std::string(f.acumulados ? "FROM NM_ACUMU P, NM_CONTR C" : "FROM NM_PRENO P, NM_CONTR C"),
          std::string("WHERE P.COD_EMPL = C.COD_EMPL"), std::string("      AND P.NRO_CONT = C.NRO_CONT"),
          std::string("      AND P.COD_EMPR = C.COD_EMPR"), std::string("      AND P.COD_EMPR = :COD_EMPR"),
          std::string("      AND P.COD_EMPL > 0"), "      AND(" + gStQuerySQL,
          std::string("GROUP BY P.COD_EMPL")})
        QryEmplLiquP.SQL().Add(l);
    if (!QryEmplLiquP.Params().FindParam("FECINIC2") || !QryEmplLiquP.Params().FindParam("FECFINA2"))
        return false;
    for (const int intervalo : {1, 2}) {
        QryEmplLiquP.Close();
        QryEmplLiquP.ParamByName("COD_EMPR").SetAsInteger(static_cast<int>(vcl::Application().Tag));
        QryEmplLiquP.ParamByName("FECINIC2").SetAsDateTime(fechaDe(f, intervalo, false));
        QryEmplLiquP.ParamByName("FECFINA2").SetAsDateTime(fechaDe(f, intervalo, true));
        QryEmplLiquP.Open();
    }
    QryEmplLiquP.Close();
    return true;
}

// ---- Resumen

bool TDtmQelvan::BeforePrintfrxRptNmRresu() {
    TfrxReport* rpt = frxRptNmRresu;
    gExNroEmpl = gExMonto = gExTotGrupo = gExDiasTrab = gExMinTard = 0;
    gExVariables.fill(0);
    gExEmplAnt = -1;
    gInCantVariables = 1;

    const TSeleccionReporte seleccion = SeleccionActual();
    const rtl::TDateTime ini = inicio1(seleccion), fin = fin1(seleccion);
    const std::string descripcion = rtl::AnsiUpperCase(
        "PLANILLA " + seleccion.guardada.tiposNomina + " - " +
        NombresDeLosContratos(seleccion, "NM_TNOMI", "COD_TNOM", "NOM_TNOM", rtl::Variant::FromDateTime(ini),
                              rtl::Variant::FromDateTime(fin)));

    textoMemo(rpt, "QRLTitulo", "RESUMEN DE PLANILLA");
    textoMemo(rpt, "QRLDescripcion",
              "Periodo : " + rtl::AnsiUpperCase(rtl::FormatDateTime("mmmm", ini)) + " " +
                  rtl::FormatDateTime("yyyy", ini) + "\r" + descripcion);
    textoMemo(rpt, "QRLTituloGp", tituloTipo(texto(QryNmRpren, "TIP_CONC")));
    return true;
}

bool TDtmQelvan::BeforeMasterData1RptNmRresu() {
    const TSeleccionReporte seleccion = SeleccionActual();
    const rtl::TDateTime ini = inicio1(seleccion), fin = fin1(seleccion);
    const data::TField& fecha = QryNmRpren.FieldByName("fec_acum");
    if (!fecha.IsNull() && ini <= fecha.AsDateTime() && fecha.AsDateTime() <= fin) {
        const double cantidad = numero(QryNmRpren, "can_acum");
        const int concepto = static_cast<int>(numero(QryNmRpren, "cod_conc"));
        if (texto(QryNmRpren, "AFE_DIAN") == "S") {
            variable(gInCantVariables) += cantidad;
            nombreVariable(gInCantVariables) = QryNmRpren.FieldByName("DtfNmbConcepto").AsString();
        }
        if (QryNmParco.Active() && !QryNmParco.IsEmpty() &&
            concepto == static_cast<int>(numero(QryNmParco, "COD_SUEL")))
            gExDiasTrab += cantidad;
        if (QryNmProto.Active() && !QryNmProto.IsEmpty() &&
            concepto == static_cast<int>(numero(QryNmProto, "COD_CONC")))
            gExMinTard += cantidad;
        gExMonto += numero(QryNmRpren, "val_acum");
    }
    const double empleado = numero(QryNmRpren, "cod_empl");
    if (empleado != static_cast<double>(gExEmplAnt)) gExNroEmpl += 1;
    gExEmplAnt = empleado;
    return true;
}

bool TDtmQelvan::GrpBeforeRptNmRresuPrint() {
    TfrxReport* rpt = frxRptNmRresu;
    textoMemo(rpt, "QRLDebe", "");
    textoMemo(rpt, "QRLHaber", "");
    const std::string tip = texto(QryNmRpren, "TIP_CONC");
    const int concepto = static_cast<int>(numero(QryNmRpren, "cod_conc"));
    const int empresa = static_cast<int>(vcl::Application().Tag);
    if (tip == "A") {
        QryNmNcrcc.SetFilter(" COD_CONC = " + std::to_string(concepto) + " AND TIP_CONT = 'A'");
        QryNmNcrcc.SetFiltered(true);
        if (QryNmNcrcc.Active() && !QryNmNcrcc.IsEmpty()) {
            QryNmNcrcc.First();
            if (!QryNmNcrcc.FieldByName("COD_CUEN").IsNull())
                textoMemo(rpt, "QRLDebe", QryNmNcrcc.FieldByName("COD_CUEN").AsString());
            if (!QryNmNcrcc.FieldByName("COD_CTRP").IsNull())
                textoMemo(rpt, "QRLHaber", QryNmNcrcc.FieldByName("COD_CTRP").AsString());
        }
        DtmGnLibre->ReConsultar(QryNmBepro, {rtl::Variant(empresa), rtl::Variant(concepto)});
        if (!QryNmBepro.IsEmpty() && !QryBaseAporte2.CommandText().empty()) {
            const TSeleccionReporte seleccion = SeleccionActual();
            QryBaseAporte2.Close();
            QryBaseAporte2.ParamByName("FecInic1").SetAsDateTime(inicio1(seleccion));
            QryBaseAporte2.ParamByName("FecFina1").SetAsDateTime(fin1(seleccion));
            QryBaseAporte2.ParamByName("COD_PROT")
                .SetAsInteger(static_cast<int>(numero(QryNmBepro, "COD_PROT")));
            QryBaseAporte2.ParamByName("COD_PROV").SetAsInteger(concepto);
            QryBaseAporte2.Open();
            if (!QryBaseAporte2.IsEmpty())
                gExMonto = numero(QryNmBepro, "POR_PROV") * numero(QryBaseAporte2, "VAL_ACUM") / 100;
        }
    } else {
        QryNmNcrcc.SetFilter(" COD_CONC = " + std::to_string(concepto) + " AND TIP_CONT = 'N'");
        QryNmNcrcc.SetFiltered(true);
        if (QryNmNcrcc.Active() && !QryNmNcrcc.IsEmpty()) {
            QryNmNcrcc.First();
            if (tip == "I")
                textoMemo(rpt, "QRLDebe", QryNmNcrcc.FieldByName("COD_CUEN").AsString());
            else
                textoMemo(rpt, "QRLHaber", QryNmNcrcc.FieldByName("COD_CTRP").AsString());
        }
    }
    textoMemo(rpt, "QRLNroEmpl", rtl::FloatToStr(static_cast<double>(gExNroEmpl)));
    textoMemo(rpt, "QRLMonto", rtl::FormatFloat(" #,##0.00", static_cast<double>(gExMonto)));
    gExTotGrupo += gExMonto;
    if (texto(QryNmRpren, "AFE_DIAN") == "S" && gInCantVariables < kVariables) ++gInCantVariables;
    gExNroEmpl = 0;
    gExMonto = 0;
    gExEmplAnt = -1;
    variable(gInCantVariables) = 0;
    textoMemo(rpt, "QRLPorValor", rtl::FormatFloat(" #,##0.00", static_cast<double>(gExTotGrupo)));
    if (tip == "I") gExTotPagar += gExTotGrupo;
    if (tip == "E") gExTotPagar -= gExTotGrupo;
    textoMemo(rpt, "QRLDescTotal", "TOTAL " + textoMemo(rpt, "QRLTituloGp"));
    gExTotGrupo = 0;
    return true;
}

bool TDtmQelvan::BeforeSumaryRresu() {
    TfrxReport* rpt = frxRptNmRresu;
    textoMemo(rpt, "QRLTotMonto", rtl::FormatFloat(" #,##0.00", static_cast<double>(gExTotPagar)));
    gExTotPagar = 0;
    textoMemo(rpt, "QRLCantidad", rtl::FloatToStr(static_cast<double>(gExDiasTrab)));
    textoMemo(rpt, "QRLCantidad0", rtl::FloatToStr(static_cast<double>(gExMinTard)));
    for (int i = 1; i <= 10; ++i) {
        const bool ver = i < gInCantVariables;
        const std::string n = std::to_string(i);
        if (ver) {
            textoMemo(rpt, "QRLConcepto" + n, nombreVariable(i));
            textoMemo(rpt, "QRLCantidad" + n, rtl::FloatToStr(static_cast<double>(variable(i))));
        }
        for (const std::string& o :
             {"QRLConcepto" + n, "QRLCantidad" + n, "ShConcepto" + n, "ShCantidad" + n})
            verObjeto(rpt, o, ver);
    }
    return true;
}

// ---- CTS

bool TDtmQelvan::BeforePageHeaderRptNmRicts() {
    textoMemo(frxRptNmRicts, "QRLlDescripcion", tituloSemestre("CTS SEMESTRE ", inicio1(SeleccionActual())));
    return true;
}

bool TDtmQelvan::BeforeMasterData1RptNmRicts() {
    TfrxReport* rpt = frxRptNmRicts;
    const TSeleccionReporte seleccion = SeleccionActual();
    const rtl::TDateTime ini = inicio1(seleccion), fin = fin1(seleccion);
    const rtl::Variant empresa(static_cast<int>(vcl::Application().Tag));
    const double empleado = numero(QryAcumEmpls, "COD_EMPL");
    const std::string contrato = QryAcumEmpls.FieldByName("NRO_CONT").AsString();
    DtmGnLibre->ReConsultar(QryNmAcumPren,
                            {empresa, rtl::Variant(empleado), rtl::Variant(contrato),
                             rtl::Variant(static_cast<int>(SmCodConcRc)), rtl::Variant::FromDateTime(ini),
                             rtl::Variant::FromDateTime(fin)});
    DtmGnLibre->ReConsultar(QryNmCuent,
                            {empresa, rtl::Variant(empleado), rtl::Variant(contrato), rtl::Variant("AFC")});
    const std::string moneda = texto(QryNmCuent, "TIP_MONE");
    textoMemo(rpt, "QRLMoneda", moneda == "PEN" ? "SOLES" : moneda == "USD" ? "DOLAR" : "");
    const rtl::TDateTime fecIni =
        QryNmAcumPren.IsEmpty() ? 0 : QryNmAcumPren.FieldByName("FEC_INIC").AsDateTime();
    const rtl::TDateTime fecFin =
        QryNmAcumPren.IsEmpty() ? 0 : QryNmAcumPren.FieldByName("FEC_FINA").AsDateTime();
    textoMemo(rpt, "QRLFechaInicial", rtl::DateToStr(fecIni));
    textoMemo(rpt, "QRLFechaFinal", rtl::DateToStr(fecFin));
    double basico = numero(QryAcumEmpls, "DtfSueBasi");
    textoMemo(rpt, "QRLSueBasic", basico != 0 ? rtl::FormatFloat("#,##0.00", basico) : "");
    double asignacion = numero(QryAcumEmpls, "DtfConFij1");
    textoMemo(rpt, "QRLAsigFamil", asignacion != 0 ? rtl::FormatFloat("#,##0.00", asignacion) : "");
    textoMemo(rpt, "QRLEncargatura", "");
    textoMemo(rpt, "QRLGratificacion", "");
    double baseSueldo = 0;
    DtmGnLibre->ReConsultar(QryNmConce, {empresa, rtl::Variant(static_cast<int>(SmCodConcRc))});
    if (texto(QryNmConce, "man_base") == "S" && seleccion.codSueldo != 0) {
        DtmGnLibre->ReConsultar(QryNmBases, {empresa, rtl::Variant(empleado), rtl::Variant(contrato),
                                             rtl::Variant("C"), rtl::Variant::FromDateTime(fecFin),
                                             rtl::Variant(static_cast<int>(SmCodConcRc)),
                                             rtl::Variant(static_cast<int>(seleccion.codSueldo))});
        if (!QryNmBases.IsEmpty()) baseSueldo = numero(QryNmBases, "VAL_BASE");
    }
    const double total = numero(QryNmAcumPren, "VAL_TOTA");
    textoMemo(rpt, "QRLGratificacion",
              rtl::FormatFloat("#,##0.00", total - basico - asignacion - baseSueldo));
    textoMemo(rpt, "QRLBaseCts", rtl::FormatFloat("#,##0.00", total));
    textoMemo(rpt, "QRLDiasTrab", rtl::FormatFloat("#,##0.00", numero(QryNmAcumPren, "NUM_DIAS")));
    const double noTrabajados = static_cast<double>(DiasNoTrabajados(empleado, contrato, fecIni, fecFin));
    textoMemo(rpt, "QRLDiasNTrab", rtl::FormatFloat("#,##0.00", noTrabajados));
    textoMemo(rpt, "QRLTardanzas",
              rtl::FormatFloat("#,##0.00", numero(QryNmAcumPren, "NUM_DIAR") + noTrabajados));
    const double aPagar = numero(QryNmAcumPren, "VAL_ACUM");
    textoMemo(rpt, "QRLCtsPagar", rtl::FormatFloat("#,##0.00", aPagar));
    ExValTotaRc += aPagar;
    return true;
}

bool TDtmQelvan::BeforePageHeaderRptNmMects() {
    textoMemo(frxRptNmMects, "QRLlDescripcion",
              tituloSemestre("CUADRO METAS CTS ", inicio1(SeleccionActual())));
    return true;
}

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

bool TDtmQelvan::BeforerGrpFooterRptNmMects() {
    ExTotalRm += TotalMetaRm;
    textoMemo(frxRptNmMects, "QRLCts", rtl::FormatFloat("#,##0.00", static_cast<double>(TotalMetaRm)));
    textoMemo(frxRptNmMects, "QRLMeta",
              QryAcumEmpls.FieldByName("COD_CCOS").AsString() + " - " +
                  QryAcumEmpls.FieldByName("DtfNomCcos").AsString());
    TotalMetaRm = 0;
    return true;
}

bool TDtmQelvan::BeforeSumaryRptNmMects() {
    textoMemo(frxRptNmMects, "QRLCtsTotal", rtl::FormatFloat("#,##0.00", static_cast<double>(ExTotalRm)));
    ExTotalRm = 0;
    return true;
}

// ---- payroll computations

std::string TDtmQelvan::DiaTomaContrato(long double ExCodEmpl, const std::string& StNroCont) {
    QryTemporal.Close();
    QryTemporal.SQL().Clear();
    for (const std::string& l :
         {std::string("SELECT c.dia_toma"), std::string("FROM NM_CONTR a, nm_gprot b, nm_pares c"),
          std::string("WHERE a.cod_empr = b.cod_empr AND a.cod_gpro = b.cod_gpro"),
          std::string("  AND b.cod_empr = c.cod_empr AND b.cod_pare = c.cod_pare"),
          "  AND a.cod_empr = " + std::to_string(vcl::Application().Tag),
          "  AND a.cod_empl = " + rtl::FloatToStr(static_cast<double>(ExCodEmpl)),
          "  AND a.nro_cont = " + rtl::QuotedStr(StNroCont)})
        QryTemporal.SQL().Add(l);
    QryTemporal.Open();
    if (QryTemporal.IsEmpty() || QryTemporal.Fields(0).IsNull()) return {};
    return rtl::Trim(QryTemporal.Fields(0).AsString());
}

// The days of the range covered by the contract's absences whose concept interrupts the contract
// ("S"), each absence cut to the range and to the contract, and each day counted once.
long double TDtmQelvan::DiasNoTrabajados(long double ExCodEmpl, const std::string& StNroCont,
                                         rtl::TDateTime DtFecIni, rtl::TDateTime DtFecFin) {
    if (DiaTomaContrato(ExCodEmpl, StNroCont).empty())
        throw rtl::Exception("Tipo de Calendario no Encontrado");
    QryTemporal.Close();
    QryTemporal.SQL().Clear();
    for (const char* l :
         {"SELECT A.COD_EMPR, A.RMT_DIAS, A.FEC_DESD, A.FEC_HAST,", "A.NUM_DIAS, A.UNI_AUSE, B.INT_CONT,",
          "A.COD_EMPL, A.NRO_CONT, A.COD_CONC", "FROM NM_DIASN A, NM_CONCE B",
          "WHERE A.COD_EMPR = B.COD_EMPR AND", "A.COD_CONC = B.COD_CONC AND", "A.COD_EMPR = :CODEMPR AND",
          "A.COD_EMPL = :CODEMPL AND", "A.NRO_CONT = :NROCONT AND", "A.FEC_DESD <= :PDTFECLIQU AND",
          "A.FEC_HAST >= :PDTFECINIC", "ORDER BY A.FEC_DESD"})
        QryTemporal.SQL().Add(l);
    QryTemporal.ParamByName("CODEMPR").SetAsInteger(static_cast<int>(vcl::Application().Tag));
    QryTemporal.ParamByName("CODEMPL").SetAsFloat(static_cast<double>(ExCodEmpl));
    QryTemporal.ParamByName("NROCONT").SetAsString(StNroCont);
    QryTemporal.ParamByName("PDTFECLIQU").SetAsDateTime(DtFecFin);
    QryTemporal.ParamByName("PDTFECINIC").SetAsDateTime(DtFecIni);
    QryTemporal.Open();
    std::set<long> dias;
    const long desde = static_cast<long>(std::floor(DtFecIni)),
               hasta = static_cast<long>(std::floor(DtFecFin));
    for (QryTemporal.First(); !QryTemporal.Eof(); QryTemporal.Next()) {
        if (texto(QryTemporal, "INT_CONT") != "S") continue;
        const data::TField& d = QryTemporal.FieldByName("FEC_DESD");
        const data::TField& h = QryTemporal.FieldByName("FEC_HAST");
        if (d.IsNull() || h.IsNull()) continue;
        const long a = std::max(desde, static_cast<long>(std::floor(d.AsDateTime())));
        const long b = std::min(hasta, static_cast<long>(std::floor(h.AsDateTime())));
        for (long x = a; x <= b; ++x)
            dias.insert(x);
    }
    BuscarDato("*", "NM_CONTR", {"COD_EMPL", "NRO_CONT"},
               {rtl::Variant(static_cast<double>(ExCodEmpl)), rtl::Variant(StNroCont)});
    return static_cast<long double>(dias.size());
}

long double TDtmQelvan::ValConcepto(int InCodConc, long double ExCodEmpl, const std::string& StNroCont,
                                    rtl::TDateTime DtFecInic, rtl::TDateTime DtFecFina) {
    long double r = 0;
    for (const char* tabla : {"NM_ACUMU", "NM_PRENO"}) {
        Buscar(std::string(" SELECT SUM(CAN_ACUM) CAN_ACUM FROM ") + tabla +
                   "  WHERE cod_empr = :cod_empr    AND cod_conc = :cod_conc    AND cod_empl = :cod_empl "
                   "   AND nro_cont = :nro_cont    AND fec_acum BETWEEN :FEC_INIC AND :FEC_FINA ",
               {rtl::Variant(static_cast<int>(vcl::Application().Tag)), rtl::Variant(InCodConc),
                rtl::Variant(static_cast<double>(ExCodEmpl)), rtl::Variant(StNroCont),
                rtl::Variant::FromDateTime(DtFecInic), rtl::Variant::FromDateTime(DtFecFina)});
        r += numero(QryTemporal, "CAN_ACUM");
    }
    return r;
}

long double TDtmQelvan::NmCalBaseEspecial(int InCodProt, long double ExCodEmpl, const std::string& StNroCont,
                                          rtl::TDateTime DtFecIni, rtl::TDateTime DtFecFin) {
    QryTemporal.Close();
    QryTemporal.SQL().Clear();
    for (const std::string& l : {std::string("SELECT c.cod_conc, c.tip_conc, a.por_base, b.por_prom"),
                                 std::string("FROM nm_tprot a, nm_proto b, nm_conce c"),
                                 std::string("WHERE b.cod_empr = a.cod_empr AND b.cod_prot = a.cod_prot"),
                                 std::string(" AND c.cod_empr = b.cod_empr AND c.cod_conc = b.cod_conc"),
                                 " AND a.cod_empr = " + std::to_string(vcl::Application().Tag),
                                 " AND a.cod_prot = " + std::to_string(InCodProt)})
        QryTemporal.SQL().Add(l);
    QryTemporal.Open();
    struct Concepto {
        int codigo;
        std::string tipo;
        double peso;
    };
    std::vector<Concepto> conceptos;
    for (QryTemporal.First(); !QryTemporal.Eof(); QryTemporal.Next())
        conceptos.push_back({static_cast<int>(numero(QryTemporal, "cod_conc")),
                             texto(QryTemporal, "tip_conc"), numero(QryTemporal, "por_prom")});
    long double r = 0;
    for (const Concepto& c : conceptos) {
        const long double w = ValConcepto(c.codigo, ExCodEmpl, StNroCont, DtFecIni, DtFecFin) * c.peso / 100;
        r += c.tipo == "I" ? w : -w;
    }
    return r;
}
