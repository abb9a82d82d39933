// Server settings: the file round trip, where a password may come from, the connection-string reader
// and the statement rules of the providers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/exceptions.h"
#include "platform/sql/connection.h"
#include "server/app_server.h"
#include "server/dsn.h"
#include "server/settings.h"

using namespace server;

namespace {

// Exercises settings files, password lookup, connection strings and SQL statement rules through
// their public functions. Each fixture test gets its own temporary folder and starts with
// TOLVEX_DB_PASSWORD unset, so neither files nor a password from the caller's environment leak in.
// Settings go from a struct or JSON text through a file, and DatabaseConnectionSettings then turns
// them into what a connection takes. The connection-string and statement tests are plain tables of
// inputs that need no folder.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a modifiable
        // string.
        std::string pattern = std::filesystem::temp_directory_path().string() + "/tolvex-set-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ::unsetenv("TOLVEX_DB_PASSWORD");
    }
    void TearDown() override {
        ::unsetenv("TOLVEX_DB_PASSWORD");
        std::filesystem::remove_all(dir);
    }
    std::string write(const std::string& name, const std::string& text, mode_t mode = 0600) {
        const std::string path = dir + "/" + name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the mode changes and a caller reads it. The explicit chmod makes the mode independent of
        // the umask.
        std::ofstream(path) << text;
        ::chmod(path.c_str(), mode);
        return path;
    }
    // Accepted settings give an empty string, which fails the caller's search for a message part.
    // An exception of another type escapes and fails the test.
    std::string messageOf(const std::string& json) {
        try {
            ReadServerSettings(write("server.json", json, 0644));
        } catch (const ESettingsError& e) {
            return e.Message();
        }
        return "";
    }
    std::string dir;
};

} // namespace

TEST_F(SettingsTest, RoundTripOfBothEngines) {
    ServerSettings lite;
    // Lower case on purpose: the name must come back as "SQLITE".
    lite.engine = "sqlite";
    lite.database = dir + "/a b.db";
    // SetUp does not create the "nueva" folder, so writing the settings has to.
    const std::string path = dir + "/nueva/server.json";
    WriteServerSettings(lite, path);
    ServerSettings back = ReadServerSettings(path);
    EXPECT_EQ(back.engine, "SQLITE");
    EXPECT_EQ(back.database, lite.database);
    EXPECT_TRUE(back.dsn.empty());

    ServerSettings pg;
    pg.engine = "PG";
    pg.dsn = "host=/tmp/sock port=5432 dbname='nómina' user=tolvex";
    pg.passwordFile = dir + "/clave";
    pg.classGuids = {"{11111111-2222-3333-4444-555555555555}"};
    // The same path again, so this write replaces an existing file, and no ".tmp" neighbour may
    // remain afterwards.
    WriteServerSettings(pg, path);
    back = ReadServerSettings(path);
    EXPECT_EQ(back.engine, "PG");
    EXPECT_EQ(back.dsn, pg.dsn);
    EXPECT_EQ(back.passwordFile, pg.passwordFile);
    EXPECT_EQ(back.classGuids, pg.classGuids);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(SettingsTest, RefusedSettingsSayWhy) {
    struct Case {
        const char* json;
        const char* expected; // part of the message
    };
    // The first three cases put the password in its own key, in a keyword string and in the user
    // part of a URI. The others cover an unknown engine, missing or mistyped values, a non-object
    // and truncated JSON.
    const Case cases[] = {
        {"{\"engine\": \"PG\", \"dsn\": \"dbname=x\", \"password\": \"s3creta\"}",
         "no puede guardar la clave"},
        {"{\"engine\": \"PG\", \"dsn\": \"dbname=x password=s3creta\"}", "no puede llevar la clave"},
        {"{\"engine\": \"PG\", \"dsn\": \"postgresql://tolvex:s3creta@db/x\"}", "no puede llevar la clave"},
        {"{\"engine\": \"ORA\", \"database\": \"x\"}", "server.json: motor de base de datos desconocido"},
        {"{\"engine\": \"SQLITE\"}", "server.json: falta la ruta"},
        {"{\"engine\": \"PG\"}", "falta la cadena"},
        {"{\"engine\": \"SQLITE\", \"database\": 5}", "debe ser un texto"},
        {"{\"engine\": \"SQLITE\", \"database\": \"x\", \"classGuids\": \"{1}\"}", "lista de textos"},
        {"[1, 2]", "objeto JSON"},
        {"{\"engine\": ", "no es un JSON válido"},
    };
    for (const Case& c : cases) {
        const std::string m = messageOf(c.json);
        EXPECT_NE(m.find(c.expected), std::string::npos) << c.json << " -> " << m;
        // Never echoes the secret it refused.
        EXPECT_EQ(m.find("s3creta"), std::string::npos) << m;
    }
    EXPECT_THROW(ReadServerSettings(dir + "/no-existe.json"), ESettingsError);
}

TEST_F(SettingsTest, PasswordFromAnOwnerOnlyFileOrTheEnvironment) {
    ServerSettings pg;
    pg.engine = "PG";
    pg.dsn = "dbname=x";
    pg.passwordFile = write("clave", "s3creta\n", 0600);
    // The file ends in a newline that must not become part of the password.
    EXPECT_EQ(DatabaseConnectionSettings(pg).password, "s3creta");
    // For PostgreSQL the whole connection string travels in the database field.
    EXPECT_EQ(DatabaseConnectionSettings(pg).database, "dbname=x");

    // Every mode here gives the group or others at least read access: 0640 only the group, 0604
    // only others.
    for (mode_t open : {0644, 0640, 0604, 0660}) {
        ::chmod(pg.passwordFile.c_str(), open);
        try {
            DatabaseConnectionSettings(pg);
            // Records the failure without leaving the loop, so the remaining modes are still
            // tried.
            ADD_FAILURE() << "mode " << std::oct << open << " accepted";
        } catch (const ESettingsError& e) {
            EXPECT_NE(e.Message().find("chmod 600"), std::string::npos) << e.Message();
            EXPECT_EQ(e.Message().find("s3creta"), std::string::npos);
        }
    }
    ::chmod(pg.passwordFile.c_str(), 0400);
    // 0400 passes too, so the rule is no access beyond the owner rather than exactly 0600.
    EXPECT_EQ(DatabaseConnectionSettings(pg).password, "s3creta");
    pg.passwordFile = dir + "/no-existe";
    // A password file that is named but missing is an error, not a silent empty password.
    EXPECT_THROW(DatabaseConnectionSettings(pg), ESettingsError);

    // Without a file, the environment; with neither, no password.
    pg.passwordFile.clear();
    EXPECT_EQ(DatabaseConnectionSettings(pg).password, "");
    ::setenv("TOLVEX_DB_PASSWORD", "del-entorno", 1);
    EXPECT_EQ(DatabaseConnectionSettings(pg).password, "del-entorno");
}

TEST_F(SettingsTest, AMissingSqliteDatabaseIsNotFoundAndNotCreated) {
    ServerSettings lite;
    lite.engine = "SQLITE";
    lite.database = dir + "/falta.db";
    sql::TConnection connection("Prueba");
    try {
        connection.Connect(DatabaseConnectionSettings(lite));
        ADD_FAILURE() << "connected";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_NE(e.Message().find("No se encontró la base de datos '" + lite.database + "'"),
                  std::string::npos)
            << e.Message();
    }
    // SQLite's default open creates a missing file, so the message alone would not prove that the
    // path was left untouched.
    EXPECT_FALSE(std::filesystem::exists(lite.database));
}

TEST_F(SettingsTest, HomeFolder) {
    const char* old = std::getenv("TOLVEX_HOME");
    // Copied because changing the environment may invalidate the pointer from getenv; afterwards
    // the pointer only tells whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("TOLVEX_HOME", dir.c_str(), 1);
    EXPECT_EQ(DefaultSettingsPath(), dir + "/server.json");
    ::unsetenv("TOLVEX_HOME");
    const char* home = std::getenv("HOME");
    EXPECT_EQ(DefaultSettingsPath(), std::string(home ? home : ".") + "/.tolvex/server.json");
    if (old) ::setenv("TOLVEX_HOME", saved.c_str(), 1);
}

TEST(Dsn, KeywordsAndUris) {
    struct Case {
        const char* dsn;
        const char* host;
        const char* dbname;
        bool password;
    };
    // Covers blanks around "=", an escaped quote, and an "=" inside a quoted value. In the URIs,
    // "[::1]" loses its brackets, and an empty authority takes its host from the query part. An
    // absent keyword reads as an empty string.
    const Case cases[] = {
        {"host=/tmp/pg/sock port=5432 user=postgres dbname=tolvex_test", "/tmp/pg/sock", "tolvex_test",
         false},
        {"dbname = 'mi base' host='srv\\'1'", "srv'1", "mi base", false},
        {"host=db options='-csearch_path=x' password='a b'", "db", "", true},
        {"postgresql://tolvex@db.local:5433/nomina?sslmode=require", "db.local", "nomina", false},
        {"postgres://u:p%40ss@[::1]:5432/x", "::1", "x", true},
        {"postgresql:///local?host=/var/run/postgresql", "/var/run/postgresql", "local", false},
        {"", "", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DsnValue(c.dsn, "host"), c.host) << c.dsn;
        EXPECT_EQ(DsnValue(c.dsn, "dbname"), c.dbname) << c.dsn;
        EXPECT_EQ(DsnHasPassword(c.dsn), c.password) << c.dsn;
    }
}

TEST(StatementRules, SingleQueries) {
    struct Case {
        const char* sql;
        bool query;
    };
    // A semicolon inside quotes does not separate statements, and a final one may be followed by
    // blanks or a comment. The first word counts whole and after comments: "SELECTION" fails, and
    // so does an UPDATE behind a commented SELECT.
    const Case cases[] = {
        {"SELECT 1", true},
        {"  select * from gn_empre\n", true},
        {"-- lista\n/* empresas */ (SELECT 1) UNION ALL (SELECT 2)", true},
        {"WITH t AS (SELECT 1 AS n) SELECT n FROM t", true},
        {"SELECT ';' AS a, 'x;y' FROM GN_EMPRE;", true},
        {"SELECT 1; ", true},
        {"SELECT 1; -- fin", true},
        {"SELECT 1; DELETE FROM NM_PRENO", false},
        {"SELECT \"a;\" FROM t; UPDATE t SET a = 1", false},
        {"SELECTION", false},
        {"DELETE FROM NM_PRENO", false},
        {"/* SELECT */ UPDATE t SET a = 1", false},
        {"PRAGMA query_only = 0", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSingleQuery(c.sql), c.query) << c.sql;
    // Runs of spaces, tabs and newlines shrink to one space, and those at either end disappear.
    EXPECT_EQ(NormalizeBlanks("  A \t B\n\nC  "), "A B C");
}
