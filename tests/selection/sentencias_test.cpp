// What the program sends to its application server, recorded while it runs every report kind and
// launcher on the demo database (both origins, both countries, both CTS layouts, and the special base
// of a prototype that no report reaches): each request is a single read-only query that runs again on
// the database as it was sent, every provider finds rows in the demo data, and both engines receive
// the same requests and give the same number of rows for each.
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "platform/report/output.h"
#include "platform/runtime/yclient_dataset.h"
#include "selection/UNmRMenu.h"
#include "tests/selection/programa_fixture.h"

using namespace programa_test;

namespace {

[[maybe_unused]] ::testing::Environment* const dropDemoDbs =
    ::testing::AddGlobalTestEnvironment(new DropDemoDbs);

struct Enviada {
    std::string proveedor, sentencia;
    data::TParams params;
};

// The providers whose statements the server writes itself (the client sends none).
bool proveedorPropio(const std::string& p) {
    return p == "DtsGnEmpre" || p == "DtsPGnDloge" || p == "DtsPGnUempr";
}

// A request as text: the provider, the statement with its blanks made one, the parameter values.
std::string clave(const Enviada& e) {
    std::string k = e.proveedor + " | " + server::NormalizeBlanks(e.sentencia);
    for (int i = 0; i < e.params.Count(); ++i) {
        const rtl::Variant& v = e.params[i].Value();
        k += " | " + e.params[i].Name() + "=" + (v.IsEmptyOrNull() ? std::string("null") : v.AsString());
    }
    return k;
}

// Rows per request, by engine.
std::map<std::string, std::map<std::string, size_t>>& filasPorMotor() {
    static std::map<std::string, std::map<std::string, size_t>> m;
    return m;
}

class Sentencias : public Programa {
protected:
    void SetUp() override {
        Programa::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        runtime::SetProviderRequestObserver(
            [this](const std::string& proveedor, const std::string& sentencia, const data::TParams& params) {
                enviadas.push_back({proveedor, sentencia, params});
            });
        report::setPreviewSink(
            [this](report::Report& r, const report::PreparedReport&) { mostrados.push_back(r.name()); });
    }
    void TearDown() override {
        vcl::SetModalDriver({});
        runtime::SetProviderRequestObserver({});
        report::setPreviewSink({});
        Programa::TearDown();
    }

    // One report: the company, the origin, the kind and its dates, the selection, "Preliminar". The CTS
    // kind asks for its layout in a dialog: `opcionCts` is the option chosen there.
    void reporte(const std::string& empresa, const char* origen, int tipo, const char* ini, const char* fin,
                 int opcionCts = 0) {
        vcl::SetModalDriver([opcionCts](vcl::TCustomForm& f) {
            FrmMenu->RdGrpOpciones->SetItemIndex(opcionCts);
            f.SetModalResult(vcl::mrOk);
        });
        elegirEmpresa(empresa);
        form().CmbBoxTabla->UserChoose(origen);
        elegirTipo(tipo);
        form().chkNormal->SetChecked(true);
        form().chkVacaciones->SetChecked(true);
        form().chkTiempo->SetChecked(true);
        form().EdtFecIni1->SetText(ini);
        form().EdtFecFin1->SetText(fin);
        form().EdtFecIni2->SetText("01/12/2024");
        form().EdtFecFin2->SetText("31/12/2024");
        form().DBQbe1->QbeRun();
        form().BitBtnPrelimin->UserClick();
        vcl::SetModalDriver({});
        ASSERT_TRUE(errorsShown().empty()) << tipo << ": " << errorsShown().front().message;
    }

    std::vector<Enviada> enviadas;
    std::vector<std::string> mostrados;
};

TEST_P(Sentencias, EveryRequestOfTheReportsRunsAgainAndAlikeOnBothEngines) {
    for (const char* origen : {"Acumulados", "Prenómina"}) {
        reporte("2", origen, trComparativo, "01/11/2024", "30/11/2024");
        reporte("2", origen, trResAbonos, "01/11/2024", "30/11/2024");
        reporte("1", origen, trComparativo, "01/11/2024", "30/11/2024");
        reporte("1", origen, trResAbonos, "01/09/2024", "30/11/2024");
        reporte("1", origen, trControlPlanilla, "01/09/2024", "30/11/2024");
        reporte("1", origen, trResumen, "01/11/2024", "30/11/2024");
        reporte("1", origen, trCTS, "01/11/2024", "30/11/2024", 0);
        reporte("1", origen, trCTS, "01/05/2024", "31/10/2024", 1);
    }
    const std::vector<std::string> porOrigen = {"frxRptQelvan",  "frxRptNmAbono", "frxRptNmRcomp",
                                                "frxRptNmAbono", "frxRptNmConpl", "frxRptNmRresu",
                                                "frxRptNmRicts", "frxRptNmMects"};
    std::vector<std::string> esperados = porOrigen;
    esperados.insert(esperados.end(), porOrigen.begin(), porOrigen.end());
    EXPECT_EQ(mostrados, esperados);

    // The special base of a prototype, for a contract of the demo with liquidations.
    const data::DataPacket contrato =
        consulta("SELECT COD_EMPL, NRO_CONT FROM NM_ACUMU WHERE COD_EMPR = 1 ORDER BY COD_EMPL, NRO_CONT");
    ASSERT_FALSE(contrato.rows.empty());
    dm().NmCalBaseEspecial(1, contrato.rows[0][0].AsDouble(), contrato.rows[0][1].AsString(),
                           rtl::EncodeDate(2024, 1, 1), rtl::EncodeDate(2024, 12, 31));

    std::map<std::string, size_t> filas;
    // The most rows that each provider gave (each statement of the scratch provider on its own),
    // whatever the statement's filters and parameter values.
    std::map<std::string, size_t> filasPorSentencia;
    for (const Enviada& e : enviadas) {
        if (proveedorPropio(e.proveedor)) continue;
        const std::string k = clave(e);
        if (filas.count(k)) continue;
        EXPECT_TRUE(server::IsSingleQuery(e.sentencia)) << k;
        try {
            filas[k] = runtime::QueryReadOnly(direct_, e.sentencia, e.params).rows.size();
            size_t& n = filasPorSentencia[e.proveedor == "DtsPTemporal"
                                              ? e.proveedor + " | " + server::NormalizeBlanks(e.sentencia)
                                              : e.proveedor];
            n = std::max(n, filas[k]);
        } catch (const std::exception& ex) {
            ADD_FAILURE() << k << ": " << ex.what();
        }
    }
    ASSERT_GT(filas.size(), 20u);
    // The demo database holds no translated captions.
    const std::set<std::string> sinFilas = {"DtsPTraducciones"};
    for (const auto& [sentencia, n] : filasPorSentencia) {
        if (!sinFilas.count(sentencia)) {
            EXPECT_GT(n, 0u) << sentencia;
        }
    }

    auto& motores = filasPorMotor();
    motores[GetParam()] = filas;
    if (motores.size() < 2) return;
    const auto& sqlite = motores.at("SQLITE");
    const auto& pg = motores.at("PG");
    for (const auto& [k, n] : sqlite) {
        const auto it = pg.find(k);
        if (it == pg.end()) {
            ADD_FAILURE() << "only on SQLite: " << k;
            continue;
        }
        EXPECT_EQ(it->second, n) << k;
    }
    for (const auto& [k, n] : pg)
        if (!sqlite.count(k)) ADD_FAILURE() << "only on PostgreSQL: " << k;
}

INSTANTIATE_TEST_SUITE_P(Motores, Sentencias, ::testing::Values("SQLITE", "PG"));

} // namespace
