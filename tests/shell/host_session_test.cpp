// Scripted host sessions of the real program against the demo database, one per outcome of the
// start-up, on SQLite and (when TOLVEX_PG_DSN is set) on PostgreSQL.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/library.h"
#include "platform/sql/connection.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;
    std::string output; // standard output and standard error together
};

RunResult run(const std::string& command) {
    RunResult r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.output.append(buf.data(), n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

sql::ConnectionSettings database(const std::string& driver, const std::string& target) {
    sql::ConnectionSettings s;
    s.driver = driver;
    s.database = target;
    return s;
}

std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class HostSession : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const char* bin = std::getenv("TOLVEX_BIN_DIR");
        bin_ = bin && *bin ? bin : os::ExecutableFolder();
        home_ = fs::temp_directory_path() / ("shell-host-" + std::to_string(::getpid()) + "-" + GetParam());
        fs::remove_all(home_);
        fs::create_directories(home_);
        settings_ = (home_ / "server.json").string();
        if (GetParam() == "sqlite") {
            target_ = "--db " + quote((home_ / "demo.db").string());
        } else {
            const char* dsn = std::getenv("TOLVEX_PG_DSN");
            if (!dsn || !*dsn) GTEST_SKIP() << "TOLVEX_PG_DSN no está definido";
            dbName_ = "shell_host_" + std::to_string(::getpid());
            sql::TConnection admin;
            admin.Connect(database("PG", dsn));
            admin.ExecSQL("DROP DATABASE IF EXISTS " + dbName_);
            admin.ExecSQL("CREATE DATABASE " + dbName_);
            pgDsn_ = std::string(dsn) + " dbname=" + dbName_;
            target_ = "--dsn " + quote(pgDsn_);
        }
        const RunResult init = this->init();
        ASSERT_EQ(init.status, 0) << init.output;
    }

    // `tolvex init` of the demo data on this engine's database; `extra` is added to the command.
    RunResult init(const std::string& extra = "") {
        return run(env() + "TOLVEX_PASSWORD=demo " + quote(bin_ + "/tolvex") + " init --until 2024-12 --engine " +
                   GetParam() + " " + target_ + " --settings " + quote(settings_) + " " + extra);
    }

    void TearDown() override {
        fs::remove_all(home_);
        if (!dbName_.empty()) {
            sql::TConnection admin;
            admin.Connect(database("PG", std::getenv("TOLVEX_PG_DSN")));
            admin.ExecSQL("DROP DATABASE IF EXISTS " + dbName_);
        }
    }

    std::string env() const { return "TOLVEX_HOME=" + quote(home_.string()) + " "; }

    // The command of a session of `user` that runs the script file into the folder "out".
    std::string command(const std::string& user, const std::string& secret, const std::string& scriptFile) {
        return env() + "TOLVEX_PASSWORD=" + quote(secret) + " " + quote(bin_ + "/tolvex") +
               " run --settings " + quote(settings_) + " --login1 sesion-menu --user " + user +
               " --permissions 1CSSSSS --out " + quote((home_ / "out").string()) + " --script " +
               quote(scriptFile);
    }

    // Runs a session; `prefix` goes before the command in the shell (a limit, say).
    RunResult session(const std::string& user, const std::string& secret, const std::string& script,
                      const std::string& prefix = "") {
        const std::string scriptFile = (home_ / "guion.txt").string();
        std::ofstream(scriptFile) << script;
        return run(prefix + command(user, secret, scriptFile));
    }

    // The companies of the exits the server recorded, in order.
    std::string exits() {
        sql::TConnection c;
        if (GetParam() == "sqlite")
            c.Connect(database("SQLITE", (home_ / "demo.db").string()));
        else
            c.Connect(database("PG", pgDsn_));
        std::string out;
        for (const auto& row : c.Query("SELECT COD_EMPR FROM GN_SALPR ORDER BY 1").rows)
            out += (out.empty() ? "" : ",") + row[0].AsString();
        return out;
    }

    std::string bin_, settings_, dbName_, pgDsn_, target_;
    fs::path home_;
};

TEST_P(HostSession, SuccessListsAndChangesCompanies) {
    const RunResult r = session("NOMINA", "demo",
                                "choose cmbEmpresa INDUSTRIAS DEL VALLE S.A.S.\n"
                                "choose cmbEmpresa TEXTILES ANDINOS S.A.C.\n"
                                "choose cmbEmpresa INDUSTRIAS DEL VALLE S.A.S.\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("error:"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("message:"), std::string::npos) << r.output;
    // The exit is recorded for the company the last change gave the server.
    EXPECT_EQ(exits(), "2");
}

TEST_P(HostSession, EachRefusalShowsItsMessage) {
    struct Case {
        std::string user, secret, expected;
    } cases[] = {
        {"NOMINA", "otra",
         "error: X | Reporte de Prenómina o Acum. Interfechas por Concepto | Error al iniciar "
         "sesión: Usuario o clave incorrectos"},
        {"BLOQUEO", "demo", "TolveX Usuario bloqueado por el administrador."},
        {"SINPERM", "demo", "El usuario No Tiene Permisos Para Acceder Al programa"},
        {"SINEMPR", "demo", "El Usuario \"SINEMPR\" no tiene permisos para la(s) empresa(s) del sistema."},
    };
    for (const Case& c : cases) {
        const RunResult r = session(c.user, c.secret, "choose cmbEmpresa INDUSTRIAS DEL VALLE S.A.S.\nclick BtnExcel\n");
        EXPECT_EQ(r.status, 3) << c.user << "\n" << r.output; // the session ended on the refusal
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.user << "\n" << r.output;
        // A session that never logged in, or was refused, runs no action of its script.
        EXPECT_NE(r.output.find("no se ejecuta el resto del guion"), std::string::npos) << c.user << "\n" << r.output;
        EXPECT_EQ(r.output.find("línea"), std::string::npos) << c.user << "\n" << r.output;
        EXPECT_EQ(r.output.find("wrote:"), std::string::npos) << c.user << "\n" << r.output;
    }
}

TEST_P(HostSession, AFailedWriteIsAnErrorAndParallelRunsKeepTheirFiles) {
    const char* source = std::getenv("TOLVEX_SOURCE_DIR");
    ASSERT_TRUE(source && *source);
    std::ifstream demo(std::string(source) + "/demo/comparativo.tolvex");
    std::stringstream script;
    script << demo.rdbuf();
    const fs::path out = home_ / "out";

    // A file-size limit stands for a full disk: the preview fails with a message that names its file,
    // the run says so in its status, and nothing is left in the folder. The limit (80 blocks of 512
    // bytes) is under the preview's size and over the 32 KB of the database's shared-memory index,
    // which a database in write-ahead-log mode needs even to be read.
    const RunResult full = session("NOMINA", "demo", script.str(), "ulimit -f 80; ");
    EXPECT_EQ(full.status, 3) << full.output;
    EXPECT_NE(full.output.find("No se pudo escribir el archivo \"" +
                               (out / "frxRptQelvan-preview-001.pdf").string() +
                               "\": el archivo supera el tamaño permitido"),
              std::string::npos)
        << full.output;
    EXPECT_TRUE(fs::is_empty(out));

    // Eight runs at once into one folder, each writing a preview and two exports: every file they
    // report is there, complete, and reported by one run only.
    const std::string guion = (home_ / "paralelo.txt").string();
    std::ofstream(guion) << script.str() << "export pdf\nexport rtf\n";
    std::string all;
    for (int i = 0; i < 8; ++i)
        all += "(" + command("NOMINA", "demo", guion) + " > " +
               quote((home_ / ("run" + std::to_string(i))).string()) + " 2>&1) & ";
    ASSERT_EQ(run(all + "wait").status, 0);
    std::set<std::string> reported;
    int lines = 0;
    for (int i = 0; i < 8; ++i) {
        std::ifstream in(home_ / ("run" + std::to_string(i)));
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("wrote: ")) {
                ++lines;
                reported.insert(fs::path(line.substr(7)).filename().string());
            }
    }
    EXPECT_EQ(lines, 24);
    EXPECT_EQ(reported.size(), 24u);
    std::set<std::string> present;
    for (const auto& e : fs::directory_iterator(out)) {
        present.insert(e.path().filename().string());
        EXPECT_GT(fs::file_size(e.path()), 1000u) << e.path();
    }
    EXPECT_EQ(present, reported);
}

TEST_P(HostSession, AFieldTheSelectionDoesNotOfferGetsTheListOfThoseItDoes) {
    const RunResult r = session("NOMINA", "demo", "qbe COD_EMPLE = 1\n");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("El campo \"COD_EMPLE\" no está disponible en la selección; los campos son: cod_empr, "
                            "cod_empl, nro_cont,"),
              std::string::npos)
        << r.output;
}

TEST_P(HostSession, ADatabaseWithoutTheProgramsTablesIsSaidAndLeftAsItWas) {
    // Settings that name a database holding none of the program's tables.
    sql::TConnection other;
    std::string name;
    if (GetParam() == "sqlite") {
        name = (home_ / "otra.db").string();
        other.Connect(database("SQLITE", name));
        std::ofstream(settings_) << "{\"engine\": \"SQLITE\", \"database\": \"" << name << "\"}\n";
    } else {
        name = dbName_ + "_otra";
        sql::TConnection admin;
        admin.Connect(database("PG", std::getenv("TOLVEX_PG_DSN")));
        admin.ExecSQL("DROP DATABASE IF EXISTS " + name);
        admin.ExecSQL("CREATE DATABASE " + name);
        other.Connect(database("PG", std::string(std::getenv("TOLVEX_PG_DSN")) + " dbname=" + name));
        std::ofstream(settings_) << "{\"engine\": \"PG\", \"dsn\": \"" << std::getenv("TOLVEX_PG_DSN")
                                 << " dbname=" << name << "\"}\n";
    }
    other.ExecSQL("CREATE TABLE OTRA (X INTEGER)");
    const RunResult r = session("NOMINA", "demo", "choose cmbEmpresa INDUSTRIAS DEL VALLE S.A.S.\n");
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_NE(r.output.find("no tiene las tablas del programa: créela con tolvex init"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("no se ejecuta el resto del guion"), std::string::npos) << r.output;
    const std::string tables = GetParam() == "sqlite"
                                   ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"
                                   : "SELECT COUNT(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()";
    EXPECT_EQ(other.Query(tables).rows.at(0).at(0).AsString(), "1"); // nothing was created in it
    other.Disconnect();
    if (GetParam() == "pg") {
        sql::TConnection admin;
        admin.Connect(database("PG", std::getenv("TOLVEX_PG_DSN")));
        admin.ExecSQL("DROP DATABASE IF EXISTS " + name);
    }
}

TEST_P(HostSession, InitAgainIsRefusedAndForceReplacesTheDatabase) {
    // A session writes what the demo data gives; init again refuses and changes nothing.
    const std::string script = "choose cmbEmpresa INDUSTRIAS DEL VALLE S.A.S.\n";
    ASSERT_EQ(session("NOMINA", "demo", script).status, 0);
    RunResult again = init();
    EXPECT_EQ(again.status, 1) << again.output;
    EXPECT_NE(again.output.find("Use --force para reemplazarla"), std::string::npos) << again.output;
    EXPECT_EQ(exits(), "2");

    // With --force it says what it replaces, then the database holds the demo data afresh.
    again = init("--force");
    ASSERT_EQ(again.status, 0) << again.output;
    const std::string says = GetParam() == "sqlite"
                                 ? "init: --force: se reemplaza la base de datos " + (home_ / "demo.db").string()
                                 : "init: --force: se reemplazan las tablas del programa en la base " + pgDsn_;
    EXPECT_NE(again.output.find(says), std::string::npos) << again.output;
    EXPECT_LT(again.output.find(says), again.output.find("creada")) << again.output;
    EXPECT_EQ(exits(), "");
    const RunResult after = session("NOMINA", "demo", script);
    EXPECT_EQ(after.status, 0) << after.output;
    EXPECT_EQ(exits(), "2");
}

TEST_P(HostSession, ADatabaseLockedByAnotherProcessIsSaidOnceAndTheSessionEnds) {
    if (GetParam() != "sqlite") GTEST_SKIP() << "a lock of the whole database is SQLite's";
    const char* source = std::getenv("TOLVEX_SOURCE_DIR");
    ASSERT_TRUE(source && *source);
    std::ifstream demo(std::string(source) + "/demo/comparativo.tolvex");
    std::stringstream script;
    script << demo.rdbuf();
    // Another process holds a write transaction for `seconds`; it says so before the session starts.
    auto locked = [&](int seconds) {
        const std::string holder =
            "python3 -c \"import sqlite3, sys, time\n"
            "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
            "c.execute('PRAGMA locking_mode = EXCLUSIVE')\nc.execute('BEGIN EXCLUSIVE')\n"
            "print('locked', flush=True)\ntime.sleep(float(sys.argv[2]))\nc.execute('ROLLBACK')\" " +
            quote((home_ / "demo.db").string()) + " " + std::to_string(seconds);
        FILE* p = popen(holder.c_str(), "r");
        char line[16] = {};
        EXPECT_TRUE(p && fgets(line, sizeof line, p)) << "the lock was not taken";
        const RunResult r = session("NOMINA", "demo", script.str());
        if (p) pclose(p);
        return r;
    };
    // Held beyond the wait: one message that names the lock, no further action, status 3.
    const RunResult held = locked(45);
    EXPECT_EQ(held.status, 3) << held.output;
    EXPECT_NE(held.output.find("La base de datos está bloqueada por otro proceso: se esperaron 30 s"),
              std::string::npos)
        << held.output;
    EXPECT_EQ(held.output.find("already exists"), std::string::npos) << held.output;
    EXPECT_EQ(held.output.find("wrote:"), std::string::npos) << held.output;
    EXPECT_EQ(held.output.find("error:"), held.output.rfind("error:")) << held.output;
    // Let go within the wait: the report.
    const RunResult released = locked(2);
    EXPECT_EQ(released.status, 0) << released.output;
    EXPECT_NE(released.output.find("wrote: "), std::string::npos) << released.output;
}

INSTANTIATE_TEST_SUITE_P(Engines, HostSession, ::testing::Values("sqlite", "pg"));

} // namespace
