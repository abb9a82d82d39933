// `tolvex server` as a process of its own on a loopback port, with sessions that load it: a method
// or a login while another session's call waits for the database, long statements of one session
// beside another session's short one, a client that goes away in the middle of its statement, and
// on PostgreSQL the locks and settings that a client's statement could leave on a pooled connection.
// Both engines; PostgreSQL when TOLVEX_PG_DSN is set.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "demo_server.h"
#include "direct_client.h"
#include "pg_schema.h"
#include "platform/sql/connection.h"
#include "server/reader.h"
#include "server/settings.h"
#include "demo_server_process.h"

using rtl::Variant;
using server_test::Client;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

bool waitFor(const std::function<bool()>& done, int seconds) {
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

class ServerLoad : public server_test::DemoServerProcessTest {
protected:
    ServerLoad() : DemoServerProcessTest("srvl") {}
    bool pg() const { return GetParam() == "PG"; }

    // A server process over the demo database whose statements may run `timeout` seconds; `name`
    // keeps its files apart from another server's of the same test.
    std::unique_ptr<server_test::ServerProcess> start(int timeout = 60, const std::string& name = "a") {
        server::ServerSettings settings = demo_->settings;
        settings.statementTimeoutSeconds = timeout;
        return startServer(settings, fs::path(dir_) / name);
    }
    std::string login(Client& client, const std::string& user) {
        const Client::Answer a = client.Login(user, "demo");
        EXPECT_TRUE(a.status.ok() && !a.token.empty()) << a.status.error_message();
        return a.token;
    }
    // A statement that reads a table until it is stopped (or its time is up).
    std::string endless() const {
        return pg() ? "SELECT pg_sleep(600) FROM GN_PAISE LIMIT 1"
                    : "WITH RECURSIVE R(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM R) SELECT COUNT(*) FROM R, GN_PAISE";
    }
    // The server's own connection to the demo database (the owner of its tables).
    void connectOwner(sql::TConnection& c) const { c.Connect(server::DatabaseConnectionSettings(demo_->settings)); }
    // PostgreSQL: the statements of this server's providers' role now running (other tests' servers
    // run statements of their own roles at the same time).
    int readerStatementsRunning(sql::TConnection& owner) const {
        return owner
            .Query(std::string("SELECT COUNT(*) FROM pg_stat_activity WHERE state = 'active' AND usename = ") +
                   server::kReaderRoleNameSql)
            .rows.at(0)
            .at(0)
            .AsInteger();
    }

};

// A method of one session while another session's method waits for the database (its table locked
// by another program): it is answered at once, not after the waiting one.
TEST_P(ServerLoad, AMethodWaitsForNoOtherSessionsCall) {
    auto server = start();
    ASSERT_FALSE(server->Address().empty()) << server->Log();
    Client client(server->Address());
    const std::string waiting = login(client, "NOMINA"), other = login(client, "ADMIN");

    sql::TConnection blocker;
    connectOwner(blocker);
    blocker.StartWriteTransaction();
    if (pg()) blocker.ExecScript("LOCK TABLE GN_SALPR IN EXCLUSIVE MODE");
    std::atomic<bool> answered{false};
    auto blocked = std::async(std::launch::async, [&] {
        const Client::Answer a = client.Call(waiting, "ActualizarSalidas", {Variant("VQelvan")});
        answered = true;
        return a.status;
    });
    if (pg()) {
        sql::TConnection owner;
        connectOwner(owner);
        ASSERT_TRUE(waitFor(
            [&] {
                return owner.Query("SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND relation = 'GN_SALPR'::regclass")
                           .rows.at(0)
                           .at(0)
                           .AsInteger() > 0;
            },
            30));
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the call reaches the database
    }
    const Client::Answer names =
        client.Call(other, "DiviPol", {Variant::ArrayOf({Variant(1)}), Variant(), Variant(std::string())}, 10);
    EXPECT_TRUE(names.status.ok()) << names.status.error_message();
    EXPECT_FALSE(answered) << "the waiting call ended first";
    blocker.Rollback();
    const grpc::Status status = blocked.get();
    EXPECT_TRUE(status.ok()) << status.error_message();
}

// A login while a long statement of another session reads the database: it opens its session at
// once (SQLite: readers and the writer do not wait for each other).
TEST_P(ServerLoad, ALoginWaitsForNoLongStatement) {
    auto server = start();
    ASSERT_FALSE(server->Address().empty()) << server->Log();
    Client client(server->Address());
    const std::string reader = login(client, "NOMINA");
    std::atomic<bool> ended{false};
    auto running = std::async(std::launch::async, [&] {
        Client own(server->Address());
        own.Rows(reader, endless(), nullptr, 5);
        ended = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the statement runs
    const Client::Answer a = client.Login("ADMIN", "demo");
    EXPECT_TRUE(a.status.ok() && !a.token.empty()) << a.status.error_message();
    EXPECT_FALSE(ended) << "the login ended after the long statement";
    running.get();
}

// Eight statements of one session that run long leave another session's short query served at
// once: a session runs a few statements at a time, and its others wait behind its own.
TEST_P(ServerLoad, OneSessionsLongStatementsLeaveAnotherSessionServed) {
    auto server = start();
    ASSERT_FALSE(server->Address().empty()) << server->Log();
    Client client(server->Address());
    const std::string greedy = login(client, "NOMINA"), other = login(client, "ADMIN");
    std::vector<std::future<void>> longOnes;
    for (int i = 0; i < 8; ++i)
        longOnes.push_back(std::async(std::launch::async, [&] {
            Client own(server->Address());
            own.Rows(greedy, endless(), nullptr, 4);
        }));
    if (pg()) {
        sql::TConnection owner;
        connectOwner(owner);
        ASSERT_TRUE(waitFor([&] { return readerStatementsRunning(owner) > 0; }, 30));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the eight reach the server
    const auto t0 = Clock::now();
    std::vector<Variant> rows;
    const grpc::Status status = client.Rows(other, "SELECT 1", &rows, 30);
    const double took = secondsSince(t0);
    EXPECT_TRUE(status.ok()) << status.error_message();
    EXPECT_LT(took, 0.5);
    for (auto& f : longOnes)
        f.get();
}

// A client that gives up in the middle of its statement: the statement stops at once, not at the
// end of its time (60 seconds here); the server's log line of the call tells when it stopped.
TEST_P(ServerLoad, AGoneClientsStatementStops) {
    auto server = start(60);
    ASSERT_FALSE(server->Address().empty()) << server->Log();
    Client client(server->Address());
    const std::string token = login(client, "NOMINA");
    const grpc::Status status = client.Rows(token, endless(), nullptr, 1);
    EXPECT_EQ(status.error_code(), grpc::StatusCode::DEADLINE_EXCEEDED) << status.error_message();
    EXPECT_TRUE(waitFor([&] { return server->Log().find("llamada=DtsPTemporal") != std::string::npos; }, 10))
        << server->Log();
    if (pg()) {
        sql::TConnection owner;
        connectOwner(owner);
        EXPECT_TRUE(waitFor([&] { return readerStatementsRunning(owner) == 0; }, 10));
    }
}

// PostgreSQL: what a client's statement takes for its connection's session (advisory locks, here
// the key of the schema's preparation that the server used to take) is released when the call ends,
// so that a second server over the database starts.
TEST_P(ServerLoad, AStatementLeavesNoLockOnItsConnection) {
    if (!pg()) GTEST_SKIP() << "SQLite connections take no lock of a statement's choosing";
    auto server = start();
    ASSERT_FALSE(server->Address().empty()) << server->Log();
    Client client(server->Address());
    const std::string token = login(client, "NOMINA");
    for (const char* locking :
         {"SELECT pg_advisory_lock(hashtext('tolvex.lector.' || current_schema()))", "SELECT pg_advisory_lock_shared(7)",
          "SELECT pg_try_advisory_lock(8)"})
        client.Rows(token, locking);
    sql::TConnection owner;
    connectOwner(owner);
    EXPECT_EQ(owner.Query(std::string("SELECT COUNT(*) FROM pg_locks L JOIN pg_stat_activity A ON A.pid = L.pid "
                                      "WHERE L.locktype = 'advisory' AND A.usename = ") +
                          server::kReaderRoleNameSql)
                  .rows.at(0)
                  .at(0)
                  .AsInteger(),
              0);
    auto second = start(60, "b");
    EXPECT_FALSE(second->Address().empty()) << second->Log();
}

// PostgreSQL: a server whose preparation of the schema waits for another one's lock waits as long
// as a statement may run, then says so in Spanish and serves as soon as the database lets it.
TEST_P(ServerLoad, TheStartUpLockWaitsWithALimit) {
    if (!pg()) GTEST_SKIP() << "only PostgreSQL servers prepare the database";
    sql::TConnection other;
    connectOwner(other);
    other.StartTransaction();
    other.ExecScript("LOCK TABLE GN_SESIO IN SHARE UPDATE EXCLUSIVE MODE"); // as a preparing server holds it
    auto server = start(2);
    EXPECT_FALSE(server->Address().empty()) << server->Log();
    EXPECT_NE(server->Log().find("está preparando la base de datos"), std::string::npos) << server->Log();
    other.Rollback();
    Client client(server->Address());
    const std::string token = login(client, "NOMINA");
    std::vector<Variant> rows;
    const grpc::Status status = client.Rows(token, "SELECT 1", &rows);
    EXPECT_TRUE(status.ok()) << status.error_message();
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerLoad, ::testing::Values("SQLITE", "PG"),
                         [](const auto& info) { return info.param; });

} // namespace
