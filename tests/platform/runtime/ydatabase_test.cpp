// YDatabase, YQuery and YProvider on SQLite (a private in-memory database) and, when TOLVEX_PG_DSN
// is set, on PostgreSQL in a schema of the test's own that the after-connect event selects.
#include "platform/runtime/ydatabase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "fake_app_server.h"
#include "platform/rtl/exceptions.h"
#include "platform/runtime/yclient_dataset.h"
#include "platform/runtime/yprovider.h"
#include "platform/runtime/yquery.h"

namespace {

// Together with the process id it keeps schema names apart, within one run and between runs at the
// same time: process 4242 gets rt4242_0, then rt4242_1.
std::atomic<int> counter{0};

// The row counts in the tests rest on these four rows: company 1 has three, one of them the single
// 'P' row, and company 2 has one. A row added here changes the expected numbers below.
const char* kFixture = R"(
CREATE TABLE nm_preno (cod_empr SMALLINT NOT NULL, cod_empl FLOAT NOT NULL, cod_conc SMALLINT NOT NULL,
  val_acum NUMERIC(15,2), tip_nomi CHAR(1), fec_acum TIMESTAMP NOT NULL);
INSERT INTO nm_preno VALUES (1, 101, 1, 1000, 'N', '2026-01-01 00:00:00'), (1, 101, 50, 100.25, 'N', '2026-01-31 00:00:00'),
  (1, 102, 1, 2000, 'P', '2026-02-15 00:00:00'), (2, 201, 1, 500, 'N', '2026-01-10 00:00:00');
)";

// Runs each test once per engine; the parameter is the engine's name, which is also the driver
// name read back in capitals.
class YDatabaseTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        db.SetDriverName(GetParam() == "PG" ? "pg" : "sqlite");
        if (GetParam() == "PG") {
            const char* dsn = std::getenv("TOLVEX_PG_DSN");
            // The skip leaves SetUp at once, but TearDown still runs. It then finds no open
            // connection and an empty schema name, so it has nothing to undo.
            if (!dsn || !*dsn) GTEST_SKIP() << "TOLVEX_PG_DSN no está definido";
            db.Params.SetValues("Database", dsn);
            schema = "rt" + std::to_string(getpid()) + "_" + std::to_string(counter++);
            // A connection of its own creates the schema, since it must exist before the fixture
            // script builds its table there.
            sql::ConnectionSettings s = db.Settings();
            sql::TConnection admin;
            admin.Connect(s);
            admin.ExecScript("CREATE SCHEMA " + schema);
        } else {
            db.Params.SetValues("Database", ":memory:");
        }
        // Set before the connect: the event selects the schema, and without it the fixture would
        // land in the default one. The argument is the YDatabase itself, so the cast down is
        // valid.
        db.AfterConnect = [this](sql::TConnection& c) {
            afterConnectDriver = static_cast<YDatabase&>(c).DriverName();
            if (!schema.empty()) c.ExecSQL("SET search_path TO " + schema);
        };
        db.SetConnected(true);
        db.ExecScript(kFixture);
    }
    // The database is closed before a separate connection drops the schema, so no session still
    // works in it. CASCADE takes the table along.
    void TearDown() override {
        if (db.Connected()) db.Close();
        if (!schema.empty()) {
            sql::TConnection admin;
            admin.Connect(db.Settings());
            admin.ExecScript("DROP SCHEMA " + schema + " CASCADE");
        }
    }
    // Counts through a new query each time, so no test's own query or parameters are disturbed.
    // `where` is pasted in as it stands and must be a whole clause or empty.
    int rows(const std::string& where = "") {
        YQuery q;
        q.Connection = &db;
        q.SetText("SELECT COUNT(*) AS N FROM nm_preno " + where);
        q.Open();
        return q.FieldByName("N").AsInteger();
    }

    YDatabase db{"DBGnLibre"};
    std::string schema;
    std::string afterConnectDriver;
};

TEST_P(YDatabaseTest, ConnectsFromItsParametersAndRunsAfterConnect) {
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(afterConnectDriver, GetParam()); // given in small letters, read in capitals
    EXPECT_EQ(rows(), 4);                      // the fixture went into the schema the event chose
    db.Close();
    EXPECT_FALSE(db.Connected());
    EXPECT_EQ(db.DriverName(), GetParam());
    afterConnectDriver.clear();
    db.Open();
    EXPECT_EQ(afterConnectDriver, GetParam()); // again at each connect
}

TEST_P(YDatabaseTest, QueryLinesParametersFieldsAndExecute) {
    YQuery q("QryGnDlogeCount");
    q.Connection = &db;
    q.SQL().Add("SELECT COD_EMPL, VAL_ACUM, FEC_ACUM");
    q.SQL().Add("FROM nm_preno");
    q.SQL().Add("WHERE COD_EMPR = :PSM_COD_EMPR AND FEC_ACUM >= :PDT_DESDE");
    q.SQL().Add("ORDER BY FEC_ACUM");
    ASSERT_EQ(q.ParamCount(), 2);
    q.ParamByName("PSM_COD_EMPR").SetAsSmallInt(1);
    q.ParamByName("PDT_DESDE").SetAsDateTime(rtl::EncodeDate(2026, 1, 15));
    q.Open();
    // Company 1 has rows of 1 and 31 January and 15 February. The bound of 15 January leaves two,
    // and the sort puts 31 January, with 100.25, first.
    ASSERT_EQ(q.RecordCount(), 2);
    // The names are asked for in capitals although PostgreSQL folds unquoted names to small
    // letters, so the lookup must ignore case.
    EXPECT_EQ(q.FieldByName("COD_EMPL").AsInteger(), 101);
    EXPECT_DOUBLE_EQ(q.FieldByName("VAL_ACUM").AsFloat(), 100.25);
    EXPECT_EQ(q.FieldByName("FEC_ACUM").DataType, data::TFieldType::DateTime);
    EXPECT_EQ(q.FieldByName("FEC_ACUM").AsDateTime(), rtl::EncodeDate(2026, 1, 31));
    q.Close();

    YQuery del;
    del.Connection = &db;
    del.SetText("DELETE FROM nm_preno WHERE TIP_NOMI = :PST_TIPO");
    del.ParamByName("PST_TIPO").SetAsString("P");
    // The same query runs twice with its parameter set once. The rollback brings the 'P' row back,
    // 4 rows; after the commit it is gone, 3 rows.
    db.StartTransaction();
    del.ExecSQL();
    EXPECT_EQ(del.RowsAffected(), 1);
    db.Rollback();
    EXPECT_EQ(rows(), 4);
    db.StartTransaction();
    del.ExecSQL();
    db.Commit();
    EXPECT_EQ(rows(), 3);
}

TEST_P(YDatabaseTest, ProviderRunsStatementsReadOnly) {
    YQuery q;
    q.Connection = &db;
    YProvider provider("DtsPTemporal");
    provider.DataSet = &q;

    data::TParams params;
    params.CreateParam(data::TFieldType::SmallInt, "PSM_COD_EMPR").SetAsSmallInt(1);
    // The provider runs the client's text on the dataset it was given, with the client's
    // parameters: the three rows of company 1.
    data::DataPacket p =
        provider.GetData("SELECT COD_EMPL FROM nm_preno WHERE COD_EMPR = :PSM_COD_EMPR", params);
    EXPECT_EQ(p.rows.size(), 3u);

    // A statement that would change data raises, and the checks after it show that neither a
    // transaction nor the read-only mode stays behind on the shared connection.
    EXPECT_THROW(provider.GetData("DELETE FROM nm_preno WHERE COD_EMPR = :PSM_COD_EMPR", params),
                 rtl::EDatabaseError);
    EXPECT_EQ(rows(), 4);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_FALSE(db.ReadOnly());

    // Inside the caller's own transaction: the provider neither keeps a change nor ends that transaction.
    db.StartTransaction();
    db.ExecSQL("INSERT INTO nm_preno VALUES (3, 301, 1, 1, 'N', '2026-03-01 00:00:00')");
    EXPECT_THROW(provider.GetData("DELETE FROM nm_preno", {}), rtl::EDatabaseError);
    // The row of company 3 is not committed yet, so finding it shows the provider reads on the
    // caller's connection. It also shows that the refused DELETE left the transaction usable;
    // PostgreSQL would otherwise reject further statements in it.
    EXPECT_EQ(provider.GetData("SELECT COD_EMPL FROM nm_preno WHERE COD_EMPR = 3", {}).rows.size(), 1u);
    EXPECT_EQ(db.TransactionLevel(), 1);
    db.Commit();
    // The four fixture rows and the inserted one: the caller's commit still had its change to
    // keep.
    EXPECT_EQ(rows(), 5);
}

TEST_P(YDatabaseTest, FixedProviderRunsItsOwnStatementWithTheClientsValues) {
    YQuery own;
    own.Connection = &db;
    own.SetText("SELECT COD_EMPL, VAL_ACUM FROM nm_preno WHERE COD_EMPR = :PSM_COD_EMPR AND COD_CONC = "
                ":PSM_COD_CONC");
    // The client sends no value for this marker, so the one set here has to stay. The company
    // comes from the client, matched by name whatever the letters.
    own.ParamByName("PSM_COD_CONC").SetAsSmallInt(1);
    YProvider provider("DtsGnEmpre");
    provider.DataSet = &own;
    provider.AllowCommandText = false;

    data::TParams params;
    params.CreateParam(data::TFieldType::SmallInt, "psm_cod_empr").SetAsSmallInt(2);
    data::DataPacket p = provider.GetData("DELETE FROM nm_preno", params); // the client's text is not run
    // Company 2 with concept 1 matches one fixture row, employee 201. Had the client's text been
    // run, there would be no rows and an empty table.
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0][0].AsInteger(), 201);
    EXPECT_EQ(rows(), 4);
}

// The whole way: a client dataset through the connection to a server whose generic provider runs
// on the database.
TEST_P(YDatabaseTest, ClientDataSetGetsTypedRowsThroughTheServer) {
    YQuery q;
    q.Connection = &db;
    YProvider provider;
    provider.DataSet = &q;
    // The fake server hands its requests to this provider instead of answering by itself. The
    // objects are declared from the database side outwards, so each is destroyed before the one it
    // points to.
    FakeServerRegistration reg(&provider);
    YDCOMConnection conn;
    conn.ServerName = FakeServerRegistration::kNetName;

    YClientDataSet cds("QryNmRpren");
    cds.RemoteServer = &conn;
    cds.ProviderName = "DtsPNmRpren";
    cds.SetCommandText("SELECT P.COD_EMPL, P.VAL_ACUM, P.FEC_ACUM FROM nm_preno P\n"
                       "WHERE P.COD_EMPR = :PSM_COD_EMPR AND P.FEC_ACUM BETWEEN :PDT_INI AND :PDT_FIN\n"
                       "ORDER BY P.FEC_ACUM");
    cds.ParamByName("PSM_COD_EMPR").SetAsSmallInt(1);
    cds.ParamByName("PDT_INI").SetAsDate(rtl::EncodeDate(2026, 1, 1));
    // The upper bound is 31 January at midnight. The fixture row has exactly that time, so BETWEEN
    // includes it; a later hour of the same day would fall outside.
    cds.ParamByName("PDT_FIN").SetAsDate(rtl::EncodeDate(2026, 1, 31));
    cds.Open();
    ASSERT_EQ(cds.RecordCount(), 2);
    cds.Last();
    EXPECT_EQ(cds.FieldByName("FEC_ACUM").AsDateTime(), rtl::EncodeDate(2026, 1, 31));
    EXPECT_DOUBLE_EQ(cds.FieldByName("VAL_ACUM").AsFloat(), 100.25);
    cds.Close();

    // A statement the database refuses reaches the dataset as the database's error.
    cds.SetCommandText("SELECT NO_EXISTE FROM nm_preno");
    // The error crosses the server and the connection and still arrives as EDatabaseError, and the
    // dataset stays closed.
    EXPECT_THROW(cds.Open(), rtl::EDatabaseError);
    EXPECT_FALSE(cds.Active());
}

// The engine's name becomes the end of the test's name, so it may hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Engines, YDatabaseTest, ::testing::Values("SQLITE", "PG"),
                         [](const auto& info) { return info.param; });

TEST(YDatabaseSettings, ParametersBecomeDriverSettings) {
    struct Case {
        const char* driver;
        const char* database;
        const char* server;
        const char* port;
        const char* expected;
    };
    // SQLite takes the database as written and ignores the server. On PostgreSQL a database that
    // already holds key=value pairs is passed on whole, and a bare name without server or port
    // stays bare. With them the string is built from quoted parts, where a quote gets a backslash:
    // nom'ina becomes nom\'ina.
    const Case cases[] = {
        {"SQLITE", "/tmp/nomina.db", "ignorado", "", "/tmp/nomina.db"},
        {"PG", "host=/tmp/s port=5432 dbname=x", "otro", "", "host=/tmp/s port=5432 dbname=x"},
        {"PG", "nomina", "", "", "nomina"},
        {"PG", "nom'ina", "db.example", "5433", "host='db.example' port='5433' dbname='nom\\'ina'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        YDatabase db;
        // Parameters are lines of the form Name=Value. All the cases add every line, so an empty
        // value, as in "Port=", has to count as not given.
        db.Params.Add(std::string("DriverID=") + c.driver);
        db.Params.Add(std::string("Database=") + c.database);
        db.Params.Add(std::string("Server=") + c.server);
        db.Params.Add(std::string("Port=") + c.port);
        db.Params.Add("User_Name=nomina");
        db.Params.Add("Password=s3creto");
        sql::ConnectionSettings s = db.Settings();
        EXPECT_EQ(s.database, c.expected);
        EXPECT_EQ(s.user, "nomina");
        EXPECT_EQ(s.password, "s3creto");
    }
}

TEST(YDatabaseSettings, MissingOrUnknownDriverRefusesTheConnect) {
    YDatabase db("DBGnLibre");
    EXPECT_THROW(db.Open(), rtl::EDatabaseError);
    // An unknown driver name is accepted and read back; the refusal comes at the open.
    db.SetDriverName("MSSQL");
    EXPECT_EQ(db.DriverName(), "MSSQL");
    bool ran = false;
    db.AfterConnect = [&](sql::TConnection&) { ran = true; };
    EXPECT_THROW(db.Open(), rtl::EDatabaseError);
    EXPECT_FALSE(db.Connected());
    // The event belongs to a connect that worked, so a refused one must not run it.
    EXPECT_FALSE(ran);
}

} // namespace
