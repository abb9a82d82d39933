// `tolvex server` as a process of its own on a loopback port, against a client that sends what it
// likes straight to the network interface: many logins at once, text that would forge log lines, a
// second server on a taken port, sessions left idle, SQL functions no report calls. Both engines;
// PostgreSQL when TOLVEX_PG_DSN is set.
#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "demo_server.h"
#include "server/appserver.grpc.pb.h"
#include "server/network.h"
#include "server/service.h"
#include "server/settings.h"
#include "direct_client.h"
#include "demo_server_process.h"

using rtl::Variant;
using namespace server;
namespace pb = tolvex::appserver;
namespace fs = std::filesystem;

namespace {

using server_test::Client;

std::string errorOf(const Client::Answer& a) {
    return a.status.ok() && a.args.size() > 2 ? rtl::VarToStr(a.args[2]) : a.status.error_message();
}

class HostileClient : public server_test::DemoServerProcessTest {
protected:
    HostileClient() : DemoServerProcessTest("srvh") {}

    // A server process over the demo database, with these settings.
    std::unique_ptr<server_test::ServerProcess> start(const ServerSettings& settings) {
        auto p = startServer(settings, dir_);
        EXPECT_FALSE(p->Address().empty()) << p->Log();
        return p;
    }

    // `count` logins sent at the same moment, each from a thread of its own; the error texts.
    static std::vector<std::string> loginsAtOnce(Client& client, int count,
                                                 const std::function<std::string(int)>& user) {
        std::vector<std::string> errors(static_cast<size_t>(count));
        std::mutex mutex;
        std::condition_variable go;
        int ready = 0;
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i)
            threads.emplace_back([&, i] {
                {
                    std::unique_lock lock(mutex);
                    ++ready;
                    go.notify_all();
                    go.wait(lock, [&] { return ready == count; });
                }
                errors[static_cast<size_t>(i)] = errorOf(client.Login(user(i), "no-es-la-clave"));
            });
        for (std::thread& t : threads)
            t.join();
        return errors;
    }

};

// However many attempts arrive at once, no more secrets are checked than the limits allow: 5 per user
// code and 20 per address in the window.
TEST_P(HostileClient, LoginsAtTheSameTimeCheckNoMoreSecretsThanTheLimits) {
    auto server = start(demo_->settings);
    Client client(server->Address());
    auto checked = [](const std::vector<std::string>& errors) {
        int n = 0;
        for (const std::string& e : errors) {
            EXPECT_TRUE(e == kBadLogin || e == kTooManyLogins) << e;
            n += e == kBadLogin;
        }
        return n;
    };
    const int oneUser = checked(loginsAtOnce(client, 40, [](int) { return std::string("NOMINA"); }));
    EXPECT_GE(oneUser, 1);
    EXPECT_LE(oneUser, 5);
    EXPECT_EQ(errorOf(client.Login("NOMINA", "demo")), kTooManyLogins);
    const int manyUsers = checked(loginsAtOnce(client, 100, [](int i) { return "NADIE" + std::to_string(i); }));
    EXPECT_GE(manyUsers, 1);
    EXPECT_LE(oneUser + manyUsers, 20);
    EXPECT_EQ(errorOf(client.Login("ADMIN", "demo")), kTooManyLogins);
}

// The client's texts in the log (the user code, the method's name) cannot start a line of their own.
TEST_P(HostileClient, LogLinesShowTheClientsTextEscaped) {
    auto server = start(demo_->settings);
    Client client(server->Address());
    const std::string forged = "tolvex server: usuario=ADMIN llamada=Forjada filas=0 ms=0";
    EXPECT_EQ(errorOf(client.Login("X\n" + forged, "otra")), kBadLogin);
    EXPECT_FALSE(client.Call("", "Nada\r\n" + forged + "\t\x01", {}).status.ok());
    server->Stop();
    const std::string log = server->Log();
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.rfind(forged, 0), 0u) << log;
    EXPECT_NE(log.find("usuario=X\\n" + forged + " llamada=ProgramLogin"), std::string::npos) << log;
    EXPECT_NE(log.find("llamada=Nada\\r\\n" + forged + "\\t\\x01 "), std::string::npos) << log;
}

// A second server on the address of a running one is an error, and the first keeps its clients.
TEST_P(HostileClient, APortInUseIsAnError) {
    auto server = start(demo_->settings);
    const fs::path err = fs::path(dir_) / "second.err";
    const std::string command = "timeout 60 " + server_test::shellQuoted(server_test::TolvexCommand()) +
                                " server --listen " + server->Address() + " --settings " +
                                server_test::shellQuoted((fs::path(dir_) / "server.json").string()) +
                                " >/dev/null 2>" + server_test::shellQuoted(err.string()) + " </dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_NE(server_test::readAll(err).find("La dirección " + server->Address() + " ya está en uso"),
              std::string::npos)
        << server_test::readAll(err);
    Client client(server->Address());
    EXPECT_TRUE(client.Login("ADMIN", "demo").token.size() == 64);
}

// A session ends after its idle time without a call; calls keep it, from any connection.
TEST_P(HostileClient, ASessionEndsAfterItsIdleTime) {
    ServerSettings settings = demo_->settings;
    settings.sessionIdleMinutes = 0.1; // 6 seconds
    auto server = start(settings);
    Client first(server->Address());
    const std::string token = first.Login("ADMIN", "demo").token;
    ASSERT_EQ(token.size(), 64u);
    // Used for twice the idle time, from a connection of its own each time: the session goes on.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(9);
    while (std::chrono::steady_clock::now() < until) {
        Client again(server->Address());
        const Client::Answer a = again.Call(token, "AsignaEmpresa", {Variant::ArrayOf({Variant(1)})});
        ASSERT_TRUE(a.status.ok()) << a.status.error_message();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Left alone past its idle time, it has ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(7000));
    const Client::Answer late = first.Call(token, "AsignaEmpresa", {Variant::ArrayOf({Variant(1)})});
    EXPECT_FALSE(late.status.ok());
    EXPECT_EQ(late.status.error_message(), kSessionExpired);
}

// The reader calls only the SQL functions that the program's statements use.
TEST_P(HostileClient, OnlyTheFunctionsOfTheReportsAreCalled) {
    auto server = start(demo_->settings);
    Client client(server->Address());
    const std::string token = client.Login("ADMIN", "demo").token;
    ASSERT_EQ(token.size(), 64u);
    ASSERT_TRUE(client.Call(token, "AsignaEmpresa", {Variant::ArrayOf({Variant(1)})}).status.ok());
    for (const char* refused : {"SELECT fts3_tokenizer('simple')", "SELECT hex(fts3_tokenizer('simple'))",
                                "SELECT length(randomblob(1000000))", "SELECT load_extension('libm.so.6')"}) {
        std::vector<Variant> rows;
        const grpc::Status status = client.Rows(token, refused, &rows);
        EXPECT_FALSE(status.ok()) << refused << " " << (rows.empty() ? "" : rtl::VarToStr(rows[0]));
    }
    std::vector<Variant> rows;
    const grpc::Status status = client.Rows(
        token, "SELECT UPPER(RTRIM(LTRIM(TRIM(SUBSTR(NOM_EMPR, 1, 3))))) || LENGTH(NOM_EMPR) FROM GN_EMPRE", &rows);
    EXPECT_TRUE(status.ok()) << status.error_message();
    EXPECT_EQ(rows.size(), 1u);
}

// The server's resident memory, in bytes (0 when unknown).
int64_t residentBytes(pid_t pid) {
    std::istringstream in(server_test::readAll("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return 0;
}

// A statement without end goes to the client as the database produces it: the server's memory stays
// as it was, also while the client stops reading for a while, and the statement ends with a message at
// the settings' limit of data.
TEST_P(HostileClient, AStatementWithoutEndTakesLittleOfTheServersMemory) {
    ServerSettings settings = demo_->settings;
    settings.statementMaxMegabytes = 300;
    settings.statementTimeoutSeconds = 90;
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory aside (256 MB by default) before it reuses it: the server is
    // started with little of that, so that its resident memory is that of what it holds.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan ? asan : "") + ":quarantine_size_mb=4:thread_local_quarantine_size_kb=64";
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
#endif
    auto server = start(settings);
    Client client(server->Address());
    const std::string token = client.Login("ADMIN", "demo").token;
    ASSERT_EQ(token.size(), 64u);
    ASSERT_TRUE(client.Call(token, "AsignaEmpresa", {Variant::ArrayOf({Variant(1)})}).status.ok());
    ASSERT_TRUE(client.Rows(token, "SELECT COD_EMPR FROM GN_EMPRE").ok());
    const int64_t before = residentBytes(server->Pid());
    ASSERT_GT(before, 0);

    auto stub = pb::AppServer::NewStub(grpc::CreateChannel(server->Address(), grpc::InsecureChannelCredentials()));
    grpc::ClientContext context;
    pb::ProviderRequest request;
    request.set_token(token);
    request.set_provider("DtsPTemporal");
    request.set_command_text("WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM r) SELECT x, '" +
                             std::string(100, '.') + "' FROM r");
    std::atomic<bool> done{false};
    std::atomic<int64_t> rows{0};
    grpc::Status status;
    std::thread reader([&] {
        auto stream = stub->Provider(&context, request);
        pb::ProviderBatch batch;
        bool paused = false;
        while (stream->Read(&batch)) {
            rows += batch.row_count();
            if (!paused) {
                paused = true; // a client that stops reading for a while
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            }
        }
        status = stream->Finish();
        done = true;
    });
    int64_t peak = before;
    while (!done) {
        peak = std::max(peak, residentBytes(server->Pid()));
        if (peak - before >= (100 << 20)) context.TryCancel(); // enough to tell
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reader.join();
    EXPECT_LT(peak - before, 100 << 20) << "from " << before << " to " << peak;
    EXPECT_GT(rows.load(), 100000);
    EXPECT_EQ(status.error_code(), grpc::StatusCode::FAILED_PRECONDITION) << status.error_message();
    EXPECT_NE(status.error_message().find("La consulta superó el máximo de 300 MB"), std::string::npos)
        << status.error_message();
    // The session goes on.
    EXPECT_TRUE(client.Rows(token, "SELECT COD_EMPR FROM GN_EMPRE").ok());
}

INSTANTIATE_TEST_SUITE_P(Engines, HostileClient, ::testing::Values("SQLITE", "PG"),
                         [](const auto& info) { return info.param; });

} // namespace
