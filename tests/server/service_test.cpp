// The service as a hostile client reaches it: calls sent straight to it with a token of its own
// choosing and statements of its own, on SQLite and (when TOLVEX_PG_DSN is set) on PostgreSQL.
// What protects the data must hold here, not only in the program.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "demo_server.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/sql/connection.h"
#include "server/secret_hash.h"
#include "server/service.h"

using rtl::Variant;
using namespace server;

namespace {

Variant loginRequest(const std::string& user, const std::string& secret, int company = 1,
                     const std::string& type = "C", const std::string& address = "127.0.0.1") {
    return Variant::ArrayOf({Variant("S-1"), Variant(user), Variant(secret), Variant(type), Variant(company),
                             Variant("VQelvan"), Variant(address), Variant("DCOM")});
}

runtime::ProviderRequest generic(const std::string& sql) {
    runtime::ProviderRequest r;
    r.provider = "DtsPTemporal";
    r.commandText = sql;
    return r;
}

class ServiceTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "PG" && !std::getenv("TOLVEX_PG_DSN"))
            GTEST_SKIP() << "TOLVEX_PG_DSN no está definido";
        demo = &server_test::demoServer(GetParam(), "srvs");
        service = std::make_unique<Service>(demo->settings);
        db.Connect(DatabaseConnectionSettings(demo->settings));
    }

    std::string login(const std::string& user, int company = 1, const std::string& type = "C") {
        Service::LoginResult r = service->Login(loginRequest(user, "demo", company, type), "", "");
        EXPECT_EQ(r.code, kLoginOk) << user << ": " << r.error;
        return r.token;
    }
    int64_t count(const std::string& sql) { return db.Query(sql).rows.at(0).at(0).AsInt64(); }
    std::string refusal(const std::string& token, const std::string& sql) {
        try {
            const data::DataPacket p = service->ProviderData(token, generic(sql));
            return "no refusal: " + std::to_string(p.rows.size()) + " rows";
        } catch (const rtl::EDatabaseError& e) {
            return e.Message();
        }
    }

    server_test::DemoServer* demo = nullptr;
    std::unique_ptr<Service> service;
    sql::TConnection db; // the database as its owner sees it
};

// The three reads measured on the demo data through a logged-in session.
TEST_P(ServiceTest, TheMeasuredReadsAreRefused) {
    // A user refused for lack of program permission reads nothing at all.
    const std::string noPermission = login("SINPERM");
    ASSERT_GT(count("SELECT COUNT(*) FROM BI_EMPLE WHERE COD_EMPR = 1"), 0);
    EXPECT_EQ(refusal(noPermission, "SELECT * FROM BI_EMPLE"), kNoProgramPermission);
    runtime::ProviderRequest company;
    company.provider = "DtsGnEmpre";
    EXPECT_THROW(service->ProviderData(noPermission, company), rtl::EDatabaseError);

    // The users' hashes are not readable, however the statement is put.
    const std::string payroll = login("NOMINA");
    for (const char* sql : {"SELECT HAS_CLAV FROM GN_USUAR", "SELECT * FROM GN_USUAR",
                            "SELECT COD_USUA FROM GN_USUAR WHERE HAS_CLAV LIKE '$argon2id$%'",
                            "SELECT U.COD_USUA FROM GN_USUAR U ORDER BY LENGTH(U.HAS_CLAV)",
                            "WITH H AS (SELECT HAS_CLAV AS X FROM GN_USUAR) SELECT X FROM H",
                            "SELECT (SELECT MAX(HAS_CLAV) FROM GN_USUAR) AS X FROM GN_PAISE"})
        EXPECT_NE(refusal(payroll, sql).find("no permite"), std::string::npos) << sql;
    // Nor the sessions.
    EXPECT_NE(refusal(payroll, "SELECT HAS_SESI FROM GN_SESIO").find("no permite"), std::string::npos);
    // The other columns of the users are.
    EXPECT_EQ(service->ProviderData(payroll, generic("SELECT COD_USUA, TIP_USUA FROM GN_USUAR")).rows.size(),
              static_cast<size_t>(count("SELECT COUNT(*) FROM GN_USUAR")));

    // Company 1's session sees no row of company 2, through any path the statement takes.
    const int64_t second = count("SELECT COUNT(*) FROM NM_ACUMU WHERE COD_EMPR = 2");
    ASSERT_GT(second, 0);
    for (const char* sql :
         {"SELECT COUNT(*) AS N FROM NM_ACUMU WHERE COD_EMPR = 2",
          "SELECT COUNT(*) AS N FROM (SELECT COD_EMPR FROM NM_ACUMU UNION ALL SELECT COD_EMPR FROM NM_PRENO) X"
          " WHERE COD_EMPR = 2",
          "WITH RECURSIVE R(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM R WHERE N < 2) SELECT COUNT(*) AS N"
          " FROM NM_ACUMU A, R WHERE A.COD_EMPR = 2"}) {
        const data::DataPacket p = service->ProviderData(payroll, generic(sql));
        EXPECT_EQ(p.rows.at(0).at(0).AsInt64(), 0) << sql;
    }
    EXPECT_EQ(service->ProviderData(payroll, generic("SELECT COUNT(*) AS N FROM NM_ACUMU")).rows.at(0).at(0)
                  .AsInt64(),
              count("SELECT COUNT(*) FROM NM_ACUMU WHERE COD_EMPR = 1"));
    if (GetParam() == "SQLITE") {
        // The table behind the company's view is not reachable by its schema name.
        for (const char* sql : {"SELECT COUNT(*) FROM main.NM_ACUMU",
                                "WITH X AS (SELECT * FROM main.NM_ACUMU) SELECT COUNT(*) FROM X"})
            EXPECT_NE(refusal(payroll, sql).find("no permite"), std::string::npos) << sql;
    } else {
        // Nor by its schema, nor by naming another session's setting.
        const std::string schema = demo->pgSchema;
        EXPECT_EQ(service->ProviderData(payroll, generic("SELECT COUNT(*) AS N FROM " + schema +
                                                         ".NM_ACUMU WHERE COD_EMPR = 2"))
                      .rows.at(0)
                      .at(0)
                      .AsInt64(),
                  0);
        EXPECT_EQ(service
                      ->ProviderData(payroll, generic("SELECT set_config('tolvex.sesion', 'x', true) AS K,"
                                                      " (SELECT COUNT(*) FROM NM_ACUMU) AS N"))
                      .rows.at(0)
                      .at(1)
                      .AsInt64(),
                  0);
        EXPECT_NE(refusal(payroll, "SELECT set_config('role', 'postgres', true) AS R"), "no refusal: 1 rows");
        // What a function might change is rolled back with the call.
        const int64_t objects = count("SELECT COUNT(*) FROM pg_largeobject_metadata");
        refusal(payroll, "SELECT lo_create(0) AS L");
        EXPECT_EQ(count("SELECT COUNT(*) FROM pg_largeobject_metadata"), objects);
    }
}

// Writes and everything but reading stay out, whatever the statement's first word.
TEST_P(ServiceTest, OnlyReadingReachesTheDatabase) {
    const std::string payroll = login("NOMINA");
    const int64_t exits = count("SELECT COUNT(*) FROM GN_SALPR");
    std::vector<std::string> statements = {
        "WITH X AS (SELECT 1 AS N) INSERT INTO GN_SALPR (COD_USUA, COD_PROG, FEC_SALI) SELECT 'X', 'Y', "
        "'2024-01-01 00:00:00' FROM X",
    };
    if (GetParam() == "SQLITE") {
        statements.push_back("SELECT load_extension('/tmp/x') AS X");
    }
    for (const std::string& sql : statements) {
        const std::string why = refusal(payroll, sql);
        EXPECT_EQ(why.find("no refusal"), std::string::npos) << sql << ": " << why;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM GN_SALPR"), exits);
}

// Tokens that name no session: absent, malformed, forged, ended, past their time.
TEST_P(ServiceTest, TokensWithoutASessionAreRefused) {
    const std::string token = login("NOMINA");
    ASSERT_EQ(token.size(), 64u);
    ASSERT_TRUE(service->FindSession(token));
    // The database keeps a digest, never the token.
    EXPECT_EQ(count("SELECT COUNT(*) FROM GN_SESIO WHERE HAS_SESI = '" + token + "'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GN_SESIO WHERE HAS_SESI = '" + SessionDigest(token) + "'"), 1);

    std::string forged = token;
    forged[10] = forged[10] == 'a' ? 'b' : 'a';
    const std::string ended = login("NOMINA");
    service->EndSession(ended);
    const std::string expired = login("NOMINA");
    db.ExecSQL("UPDATE GN_SESIO SET FEC_VENC = '2000-01-01 00:00:00' WHERE HAS_SESI = '" +
               SessionDigest(expired) + "'");

    // A session past its time is refused as such once, and removed.
    EXPECT_EQ(refusal(expired, "SELECT COD_EMPR FROM GN_EMPRE"), kSessionExpired);
    const struct {
        std::string token;
        const char* why;
    } cases[] = {
        {expired, kNotLoggedIn},
        {"", kNotLoggedIn},          {"x", kNotLoggedIn},          {rtl::UpperCase(token), kNotLoggedIn},
        {forged, kNotLoggedIn},      {ended, kNotLoggedIn},
        {token + "0", kNotLoggedIn},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusal(c.token, "SELECT COD_EMPR FROM GN_EMPRE"), c.why) << c.token;
        try {
            service->AsignaEmpresa(c.token, Variant::ArrayOf({Variant(1)}));
            ADD_FAILURE() << "AsignaEmpresa accepted " << c.token;
        } catch (const rtl::EOleException& e) {
            EXPECT_EQ(e.Message(), c.why);
        }
        Variant names, error;
        EXPECT_EQ(service->DiviPol(c.token, Variant::ArrayOf({Variant(1)}), names, error), 1);
        EXPECT_EQ(rtl::VarToStr(error), c.why);
        Variant answer;
        EXPECT_EQ(service->EjecutarSQL(c.token, Variant::ArrayOf({Variant(CleanUpStatements()[0])}), answer,
                                       error),
                  1);
        EXPECT_THROW(service->ActualizarSalidas(c.token, Variant("VQelvan")), rtl::EOleException);
    }
    // The expired session is gone from the database; the good token still works.
    EXPECT_EQ(count("SELECT COUNT(*) FROM GN_SESIO WHERE HAS_SESI = '" + SessionDigest(expired) + "'"), 0);
    EXPECT_EQ(service->ProviderData(token, generic("SELECT COD_EMPR FROM GN_EMPRE")).rows.size(), 1u);
}

// Another user's company, and a session that a second server (or a restarted one) goes on serving.
TEST_P(ServiceTest, CompaniesOfTheUserOnlyAndSessionsSharedByServers) {
    db.ExecSQL("DELETE FROM GN_UEMPR WHERE COD_USUA = 'UNAEMP'");
    db.ExecSQL("DELETE FROM GN_USUAR WHERE COD_USUA = 'UNAEMP'");
    db.ExecSQL("INSERT INTO GN_USUAR (COD_USUA, NOM_USUA, HAS_CLAV, TIP_USUA, PER_USUA, IND_BLOQ) VALUES"
               " ('UNAEMP', 'UNA EMPRESA', '" +
               HashSecret("demo") + "', 'C', 'SSSSS', 'N')");
    db.ExecSQL("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('UNAEMP', 1)");

    // Asking for company 2 at login gives a session without a company: no company row is visible.
    Service::LoginResult r = service->Login(loginRequest("UNAEMP", "demo", 2), "", "");
    ASSERT_EQ(r.code, kLoginOk) << r.error;
    EXPECT_EQ(r.answer[7].AsString(), "1");
    EXPECT_EQ(service->FindSession(r.token)->company, 0);
    runtime::ProviderRequest company;
    company.provider = "DtsGnEmpre";
    company.params.push_back({"PSM_COD_EMPR", data::TFieldType::SmallInt, data::TParamType::Input, Variant(2)});
    EXPECT_TRUE(service->ProviderData(r.token, company).rows.empty());
    EXPECT_THROW(service->AsignaEmpresa(r.token, Variant::ArrayOf({Variant(2)})), rtl::EOleException);
    service->AsignaEmpresa(r.token, Variant::ArrayOf({Variant(1)}));
    // A company parameter naming another company still reads the session's company only.
    EXPECT_TRUE(service->ProviderData(r.token, company).rows.empty());
    company.params.clear();
    EXPECT_EQ(service->ProviderData(r.token, company).rows.at(0).at(0).AsInteger(), 1);

    // A second server over the same database serves the session, and sees the company it chose.
    Service other(demo->settings);
    ASSERT_TRUE(other.FindSession(r.token));
    EXPECT_EQ(other.FindSession(r.token)->company, 1);
    EXPECT_EQ(other.ProviderData(r.token, company).rows.at(0).at(0).AsInteger(), 1);
    service.reset(); // the first server stops; the session goes on
    EXPECT_EQ(other.ProviderData(r.token, generic("SELECT COUNT(*) AS N FROM BI_EMPLE WHERE COD_EMPR = 2"))
                  .rows.at(0)
                  .at(0)
                  .AsInt64(),
              0);
    other.EndSession(r.token);
    db.ExecSQL("DELETE FROM GN_UEMPR WHERE COD_USUA = 'UNAEMP'");
    db.ExecSQL("DELETE FROM GN_USUAR WHERE COD_USUA = 'UNAEMP'");
}

// A session that a provider's call found a moment ago is still checked by the database at every
// call: ended by another server, without the program's permission or past its end there, it is
// refused at the next call with the text of a first look-up.
TEST_P(ServiceTest, ASessionEndedElsewhereIsRefusedAtTheNextCall) {
    Service first(demo->settings, {}, SessionStore::Database), other(demo->settings, {}, SessionStore::Database);
    auto open = [&] {
        const Service::LoginResult r = first.Login(loginRequest("NOMINA", "demo"), "10.9.1.1", "");
        EXPECT_EQ(r.code, kLoginOk) << r.error;
        for (int i = 0; i < 3; ++i) // looked up, then held
            EXPECT_EQ(first.ProviderData(r.token, generic("SELECT COD_EMPR FROM GN_EMPRE")).rows.size(), 1u);
        return r.token;
    };
    auto refusal = [&](const std::string& token) {
        try {
            first.ProviderData(token, generic("SELECT COD_EMPR FROM GN_EMPRE"));
            return std::string();
        } catch (const rtl::EDatabaseError& e) {
            return e.Message();
        }
    };
    auto inDatabase = [&](const std::string& token, const std::string& set) {
        data::TParams p;
        const std::string sql = "UPDATE GN_SESIO SET " + set + " WHERE HAS_SESI = :H";
        p.ParseSQL(sql);
        p.ParamByName("H").SetAsString(SessionDigest(token));
        EXPECT_EQ(db.ExecSQL(sql, p), 1);
    };
    const std::string ended = open();
    other.EndSession(ended);
    EXPECT_EQ(refusal(ended), kNotLoggedIn);

    const std::string withdrawn = open();
    inDatabase(withdrawn, "IND_PERM = 'N'");
    EXPECT_EQ(refusal(withdrawn), kNoProgramPermission);

    const std::string expired = open();
    inDatabase(expired, "FEC_VENC = FEC_CREA");
    EXPECT_EQ(refusal(expired), kSessionExpired);
    EXPECT_EQ(refusal(expired), kNotLoggedIn);

    const std::string served = open();
    EXPECT_EQ(refusal(served), "");
    first.EndSession(served);
    EXPECT_EQ(refusal(served), kNotLoggedIn);
}

// Failed logins are limited per user code and per address, the same for users that exist and not.
TEST_P(ServiceTest, LoginAttemptsAreLimited) {
    LoginThrottle::Limits limits;
    limits.perUser = 3;
    limits.perAddress = 5;
    Service limited(demo->settings, limits);
    auto attempt = [&](const std::string& user, const std::string& secret, const std::string& address) {
        return limited.Login(loginRequest(user, secret, 1, "C", address), address, "");
    };
    for (const char* user : {"NOMINA", "NADIE"}) {
        const std::string address = std::string("10.0.1.") + (user[1] == 'O' ? "1" : "2");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(attempt(user, "otra", address).error, kBadLogin) << user;
        // Past the limit the right secret is refused too, with the same text for both users.
        const Service::LoginResult r = attempt(user, "demo", address);
        EXPECT_EQ(r.code, kLoginFailed);
        EXPECT_EQ(r.error, kTooManyLogins) << user;
        EXPECT_TRUE(r.token.empty());
    }
    // Five failures from one address, each for another user: every user is refused from there, and
    // served from elsewhere.
    for (const char* user : {"U1", "U2", "U3", "U4", "U5"})
        EXPECT_EQ(attempt(user, "otra", "10.0.0.1").error, kBadLogin);
    EXPECT_EQ(attempt("ADMIN", "demo", "10.0.0.1").error, kTooManyLogins);
    EXPECT_EQ(attempt("ADMIN", "demo", "10.0.0.2").code, kLoginOk);
    // A success clears the user's count.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(attempt("ADMIN", "otra", "10.0.0.3").error, kBadLogin);
    EXPECT_EQ(attempt("ADMIN", "demo", "10.0.0.4").code, kLoginOk);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(attempt("ADMIN", "otra", "10.0.0.5").error, kBadLogin);
    EXPECT_EQ(attempt("ADMIN", "demo", "10.0.0.6").code, kLoginOk);
}

// A session kept in the process or in the database ends after its idle time without a call, and 12
// hours after its login however busy; a call in between keeps it. The sessions' clock is moved by
// the test.
TEST_P(ServiceTest, SessionsEndIdleOrAfterTheirHours) {
    const std::vector<SessionStore> stores = GetParam() == "PG"
                                                 ? std::vector<SessionStore>{SessionStore::Database}
                                                 : std::vector<SessionStore>{SessionStore::Process, SessionStore::Database};
    for (SessionStore store : stores) {
        SCOPED_TRACE(store == SessionStore::Process ? "en el proceso" : "en la base de datos");
        Service aged(demo->settings, {}, store); // 60 minutes idle
        rtl::TDateTime clock = rtl::Now();
        aged.SetSessionClock([&clock] { return clock; });
        const double minute = 1.0 / (24 * 60);
        auto open = [&] { return aged.Login(loginRequest("NOMINA", "demo"), "10.9.0.1", "").token; };
        auto refusal = [&](const std::string& token) {
            try {
                aged.AsignaEmpresa(token, Variant::ArrayOf({Variant(1)}));
                return std::string();
            } catch (const rtl::EOleException& e) {
                return e.Message();
            }
        };
        // Idle for 59 minutes: served; then 61 minutes without a call: ended.
        const std::string idle = open();
        clock += 59 * minute;
        EXPECT_EQ(refusal(idle), "");
        clock += 59 * minute;
        EXPECT_EQ(refusal(idle), "");
        clock += 61 * minute;
        EXPECT_EQ(refusal(idle), kSessionExpired);
        EXPECT_EQ(refusal(idle), kNotLoggedIn);
        // Used every 50 minutes: served until 12 hours after its login, not a moment longer.
        const std::string busy = open();
        for (int i = 0; i < 14; ++i) {
            clock += 50 * minute;
            EXPECT_EQ(refusal(busy), "") << i;
        }
        clock += 20 * minute - 1.0 / (24 * 3600); // one second before its end
        EXPECT_EQ(refusal(busy), "");
        clock += 2.0 / (24 * 3600);
        EXPECT_EQ(refusal(busy), kSessionExpired);
    }
}

// The login limits' window slides: the failures of t0 count until t0 + window and no longer.
TEST(LoginThrottleWindow, FailuresCountForTheirWindowOnly) {
    LoginThrottle::Limits limits;
    limits.perUser = 2;
    limits.perAddress = 3;
    limits.window = std::chrono::minutes(15);
    LoginThrottle throttle(limits);
    const auto t0 = LoginThrottle::Clock::now();
    const auto ms = std::chrono::milliseconds(1);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(throttle.Reserve("U", "A1", t0));
        throttle.Failed("U", "A1", t0);
    }
    EXPECT_FALSE(throttle.Allowed("U", "A2", t0 + limits.window - ms));
    EXPECT_FALSE(throttle.Reserve("U", "A2", t0 + limits.window - ms));
    EXPECT_TRUE(throttle.Allowed("U", "A2", t0 + limits.window));
    // Per address alike, with failures of several users.
    const auto t1 = t0 + limits.window;
    for (const char* user : {"V1", "V2", "V3"}) {
        ASSERT_TRUE(throttle.Reserve(user, "B", t1));
        throttle.Failed(user, "B", t1);
    }
    EXPECT_FALSE(throttle.Allowed("W", "B", t1 + limits.window - ms));
    EXPECT_TRUE(throttle.Allowed("W", "B", t1 + limits.window));
    // An attempt in progress holds its place; one that checked no secret gives it back.
    ASSERT_TRUE(throttle.Reserve("X", "C", t1));
    ASSERT_TRUE(throttle.Reserve("X", "C", t1));
    EXPECT_FALSE(throttle.Allowed("X", "D", t1));
    throttle.Abandoned("X", "C");
    EXPECT_TRUE(throttle.Allowed("X", "D", t1));
    throttle.Succeeded("X", "C");
}

// The permission string keeps the layout of the host's text, so a code with leading zeros logs in.
TEST_P(ServiceTest, PermissionStringKeepsTheHostsLayout) {
    const struct {
        const char* launch;
        int company;
        const char* type;
        const char* permission;
    } cases[] = {
        {"02CSSSSS", 2, "C", "02CSSSSS"}, {"2CSSSSS", 2, "C", "2CSSSSS"}, {"", 2, "C", "2CSSSSS"},
        {"7CSSSSS", 2, "C", "2CSSSSS"}, // names another company: the server's own layout
        {"001D", 1, "D", "001CSSSSS"},  // the server's type and flags, in the host's layout
        {"x2CSSSSS", 2, "C", "2CSSSSS"},
    };
    for (const auto& c : cases) {
        Service::LoginResult r = service->Login(loginRequest("NOMINA", "demo", c.company, c.type), "", c.launch);
        ASSERT_EQ(r.code, kLoginOk) << r.error;
        EXPECT_EQ(r.answer[11].AsString(), c.permission) << c.launch;
        service->EndSession(r.token);
    }
}

// SQLite: a database with a rollback journal (an older one, or one another program made) goes to a
// write-ahead log when the server opens it. When another program has it open at that moment, the
// server serves it as it is, says so, and switches it at the first call that finds it free.
TEST_P(ServiceTest, AnExistingDatabaseGoesToAWriteAheadLogOnceItIsFree) {
    if (GetParam() != "SQLITE") GTEST_SKIP() << "PostgreSQL keeps its own log";
    ServerSettings existing = demo->settings;
    existing.database = demo->dir + "/con_diario.db";
    db.ExecScript("VACUUM INTO '" + existing.database + "'");
    auto journal = [&] {
        sql::TConnection c;
        c.Connect(DatabaseConnectionSettings(existing));
        return rtl::LowerCase(rtl::VarToStr(c.Query("PRAGMA journal_mode").rows.at(0).at(0)));
    };
    sql::TConnection other; // the other program, reading it
    other.Connect(DatabaseConnectionSettings(existing));
    other.ExecScript("PRAGMA journal_mode = DELETE");
    other.StartTransaction();
    ASSERT_EQ(other.Query("SELECT COUNT(*) FROM GN_EMPRE").rows.at(0).at(0).AsInteger(), 2);

    Service server(existing);
    std::mutex m;
    std::vector<std::string> notices;
    server.SetNotices([&](const std::string& n) {
        std::lock_guard lock(m);
        notices.push_back(n);
    });
    server.Connect();
    EXPECT_EQ(journal(), "delete");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("sigue con su diario de reversión"), std::string::npos) << notices[0];

    other.Commit();
    const Service::LoginResult r = server.Login(loginRequest("NOMINA", "demo"), "", "");
    EXPECT_EQ(r.code, kLoginOk) << r.error;
    EXPECT_EQ(journal(), "wal");
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[1].find("usa ya el registro de escritura anticipada"), std::string::npos) << notices[1];
    // A server that opens it later finds it so, and has nothing to say.
    Service later(existing);
    std::vector<std::string> none;
    later.SetNotices([&](const std::string& n) { none.push_back(n); });
    later.Connect();
    EXPECT_TRUE(none.empty());
}

// A statement that runs too long is cancelled by the server, with a clear message; the session goes on.
TEST_P(ServiceTest, StatementsPastTheirTimeAreCancelled) {
    ServerSettings quick = demo->settings;
    quick.statementTimeoutSeconds = 1;
    Service limited(quick);
    Service::LoginResult r = limited.Login(loginRequest("NOMINA", "demo"), "", "");
    ASSERT_EQ(r.code, kLoginOk) << r.error;
    const std::string endless = GetParam() == "SQLITE"
                                    ? "WITH RECURSIVE R(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM R) SELECT "
                                      "COUNT(*) AS N FROM R"
                                    : "SELECT pg_sleep(30) AS N";
    try {
        limited.ProviderData(r.token, generic(endless));
        ADD_FAILURE() << "not cancelled";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "La consulta superó el tiempo máximo de 1 segundos en el servidor de aplicaciones "
                               "y se canceló");
    }
    EXPECT_EQ(limited.ProviderData(r.token, generic("SELECT COD_EMPR FROM GN_EMPRE")).rows.size(), 1u);
    limited.EndSession(r.token);
}

// A session's long statement does not hold another session's: each runs on a connection of its own.
TEST_P(ServiceTest, ALongStatementDoesNotHoldOtherSessions) {
    ServerSettings slow = demo->settings;
    slow.statementTimeoutSeconds = 5;
    Service shared(slow);
    const Service::LoginResult first = shared.Login(loginRequest("NOMINA", "demo"), "", "");
    const Service::LoginResult second = shared.Login(loginRequest("ADMIN", "demo", 2), "", "");
    ASSERT_EQ(first.code, kLoginOk) << first.error;
    ASSERT_EQ(second.code, kLoginOk) << second.error;
    const std::string endless = GetParam() == "SQLITE"
                                    ? "WITH RECURSIVE R(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM R) SELECT "
                                      "COUNT(*) AS N FROM R"
                                    : "SELECT pg_sleep(30) AS N";
    std::atomic<bool> started{false}, ended{false};
    std::thread longOne([&] {
        started = true;
        try {
            shared.ProviderData(first.token, generic(endless));
        } catch (const rtl::EDatabaseError&) {
        }
        ended = true;
    });
    while (!started)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    runtime::ProviderRequest company;
    company.provider = "DtsGnEmpre";
    EXPECT_EQ(shared.ProviderData(second.token, company).rows.at(0).at(0).AsInteger(), 2);
    EXPECT_FALSE(ended) << "the other session waited for the long statement";
    longOne.join();
    EXPECT_TRUE(ended);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServiceTest, ::testing::Values("SQLITE", "PG"),
                         [](const auto& info) { return info.param; });

} // namespace
