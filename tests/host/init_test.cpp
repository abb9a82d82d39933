// tolvex init: where the demo users' secret comes from, the modes of what it creates, and settings
// that already exist.
#include <gtest/gtest.h>

#include <ctime>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/rtl/sysutils.h"
#include "platform/sql/connection.h"

namespace fs = std::filesystem;

namespace {

// What one run left behind: the exit status, or -1 when the command did not end by a normal exit,
// and stdout and stderr mixed in one text.
struct Result {
    int status = -1;
    std::string out;
};

class Init : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("TOLVEX_BIN_DIR");
        binDir = bin && *bin ? bin : fs::read_symlink("/proc/self/exe").parent_path().string();
        dir = fs::temp_directory_path() / ("tolvex-init-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Only named here, not created: the mode test needs the folder to be made by tolvex
        // itself.
        home = dir / "home";
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Runs `tolvex init` (small demo data through the month `until`, none: the default; SQLite file
    // `db` in the test folder) without a terminal.
    Result init(const std::string& db, const std::string& env, const std::string& extra = "",
                const std::string& until = "2023-01") {
        // TOLVEX_PASSWORD is first dropped from the inherited environment and `env` may then set
        // it again, so the case without a source really has none. setsid runs tolvex in a new
        // session, with no controlling terminal, and -w waits for it and hands back its exit
        // status. `env` and `extra` reach the shell unquoted, so callers quote their own paths.
        const std::string cmd = "env -u TOLVEX_PASSWORD TOLVEX_HOME='" + home.string() + "' " + env +
                                " setsid -w '" + binDir + "/tolvex' init --engine sqlite --db '" +
                                (dir / db).string() + "' --companies 2 --employees 1 " +
                                (until.empty() ? "" : "--until " + until + " ") + extra +
                                " >'" + (dir / "out").string() + "' 2>&1 </dev/null";
        // std::system returns a wait status, not the exit code: on Linux an exit with 1 arrives as
        // 256, and WEXITSTATUS takes the 1 out of it.
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(dir / "out")};
    }

    // A failed stat gives 07777, which matches neither 0600 nor 0700, so a missing file fails the
    // comparison instead of passing it.
    static unsigned mode(const fs::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777;
    }

    std::string binDir;
    fs::path dir, home;
};

} // namespace

TEST_F(Init, TheDemoSecretComesFromTheEnvironmentOrAPrivateFileNeverAnOption) {
    const fs::path secretFile = dir / "clave";
    std::ofstream(secretFile) << "otra-clave\n";
    fs::permissions(secretFile, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path openFile = dir / "clave-abierta";
    std::ofstream(openFile) << "otra-clave\n";
    fs::permissions(openFile, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);

    struct Case {
        const char* what;
        std::string env, extra;
        bool created;
        const char* says;
    };
    const Case cases[] = {
        {"environment", "TOLVEX_PASSWORD=demo", "", true, "init: base SQLITE"},
        {"private file", "", "--demo-password-file '" + secretFile.string() + "'", true, "init: base SQLITE"},
        {"file others read", "", "--demo-password-file '" + openFile.string() + "'", false, "chmod 600"},
        {"no source", "", "", false, "no hay contraseña"},
        {"empty secret", "TOLVEX_PASSWORD=", "", false, "no puede estar vacía"},
        {"option", "", "--demo-password demo", false, "--demo-password"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that succeeded leaves server.json in home, and the next init would then be
        // refused for that reason and not for its secret.
        fs::remove_all(home);
        const std::string db = "demo" + std::to_string(++n) + ".db";
        const Result r = init(db, c.env, c.extra);
        EXPECT_EQ(r.status == 0, c.created) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        // A refused run must leave no database either. The numbered names, demo1.db, demo2.db and
        // so on, keep an earlier case's file from answering here.
        EXPECT_EQ(fs::exists(dir / db), c.created);
    }
}

TEST_F(Init, TheDatabaseAndTheProductFolderAreForTheirOwnerAlone) {
    const Result r = init("demo.db", "TOLVEX_PASSWORD=demo");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(mode(dir / "demo.db"), 0600u);
    EXPECT_EQ(mode(home), 0700u);
    EXPECT_TRUE(fs::exists(home / "server.json"));
    EXPECT_NE(r.out.find("escrita en " + (home / "server.json").string()), std::string::npos) << r.out;
}

TEST_F(Init, ExistingSettingsAreKeptUnlessForced) {
    ASSERT_EQ(init("primera.db", "TOLVEX_PASSWORD=demo").status, 0);
    const std::string first = read(home / "server.json");

    Result r = init("segunda.db", "TOLVEX_PASSWORD=demo");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("ya existe (base SQLITE " + (dir / "primera.db").string() + ")"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("--force"), std::string::npos) << r.out;
    EXPECT_EQ(read(home / "server.json"), first);
    // The refused run must stop before it creates the second database, not just before it writes
    // the settings.
    EXPECT_FALSE(fs::exists(dir / "segunda.db"));

    r = init("segunda.db", "TOLVEX_PASSWORD=demo", "--force");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(read(home / "server.json").find("segunda.db"), std::string::npos);
    EXPECT_NE(r.out.find("reemplaza la anterior (base SQLITE " + (dir / "primera.db").string() + ")"),
              std::string::npos)
        << r.out;
}

TEST_F(Init, TheDemoMonthsRunThroughTheCurrentMonthOrTheOneNamed) {
    // The last payroll month of the database, as YYYY-MM.
    auto lastMonth = [&](const std::string& db) {
        sql::ConnectionSettings s;
        s.driver = "SQLITE";
        s.database = (dir / db).string();
        s.createMissing = false;
        sql::TConnection c;
        c.Connect(s);
        // The first seven characters of a date such as 2024-12-31 are 2024-12, and in that form
        // the greatest text is also the latest month. at() throws on an empty result, which fails
        // the test.
        return rtl::VarToStr(c.Query("SELECT MAX(SUBSTR(FEC_ACUM, 1, 7)) FROM NM_ACUMU").rows.at(0).at(0));
    };
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char current[16];
    std::strftime(current, sizeof current, "%Y-%m", &local);

    // The empty `until` leaves --until off the command line, so tolvex picks the last month
    // itself; the expected one is taken from local time, not UTC.
    Result r = init("hoy.db", "TOLVEX_PASSWORD=demo", "", "");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(std::string("con datos de 2023-01 a ") + current), std::string::npos) << r.out;
    EXPECT_EQ(lastMonth("hoy.db"), current);

    // Without this the settings from the first run would stop the second, which passes no --force.
    fs::remove_all(home);
    r = init("hasta.db", "TOLVEX_PASSWORD=demo", "", "2024-12");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("con datos de 2023-01 a 2024-12"), std::string::npos) << r.out;
    EXPECT_EQ(lastMonth("hasta.db"), "2024-12");
}
