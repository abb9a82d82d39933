// The Control Planilla layout (frxRptNmConpl): its column tables and totals, kept between the bands
// of the running report, the value handler of its columns and the band functions that fill them.
#include <algorithm>
#include <array>

#include "data/DQelvan.h"
#include "data/reescritura.h"
#include "data/reportes_comunes.h"
#include "library/UGnLibre.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

using namespace qelvan::reportes;

namespace {

// Lays out up to 30 columns on two lines and fills them employee by employee.
// BeforePrintfrxRptNmConpl must run first: it clears the tables, then places the headings and
// concept codes in RcColumnas. BeforePrintGrppHeadNmConpl then finds each amount's column by its
// code, writes the employee's texts and amounts in RcValores and adds them to RcTotales. The value
// handler gives the layout the texts of RcValores, and BeforeSumaryNmConpl prints the totals at
// the end. The tables and counters belong to the file, not to the module object, so two runs
// cannot be interleaved.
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
    // Indexes start at 1 and are shifted to the array, so (2, 30) is celdas_[1][29]. The result is
    // a reference, so callers write straight into the cell.
    TRcLinea& operator()(int r, int c) {
        if (r < 1 || r > kLineas || c < 1 || c > kColumnas)
            throw rtl::ERangeError("La columna " + std::to_string(c) + " de la línea " + std::to_string(r) +
                                   " está fuera de las " + std::to_string(kColumnas) +
                                   " columnas del reporte");
        return celdas_[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)];
    }
    // Does not check r, which must be 1 or 2.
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
// Number of concept columns in use on each line; the searches by concept code stop there, before
// the total columns.
int16_t gSmCantIngresos = 0;
int16_t gSmCantEgresos = 0;
// The column of both line totals, shared so that they stand one above the other. It stays 0 until
// the first layout of the columns.
int16_t gSmColTotales = 0;
int16_t gSmColAportes = 0;
long double gExTotBasico = 0;
long double gExTotAsfa = 0;
long double gExTotProVari = 0;
long double gExTotDiaNo = 0;
int32_t gInTotRegistros = 0;

} // namespace

// Names answered by ValoresComunes go no further. A name that matches nothing here leaves Value as
// it came in.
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

bool TDtmQelvan::BeforePrintfrxRptNmConpl() {
    TfrxReport* rpt = frxRptNmConpl;
    const TSeleccionReporte seleccion = SeleccionActual();
    // Tax identifier.
    if (rpt->Report.findMemo("QryGnEmpreNIT_EMPR") != nullptr)
        textoMemo(rpt, "QryGnEmpreNIT_EMPR",
                  std::string(seleccion.pais == 6 ? "RUC: " : "NIT: ") + texto(QryGnEmpre, "NIT_EMPR"));
    const rtl::Variant ini = rtl::Variant::FromDateTime(inicio1(seleccion));
    const rtl::Variant fin = rtl::Variant::FromDateTime(fin1(seleccion));

    // These values outlive a run, so without this reset a second printing would add to the totals
    // of the first. gSmColTotales is absent because it is computed again below.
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

    // Must precede the first group head, which binds and opens QryEmplAcum with the statement
    // prepared here.
    SentenciaQryEmplAcum(seleccion);

    // Concept columns: incomes on line 1, every other type on line 2. A line holds 30 columns with its
    // totals; concepts beyond what fits are left out.
    const std::string conceptos = "SELECT DISTINCT P.COD_CONC, A.NOM_CONC, A.TIP_CONC " +
                                  desdeFrom(seleccion.guardada.sentencia) +
                                  " ORDER BY A.TIP_CONC DESC, P.COD_CONC";
    // The saved statement's FROM part limits the columns to concepts of the selection. It must
    // carry exactly two parameters, start date first, or Buscar throws.
    Buscar(conceptos, {ini, fin});
    // Two columns are held back for the total and the net: with 28 concepts on a line the total
    // falls in column 29 and the net in column 30.
    constexpr int kMaxConceptos = kColumnas - 2;
    for (QryTemporal.First(); !QryTemporal.Eof(); QryTemporal.Next()) {
        const bool ingreso = texto(QryTemporal, "TIP_CONC") == "I";
        int16_t& n = ingreso ? gSmCantIngresos : gSmCantEgresos;
        // Skips the row instead of ending the loop, because the other line may still have room for
        // its concepts.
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
            // The group head compares this code with COD_PROV to find the column of a liquidation.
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
            // The layout need not have a memo for every cell. Visibility is set both ways, so a
            // memo hidden for an empty heading shows again when a later run gives it one.
            if (rpt->Report.findMemo(nombre) == nullptr) continue;
            const std::string& caption = RcColumnas(r, c).QRLabel;
            textoMemo(rpt, nombre, caption);
            verObjeto(rpt, nombre, !caption.empty());
        }
    return true;
}

// Fills both lines for the employee on the current row of QryAcumEmpls. Each call adds to the
// report totals and to the employee count, so it must run once per employee.
bool TDtmQelvan::BeforePrintGrppHeadNmConpl() {
    const int T = gSmColTotales;
    // Without laid-out columns T would be 0, an index that the tables refuse.
    if (T < 1) return true;
    RcValores.Limpiar(1);
    const TSeleccionReporte seleccion = SeleccionActual();
    const rtl::TDateTime ini = inicio1(seleccion), fin = fin1(seleccion);
    const int empresa = static_cast<int>(vcl::Application().Tag);
    const double empleado = numero(QryAcumEmpls, "COD_EMPL");
    const std::string contrato = QryAcumEmpls.FieldByName("NRO_CONT").AsString();

    // The same statement serves both lines with a different TIP_CONC, so it is closed, bound in
    // full and opened again each time.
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
        // An amount enters the totals only when its concept has a column, so a concept left out
        // for lack of room is missing from the total and the net as well.
        for (int c = 1; c <= gSmCantIngresos; ++c)
            if (RcColumnas(1, c).Concepto == codigo) {
                RcValores(1, c).QRLabel = rtl::FormatFloat("#,##.00", valor);
                RcValores(1, T).Valor += valor;
                RcTotales(1, c).Valor += valor;
                lBoTuboIng = true;
                break;
            }
    }
    // An employee without any matched income gets no income total or provisions and adds nothing
    // to the basic and variable totals.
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
                // Only the columns between the net and the provisions' total are searched. A
                // liquidation whose provision has no column is left out of that total too.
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
    // The net is income less the other concepts: 1500 and 200 give 1300. With no matched income
    // the first term is 0, so 200 of deductions gives -200.
    RcValores(2, T + 1).Valor = RcValores(1, T).Valor - RcValores(2, T).Valor;
    RcValores(2, T + 1).QRLabel = rtl::FormatFloat("#,#0.00", RcValores(2, T + 1).Valor);
    RcTotales(2, T + 1).Valor += RcValores(2, T + 1).Valor;

    // Unlike the basic and variable totals, these two and the count take in employees without
    // income.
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
            // A total of zero hides its memo, which also covers unused columns and those whose
            // amounts cancel out. The old text stays in the hidden memo.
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

// Gives each heading the name of its own memo, so cell (2, 7) reads "QRLinea2_7". The concept
// codes stay, but the headings already laid out are replaced, and the next run's reset clears
// these names.
bool TDtmQelvan::IniciarLabels() {
    for (int r = 1; r <= kLineas; ++r)
        for (int c = 1; c <= kColumnas; ++c)
            RcColumnas(r, c).QRLabel = "QRLinea" + std::to_string(r) + "_" + std::to_string(c);
    return true;
}

// Writes straight to one memo of the layout and leaves the tables and totals alone.
bool TDtmQelvan::ImprimirLabels() {
    textoMemo(frxRptNmConpl, "Memo13", "FastReport");
    return true;
}
