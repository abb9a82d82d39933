// The application server as the program reaches it: through a YDCOMConnection to a registered
// identity, on a demo database created by InitDatabase, on SQLite and (when TOLVEX_PG_DSN is set) on
// PostgreSQL in a schema of its own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "demo_binding.h"
#include "demo_server.h"
#include "library/sentencias_gnlibre.h"
#include "pg_schema.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/runtime/ydcom_connection.h"
#include "platform/sql/connection.h"
#include "recording_sink.h"
#include "report_statements.h"
#include "server/app_server.h"
#include "server/demo_data.h"
#include "server/init_database.h"

using rtl::Variant;
using namespace server;

namespace {

using server_test::DemoServer;
using server_test::makeTempDir;

// The tag gives this file's demo databases their own name. Tests work on them through a reference,
// so one that deletes or adds rows others could notice puts things right itself.
DemoServer& demoServer(const std::string& engine) {
    return server_test::demoServer(engine, "srvm");
}

// The server's clock is fixed at this moment, so the login date and the exit time can be compared
// exactly.
const rtl::TDateTime kToday = rtl::EncodeDateTime(2024, 3, 15, 10, 30, 0, 0);

// The positions are the contract with ProgramLogin: session, user, secret, user type, company,
// program, address, protocol. A test that spoils one field does it by index, as with the company
// at 4.
Variant loginRequest(const std::string& user, const std::string& secret, const std::string& session = "S-1",
                     int company = 1, const std::string& type = "C") {
    return Variant::ArrayOf({Variant(session), Variant(user), Variant(secret), Variant(type),
                             Variant(company), Variant("VQelvan"), Variant("127.0.0.1"), Variant("DCOM")});
}

// A connection as the program opens it, with the calls the program makes.
class Session {
public:
    // The identity goes into ServerGUID or ServerName before Open, which looks the server up. An
    // identity that is not registered makes Open throw, so the constructor throws too.
    explicit Session(const std::string& identity = kRemoteDataModuleId, bool byGuid = false) {
        (byGuid ? connection.ServerGUID : connection.ServerName) = identity;
        connection.Open();
    }
    // The three arguments travel by pointer because the server writes the answer and the error
    // into them. The answer starts as an empty array (bounds 0 to -1) and the error as an empty
    // string; the return value is the login code.
    int login(const Variant& request, Variant& answer, std::string& error) {
        Variant req = request, err = Variant(std::string());
        answer = Variant::CreateArray(0, -1);
        const int result = connection.AppServer().Call("ProgramLogin", {&req, &answer, &err}).AsInteger();
        error = rtl::VarToStr(err);
        return result;
    }
    // For tests that need only the code: company 1, user type C, answer and reason dropped.
    int login(const std::string& user, const std::string& secret = "demo",
              const std::string& session = "S-1") {
        Variant answer;
        std::string error;
        return login(loginRequest(user, secret, session), answer, error);
    }
    // AsignaEmpresa returns no code that is read here: a refusal arrives as an EOleException.
    void company(int code) {
        Variant arg = Variant::ArrayOf({Variant(code)});
        connection.AppServer().Call("AsignaEmpresa", {&arg});
    }
    // For the methods that take a request and fill in an answer and a reason, with 0 for done and
    // 1 for refused. The request is passed by value because the call needs an address it may write
    // to.
    int call3(const std::string& method, Variant in, Variant& out, std::string& error) {
        Variant err = Variant(std::string());
        const int result = connection.AppServer().Call(method, {&in, &out, &err}).AsInteger();
        error = rtl::VarToStr(err);
        return result;
    }
    data::DataPacket provider(const std::string& name, const std::string& sql,
                              const data::TParams& params = {}) {
        return connection.GetProviderData(name, sql, params);
    }
    // Reaches the server object itself for state that the connection does not report, such as the
    // current company. The cast throws std::bad_cast if the connection leads to another class.
    AppServer& object() { return dynamic_cast<AppServer&>(connection.server()); }

    runtime::YDCOMConnection connection;
};

// Case is ignored because the engines differ in how they return unquoted names: PostgreSQL folds
// them to lower case. A missing name is recorded as a failure and index 0 is returned, so the test
// goes on to its other checks.
int fieldIndex(const data::DataPacket& p, const std::string& name) {
    for (size_t i = 0; i < p.fields.size(); ++i)
        if (rtl::UpperCase(p.fields[i].name) == rtl::UpperCase(name)) return static_cast<int>(i);
    ADD_FAILURE() << "no field " << name;
    return 0;
}

class AppServerTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "PG" && !std::getenv("TOLVEX_PG_DSN"))
            GTEST_SKIP() << "TOLVEX_PG_DSN no está definido";
        // The server belongs to the engine under test; everything after this line works from its
        // settings.
        demo = &demoServer(GetParam());
        rtl::SetClock([] { return kToday; });
        // Done again for every test, so one that has unregistered the server does not leave the
        // next without it.
        RegisterInProcessServer(demo->settings);
        db.Connect(DatabaseConnectionSettings(demo->settings));
    }
    // An empty function takes the fixed clock away, so later tests in the same process do not
    // inherit it.
    void TearDown() override { rtl::SetClock({}); }

    // Reads the first cell of the first row; a query without rows throws through at().
    int64_t count(const std::string& sql) { return db.Query(sql).rows.at(0).at(0).AsInt64(); }

    DemoServer* demo = nullptr;
    sql::TConnection db; // inspects the database beside the server
};

} // namespace

TEST_P(AppServerTest, LoginResultCodes) {
    struct Case {
        const char* user;
        const char* secret;
        const char* session;
        int result;
    };
    // Users are found whatever their case. A right secret without a session gives kLoginNoSession,
    // but a wrong secret without a session gives kLoginFailed: the credentials decide first, the
    // session after them.
    const Case cases[] = {
        {"NOMINA", "demo", "S-1", kLoginOk},     {"nomina", "demo", "S-1", kLoginOk},
        {"ADMIN", "demo", "S-1", kLoginOk},      {"NOMINA", "demo", "", kLoginNoSession},
        {"NOMINA", "otra", "S-1", kLoginFailed}, {"NOMINA", "", "S-1", kLoginFailed},
        {"NADIE", "demo", "S-1", kLoginFailed},  {"", "demo", "S-1", kLoginFailed},
        {"NOMINA", "otra", "", kLoginFailed},
    };
    std::string unknownUserText, wrongSecretText;
    for (const Case& c : cases) {
        Session s;
        Variant answer;
        std::string error;
        EXPECT_EQ(s.login(loginRequest(c.user, c.secret, c.session), answer, error), c.result)
            << c.user << "/" << c.secret << "/" << c.session;
        // Only kLoginFailed leaves the session closed; a login that merely lacks a session
        // identifier counts as logged in.
        EXPECT_EQ(s.object().LoggedIn(), c.result != kLoginFailed) << c.user;
        if (c.result == kLoginFailed) {
            EXPECT_FALSE(error.empty());
            if (std::string(c.user) == "NADIE") unknownUserText = error;
            if (std::string(c.secret) == "otra") wrongSecretText = error;
        } else {
            EXPECT_EQ(error, "");
            // A launch without a session still gets the whole answer.
            EXPECT_EQ(answer.HighBound(), 15);
        }
    }
    // The reason never tells which of the two was wrong.
    EXPECT_EQ(unknownUserText, "Usuario o clave incorrectos");
    // An unknown user and a wrong secret must read exactly alike, so the text cannot be used to
    // find out which users exist.
    EXPECT_EQ(unknownUserText, wrongSecretText);

    // A request that is not the 8-element array.
    Session s;
    Variant answer;
    std::string error;
    EXPECT_EQ(s.login(Variant::ArrayOf({Variant("S-1"), Variant("NOMINA")}), answer, error), kLoginFailed);
    EXPECT_FALSE(error.empty());
    // A company code that is not a number has to end as a failed login with its code, not as an
    // exception that reaches the caller.
    Variant badCompany = loginRequest("NOMINA", "demo");
    badCompany[4] = Variant("1D");
    EXPECT_EQ(s.login(badCompany, answer, error), kLoginFailed);
}

TEST_P(AppServerTest, LoginAnswerLayout) {
    Session s;
    Variant a;
    std::string error;
    ASSERT_EQ(s.login(loginRequest("NOMINA", "demo", "S-1", 2), a, error), kLoginOk) << error;
    ASSERT_TRUE(a.IsArray());
    EXPECT_EQ(a.LowBound(), 0);
    ASSERT_EQ(a.HighBound(), 15);
    // The engine is answered in the same spelling as the test parameter, so these parameter values
    // cannot be renamed freely.
    EXPECT_EQ(a[0].AsString(), GetParam());
    // SQLite answers the database from the settings; PostgreSQL is asked for the name of the
    // database it is connected to.
    EXPECT_EQ(a[1].AsString(), GetParam() == "PG"
                                   ? rtl::VarToStr(db.Query("SELECT current_database()").rows[0][0])
                                   : demo->settings.database);
    EXPECT_FALSE(a[2].AsString().empty());
    EXPECT_EQ(a[3].AsString(), "");
    // The type is checked apart from the value, because a number that converts to false would pass
    // the next check.
    EXPECT_EQ(a[4].Type(), rtl::VarType::Boolean);
    EXPECT_FALSE(a[4].AsBoolean());
    EXPECT_TRUE(a[6].AsBoolean());
    // Codes and names as comma text, names with blanks quoted, in the same order.
    EXPECT_EQ(a[7].AsString(), "1,2");
    EXPECT_EQ(a[8].AsString(), "\"TEXTILES ANDINOS S.A.C.\",\"INDUSTRIAS DEL VALLE S.A.S.\"");
    // Reads the list back as comma text: a quoted name with blanks has to return as one item.
    // Split at its blanks, the first name alone would give three.
    rtl::TStringList names;
    names.SetCommaText(a[8].AsString());
    ASSERT_EQ(names.Count(), 2);
    // The column has a fixed width, so the value read directly is trimmed of its padding before
    // comparing.
    EXPECT_EQ(names[1], rtl::Trim(rtl::VarToStr(
                            db.Query("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = 2").rows[0][0])));
    EXPECT_EQ(a[9].AsString(), kServerVersion);
    EXPECT_EQ(a[10].AsString(), "15/03/2024");
    EXPECT_EQ(a[11].AsString(), "2CSSSSS"); // the requested company, the user's type and flags
    EXPECT_TRUE(a[12].IsOrdinal());
    EXPECT_EQ(a[13].AsString(), "dd/mm/yyyy");
    EXPECT_EQ(a[14].Type(), rtl::VarType::SmallInt);
    EXPECT_GE(a[14].AsInteger(), 1);
    EXPECT_FALSE(a[15].AsBoolean());
    // The company of the request, 2, becomes the session's company without a separate
    // AsignaEmpresa.
    EXPECT_EQ(s.object().Company(), 2);

    // An administrator sees every company, whatever GN_UEMPR holds.
    db.ExecSQL("DELETE FROM GN_UEMPR WHERE COD_USUA = 'ADMIN' AND COD_EMPR = 2");
    Session admin;
    ASSERT_EQ(admin.login(loginRequest("ADMIN", "demo", "S-1", 1, "A"), a, error), kLoginOk);
    // The deleted row goes back before the answer is examined; the answer was already taken while
    // the row was missing.
    db.ExecSQL("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('ADMIN', 2)");
    EXPECT_EQ(a[7].AsString(), "1,2");
    EXPECT_EQ(a[11].AsString(), "1ASSSSS");

    // The user without access to the program gets its flags; the program refuses it.
    Session noAccess;
    // Lack of access is not a login error: the code is kLoginOk and only the last flag, N, tells
    // the difference.
    ASSERT_EQ(noAccess.login(loginRequest("SINPERM", "demo"), a, error), kLoginOk);
    EXPECT_EQ(a[11].AsString(), "1CSSSSN");
}

TEST_P(AppServerTest, BlockedUserAndUserWithoutCompanies) {
    Session blocked;
    Variant a;
    std::string error;
    // A block is not reported by the code either. The caller has to read a[4] and the message in
    // a[3], since kLoginOk alone does not mean that the session may be used.
    ASSERT_EQ(blocked.login(loginRequest("BLOQUEO", "demo"), a, error), kLoginOk);
    EXPECT_TRUE(a[4].AsBoolean());
    EXPECT_EQ(a[3].AsString(),
              "Usuario bloqueado por el administrador. Comuníquese con el área de sistemas.");
    // A blocked user gets no data.
    EXPECT_FALSE(blocked.object().LoggedIn());
    // The same refusal takes two forms: data providers raise EDatabaseError, while remote methods
    // raise EOleException.
    EXPECT_THROW(blocked.provider("DtsGnEmpre", ""), rtl::EDatabaseError);
    EXPECT_THROW(blocked.company(1), rtl::EOleException);

    Session none;
    // The login succeeds with both company lists empty and a[6] false. The request asked for
    // company 1, yet the session stays at company 0.
    ASSERT_EQ(none.login(loginRequest("SINEMPR", "demo"), a, error), kLoginOk);
    EXPECT_FALSE(a[4].AsBoolean());
    EXPECT_FALSE(a[6].AsBoolean());
    EXPECT_EQ(a[7].AsString(), "");
    EXPECT_EQ(a[8].AsString(), "");
    EXPECT_EQ(a[13].AsString(), "dd/mm/yyyy");
    EXPECT_EQ(none.object().Company(), 0);
    // No company of its own to move to.
    EXPECT_THROW(none.company(1), rtl::EOleException);
}

TEST_P(AppServerTest, NothingAnsweredBeforeLogin) {
    Session s(kLocalBridgeId);
    Variant protocol("TCP"), host("servidor1");
    // Set_Appserver is the one call here that works before login: it only stores the protocol and
    // the host, read back below.
    s.connection.AppServer().Call("Set_Appserver", {&protocol, &host});
    EXPECT_EQ(s.object().Protocol(), "TCP");
    EXPECT_EQ(s.object().ServerHost(), "servidor1");
    EXPECT_THROW(s.provider("DtsPTemporal", "SELECT COD_EMPR FROM GN_EMPRE"), rtl::EDatabaseError);
    EXPECT_THROW(s.company(1), rtl::EOleException);
    Variant out;
    std::string error;
    // DiviPol and EjecutarSQL do not throw before login; they return 1 and put the reason in the
    // error text.
    EXPECT_EQ(s.call3("DiviPol", Variant::ArrayOf({Variant(1)}), out, error), 1);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(s.call3("EjecutarSQL", Variant::ArrayOf({Variant(CleanUpStatements()[0])}), out, error), 1);
    // A failed login leaves the session closed too.
    EXPECT_EQ(s.login("NOMINA", "otra"), kLoginFailed);
    EXPECT_THROW(s.provider("DtsGnEmpre", ""), rtl::EDatabaseError);
}

TEST_P(AppServerTest, RegisteredIdentities) {
    // Both program IDs reach the server; a class GUID only when the settings name it.
    for (const char* id : {kRemoteDataModuleId, kLocalBridgeId, "vqelvan.vqelvandmr"}) {
        // The third identity is the program ID in lower case, so the lookup must ignore case.
        Session s(id);
        EXPECT_EQ(s.login("NOMINA"), kLoginOk) << id;
    }
    const std::string guid = "{6A1F2C3D-0B4E-4F5A-9C8D-7E6F5A4B3C2D}";
    // The exception comes from Open inside the constructor, so no session object ever exists.
    EXPECT_THROW(Session(guid, true), rtl::EOleException);
    // Works on a copy, so the GUID does not stay in the settings that the other tests register
    // from.
    ServerSettings withGuid = demo->settings;
    withGuid.classGuids = {guid};
    RegisterInProcessServer(withGuid);
    Session s(guid, true);
    EXPECT_EQ(s.login("NOMINA"), kLoginOk);
    // Takes the GUID out of the registry so that it does not outlive this test; the next SetUp
    // registers the usual identities again.
    UnregisterInProcessServer(withGuid);
    EXPECT_FALSE(runtime::IsAppServerRegistered(guid));
}

TEST_P(AppServerTest, CompanyProviderFollowsTheSessionCompany) {
    Session s;
    ASSERT_EQ(s.login("NOMINA"), kLoginOk);
    // Company 1 comes last on purpose: the checks after the loop count on the session being there.
    for (int company : {2, 1}) {
        s.company(company);
        EXPECT_EQ(s.object().Company(), company);
        // Without a value for PSM_COD_EMPR the provider answers the session's company.
        const data::DataPacket p = s.provider("DtsGnEmpre", "");
        ASSERT_EQ(p.rows.size(), 1u);
        ASSERT_EQ(p.fields.size(), 6u);
        const std::vector<std::pair<const char*, data::TFieldType>> fields = {
            {"COD_EMPR", data::TFieldType::SmallInt},  {"INI_EMPR", data::TFieldType::FixedChar},
            {"NOM_EMPR", data::TFieldType::FixedChar}, {"BMP_REPO", data::TFieldType::Blob},
            {"NIT_EMPR", data::TFieldType::Float},     {"PAI_EMPR", data::TFieldType::SmallInt}};
        // The order is checked along with the types, because callers read these columns by
        // position, as the code (0) and the logo (3) are read below.
        for (size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(rtl::UpperCase(p.fields[i].name), fields[i].first);
            EXPECT_EQ(p.fields[i].type, fields[i].second) << fields[i].first;
        }
        EXPECT_EQ(p.rows[0][0].AsInteger(), company);
        EXPECT_EQ(p.rows[0][3].AsBlob(), DemoLogoBitmap(company));
    }
    // A parameter naming another company reads nothing: the session's company decides.
    data::TParams params;
    params.CreateParam(data::TFieldType::SmallInt, "PSM_COD_EMPR").SetAsSmallInt(2);
    // The parameter narrows the session's company and does not replace it: with the session at 1
    // and the parameter at 2 no row satisfies both, which gives an empty result and no error.
    EXPECT_TRUE(s.provider("DtsGnEmpre", "", params).rows.empty());
    params.ParamByName("PSM_COD_EMPR").SetAsSmallInt(1);
    EXPECT_EQ(s.provider("DtsGnEmpre", "", params).rows.at(0).at(0).AsInteger(), 1);
    // An unknown code changes nothing.
    EXPECT_THROW(s.company(99), rtl::EOleException);
    // The refused change must leave the session where it was, at company 1, and not at 0 or 99.
    EXPECT_EQ(s.object().Company(), 1);
}

TEST_P(AppServerTest, GenericProviderTypedFieldsWithDateParameters) {
    Session s;
    ASSERT_EQ(s.login("NOMINA"), kLoginOk);
    const std::string sql = server_test::selectionLines(false, 1);
    data::TParams params;
    // Creates the parameters from the names in the statement; ParamByName can find them only after
    // this.
    params.ParseSQL(sql);
    params.ParamByName("FecInic1").SetAsDateTime(rtl::EncodeDate(2023, 3, 1));
    params.ParamByName("FecFina1").SetAsDateTime(rtl::EncodeDate(2023, 3, 31));
    const data::DataPacket p = s.provider("DtsPNmRpren", sql, params);
    ASSERT_FALSE(p.rows.empty());
    // Columns are looked up by name, so the checks survive a change in the order of the select
    // list.
    const int fec = fieldIndex(p, "fec_acum"), val = fieldIndex(p, "val_acum"),
              emp = fieldIndex(p, "cod_empr"), cont = fieldIndex(p, "nro_cont"),
              empl = fieldIndex(p, "cod_empl");
    EXPECT_EQ(p.fields[fec].type, data::TFieldType::DateTime);
    EXPECT_EQ(p.fields[val].type, data::TFieldType::Float);
    EXPECT_EQ(p.fields[emp].type, data::TFieldType::SmallInt);
    EXPECT_EQ(p.fields[cont].type, data::TFieldType::FixedChar);
    EXPECT_EQ(p.fields[cont].size, 12);
    EXPECT_EQ(p.fields[empl].type, data::TFieldType::Float);
    for (const auto& row : p.rows) {
        const rtl::TDateTime d = row[fec].AsDateTime();
        EXPECT_GE(d, rtl::EncodeDate(2023, 3, 1));
        // The limit is the start of the next day, so a row from any hour of 31 March is accepted.
        EXPECT_LT(d, rtl::EncodeDate(2023, 4, 1));
        EXPECT_EQ(row[emp].AsInteger(), 1);
    }
    // The same rows as the database gives for that month.
    EXPECT_EQ(static_cast<int64_t>(p.rows.size()),
              count("SELECT COUNT(*) FROM NM_PRENO P, NM_CONTR C, NM_CONCE A, BI_EMPLE B WHERE P.COD_EMPL = "
                    "C.COD_EMPL"
                    " AND P.NRO_CONT = C.NRO_CONT AND P.COD_EMPR = C.COD_EMPR AND B.COD_EMPR = C.COD_EMPR AND"
                    " B.COD_EMPL = C.COD_EMPL AND A.COD_EMPR = P.COD_EMPR AND A.COD_CONC = P.COD_CONC AND"
                    " P.FEC_ACUM >= '2023-03-01' AND P.FEC_ACUM < '2023-04-01' AND P.COD_EMPR = 1"));
}

TEST_P(AppServerTest, GenericProviderNeverWrites) {
    Session s;
    ASSERT_EQ(s.login("NOMINA"), kLoginOk);
    // Counts taken before the attempts. The second one counts users of type A because the UPDATE
    // in the list would turn every user into one and raise it.
    const int64_t before = count("SELECT COUNT(*) FROM NM_PRENO");
    const int64_t users = count("SELECT COUNT(*) FROM GN_USUAR WHERE TIP_USUA = 'A'");
    // Each entry hides the write differently: leading blanks and lower case, a second statement
    // after a semicolon, a comment that contains SELECT, a WITH clause ahead of the DELETE.
    // Looking at the first word alone would not refuse them all.
    const char* writes[] = {
        "DELETE FROM NM_PRENO",
        "  update GN_USUAR set TIP_USUA = 'A'",
        "INSERT INTO GN_SALPR (COD_USUA, COD_PROG, FEC_SALI) VALUES ('X', 'Y', '2024-01-01 00:00:00')",
        "SELECT 1 FROM GN_EMPRE; DELETE FROM NM_PRENO",
        "/* SELECT */ DELETE FROM NM_PRENO",
        "WITH x AS (SELECT 1 AS n) DELETE FROM NM_PRENO",
        "DROP TABLE NM_PRENO",
    };
    for (const char* w : writes)
        EXPECT_THROW(s.provider("DtsPTemporal", w), rtl::EDatabaseError) << w;
    EXPECT_EQ(count("SELECT COUNT(*) FROM NM_PRENO"), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GN_USUAR WHERE TIP_USUA = 'A'"), users);

    // A statement the database refuses carries the database's message.
    try {
        s.provider("DtsPTemporal", "SELECT NO_COLUMN FROM GN_EMPRE");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EDatabaseError& e) {
        // Compared in upper case because PostgreSQL quotes the column in lower case.
        EXPECT_NE(rtl::UpperCase(e.Message()).find("NO_COLUMN"), std::string::npos) << e.Message();
    }
    // Names outside the providers' conventions, and an empty statement.
    EXPECT_THROW(s.provider("DtsGnOtro", "SELECT 1 FROM GN_EMPRE"), rtl::EDatabaseError);
    EXPECT_THROW(s.provider("Temporal", "SELECT 1 FROM GN_EMPRE"), rtl::EDatabaseError);
    // Blanks alone count as no statement: this provider, unlike DtsGnEmpre, has nothing of its own
    // to run.
    EXPECT_THROW(s.provider("DtsPTemporal", "  "), rtl::EDatabaseError);
    // The session goes on working after the refusals (on its own company's rows).
    EXPECT_EQ(s.provider("DtsPTemporal", "SELECT COUNT(*) AS N FROM NM_PRENO").rows.at(0).at(0).AsInt64(),
              count("SELECT COUNT(*) FROM NM_PRENO WHERE COD_EMPR = 1"));
}

TEST_P(AppServerTest, LogProvidersAndUserCompanies) {
    Session s;
    ASSERT_EQ(s.login("NOMINA"), kLoginOk);
    s.company(1);
    data::TParams params;
    // These providers are called with an empty statement, so the parameters, matched by name, are
    // all that the caller can vary.
    params.CreateParam(data::TFieldType::SmallInt, "PSM_COD_EMPR").SetAsSmallInt(1);
    params.CreateParam(data::TFieldType::Integer, "PIN_RMT_LOGP").SetAsInteger(1);
    params.CreateParam(data::TFieldType::String, "PST_COD_PROG"); // left unset, as the error report does
    data::DataPacket p = s.provider("DtsPGnDloge", "", params);
    ASSERT_EQ(p.rows.size(), 3u);
    ASSERT_EQ(p.fields.size(), 7u);
    EXPECT_EQ(p.fields[4].type, data::TFieldType::DateTime);
    EXPECT_EQ(rtl::VarToStr(p.rows[0][6]), "<b>100:</b>  Inicio del proceso de reporte");
    // Left unset, the program parameter filtered nothing and gave three rows. A value does filter:
    // "otro" finds none, and "vqelvan" finds the same three.
    params.ParamByName("PST_COD_PROG").SetAsString("otro");
    EXPECT_TRUE(s.provider("DtsPGnDloge", "", params).rows.empty());
    params.ParamByName("PST_COD_PROG").SetAsString("vqelvan");
    EXPECT_EQ(s.provider("DtsPGnDloge", "", params).rows.size(), 3u);

    data::TParams user;
    // NOMINA belongs to companies 1 and 2, as the login answer shows, yet one row comes back,
    // because the session's company limits this provider too.
    user.CreateParam(data::TFieldType::String, "P_COD_USUA").SetAsString("NOMINA");
    p = s.provider("DtsPGnUempr", "", user);
    ASSERT_EQ(p.rows.size(), 1u); // the session's company only
    EXPECT_EQ(p.rows[0][1].AsInteger(), 1);
}

TEST_P(AppServerTest, EveryReportStatementThroughItsProvider) {
    Session s;
    ASSERT_EQ(s.login("NOMINA"), kLoginOk);
    s.company(1);
    // One contract supplies the values for almost all statements, so it has to be one with data in
    // every table they read.
    const data::DataPacket k = db.Query(server_test::demoContractQuery());
    ASSERT_FALSE(k.rows.empty());
    const server_test::DemoContract contract{k.rows[0][0], k.rows[0][1], k.rows[0][2]};
    // The non-worked days statement needs a contract with an unpaid leave.
    const data::DataPacket leave = db.Query(
        "SELECT COD_EMPL, NRO_CONT FROM NM_DIASN WHERE COD_EMPR = 1 AND COD_CONC IN (SELECT COD_CONC FROM"
        " NM_CONCE WHERE COD_EMPR = 1 AND INT_CONT = 'S') ORDER BY COD_EMPL, NRO_CONT");
    ASSERT_FALSE(leave.rows.empty());
    // Employee and contract come from the leave, the liquidation from the general contract, since
    // the binding takes the three together.
    const server_test::DemoContract onLeave{leave.rows[0][0], leave.rows[0][1], contract.liquidation};
    for (const auto& st : server_test::designStatements()) {
        data::TParams params;
        params.ParseSQL(st.sql);
        // Only DtsPNmDiasn gets the contract with a leave; with the general one it could come back
        // empty.
        server_test::bindDemoValues(params, st.provider == "DtsPNmDiasn" ? onLeave : contract);
        data::DataPacket p;
        // A refused statement is recorded and the loop goes on, so one run lists all the failures.
        // An empty result does end the test, because its first row is read next.
        try {
            p = s.provider(st.provider, st.sql, params);
        } catch (const std::exception& e) {
            ADD_FAILURE() << st.provider << ": " << e.what();
            continue;
        }
        ASSERT_FALSE(p.rows.empty()) << st.provider;
        EXPECT_FALSE(p.rows[0][0].IsNull()) << st.provider;
    }
    // The other statements of the program, the unions included, through the scratch provider.
    for (const auto& st : server_test::reportStatements(GetParam())) {
        // Statements that name a provider are passed over here; the rest have none of their own
        // and use DtsPTemporal.
        if (!st.provider.empty()) continue;
        data::TParams params;
        params.ParseSQL(st.sql);
        server_test::bindDemoValues(params, contract);
        try {
            const data::DataPacket p = s.provider("DtsPTemporal", st.sql, params);
            // A statement marked with 0 rows is expected to find nothing in the demo data, so for
            // it the check is only that it runs.
            if (st.rowsOnDemo != 0) {
                EXPECT_FALSE(p.rows.empty()) << st.name;
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << st.name << ": " << e.what();
        }
    }
}

TEST_P(AppServerTest, EjecutarSqlRunsOnlyTheCleanUpStatements) {
    Session s;
    ASSERT_EQ(s.login("NOMINA"), kLoginOk);
    // Log rows of a session of our own.
    for (int i = 0; i < 2; ++i)
        db.ExecSQL(
            "INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, "
            "FEC_PROC,"
            " RMT_THRD, TXT_ERRO) VALUES ('NOMINA', '2024-03-15 10:00:00', 'A', 1, 9001, 'NOMINA', 'VQELVAN',"
            " '2024-03-15 00:00:00', 1, 'x')");
    // The third row has the same log number but another user. With two rows of NOMINA and one of
    // ADMIN, a delete that forgot the user would answer 3 instead of 2.
    db.ExecSQL(
        "INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, "
        "FEC_PROC,"
        " RMT_THRD, TXT_ERRO) VALUES ('ADMIN', '2024-03-15 10:00:00', 'A', 1, 9001, 'ADMIN', 'VQELVAN',"
        " '2024-03-15 00:00:00', 1, 'x')");
    // The layout that EjecutarSQL expects: the statement, then the company, the log number, the
    // user and the program. The company goes as a 16-bit integer.
    auto request = [](const std::string& sql, const std::string& user) {
        return Variant::ArrayOf({Variant(sql), Variant(static_cast<int16_t>(1)), Variant(9001), Variant(user),
                                 Variant("VQELVAN")});
    };
    // The statement as the general library sends it, and with its blanks laid out otherwise.
    const std::string detalle = gnlibre::kSqlBorrarDetalleLog;
    // Every run of four blanks becomes a line break and a tab. The search can restart from the
    // beginning each time because the replacement holds no blanks, so the loop ends.
    std::string relaid = detalle;
    for (size_t at = relaid.find("    "); at != std::string::npos; at = relaid.find("    "))
        relaid.replace(at, 4, "\n\t");
    Variant answer;
    std::string error;
    EXPECT_EQ(s.call3("EjecutarSQL", request(relaid, "NOMINA"), answer, error), 0) << error;
    EXPECT_EQ(error, "");
    // The answer is the number of rows deleted.
    EXPECT_EQ(answer.AsInt64(), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GN_DLOGE WHERE RMT_LOGP = 9001"), 1);
    // The library's other clean-up statements are accepted too.
    for (const char* otra : {gnlibre::kSqlBorrarLog, gnlibre::kSqlBorrarRegistroProc})
        EXPECT_EQ(s.call3("EjecutarSQL", request(otra, "NOMINA"), answer, error), 0) << otra << ": " << error;

    // Anything else is refused with a reason, and runs nothing.
    const int64_t before = count("SELECT COUNT(*) FROM GN_DLOGE");
    // Near misses, each wrong in one way: no conditions, an extra condition, another letter case
    // (only blanks may vary), another user's log, three values instead of five, company 7, and a
    // plain string instead of an array.
    const std::vector<Variant> refused = {
        request("DELETE FROM GN_DLOGE", "NOMINA"),
        request(detalle + " OR 1 = 1", "NOMINA"),
        request(rtl::LowerCase(detalle), "NOMINA"),
        request(detalle, "ADMIN"), // another user's log
        Variant::ArrayOf({Variant(detalle), Variant(1), Variant(9001)}),
        Variant::ArrayOf({Variant(detalle), Variant(7), Variant(9001), Variant("NOMINA"),
                          Variant("VQELVAN")}), // a company that does not exist
        Variant("DELETE FROM GN_DLOGE"),
    };
    for (const Variant& r : refused) {
        EXPECT_EQ(s.call3("EjecutarSQL", r, answer, error), 1);
        EXPECT_FALSE(error.empty());
    }
    // One count over the whole table, after all the attempts, shows that none of them deleted
    // anything.
    EXPECT_EQ(count("SELECT COUNT(*) FROM GN_DLOGE"), before);
    // Removes the ADMIN row that the accepted clean-up rightly left behind.
    db.ExecSQL("DELETE FROM GN_DLOGE WHERE RMT_LOGP = 9001");
}

TEST_P(AppServerTest, DiviPolNamesInTheOrderRequested) {
    Session s;
    ASSERT_EQ(s.login("NOMINA"), kLoginOk);
    struct Case {
        std::vector<Variant> codes;
        std::vector<std::string> names;
    };
    // Each code is read within the ones before it: 11 is BOGOTA D.C. under country 1 but does not
    // exist under country 6. An unknown code gives "NO EXISTE" and the call still succeeds. A null
    // or 0 at the fourth level means that none was given and yields an empty name, while 0 at the
    // first three is unknown.
    const Case cases[] = {
        {{Variant(1), Variant(11), Variant(1), Variant(2)},
         {"COLOMBIA", "BOGOTA D.C.", "BOGOTA", "CHAPINERO"}},
        {{Variant(6), Variant(15), Variant(1), Variant::Null()}, {"PERU", "LIMA", "LIMA", ""}},
        {{Variant(6), Variant(15), Variant(1), Variant(0)}, {"PERU", "LIMA", "LIMA", ""}},
        {{Variant(6), Variant(15), Variant(1), Variant(7)}, {"PERU", "LIMA", "LIMA", "NO EXISTE"}},
        {{Variant(6), Variant(11)}, {"PERU", "NO EXISTE"}}, // a department of another country
        {{Variant(99)}, {"NO EXISTE"}},
        {{Variant(0), Variant(0), Variant(0)}, {"NO EXISTE", "NO EXISTE", "NO EXISTE"}},
    };
    for (const Case& c : cases) {
        Variant names = Variant::CreateArray(0, -1);
        std::string error;
        ASSERT_EQ(s.call3("DiviPol", Variant::ArrayOf(c.codes), names, error), 0) << error;
        // One name per code, in the same order, so the caller can pair them by index.
        ASSERT_EQ(names.ArrayCount(), static_cast<int>(c.names.size()));
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(names[static_cast<int>(i)].AsString(), c.names[i])
                << c.codes[0].AsString() << " level " << i;
    }
    // Malformed requests are refused as a whole: no codes, a code that is not a number, a value
    // that is not an array, and five codes where four is the deepest level.
    for (const Variant& bad :
         {Variant::ArrayOf({}), Variant::ArrayOf({Variant("x")}), Variant(1),
          Variant::ArrayOf({Variant(1), Variant(1), Variant(1), Variant(1), Variant(1)})}) {
        Variant names;
        std::string error;
        EXPECT_EQ(s.call3("DiviPol", bad, names, error), 1);
        EXPECT_FALSE(error.empty());
    }
}

TEST_P(AppServerTest, ActualizarSalidasRecordsTheExit) {
    Session s;
    ASSERT_EQ(s.login("NOMINA"), kLoginOk);
    s.company(2);
    Variant program("VQelvan");
    // Exits stay in the table after the test, so the check is one row more than before and not a
    // fixed number.
    const int64_t before = count("SELECT COUNT(*) FROM GN_SALPR WHERE COD_USUA = 'NOMINA'");
    s.connection.AppServer().Call("ActualizarSalidas", {&program});
    EXPECT_EQ(count("SELECT COUNT(*) FROM GN_SALPR WHERE COD_USUA = 'NOMINA'"), before + 1);
    // The row just written is taken to be the one with the highest RMT_SALI.
    const data::DataPacket p = db.Query(
        "SELECT COD_PROG, COD_EMPR, FEC_SALI FROM GN_SALPR WHERE COD_USUA = 'NOMINA' ORDER BY RMT_SALI DESC");
    EXPECT_EQ(rtl::Trim(p.rows.at(0)[0].AsString()), "VQelvan");
    // The call passes only the program, so company 2 can come only from the session.
    EXPECT_EQ(p.rows[0][1].AsInteger(), 2);
    // The time is that of the fixed clock. The comparison allows a tiny difference because the
    // date is a floating-point number that has been through the database.
    EXPECT_DOUBLE_EQ(p.rows[0][2].AsDateTime(), kToday);
    // Fourteen characters: a name that does not fit is refused and not cut short.
    Variant tooLong("PROGRAMA_LARGO");
    EXPECT_THROW(s.connection.AppServer().Call("ActualizarSalidas", {&tooLong}), rtl::EOleException);
}

// The engine becomes the suffix of the test name in place of a number, so one engine can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P(Engines, AppServerTest, ::testing::Values("SQLITE", "PG"),
                         [](const auto& info) { return info.param; });

// InitDatabase refuses what would lose data or leave a half-made database.
TEST(InitDatabase, RefusesAnExistingFileAndAnEmptySecret) {
    const std::string dir = makeTempDir();
    InitOptions o;
    o.engine = "sqlite";
    o.database = dir + "/demo.db";
    o.settingsPath = dir + "/server.json";
    o.demo = server_test::smallOptions();
    o.demo.secret.clear();
    // The empty secret is refused before anything is created, so no database file appears.
    EXPECT_THROW(InitDatabase(o), rtl::EConvertError);
    EXPECT_FALSE(std::filesystem::exists(o.database));

    // Fresh options again, so that the number of companies is the only thing wrong.
    o.demo = server_test::smallOptions();
    o.demo.companies = 1; // refused by the generator after the file was created
    EXPECT_THROW(InitDatabase(o), rtl::EConvertError);
    // This failure comes after the file was created, so its absence shows that InitDatabase
    // removed it, and no settings were written for a database that does not exist.
    EXPECT_FALSE(std::filesystem::exists(o.database));
    EXPECT_FALSE(std::filesystem::exists(o.settingsPath));

    { std::ofstream(o.database) << "datos"; }
    // The options are valid this time: only the file that is already there can cause the refusal.
    o.demo = server_test::smallOptions();
    EXPECT_THROW(InitDatabase(o), ESettingsError);
    EXPECT_TRUE(std::filesystem::exists(o.database)); // left as it was
    o.engine = "mysql";
    EXPECT_THROW(InitDatabase(o), ESettingsError);
    std::filesystem::remove_all(dir);
}
