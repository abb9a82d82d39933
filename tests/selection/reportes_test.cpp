// The reports from the parameters form: the layouts' common variables and registered functions, the
// comparative through the data module's value handler, the employee counts of the comparative
// launcher and the payment summary's per-bank totals, on a demo database shaped for them.
#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <set>

#include "data/layouts/layouts.h"
#include "platform/report/data_link.h"
#include "platform/report/output.h"
#include "platform/vcl/handover.h"
#include "selection/UNmRMenu.h"
#include "tests/selection/programa_fixture.h"

using namespace programa_test;
using rtl::Variant;

namespace {

[[maybe_unused]] ::testing::Environment* const dropDemoDbs =
    ::testing::AddGlobalTestEnvironment(new DropDemoDbs);

rtl::TDateTime fecha(int y, int m, int d) {
    return rtl::EncodeDate(y, m, d);
}

// The reports of this binary run on a demo database of 15 employees per company, in which company 2
// has values in November 2024 for exactly 12 of them and in December 2024 for exactly 15, and whose
// accumulated values differ from the pre-payroll ones.
void prepararDemo(const std::string& engine) {
    if (demoDbs().count(engine)) return;
    if (engine == "PG" && !std::getenv("TOLVEX_PG_DSN")) return;
    auto db = nuevaDemoDb(engine, "qelvan-reportes", 11, 15, "qrep_");

    sql::TConnection c;
    c.Connect(server::DatabaseConnectionSettings(db->settings));
    auto conservar = [&](int y, int m, int last, int empleados) {
        data::TParams p;
        const std::string sql =
            "DELETE FROM NM_ACUMU WHERE COD_EMPR = 2 AND FEC_ACUM BETWEEN :A AND :B AND COD_EMPL NOT IN "
            "(SELECT COD_EMPL FROM (SELECT DISTINCT COD_EMPL FROM NM_ACUMU WHERE COD_EMPR = 2 AND "
            "FEC_ACUM BETWEEN :A AND :B ORDER BY COD_EMPL LIMIT " +
            std::to_string(empleados) + ") X)";
        p.ParseSQL(sql);
        p.SetParamValue("A", Variant::FromDateTime(fecha(y, m, 1)));
        p.SetParamValue("B", Variant::FromDateTime(fecha(y, m, last) + 0.99999));
        c.ExecSQL(sql, p);
    };
    conservar(2024, 11, 30, 12);
    conservar(2024, 12, 31, 15);
    c.ExecSQL("UPDATE NM_ACUMU SET VAL_ACUM = VAL_ACUM * 2 WHERE COD_EMPR = 2");
    demoDbs().emplace(engine, std::move(db));
}

class Reportes : public Programa {
protected:
    void SetUp() override {
        prepararDemo(GetParam());
        Programa::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        report::setPreviewSink([this](report::Report& r, const report::PreparedReport& p) {
            mostrados.push_back(r.name());
            preparado = p;
        });
        report::setPrintSink([this](report::Report& r, const report::PreparedReport& p) {
            impresos.push_back(r.name());
            preparado = p;
        });
    }
    void TearDown() override {
        report::setPreviewSink({});
        report::setPrintSink({});
        Programa::TearDown();
    }

    // Company 2 (country 1), accumulated values, November against December 2024, whole selection.
    void seleccionComparativa(const std::string& ini1 = "01/11/2024", const std::string& fin1 = "30/11/2024",
                              const std::string& ini2 = "01/12/2024",
                              const std::string& fin2 = "31/12/2024") {
        elegirEmpresa("2");
        form().CmbBoxTabla->SetItemIndex(1);
        form().CmbBoxTabla->OnChange(form().CmbBoxTabla);
        form().EdtFecIni1->SetText(ini1);
        form().EdtFecFin1->SetText(fin1);
        form().EdtFecIni2->SetText(ini2);
        form().EdtFecFin2->SetText(fin2);
        form().DBQbe1->QbeRun();
    }

    std::vector<std::string> textos(const std::string& memo) const {
        std::vector<std::string> out;
        for (const auto& p : preparado.pages)
            for (const auto* it : p.findAll(memo))
                out.push_back(it->plainText());
        return out;
    }
    std::string texto(const std::string& memo) const {
        const auto t = textos(memo);
        return t.empty() ? "<ninguno>" : t.front();
    }

    std::vector<std::string> mostrados, impresos;
    report::PreparedReport preparado;
};

std::vector<TfrxReport*> reportes(TDtmQelvan& dm) {
    return {dm.frxRptQelvan,  dm.frxRptNmAbono, dm.frxRptNmConpl, dm.frxRptNmRcomp,
            dm.frxRptNmRresu, dm.frxRptNmRicts, dm.frxRptNmMects};
}

TEST_P(Reportes, EveryLayoutAnswersTheCommonVariables) {
    elegirEmpresa("2");
    for (TfrxReport* r : reportes(dm())) {
        SCOPED_TRACE(r->Name());
        ASSERT_TRUE(r->Report.onGetValue);
        auto pedir = [&](const std::string& nombre) {
            Variant v;
            r->Report.onGetValue(nombre, v);
            return v;
        };
        EXPECT_EQ(pedir("gStNomProg").AsString(), "VQelvan");
        const Variant empresa = pedir("gSmCodEmpr");
        EXPECT_EQ(empresa.Type(), rtl::VarType::Integer);
        EXPECT_EQ(empresa.AsInteger(), 2);
        EXPECT_EQ(pedir("gStCodUsua").AsString(), "NOMINA");
        EXPECT_EQ(pedir("gStDateFormat").AsString(), "dd/mm/yyyy");
        // Names compare with case; an unknown one stays unanswered.
        EXPECT_TRUE(pedir("gstnomprog").IsEmpty());
        EXPECT_TRUE(pedir("gNoExiste").IsEmpty());
    }
}

TEST_P(Reportes, RegisteredFunctionsAreFoundInAnyLetterCase) {
    dm().ExTotalRm = 1234.5;
    for (const char* nombre : {"bEFOREsUMARYrPTnMMECTS", "BeforeSumaryRptNmMects"}) {
        dm().ExTotalRm = 1234.5;
        const Variant r = dm().frxRptNmMects->Report.callFunction(nombre);
        EXPECT_TRUE(r.AsBoolean()) << nombre;
        EXPECT_EQ(dm().frxRptNmMects->Report.findMemo("QRLCtsTotal")->text(), "1,234.50") << nombre;
        EXPECT_EQ(dm().ExTotalRm, 0) << nombre;
    }
    // A name the layout does not register leaves the result as it was.
    Variant r(7);
    dm().frxRptNmMects->Report.onUserFunction("BeforeSumaryNmRcomp", {}, r);
    EXPECT_EQ(r.AsInteger(), 7);
}

// The comparative layout over a small fixture, its variables answered by the data module from the
// form and the launcher's counts.
TEST_P(Reportes, ComparativeReadsTheFormAndTheCountsThroughTheModule) {
    elegirEmpresa("2");
    form().EdtFecIni1->SetText("01/01/2024");
    form().EdtFecFin1->SetText("31/01/2024");
    form().EdtFecIni2->SetText("15/01/2024"); // overlaps the first interval from 15 to 31 January
    form().EdtFecFin2->SetText("29/02/2024");
    form().EdtTitulo->SetText("Enero - febrero");
    form().CmbBoxTabla->SetItemIndex(1); // the accumulated origin, without rebuilding the selection
    dm().gInCantEmpl1 = 12;
    dm().gInCantEmpl2 = 15;
    dm().gInVarEmpl = 3;
    dm().gDoPorEmpl = 25;

    struct Fila {
        const char* tip;
        int cod;
        rtl::TDateTime fec;
        double can, val;
    };
    struct Caso {
        const char* nombre;
        std::vector<Fila> filas;
        std::vector<std::string> lineas; // the value columns of each concept line, joined by "|"
        std::string total;               // the summary's value columns
    };
    const std::vector<Caso> casos = {
        {"an income only in interval 2, a deduction in the overlap",
         {{"E", 210, fecha(2024, 1, 20), 1, 100}, {"I", 100, fecha(2024, 2, 10), 2, 1000}},
         {"1.00|$100|1.00|$100|0.00|$0|0.0%|0.0%", "0.00|$0|2.00|$1,000|2.00|$1,000|100.0%|100.0%"},
         "-1.00|-$100|1.00|$900|2.00|$1,000|-200.0%|-1,000.0%"},
        {"deductions only",
         {{"E", 210, fecha(2024, 1, 5), 0, 300}, {"E", 220, fecha(2024, 2, 5), 0, 50}},
         {"0.00|$300|0.00|$0|0.00|-$300|0.0%|-100.0%", "0.00|$0|0.00|$50|0.00|$50|0.0%|100.0%"},
         "0.00|-$300|0.00|-$50|0.00|$250|0.0%|-83.3%"},
        {"no rows", {}, {}, "0.00|$0|0.00|$0|0.00|$0|0.0%|0.0%"},
    };
    const char* columnas[] = {"QRLToCan1xC", "QRLToVa1xC",   "QRLToCan2xC",    "QRLToVa2xC",
                              "QRLCanTotal", "QRLSumValTot", "QRLPorCantidad", "QRLPorValor"};
    const char* totales[] = {"QRLSumCantidad", "QRLSumValor", "QRLSumCantidad2", "QRLSumValor2",
                             "QRLVarCant",     "QRLVarValo",  "QRLPorCant",      "QRLPorValo"};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        report::MemoryDataLink filas(
            "QryNmRpren", {"TIP_CONC", "cod_conc", "NOM_CONC", "fec_acum", "can_acum", "val_acum"});
        for (const Fila& f : c.filas)
            filas.addRow({Variant(f.tip), Variant(f.cod), Variant("CONCEPTO " + std::to_string(f.cod)),
                          Variant::FromDateTime(f.fec), Variant(f.can), Variant(f.val)});
        report::Report& r = dm().frxRptQelvan->Report;
        r.setDataLink(filas);
        r.prepareReport();
        preparado = r.preparedReport();
        r.setDataLink(dm().frxDBNmRpren);

        std::vector<std::string> lineas;
        for (size_t i = 0; i < textos("QRLToCan1xC").size(); ++i) {
            std::string l;
            for (const char* col : columnas)
                l += (l.empty() ? "" : "|") + textos(col).at(i);
            lineas.push_back(l);
        }
        EXPECT_EQ(lineas, c.lineas);
        std::string total;
        for (const char* col : totales)
            total += (total.empty() ? "" : "|") + texto(col);
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(texto("QRLCantEmpl1"), "12");
        EXPECT_EQ(texto("QRLCantEmpl2"), "15");
        EXPECT_EQ(texto("QRLVarEmpl"), "3");
        EXPECT_EQ(texto("QRLPorEmpl"), "25.0%");
        EXPECT_EQ(texto("QRLHdIntervalo1"), "01/01/2024 al 31/01/2024");
        EXPECT_EQ(texto("QRLHdIntervalo2"), "15/01/2024 al 29/02/2024");
        EXPECT_EQ(texto("QRLTitulo"), "NOMINA - Reporte de Acumulados por Concepto");
        EXPECT_EQ(texto("QRLDescripcion"), "Enero - febrero");
        EXPECT_EQ(texto("QRLPrograma"), "TolveX: VQelvan");
    }
}

TEST_P(Reportes, ComparativeCountsTheEmployeesOfEachInterval) {
    struct Caso {
        const char *ini1, *fin1, *ini2, *fin2;
        int cant1, cant2, variacion;
        double porcentaje;
    };
    const Caso casos[] = {
        {"01/11/2024", "30/11/2024", "01/12/2024", "31/12/2024", 12, 15, 3, 25},
        {"01/11/2030", "30/11/2030", "01/12/2024", "31/12/2024", 0, 15, 15, 100},
        {"01/11/2030", "30/11/2030", "01/12/2030", "31/12/2030", 0, 0, 0, 0},
        {"01/11/2024", "30/11/2024", "01/12/2030", "31/12/2030", 12, 0, -12, -100},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ini1) + " / " + c.ini2);
        // The selection covers both months; the counts follow the edits when the command runs.
        seleccionComparativa();
        form().EdtFecIni1->SetText(c.ini1);
        form().EdtFecFin1->SetText(c.fin1);
        form().EdtFecIni2->SetText(c.ini2);
        form().EdtFecFin2->SetText(c.fin2);
        mostrados.clear();
        form().BitBtnPrelimin->UserClick();
        ASSERT_TRUE(errorsShown().empty()) << errorsShown().front().message;
        EXPECT_EQ(mostrados, std::vector<std::string>{"frxRptQelvan"});
        EXPECT_EQ(dm().gInCantEmpl1, c.cant1);
        EXPECT_EQ(dm().gInCantEmpl2, c.cant2);
        EXPECT_EQ(dm().gInVarEmpl, c.variacion);
        EXPECT_DOUBLE_EQ(dm().gDoPorEmpl, c.porcentaje);
        EXPECT_EQ(texto("QRLCantEmpl1"), std::to_string(c.cant1));
        // After "Preliminar" the selection is closed.
        EXPECT_FALSE(dm().QryNmRpren.Active());
    }
}

TEST_P(Reportes, PrintGoesToThePrinterAndKeepsTheSelectionOpen) {
    seleccionComparativa();
    form().BitBtnImprimir->UserClick();
    ASSERT_TRUE(errorsShown().empty()) << errorsShown().front().message;
    EXPECT_EQ(impresos, std::vector<std::string>{"frxRptQelvan"});
    EXPECT_TRUE(mostrados.empty());
    EXPECT_TRUE(dm().QryNmRpren.Active());
    // A second command on the saved selection is not refused for a country other than 6.
    form().BitBtnPrelimin->UserClick();
    EXPECT_TRUE(errorsShown().empty());
    EXPECT_EQ(mostrados, std::vector<std::string>{"frxRptQelvan"});
}

TEST_P(Reportes, PreviewWithoutSelectionSaysSo) {
    dm().SentenciaGuardada.sentencia.clear();
    form().BitBtnPrelimin->UserClick();
    ASSERT_EQ(errorsShown().size(), 1u);
    EXPECT_EQ(errorsShown().front().message, "No se ha realizado la selección");
    EXPECT_TRUE(mostrados.empty());
}

// The payment summary's totals equal a direct query of the same contracts: per bank (the latest
// account movement by the end of interval 1) for transfers, and the cheques, the net pay read from
// the accumulated table of the chosen origin.
TEST_P(Reportes, PaymentSummaryTotalsPerBankAndCheques) {
    elegirEmpresa("2");
    form().CmbBoxTabla->SetItemIndex(1);
    form().rbResAbonos->SetChecked(true);
    form().chkNormal->SetChecked(true);
    form().EdtFecIni1->SetText("01/11/2024");
    form().EdtFecFin1->SetText("30/11/2024");
    form().DBQbe1->QbeRun();
    form().BitBtnPrelimin->UserClick();
    ASSERT_TRUE(errorsShown().empty()) << errorsShown().front().message;
    EXPECT_EQ(mostrados, std::vector<std::string>{"frxRptNmAbono"});

    const data::DataPacket filas = consulta(
        "SELECT (SELECT H.COD_ENTI FROM NM_HCUEN H WHERE H.TIP_ENTI = 'BAN' AND H.COD_EMPR = K.COD_EMPR "
        "          AND H.COD_EMPL = K.COD_EMPL AND H.NRO_CONT = K.NRO_CONT AND H.FEC_MOVI <= :FF "
        "          ORDER BY H.FEC_MOVI DESC LIMIT 1) ENTI, K.FOR_PAGO, "
        "       (SELECT SUM(CASE WHEN B.TIP_CONC = 'I' THEN A.VAL_ACUM ELSE -A.VAL_ACUM END) "
        "          FROM NM_ACUMU A, NM_CONCE B WHERE B.COD_EMPR = A.COD_EMPR AND B.COD_CONC = A.COD_CONC "
        "           AND A.COD_EMPR = K.COD_EMPR AND A.COD_EMPL = K.COD_EMPL AND A.NRO_CONT = K.NRO_CONT "
        "           AND A.FEC_ACUM BETWEEN :FI AND :FF) NETO "
        "FROM (SELECT DISTINCT P.COD_EMPR, P.COD_EMPL, P.NRO_CONT, C.FOR_PAGO "
        "        FROM NM_ACUMU P, NM_CONTR C, NM_CONCE A, BI_EMPLE B "
        "       WHERE P.COD_EMPL = C.COD_EMPL AND P.NRO_CONT = C.NRO_CONT AND P.COD_EMPR = C.COD_EMPR "
        "         AND B.COD_EMPR = C.COD_EMPR AND B.COD_EMPL = C.COD_EMPL AND A.COD_EMPR = P.COD_EMPR "
        "         AND A.COD_CONC = P.COD_CONC AND P.COD_EMPR = 2 AND P.TIP_NOMI IN ('N') "
        "         AND P.FEC_ACUM BETWEEN :FI AND :FF) K",
        {{"FI", Variant::FromDateTime(fecha(2024, 11, 1))},
         {"FF", Variant::FromDateTime(fecha(2024, 11, 30))}});
    std::map<int, std::pair<int, double>> bancos;
    int cheques = 0;
    double totalCheques = 0;
    for (const auto& f : filas.rows) {
        const double neto = f[2].IsEmptyOrNull() ? 0 : f[2].AsDouble();
        const std::string forma = rtl::Trim(f[1].AsString());
        if (forma == "G" && !f[0].IsEmptyOrNull() && f[0].AsInteger() > 0) {
            bancos[f[0].AsInteger()].first += 1;
            bancos[f[0].AsInteger()].second += neto;
        } else if (forma == "C") {
            ++cheques;
            totalCheques += neto;
        }
    }
    ASSERT_FALSE(bancos.empty());
    for (const auto& [codigo, t] : bancos) {
        EXPECT_EQ(dm().RcEntidad[codigo].NroEmpleados, t.first) << codigo;
        EXPECT_NEAR(static_cast<double>(dm().RcEntidad[codigo].Total), t.second, 0.005) << codigo;
    }
    EXPECT_EQ(dm().gDoNroEmplCheques, cheques);
    EXPECT_NEAR(dm().gDoTotalCheques, totalCheques, 0.005);
    EXPECT_EQ(dm().gInEntidadesFueraRango, 0);
    EXPECT_EQ(dm().gStNitAbono.rfind("NIT: ", 0), 0u);
    EXPECT_EQ(dm().gStDescAbono.rfind("PLANILLA NORMAL - ", 0), 0u) << dm().gStDescAbono;
    // The description names the payroll groups of the selected contracts.
    EXPECT_GT(dm().gStDescAbono.size(), std::string("PLANILLA NORMAL - ").size());
}

// Control Planilla over one month and over three, for company 1 (country 6) and a selection of three
// income and two deduction concepts and the five provisions, so that every column prints: each column total,
// the incomes and deductions totals and the net equal the sums of the selection's rows; each provision column
// equals the provision's liquidations of the selected contracts (three rows each over three months); an
// employee with two contracts in the interval gives a block per contract, and the count line counts
// them; the description names the payroll groups of the selected contracts.
TEST_P(Reportes, ControlPlanillaTotalsAreTheSumsOfTheSelection) {
    // An employee with two contracts: from the month of the first one's last value to the month of
    // the second one's first value.
    const data::DataPacket filas = consulta(
        "SELECT P.COD_EMPL, P.NRO_CONT, P.FEC_ACUM FROM NM_ACUMU P WHERE P.COD_EMPR = 1 AND P.COD_EMPL IN "
        "(SELECT COD_EMPL FROM NM_CONTR WHERE COD_EMPR = 1 GROUP BY COD_EMPL HAVING COUNT(*) > 1) "
        "ORDER BY P.COD_EMPL, P.NRO_CONT, P.FEC_ACUM");
    ASSERT_FALSE(filas.rows.empty());
    rtl::TDateTime finPrimero = 0, inicioSegundo = 0;
    for (const auto& f : filas.rows) {
        if (f[0].AsDouble() != filas.rows[0][0].AsDouble()) break;
        if (f[1].AsString() == filas.rows[0][1].AsString())
            finPrimero = f[2].AsDateTime();
        else if (inicioSegundo == 0)
            inicioSegundo = f[2].AsDateTime();
    }
    int y, m, d, y2, m2, d2;
    rtl::DecodeDate(finPrimero, y, m, d);
    rtl::DecodeDate(inicioSegundo, y2, m2, d2);
    ASSERT_EQ((y2 * 12 + m2) - (y * 12 + m), 2)
        << "the second contract starts two months after the first ends";
    const rtl::TDateTime desde = fecha(y, m, 1);
    const rtl::TDateTime hasta3 = rtl::IncMonth(fecha(y, m, 1), 3) - 1, hasta1 = rtl::IncMonth(desde, 1) - 1;

    auto numeroDe = [](std::string t) {
        t.erase(std::remove(t.begin(), t.end(), ','), t.end());
        return t.empty() ? 0.0 : rtl::StrToFloat(t);
    };
    for (const rtl::TDateTime hasta : {hasta1, hasta3}) {
        SCOPED_TRACE(rtl::DateToStr(hasta));
        mostrados.clear();
        elegirEmpresa("1");
        form().CmbBoxTabla->SetItemIndex(1);
        form().CmbBoxTabla->OnChange(form().CmbBoxTabla);
        form().rbControlPlanilla->SetChecked(true);
        form().chkNormal->SetChecked(true);
        form().chkVacaciones->SetChecked(true);
        form().chkTiempo->SetChecked(true);
        form().EdtFecIni1->SetText(rtl::DateToStr(desde));
        form().EdtFecFin1->SetText(rtl::DateToStr(hasta));
        form().DBQbe1->QbeClear();
        // The provisions statement applies the concept condition to the provision codes, so the list
        // names the five provisions too (no concept has those codes).
        form().DBQbe1->QbeAddCondition("cod_conc", "IN", "1, 2, 3, 4, 5, 100, 105, 110, 200, 205");
        form().DBQbe1->QbeRun();

        // What each column should total, by its caption.
        std::map<std::string, double> esperado;
        std::set<std::string> contratosSel;
        std::set<double> empleadosSel;
        double ingresos = 0, egresos = 0;
        YClientDataSet& q = dm().QryNmRpren;
        for (q.First(); !q.Eof(); q.Next()) {
            const double v = q.FieldByName("val_acum").AsFloat();
            const std::string tipo = rtl::Trim(q.FieldByName("TIP_CONC").AsString());
            esperado[rtl::Trim(q.FieldByName("NOM_CONC").AsString())] += v;
            (tipo == "I" ? ingresos : egresos) += v;
            contratosSel.insert(q.FieldByName("cod_empl").AsString() + "/" +
                                q.FieldByName("nro_cont").AsString());
            empleadosSel.insert(q.FieldByName("cod_empl").AsFloat());
        }
        // Three months hold both contracts of the employee; one month only the first.
        ASSERT_EQ(empleadosSel.size() < contratosSel.size(), hasta == hasta3);

        form().BitBtnPrelimin->UserClick();
        ASSERT_TRUE(errorsShown().empty()) << errorsShown().front().message;
        ASSERT_EQ(mostrados, std::vector<std::string>{"frxRptNmConpl"});

        esperado["TOTAL INGRESOS"] = ingresos;
        esperado["TOTAL EGRESOS"] = egresos;
        esperado["NETO A PAGAR"] = ingresos - egresos;
        const data::DataPacket provisiones = consulta(
            "SELECT A.NOM_PROV, SUM(P.VAL_LIQU), COUNT(*) FROM NM_PROPA P, NM_BEPRO A "
            "WHERE A.COD_EMPR = P.COD_EMPR AND A.COD_PROV = P.COD_PROV AND P.COD_EMPR = 1 "
            "AND P.IND_PROV = 'A' AND P.FEC_LIQU BETWEEN :FI AND :FF AND EXISTS (SELECT 1 FROM NM_ACUMU X "
            "WHERE X.COD_EMPR = 1 AND X.COD_EMPL = P.COD_EMPL AND X.NRO_CONT = P.NRO_CONT "
            "AND X.COD_CONC IN (100, 105, 110) AND X.TIP_NOMI IN ('N', 'V') AND X.FEC_ACUM BETWEEN :FI AND "
            ":FF) "
            "GROUP BY A.NOM_PROV",
            {{"FI", Variant::FromDateTime(desde)}, {"FF", Variant::FromDateTime(hasta + 0.99999)}});
        ASSERT_GE(provisiones.rows.size(), 2u);
        double aportes = 0;
        int maxFilas = 0;
        for (const auto& f : provisiones.rows) {
            esperado[rtl::Trim(f[0].AsString())] = f[1].AsDouble();
            aportes += f[1].AsDouble();
            maxFilas = std::max(maxFilas, f[2].AsInteger());
        }
        esperado["TOTAL APORTES"] = aportes;

        // Every caption of the page's column header has its total, and every expected total prints.
        std::map<std::string, double> impreso;
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 11; ++c) {
                const std::string sufijo = std::to_string(r) + "_" + std::to_string(c);
                const auto captions = textos("QRLinea" + sufijo);
                if (captions.empty()) continue;
                const auto total = textos("QRTotal" + sufijo);
                impreso[captions.front()] = total.empty() ? 0.0 : numeroDe(total.front());
            }
        for (const auto& [caption, valor] : esperado) {
            ASSERT_TRUE(impreso.count(caption)) << caption << [&] {
                std::string t;
                for (const auto& [k, v] : impreso)
                    t += k + "=" + std::to_string(v) + "; ";
                return t;
            }();
            EXPECT_NEAR(impreso[caption], valor, 0.005) << caption;
        }
        EXPECT_EQ(impreso.size(), esperado.size());
        EXPECT_EQ(texto("QRLTotReg"), std::to_string(contratosSel.size()));
        EXPECT_GE(maxFilas, hasta == hasta3 ? 3 : 1);

        // The groups of the selected contracts, whatever conditions on concepts the selection holds.
        const data::DataPacket grupos = consulta(
            "SELECT DISTINCT G.NOM_GPRO FROM NM_GPROT G, NM_CONTR C, NM_ACUMU P WHERE G.COD_EMPR = 1 "
            "AND C.COD_EMPR = 1 AND G.COD_GPRO = C.COD_GPRO AND P.COD_EMPR = 1 AND P.COD_EMPL = C.COD_EMPL "
            "AND P.NRO_CONT = C.NRO_CONT AND P.COD_CONC IN (100, 105, 110, 200, 205) AND P.TIP_NOMI IN ('N', "
            "'V') "
            "AND P.FEC_ACUM BETWEEN "
            ":FI AND :FF ORDER BY G.NOM_GPRO",
            {{"FI", Variant::FromDateTime(desde)}, {"FF", Variant::FromDateTime(hasta + 0.99999)}});
        std::string nombres;
        for (const auto& f : grupos.rows)
            nombres += (nombres.empty() ? "" : ", ") + rtl::Trim(f[0].AsString());
        ASSERT_FALSE(grupos.rows.empty());
        EXPECT_EQ(dm().gStDescConpl, "PLANILLA NORMAL, VACACIONES - " + nombres);
    }
}

namespace {
// The cells of a workbook's sheet as written in the file (its shared texts and its sheet).
std::string contenidoLibro(const std::string& path) {
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
        "sys.stdout.buffer.write(z.read('xl/worksheets/sheet1.xml') + "
        "(z.read('xl/sharedStrings.xml') if 'xl/sharedStrings.xml' in z.namelist() else b''))\" '" +
        path + "' 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}
} // namespace

// Every report and workbook whose lookups go once per employee prints the same figures, texts and
// order with those lookups read for all the employees at once as read employee by employee.
TEST_P(Reportes, EveryReportIsTheSameWithTheEmployeesReadAtOnce) {
    struct Caso {
        const char* nombre;
        const char* empresa;
        vcl::TRadioButton* TFrmQelvan::*tipo;
        bool excel;
        int opcionCts = -1;
        bool cesantias = false;
    };
    const Caso casos[] = {
        {"resumen-abonos", "2", &TFrmQelvan::rbResAbonos, false},
        {"control-planilla", "2", &TFrmQelvan::rbControlPlanilla, false},
        {"control-planilla-cesantias", "2", &TFrmQelvan::rbControlPlanilla, false, -1, true},
        {"control-planilla-pais6", "1", &TFrmQelvan::rbControlPlanilla, false},
        {"cts-detallado", "1", &TFrmQelvan::rbCTS, false, 0},
        {"cts-metas", "1", &TFrmQelvan::rbCTS, false, 1},
        {"excel-control-planilla", "2", &TFrmQelvan::rbControlPlanilla, true},
        {"excel-control-planilla-pais6", "1", &TFrmQelvan::rbControlPlanilla, true},
        {"excel-empleado", "2", &TFrmQelvan::rbEmpleado, true},
        {"excel-cts", "1", &TFrmQelvan::rbCTS, true},
    };
    std::vector<std::string> escritos;
    const vcl::TFileReceiver antes =
        vcl::SetFileReceiver([&](const std::string& path, vcl::THandOverKind) { escritos.push_back(path); });
    int opcion = 0;
    vcl::SetModalDriver([&opcion](vcl::TCustomForm& f) {
        FrmMenu->RdGrpOpciones->SetItemIndex(opcion);
        f.SetModalResult(vcl::mrOk);
    });
    auto producir = [&](const Caso& c, bool lotes) {
        dm().LeerPorLotes = lotes;
        elegirEmpresa(c.empresa);
        form().CmbBoxTabla->SetItemIndex(1);
        form().CmbBoxTabla->OnChange(form().CmbBoxTabla);
        form().EdtFecIni1->SetText("01/11/2024");
        form().EdtFecFin1->SetText("31/12/2024");
        form().EdtFecIni2->SetText("01/12/2024");
        form().EdtFecFin2->SetText("31/12/2024");
        form().chkCesantias->SetChecked(c.cesantias);
        (form().*c.tipo)->UserClick();
        if (c.tipo == &TFrmQelvan::rbEmpleado) form().grpRgrLlevarCant->UserChoose("Si");
        opcion = c.opcionCts;
        form().DBQbe1->QbeRun();
        escritos.clear();
        preparado = {};
        (c.excel ? static_cast<vcl::TControl*>(form().BtnExcel) : form().BitBtnPrelimin)->UserClick();
        std::string out;
        if (c.excel) {
            EXPECT_EQ(escritos.size(), 1u);
            if (!escritos.empty()) out = contenidoLibro(escritos.back());
        } else {
            for (const auto& page : preparado.pages)
                for (const auto& item : page.items)
                    out += item.name + "@" + std::to_string(item.left) + "," + std::to_string(item.top) +
                           "=" + item.plainText() + "\n";
        }
        return out;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const std::string unoPorUno = producir(c, false);
        const std::string todos = producir(c, true);
        EXPECT_GT(unoPorUno.size(), 500u);
        EXPECT_TRUE(unoPorUno == todos) << unoPorUno.size() << " / " << todos.size();
        EXPECT_TRUE(errorsShown().empty()) << errorsShown().front().message;
    }
    vcl::SetModalDriver({});
    vcl::SetFileReceiver(antes);
    dm().LeerPorLotes = true;
}

INSTANTIATE_TEST_SUITE_P(Motores, Reportes, ::testing::Values("SQLITE", "PG"));

} // namespace
