// What the program sends to its application server, recorded while it runs every report kind on the
// demo database: each request is a single read-only query that runs again on the database as it was
// sent, and both engines receive the same requests and give the same number of rows for each.
#include <map>
#include <vector>

#include "platform/report/output.h"
#include "platform/runtime/yclient_dataset.h"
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
        report::setPreviewSink([this](report::Report& r, const report::PreparedReport&) {
            mostrados.push_back(r.name());
        });
    }
    void TearDown() override {
        runtime::SetProviderRequestObserver({});
        report::setPreviewSink({});
        Programa::TearDown();
    }

    // One report: the company, the origin, the kind and its dates, the selection, "Preliminar".
    void reporte(const std::string& empresa, int tipo, const char* ini, const char* fin) {
        elegirEmpresa(empresa);
        form().CmbBoxTabla->UserChoose("Acumulados");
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
        ASSERT_TRUE(errorsShown().empty()) << tipo << ": " << errorsShown().front().message;
    }

    std::vector<Enviada> enviadas;
    std::vector<std::string> mostrados;
};

TEST_P(Sentencias, EveryRequestOfTheReportsRunsAgainAndAlikeOnBothEngines) {
    reporte("2", 0, "01/11/2024", "30/11/2024");
    reporte("1", 0, "01/11/2024", "30/11/2024");
    reporte("1", 1, "01/09/2024", "30/11/2024");
    reporte("1", 2, "01/09/2024", "30/11/2024");
    reporte("1", 4, "01/11/2024", "30/11/2024");
    EXPECT_EQ(mostrados, (std::vector<std::string>{"frxRptQelvan", "frxRptNmRcomp", "frxRptNmAbono",
                                                   "frxRptNmConpl", "frxRptNmRresu"}));

    std::map<std::string, size_t> filas;
    for (const Enviada& e : enviadas) {
        if (proveedorPropio(e.proveedor)) continue;
        const std::string k = clave(e);
        if (filas.count(k)) continue;
        EXPECT_TRUE(server::IsSingleQuery(e.sentencia)) << k;
        try {
            filas[k] = runtime::QueryReadOnly(direct_, e.sentencia, e.params).rows.size();
        } catch (const std::exception& ex) {
            ADD_FAILURE() << k << ": " << ex.what();
        }
    }
    ASSERT_GT(filas.size(), 20u);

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
