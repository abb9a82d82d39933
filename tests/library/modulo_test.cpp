// The data module itself: creation and freeing by an owner, the state it starts in, the session
// statements by driver name, and its own connection taken from the server settings.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "library/UGnLibre.h"
#include "library/sentencias_gnlibre.h"
#include "platform/rtl/exceptions.h"

namespace {

namespace fs = std::filesystem;

TEST(DtmGnLibre, CreatedAndFreedByItsOwner) {
    // On the heap because Free() deletes it. The modules created under it are deleted along with
    // it, so the test must not delete them itself.
    auto* owner = new vcl::TComponent(nullptr);
    auto* modulo = vcl::Create<TDtmGnLibre>(owner);
    EXPECT_EQ(modulo->Owner(), owner);
    EXPECT_EQ(modulo->Name(), "DtmGnLibre");
    EXPECT_EQ(owner->FindComponent("DtmGnLibre"), modulo);
    EXPECT_TRUE(modulo->InheritsFrom("TDataModule"));
    EXPECT_STREQ(modulo->ClassName(), "TDtmGnLibre");

    // A further instance under the same owner takes the next free name.
    auto* otro = vcl::Create<TDtmGnLibre>(owner);
    EXPECT_EQ(otro->Name(), "DtmGnLibre_1");

    int liberados = 0;
    // The handlers hold a reference to `liberados`, which is valid because they run inside
    // owner->Free(), before the counter goes out of scope.
    modulo->OnDestroy = [&](vcl::TObject*) { ++liberados; };
    otro->OnDestroy = [&](vcl::TObject*) { ++liberados; };
    // Points the global at a live module so that the last check means something: it must become
    // null through the module's destruction, not because it was never set.
    DtmGnLibre = modulo;
    owner->Free();
    EXPECT_EQ(liberados, 2);
    EXPECT_EQ(DtmGnLibre, nullptr); // the instance global never points at a freed module
}

TEST(DtmGnLibre, StartsInItsDesignState) {
    TDtmGnLibre m;
    // Session fields: the parameters form sets them at start-up.
    EXPECT_EQ(m.gStCodUsua, "");
    EXPECT_EQ(m.gStCodProg, "");
    EXPECT_EQ(m.gStTituloRpt, "");
    EXPECT_EQ(m.gStRptDefinicion, "");
    EXPECT_EQ(m.gSmCodigoEmpresa, 0);
    EXPECT_EQ(m.gInRmtLogP, 0);
    EXPECT_EQ(m.gInRmtThrd, 0);
    EXPECT_FALSE(m.gBoIndErro);
    EXPECT_FALSE(m.gBoBanderasAbierto);
    EXPECT_EQ(m.gQrTemporalB, nullptr);

    // The connection is not opened at creation; every query but the spare one is bound to it.
    EXPECT_FALSE(m.DBGnLibre.Connected());
    EXPECT_FALSE(m.DBGnLibre.LoginPrompt);
    EXPECT_EQ(m.QryTemporal.Connection, nullptr);
    // The list names its element type, so each address is taken as a sql::TQuery* and a single
    // loop can check them.
    for (sql::TQuery* q :
         std::initializer_list<sql::TQuery*>{&m.QryInsGnDloge, &m.QryUpdGnDloge, &m.QryGnProgr,
                                             &m.QryGnDlogeCount, &m.QryGnDlogeIns, &m.QryInsGnDlogeCache})
        EXPECT_EQ(q->Connection, &m.DBGnLibre) << q->Name;

    // Statements and typed parameters of the design.
    EXPECT_EQ(m.QryGnProgr.Text(), gnlibre::kSqlPrograma);
    ASSERT_EQ(m.QryGnDlogeCount.ParamCount(), 5);
    EXPECT_EQ(m.QryGnDlogeCount.Params()[0].DataType(), data::TFieldType::SmallInt);
    EXPECT_EQ(m.QryGnDlogeCount.Params()[2].DataType(), data::TFieldType::String);
    EXPECT_TRUE(m.QryInsGnDlogeCache.CachedUpdates);
    EXPECT_EQ(m.QryGnDloge.ProviderName, "DtsPGnDloge");
    EXPECT_EQ(m.QryGnDloge.ParamCount(), 3);
    EXPECT_EQ(m.QryDpto.CommandText(), gnlibre::kSqlDepartamentos);
    EXPECT_EQ(m.QryPais.Filter(), "cod_pais > 0");
    EXPECT_TRUE(m.QryLoca.Filtered());
}

// A connection that records the statements it is given.
struct ConexionGrabadora {
    // Shares no base class with the real connection. EjecutarSentenciasDeSesion accepts it because
    // it needs nothing beyond DriverName() and ExecSQL(), so the statements can be checked without
    // a database server.
    std::string driver;
    std::vector<std::string> sentencias;
    std::string DriverName() const { return driver; }
    void ExecSQL(const std::string& s) { sentencias.push_back(s); }
};

TEST(DtmGnLibre, SessionStatementsByDriverName) {
    const std::vector<std::string> sqlServer{"SET NOCOUNT OFF", "SET DATEFORMAT dmy"};
    const std::vector<std::string> oracle{"ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'"};
    // The driver name is matched whole and without regard to capitals: "mssql" gets the SQL Server
    // statements, "MSSQL2" gets none. An unknown or empty name is not an error. The vectors are
    // compared element by element, so the order of the statements counts too.
    const struct {
        const char* driver;
        std::vector<std::string> esperadas;
    } casos[] = {{"MSSQL", sqlServer}, {"mssql", sqlServer}, {"ORA", oracle}, {"Ora", oracle},
                 {"PG", {}},           {"SQLITE", {}},       {"", {}},        {"MSSQL2", {}}};
    for (const auto& c : casos) {
        ConexionGrabadora conexion{c.driver, {}};
        EjecutarSentenciasDeSesion(conexion);
        EXPECT_EQ(conexion.sentencias, c.esperadas) << c.driver;
    }
}

// A private TOLVEX_HOME-like folder with a server.json.
class ConexionGnLibreTest : public ::testing::Test {
protected:
    // Sets the path of server.json but writes no file, so that a test can try the missing file
    // first and then its own contents. The folder's name joins the process id and the test's name,
    // which keeps tests from finding each other's files.
    void SetUp() override {
        carpeta =
            fs::temp_directory_path() / ("gnlibre-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(carpeta);
        lib.serverSettingsPath = (carpeta / "server.json").string();
    }
    // The password variable is removed from the environment as well, so that it cannot carry over
    // into the next test.
    void TearDown() override {
        lib.DBGnLibre.Close();
        ::unsetenv("TOLVEX_DB_PASSWORD");
        fs::remove_all(carpeta);
    }
    // Replaces the file if it exists. The permissions are set once the temporary stream has
    // closed; by default only the owner may read and write, so a test that wants an open file must
    // ask for it.
    void escribir(const std::string& nombre, const std::string& contenido,
                  fs::perms permisos = fs::perms::owner_read | fs::perms::owner_write) {
        std::ofstream(carpeta / nombre) << contenido;
        fs::permissions(carpeta / nombre, permisos);
    }
    // Returns the text of the refusal, or an empty string if the connection opened. Settings
    // accepted by mistake therefore fail the searches for a text, since nothing is found in "".
    std::string mensaje() {
        try {
            lib.conexionGnLibre();
        } catch (const rtl::Exception& e) {
            return e.Message();
        }
        return "";
    }
    fs::path carpeta;
    TDtmGnLibre lib;
};

TEST_F(ConexionGnLibreTest, ConnectsOnFirstUseWithTheServerSettings) {
    const std::string base = (carpeta / "tolvex.db").string();
    // The engine is written in small letters, yet the driver must come out as "SQLITE". The key
    // classGuids has no part in the connection and must not cause a refusal.
    escribir("server.json", R"({"engine": "sqlite", "database": ")" + base + R"(", "classGuids": []})");
    EXPECT_FALSE(lib.DBGnLibre.Connected());
    YDatabase& db = lib.conexionGnLibre();
    // The method hands out the module's own connection, not another object, so callers share it
    // and must not free it.
    EXPECT_EQ(&db, &lib.DBGnLibre);
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(db.DriverName(), "SQLITE");
    EXPECT_EQ(db.Params.Values("Database"), base);
    // Writing something makes sure that the file exists for the last check, as SQLite may put off
    // creating it until the database is first used.
    db.ExecSQL("CREATE TABLE T (A INTEGER)");
    // Later uses keep the open connection.
    EXPECT_EQ(&lib.conexionGnLibre(), &db);
    EXPECT_TRUE(fs::exists(base));
}

TEST_F(ConexionGnLibreTest, BadSettingsAreRefusedWithAMessage) {
    // Has to run before the loop writes the first server.json: the missing file gets a message of
    // its own, pointing to the command that creates it.
    EXPECT_NE(mensaje().find("tolvex init"), std::string::npos);
    // The cases go from broken syntax, through a wrong shape and an unknown engine, to missing
    // values. Four more refuse a password in the settings, wherever it hides: as a key of its own,
    // in a key=value string with spaces around the equals sign, in the user part of an address, or
    // among its query parameters.
    const struct {
        const char* json;
        const char* parte;
    } casos[] = {
        {"{engine", "no es un JSON válido"},
        {"[1]", "debe ser un objeto JSON"},
        {R"({"engine": "MSSQL"})", "motor de base de datos desconocido"},
        {R"({"engine": "SQLITE"})", "falta la ruta de la base de datos"},
        {R"({"engine": "PG"})", "falta la cadena de conexión"},
        {R"({"engine": "PG", "dsn": "host=x", "password": "s"})", "no puede guardar la clave"},
        {R"({"engine": "PG", "dsn": "host=x password = 's e'"})", "no puede llevar la clave"},
        {R"({"engine": "PG", "dsn": "postgresql://yo:s@host/db"})", "no puede llevar la clave"},
        {R"({"engine": "PG", "dsn": "postgresql://host/db?password=s"})", "no puede llevar la clave"},
        {R"({"engine": 5})", "debe ser un texto"},
    };
    for (const auto& c : casos) {
        escribir("server.json", c.json);
        const std::string m = mensaje();
        EXPECT_NE(m.find(c.parte), std::string::npos) << c.json << " -> " << m;
        EXPECT_NE(m.find("server.json"), std::string::npos) << m;
        // A refused file must leave the connection closed, which also lets the next case start
        // from the same state.
        EXPECT_FALSE(lib.DBGnLibre.Connected());
    }
}

// The password file of the settings is read as the server reads it: one that others may read is
// refused before connecting, without showing the password.
TEST_F(ConexionGnLibreTest, APasswordFileOthersMayReadIsRefused) {
    escribir("abierta", "secreta\n", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // server.json itself keeps the owner-only permissions, so the refusal can come only from the
    // file "abierta". No PostgreSQL server is needed, because the check comes before the
    // connection.
    escribir("server.json", R"({"engine": "PG", "dsn": "host=/tmp dbname=tolvex", "passwordFile": ")" +
                                (carpeta / "abierta").string() + R"("})");
    const std::string m = mensaje();
    EXPECT_NE(m.find("chmod 600"), std::string::npos) << m;
    EXPECT_EQ(m.find("secreta"), std::string::npos) << m;
    EXPECT_FALSE(lib.DBGnLibre.Connected());
    EXPECT_EQ(lib.DBGnLibre.Params.Values("Password"), "");
}

TEST_F(ConexionGnLibreTest, ConnectsToPostgreSQL) {
    const char* dsn = std::getenv("TOLVEX_PG_DSN");
    if (!dsn || !*dsn) GTEST_SKIP() << "TOLVEX_PG_DSN not set";
    std::string texto;
    // Escapes quotes and backslashes so that the connection string survives inside the JSON text.
    // It must not carry a password, because settings that do are refused.
    for (char ch : std::string(dsn)) {
        if (ch == '"' || ch == '\\') texto += '\\';
        texto += ch;
    }
    escribir("server.json", R"({"engine": "PG", "dsn": ")" + texto + R"("})");
    YDatabase& db = lib.conexionGnLibre();
    EXPECT_EQ(db.DriverName(), "PG");
    EXPECT_EQ(db.Params.Values("Password"), "");
}

} // namespace
