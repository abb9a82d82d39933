#pragma once
// The program opened through its entry against the in-process application server on a demo database
// (SQLite, and PostgreSQL when TOLVEX_PG_DSN is set), with the clock at 15 March 2024, the default
// format settings, dialogs answered with their default button and the host's error display recorded.
// Direct queries on the same database give the rows to compare with.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/DQelvan.h"
#include "host/host_abi.h"
#include "platform/data/params.h"
#include "platform/os/library.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"
#include "platform/runtime/yprovider.h"
#include "platform/sql/connection.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "selection/UQelvan.h"
#include "server/app_server.h"
#include "server/demo_data.h"
#include "server/init_database.h"
#include "program/CQelvan.h"
#include "tests/server/pg_schema.h"

namespace programa_test {

struct DemoDb {
    server::ServerSettings settings;
    std::filesystem::path dir;
    std::string pgSchema;
};

inline std::map<std::string, std::unique_ptr<DemoDb>>& demoDbs() {
    static std::map<std::string, std::unique_ptr<DemoDb>> dbs;
    return dbs;
}

// A fresh demo database for one engine in a folder of its own and, on PostgreSQL, a schema of its own
// (`schemaPrefix` and the process id): two companies, 24 months, the core concepts and two more.
inline std::unique_ptr<DemoDb> nuevaDemoDb(const std::string& engine, const std::string& dirPrefix,
                                           uint64_t seed, int employeesPerCompany,
                                           const std::string& schemaPrefix) {
    auto db = std::make_unique<DemoDb>();
    db->dir = std::filesystem::temp_directory_path() /
              (dirPrefix + "-" + std::to_string(::getpid()) + "-" + engine);
    std::filesystem::remove_all(db->dir);
    std::filesystem::create_directories(db->dir);
    server::InitOptions o;
    o.engine = engine == "PG" ? "pg" : "sqlite";
    o.demo.seed = seed;
    o.demo.companies = 2;
    o.demo.employeesPerCompany = employeesPerCompany;
    o.demo.months = 24;
    o.demo.concepts = server::DemoCoreConceptCount() + 2;
    o.demo.secret = "demo";
    o.settingsPath = (db->dir / "server.json").string();
    if (engine == "PG") {
        db->pgSchema = schemaPrefix + std::to_string(::getpid());
        o.dsn = server_test::FreshPgSchema(db->pgSchema);
    } else {
        o.database = (db->dir / "demo.db").string();
    }
    db->settings = server::InitDatabase(o);
    return db;
}

// One demo database per engine for the whole run: two companies (1 of country 6, 2 of country 1).
inline DemoDb& demoDb(const std::string& engine) {
    auto& dbs = demoDbs();
    if (auto it = dbs.find(engine); it != dbs.end()) return *it->second;
    return *dbs.emplace(engine, nuevaDemoDb(engine, "qelvan-demo", 7, 10, "qel_")).first->second;
}

class DropDemoDbs : public ::testing::Environment {
public:
    void TearDown() override {
        for (auto& [engine, db] : demoDbs()) {
            if (!db->pgSchema.empty()) server_test::DropPgSchema(db->pgSchema);
            std::error_code ec;
            std::filesystem::remove_all(db->dir, ec);
        }
    }
};

struct ErrorShown {
    std::string kind, title, message;
};
inline std::vector<ErrorShown>& errorsShown() {
    static std::vector<ErrorShown> e;
    return e;
}
inline void onError(const char* kind, const char* title, const char* message) {
    errorsShown().push_back({kind, title, message});
}

inline const rtl::TDateTime kHoy = rtl::EncodeDateTime(2024, 3, 15, 10, 30, 0, 0);

class Programa : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "PG" && !std::getenv("TOLVEX_PG_DSN"))
            GTEST_SKIP() << "TOLVEX_PG_DSN no está definido";
        db_ = &demoDb(GetParam());
        home_ = db_->dir /
                ("home-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_ / "Version");
        setenv("TOLVEX_HOME", home_.c_str(), 1);
        const char* bin = std::getenv("TOLVEX_BIN_DIR");
        const std::string binDir = bin && *bin ? bin : os::ExecutableFolder();
        setenv("TOLVEX_HOSTLIB_DIR", binDir.c_str(), 1);
        if (void* lib = dlopen((binDir + "/libVQuError.so").c_str(), RTLD_NOW)) {
            auto set = reinterpret_cast<VQuErrorSetListenerFunc>(dlsym(lib, "VQuErrorSetListener"));
            if (set) set(&onError);
        }
        errorsShown().clear();
        rtl::FormatSettings() = rtl::TFormatSettings::Defaults();
        rtl::SetClock([] { return kHoy; });
        oldAnswerer_ = vcl::SetDialogAnswerer([](const vcl::TDialogRequest& r) {
            vcl::TDialogAnswer a;
            a.Button =
                r.DefaultButton.empty() ? (r.Buttons.empty() ? "OK" : r.Buttons.front()) : r.DefaultButton;
            return a;
        });
        vcl::ClearDialogHistory();
        vcl::Application().ResetTerminated();
        server::RegisterInProcessServer(db_->settings);
        direct_.Connect(server::DatabaseConnectionSettings(db_->settings));

        const std::u16string protocol = u"DCOM", login1 = u"sesion-prueba", server = u"localhost",
                             user = u"NOMINA", secret = u"demo", permissions = u"1CSSSSS", filter = u"",
                             version = u"3.1;15/01/2027 10:30:00";
        VQuLoadDllW(0, protocol.c_str(), login1.c_str(), server.c_str(), user.c_str(), secret.c_str(),
                    permissions.c_str(), filter.c_str(), version.c_str());
        ASSERT_NE(FrmQelvan, nullptr);
        ASSERT_NE(DtmQelvan, nullptr);
        ASSERT_TRUE(errorsShown().empty()) << errorsShown().front().message;
    }

    void TearDown() override {
        if (!db_) return;
        VQuUnLoadDll();
        server::UnregisterInProcessServer(db_->settings);
        vcl::SetDialogAnswerer(oldAnswerer_);
        rtl::SetClock({});
        rtl::FormatSettings() = rtl::TFormatSettings::Defaults();
        vcl::Application().ResetTerminated();
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }

    TFrmQelvan& form() { return *FrmQelvan; }
    TDtmQelvan& dm() { return *DtmQelvan; }

    // Makes `codigo` the current company, as a person's choice in the company list.
    void elegirEmpresa(const std::string& codigo) {
        form().cmbEmpresa->SetItemIndex(form().cmbEmpresa->IndiceDeCodigo(codigo));
        form().cmbEmpresa->OnChange(form().cmbEmpresa);
    }

    // The report kind, as a click on its button.
    void elegirTipo(int tipo) { form().BotonesTipoReporte()[static_cast<size_t>(tipo)]->SetChecked(true); }

    // A query on the demo database without the program: the dates are bound as date-times.
    data::DataPacket consulta(const std::string& sql,
                              const std::vector<std::pair<std::string, rtl::Variant>>& valores = {}) {
        data::TParams p;
        p.ParseSQL(sql);
        for (const auto& [nombre, valor] : valores)
            p.SetParamValue(nombre, valor);
        return runtime::QueryReadOnly(direct_, sql, p);
    }
    rtl::Variant valor(const std::string& sql,
                       const std::vector<std::pair<std::string, rtl::Variant>>& valores = {}) {
        const data::DataPacket r = consulta(sql, valores);
        return r.rows.empty() ? rtl::Variant::Null() : r.rows[0][0];
    }

    // Sums of the open selection: rows, value, provision rows.
    struct Resumen {
        int filas = 0;
        double valor = 0;
        int provisiones = 0;
    };
    Resumen resumenSeleccion() {
        Resumen r;
        YClientDataSet& q = dm().QryNmRpren;
        for (q.First(); !q.Eof(); q.Next()) {
            ++r.filas;
            r.valor += q.FieldByName("val_acum").AsFloat();
            if (rtl::Trim(q.FieldByName("tip_nomi").AsString()) == "Z") ++r.provisiones;
        }
        return r;
    }

    DemoDb* db_ = nullptr;
    std::filesystem::path home_;
    sql::TConnection direct_;

private:
    vcl::TDialogAnswerer oldAnswerer_;
};

} // namespace programa_test
