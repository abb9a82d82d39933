// The network server when things go wrong, on a loopback port that each test opens and closes: a
// client killed in the middle of a stream, a statement past its time, bytes that are not values, a
// server restarted under a client, two servers over one database serving one session in turns, and
// a PostgreSQL database that stops and starts again under a running server. Both engines;
// PostgreSQL when TOLVEX_PG_DSN is set.
#include <gtest/gtest.h>
#include <grpcpp/grpcpp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "demo_server.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/sql/connection.h"
#include "server/init_database.h"
#include "server/appserver.grpc.pb.h"
#include "server/network.h"
#include "server/reader.h"

extern char** environ;

using rtl::Variant;
using namespace server;
namespace pb = tolvex::appserver;

namespace {

// When this program is started again with TOLVEX_STREAM_CLIENT set, it is a client of its own
// process: it asks for the selection of TOLVEX_STREAM_SQL, reads the first batch, says so on its
// standard output and waits to be killed.
[[maybe_unused]] const int streamClient = [] {
    const char* address = std::getenv("TOLVEX_STREAM_CLIENT");
    if (!address) return 0;
    auto stub = pb::AppServer::NewStub(grpc::CreateChannel(address, grpc::InsecureChannelCredentials()));
    grpc::ClientContext context;
    pb::ProviderRequest request;
    request.set_token(std::getenv("TOLVEX_STREAM_TOKEN"));
    request.set_provider("DtsPTemporal");
    request.set_command_text(std::getenv("TOLVEX_STREAM_SQL"));
    auto reader = stub->Provider(&context, request);
    pb::ProviderBatch batch;
    if (reader->Read(&batch)) {
        std::printf("primer lote: %d filas\n", batch.row_count());
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    std::printf("sin filas: %s\n", reader->Finish().error_message().c_str());
    std::fflush(stdout);
    std::_Exit(1);
}();

Variant loginRequest(const std::string& user, int company = 1) {
    return Variant::ArrayOf({Variant("S-1"), Variant(user), Variant("demo"), Variant("C"), Variant(company),
                             Variant("VQelvan"), Variant("127.0.0.1"), Variant("DCOM")});
}

// Calls sent straight to a server at an address, as any client may send them.
class Direct {
public:
    explicit Direct(const std::string& address)
        : stub_(pb::AppServer::NewStub(grpc::CreateChannel(address, grpc::InsecureChannelCredentials()))) {}

    grpc::Status Call(const std::string& token, const std::string& method, std::vector<Variant>& args,
                      std::string* newToken = nullptr) {
        pb::CallRequest request;
        request.set_token(token);
        request.set_method(method);
        request.set_args(EncodeValues(args));
        return send(request, args, newToken);
    }
    grpc::Status CallWithBytes(const std::string& method, const std::string& bytes) {
        pb::CallRequest request;
        request.set_method(method);
        request.set_args(bytes);
        std::vector<Variant> args;
        return send(request, args, nullptr);
    }
    // The rows of a generic provider's statement (the first column of each), or the failure.
    grpc::Status Rows(const std::string& token, const std::string& sql, std::vector<Variant>& first) {
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(60));
        pb::ProviderRequest request;
        request.set_token(token);
        request.set_provider("DtsPTemporal");
        request.set_command_text(sql);
        auto reader = stub_->Provider(&context, request);
        pb::ProviderBatch batch;
        first.clear();
        std::vector<std::vector<Variant>> rows;
        while (reader->Read(&batch))
            DecodeRows(batch.rows(), rows);
        for (const auto& row : rows)
            first.push_back(row.at(0));
        return reader->Finish();
    }

private:
    grpc::Status send(const pb::CallRequest& request, std::vector<Variant>& args, std::string* newToken) {
        grpc::ClientContext context;
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(60));
        pb::CallReply reply;
        grpc::Status status = stub_->Call(&context, request, &reply);
        if (status.ok()) {
            args = DecodeValues(reply.args());
            if (newToken) *newToken = reply.token();
        }
        return status;
    }
    std::unique_ptr<pb::AppServer::Stub> stub_;
};

bool waitFor(const std::function<bool()>& done, int seconds = 30) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Starts this program again as the client of streamClient, asking `address` for the rows of `sql`;
// returns its process once it said what it read (in `said`).
pid_t startStreamClient(const std::string& address, const std::string& token, const std::string& sql,
                        std::string& said) {
    int out[2];
    if (::pipe(out) != 0) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back("TOLVEX_STREAM_CLIENT=" + address);
    env.push_back("TOLVEX_STREAM_TOKEN=" + token);
    env.push_back("TOLVEX_STREAM_SQL=" + sql);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self, &actions, nullptr, argv, envp.data()) != 0) child = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char c;
    while (child && said.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1)
        said += c;
    ::close(out[0]);
    return child;
}

class NetworkFaults : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "PG" && !std::getenv("TOLVEX_PG_DSN"))
            GTEST_SKIP() << "TOLVEX_PG_DSN no está definido";
        demo = &server_test::demoServer(GetParam(), "srvf");
    }

    // A server over the demo database, on `address` (a free port when it ends in ":0").
    struct Running {
        std::shared_ptr<Service> service;
        std::ostringstream log;
        std::unique_ptr<NetworkServer> network;
        std::string address;
    };
    std::unique_ptr<Running> start(const ServerSettings& settings, const std::string& address = "127.0.0.1:0") {
        auto r = std::make_unique<Running>();
        r->service = std::make_shared<Service>(settings);
        ListenOptions o;
        o.address = address;
        r->network = std::make_unique<NetworkServer>(r->service, o, r->log);
        r->address = "127.0.0.1:" + std::to_string(r->network->Port());
        return r;
    }
    std::string login(Service& service, const std::string& user, int company = 1) {
        Service::LoginResult r = service.Login(loginRequest(user, company), "", "");
        EXPECT_EQ(r.code, kLoginOk) << r.error;
        return r.token;
    }
    // A selection of `rows` numbered rows, each with a text of 200 characters.
    std::string numbered(int rows) const {
        const std::string n = std::to_string(rows);
        return GetParam() == "PG" ? "SELECT N, lpad(N::text, 200, '0') AS T FROM generate_series(1, " + n + ") N"
                                  : "WITH RECURSIVE R(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM R WHERE N < " + n +
                                        ") SELECT N, substr('" + std::string(200, '0') + "' || N, -200) AS T FROM R";
    }

    // No statement of the providers runs and nothing of theirs is held: on PostgreSQL no statement
    // running and no transaction open for their role; on SQLite no reader holds a snapshot of the
    // write-ahead log (a checkpoint that empties it completes at once).
    void expectNothingHeld() {
        sql::TConnection db;
        sql::ConnectionSettings s = DatabaseConnectionSettings(demo->settings);
        s.busyTimeoutMs = 0;
        db.Connect(s);
        if (GetParam() == "PG") {
            EXPECT_EQ(db.Query(std::string("SELECT COUNT(*) FROM pg_stat_activity WHERE usename = ") +
                               server::kReaderRoleNameSql + " AND state <> 'idle'")
                          .rows.at(0)
                          .at(0)
                          .AsInt64(),
                      0);
        } else {
            EXPECT_EQ(db.Query("PRAGMA wal_checkpoint(TRUNCATE)").rows.at(0).at(0).AsInteger(), 0);
        }
    }

    server_test::DemoServer* demo = nullptr;
};

// A client killed while a large selection streams to it: the others are served meanwhile, and once
// it is gone the server holds nothing for it (no open statement or transaction on the database).
TEST_P(NetworkFaults, AClientKilledInTheMiddleOfAStreamLeavesNothingHeld) {
    auto server = start(demo->settings);
    const std::string token = login(*server->service, "NOMINA");
    const std::string big = numbered(100000);
    std::string said;
    const pid_t child = startStreamClient(server->address, token, big, said);
    ASSERT_NE(child, 0);
    ASSERT_NE(said.find("primer lote"), std::string::npos) << said;

    // While its stream waits, another client is served.
    RemoteOptions o;
    o.address = server->address;
    auto other = ConnectRemoteAppServer(o);
    Variant request = loginRequest("ADMIN", 2), answer = Variant::CreateArray(0, -1), error(std::string{});
    ASSERT_EQ(other->Call("ProgramLogin", {&request, &answer, &error}).AsInteger(), kLoginOk);
    runtime::ProviderRequest company;
    company.provider = "DtsGnEmpre";
    EXPECT_EQ(other->GetProviderData(company).rows.at(0).at(0).AsInteger(), 2);

    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(waitFor([&] { return server->log.str().find("llamada=DtsPTemporal") != std::string::npos; }))
        << server->log.str();
    EXPECT_NE(server->log.str().find("cancelada"), std::string::npos) << server->log.str();
    expectNothingHeld();
    // The session goes on, and the whole selection reaches a client that reads it, in its order.
    Direct direct(server->address);
    std::vector<Variant> numbers;
    ASSERT_TRUE(direct.Rows(token, numbered(3000), numbers).ok());
    ASSERT_EQ(numbers.size(), 3000u);
    request = loginRequest("NOMINA", 1);
    ASSERT_EQ(other->Call("ProgramLogin", {&request, &answer, &error}).AsInteger(), kLoginOk);
    runtime::ProviderRequest all;
    all.provider = "DtsPTemporal";
    all.commandText = big;
    const data::DataPacket rows = other->GetProviderData(all);
    ASSERT_EQ(rows.rows.size(), 100000u);
    for (size_t i = 0; i < rows.rows.size(); i += 997)
        ASSERT_EQ(rows.rows[i].at(0).AsInt64(), static_cast<int64_t>(i) + 1);
    EXPECT_EQ(rows.rows.back().at(1).AsString(), std::string(194, '0') + "100000");
    server->service->EndSession(token);
}

// A client that stops reading in the middle of a stream and stays connected stops its statement, and
// the statement's time runs on: past it the call ends, and nothing is held for the client any more.
TEST_P(NetworkFaults, AClientThatStopsReadingHoldsNothingPastItsStatementsTime) {
    ServerSettings quick = demo->settings;
    quick.statementTimeoutSeconds = 2;
    auto server = start(quick);
    const std::string token = login(*server->service, "NOMINA");
    std::string said;
    const pid_t child = startStreamClient(server->address, token, numbered(100000), said);
    ASSERT_NE(child, 0);
    EXPECT_NE(said.find("primer lote"), std::string::npos) << said;
    EXPECT_TRUE(waitFor([&] { return server->log.str().find("llamada=DtsPTemporal") != std::string::npos; }))
        << server->log.str();
    EXPECT_NE(server->log.str().find("no leyó las filas a tiempo"), std::string::npos) << server->log.str();
    expectNothingHeld();
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
}

// The server sends a table's rows as the table holds them: a row's bytes there are the wire's bytes
// of its values, for every kind of value a row without arrays holds, and the client reads them back.
TEST(NetworkRows, ATablesRowBytesAreTheWiresLayout) {
    const std::vector<Variant> row = {Variant(), Variant::Null(), Variant(true), Variant(static_cast<int16_t>(-32768)),
                                      Variant(-1), Variant(static_cast<long long>(INT64_MIN)), Variant(-0.0),
                                      Variant(1234.5678), Variant(rtl::Currency{-123456789}),
                                      Variant::FromDateTime(45123.75), Variant(""), Variant(std::string(300, 'x')),
                                      Variant::FromBlob(std::string("\0\1\2\xff", 4))};
    data::RowTable table;
    table.push_back(row);
    table.push_back({});
    table.push_back({Variant(1), Variant::ArrayOf({Variant(2)})});
    size_t n = 0;
    const char* bytes = table.buffer().plainRow(table.offset(0), n);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, n), EncodeValues(row));
    bytes = table.buffer().plainRow(table.offset(1), n);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, n), EncodeValues({}));
    EXPECT_EQ(table.buffer().plainRow(table.offset(2), n), nullptr); // an array is kept aside
    data::RowTable back;
    DecodeRows(EncodeValues(row), back);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(back[0] == row);
}

// Arrays are kept aside in a table and go inline on the network: a row's network bytes are its
// values' own wherever its arrays stand, and a row read from the network keeps its arrays.
TEST(NetworkRows, ArraysAsideInATableGoInlineOnTheNetwork) {
    Variant low = Variant::CreateArray(-2, 0);
    low[-2] = Variant(7);
    low[0] = Variant("z");
    const Variant nested = Variant::ArrayOf({Variant::ArrayOf({Variant("x"), Variant::Null()}), Variant(2.5)});
    const std::vector<std::vector<Variant>> rows = {
        {low},
        {Variant(1), low, Variant("b"), nested},
        {Variant("a"), Variant(1.5)},
        {Variant(true), Variant::ArrayOf({})},
    };
    data::RowTable table;
    std::string expected;
    for (const auto& r : rows) {
        table.push_back(r);
        expected += EncodeValues(r);
    }
    std::string wire;
    for (size_t i = 0; i < table.size(); ++i)
        table.buffer().encodeInline(table.offset(i), wire);
    EXPECT_EQ(wire, expected);

    data::RowTable back;
    DecodeRows(wire, back);
    ASSERT_EQ(back.size(), rows.size());
    std::string again;
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_TRUE(back[i] == rows[i]) << i;
        back.buffer().encodeInline(back.offset(i), again);
    }
    EXPECT_EQ(again, wire);
    size_t n = 0;
    EXPECT_EQ(back.buffer().plainRow(back.offset(1), n), nullptr);
    EXPECT_NE(back.buffer().plainRow(back.offset(2), n), nullptr);
}

// A copy of some bytes at the very end of a readable page, the page after it unreadable.
class FencedBytes {
public:
    explicit FencedBytes(const std::string& bytes) : size_(bytes.size()) {
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        length_ = (size_ + page - 1) / page * page + page;
        void* map = ::mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) throw std::runtime_error("mmap");
        base_ = static_cast<char*>(map);
        char* fence = base_ + length_ - page;
        if (::mprotect(fence, page, PROT_NONE) != 0) throw std::runtime_error("mprotect");
        data_ = fence - size_;
        std::memcpy(data_, bytes.data(), size_);
    }
    ~FencedBytes() { ::munmap(base_, length_); }
    FencedBytes(const FencedBytes&) = delete;
    FencedBytes& operator=(const FencedBytes&) = delete;
    std::string_view View() const { return {data_, size_}; }

private:
    size_t size_, length_ = 0;
    char* base_ = nullptr;
    char* data_ = nullptr;
};

// Bytes that are not values are refused alike when they are read as values and when a table keeps
// a row as it came: every cut of every kind's bytes, kind bytes that name no kind, integers outside
// their kind, lengths and counts past the bytes, arrays too deep or with bounds past an integer's.
// Each case is read from a copy that ends where an unreadable page begins, so that a read one byte
// past its end faults in any build (a std::string would hand the reader its terminator).
TEST(NetworkRows, MalformedBytesAreRefusedWhetherReadOrKept) {
    auto refused = [](const std::string& bytes) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        const FencedBytes fenced(bytes);
        const std::string_view in = fenced.View();
        EXPECT_THROW(DecodeValues(in), rtl::EOleException);
        std::vector<std::vector<Variant>> rows;
        EXPECT_THROW(DecodeRows(in, rows), rtl::EOleException);
        data::RowTable table;
        EXPECT_THROW(DecodeRows(in, table), rtl::EOleException);
    };
    Variant deep = Variant::ArrayOf({Variant(1)});
    for (int i = 1; i < 16; ++i)
        deep = Variant::ArrayOf({deep});
    const std::vector<Variant> kinds = {Variant(true), Variant(static_cast<int16_t>(-300)), Variant(70000),
                                        Variant(static_cast<long long>(INT64_MIN)), Variant(2.5),
                                        Variant(rtl::Currency{-123456789}), Variant::FromDateTime(45123.75),
                                        Variant(std::string(300, 'x')), Variant::FromBlob(std::string("\0\1", 2)),
                                        Variant::ArrayOf({Variant("a"), Variant(1.5)}), deep};
    for (const Variant& v : kinds) {
        SCOPED_TRACE(v.TypeName());
        const std::string bytes = EncodeValues({v});
        data::RowTable table;
        DecodeRows(bytes, table);
        ASSERT_EQ(table.size(), 1u);
        EXPECT_TRUE(table[0] == std::vector<Variant>{v});
        for (size_t n = 1; n < bytes.size(); ++n)
            refused(bytes.substr(0, n));
    }
    refused(EncodeValues({Variant::ArrayOf({deep})}));
    for (const std::string& bytes : {
             std::string("\x01\x0c", 2),                            // no such kind
             std::string("\x01\x03\x80\xf1\x04", 5),                 // a small integer of 40000
             std::string("\x01\x04\x80\x80\x80\x80\x10", 7),         // an integer of 2^31
             std::string("\x01\x05", 2) + std::string(10, '\x80') + "\x01", // eleven bytes of an integer
             std::string("\x01\x09\x05" "ab", 5),                   // a text longer than the bytes
             std::string("\x03\x00", 2),                            // more values than bytes
             std::string("\x01\x0b\xfe\xff\xff\xff\x0f\x02\x00\x00", 10), // bounds past an integer's
             std::string("\x01\x0b\xff\xff\xff\xff\x0f\x00", 8),         // no items below the lowest integer
         })
        refused(bytes);
}

// A statement past its time is cancelled by the server; the client reads the server's message and
// the session goes on. Bytes that are not values are refused, and the server goes on serving.
TEST_P(NetworkFaults, AStatementPastItsTimeAndMalformedValues) {
    ServerSettings quick = demo->settings;
    quick.statementTimeoutSeconds = 1;
    auto server = start(quick);
    RemoteOptions o;
    o.address = server->address;
    auto client = ConnectRemoteAppServer(o);
    Variant request = loginRequest("NOMINA"), answer = Variant::CreateArray(0, -1), error(std::string{});
    ASSERT_EQ(client->Call("ProgramLogin", {&request, &answer, &error}).AsInteger(), kLoginOk);
    runtime::ProviderRequest endless;
    endless.provider = "DtsPTemporal";
    endless.commandText = GetParam() == "PG" ? "SELECT pg_sleep(30) AS N"
                                             : "WITH RECURSIVE R(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM R) "
                                               "SELECT COUNT(*) AS N FROM R";
    try {
        client->GetProviderData(endless);
        ADD_FAILURE() << "not cancelled";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_EQ(e.Message(),
                  "La consulta superó el tiempo máximo de 1 segundos en el servidor de aplicaciones y se canceló");
    }
    runtime::ProviderRequest company;
    company.provider = "DtsGnEmpre";
    EXPECT_EQ(client->GetProviderData(company).rows.size(), 1u);

    Direct direct(server->address);
    for (const std::string& bytes : {std::string("\x01\x0b\x00\x05", 4), std::string("\x01\x09\xff\xff\xff\xff\x0f", 7),
                                     std::string("\x05", 1), std::string("\x01\x2a", 2)}) {
        const grpc::Status status = direct.CallWithBytes("ProgramLogin", bytes);
        EXPECT_EQ(status.error_code(), grpc::StatusCode::ABORTED);
        EXPECT_NE(status.error_message().find("mal formado"), std::string::npos) << status.error_message();
    }
    EXPECT_EQ(client->GetProviderData(company).rows.size(), 1u);
}

// Two servers over one database serve one session in turns, each seeing what the other changed; a
// server restarted on its address goes on serving a client that was connected to it.
TEST_P(NetworkFaults, TwoServersServeOneSessionInTurnsAndARestartedOneGoesOn) {
    auto first = start(demo->settings);
    auto second = start(demo->settings);
    Direct a(first->address), b(second->address);
    std::vector<Variant> args = {loginRequest("NOMINA", 1), Variant::CreateArray(0, -1), Variant(std::string{})};
    std::string token;
    ASSERT_TRUE(a.Call("", "ProgramLogin", args, &token).ok());
    ASSERT_EQ(token.size(), 64u);
    const std::string company = "SELECT COD_EMPR FROM GN_EMPRE";
    std::vector<Variant> rows;
    for (int turn = 0; turn < 4; ++turn) {
        Direct& here = turn % 2 ? b : a;
        Direct& there = turn % 2 ? a : b;
        const int code = turn % 2 ? 1 : 2;
        std::vector<Variant> choice = {Variant::ArrayOf({Variant(code)})};
        ASSERT_TRUE(here.Call(token, "AsignaEmpresa", choice).ok()) << turn;
        ASSERT_TRUE(there.Rows(token, company, rows).ok()) << turn;
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].AsInteger(), code) << turn;
    }

    // A client of the first server; the server stops and another starts on its address.
    RemoteOptions o;
    o.address = first->address;
    o.reconnectSeconds = 1;
    auto client = ConnectRemoteAppServer(o);
    Variant request = loginRequest("ADMIN", 2), answer = Variant::CreateArray(0, -1), error(std::string{});
    ASSERT_EQ(client->Call("ProgramLogin", {&request, &answer, &error}).AsInteger(), kLoginOk);
    runtime::ProviderRequest dts;
    dts.provider = "DtsGnEmpre";
    EXPECT_EQ(client->GetProviderData(dts).rows.at(0).at(0).AsInteger(), 2);
    const std::string address = first->address;
    first.reset();
    try {
        client->GetProviderData(dts);
        ADD_FAILURE() << "served by a stopped server";
    } catch (const rtl::EOleException& e) {
        // "Se perdió la comunicación ..." while the client has not yet seen the connection close,
        // "No se pudo conectar ..." once it has.
        EXPECT_NE(e.Message().find("con el servidor de aplicaciones " + address), std::string::npos) << e.Message();
    }
    first = start(demo->settings, address);
    EXPECT_EQ(client->GetProviderData(dts).rows.at(0).at(0).AsInteger(), 2);
    // And the session of the direct calls goes on there too, until the other server ends it.
    ASSERT_TRUE(a.Rows(token, company, rows).ok());
    ASSERT_TRUE(b.Call(token, "AsignaEmpresa", args = {Variant::ArrayOf({Variant(2)})}).ok());
    second->service->EndSession(token);
    const grpc::Status refused = a.Rows(token, company, rows);
    EXPECT_EQ(refused.error_code(), grpc::StatusCode::FAILED_PRECONDITION);
    EXPECT_EQ(refused.error_message(), kNotLoggedIn);
}

// A private PostgreSQL cluster of the test's own (scripts/pg-test-cluster), stopped at the end.
class PrivateCluster {
public:
    explicit PrivateCluster(const std::string& dir) : dir_(dir) {
        const char* src = std::getenv("TOLVEX_SOURCE_DIR");
        script_ = std::string(src && *src ? src : "../..") + "/scripts/pg-test-cluster";
        dsn_ = run("start");
    }
    ~PrivateCluster() { Stop(); }
    const std::string& Dsn() const { return dsn_; }
    void Stop() { run("stop"); }
    bool Start() { return !run("start").empty(); }

private:
    std::string run(const std::string& what) {
        std::string out;
        if (FILE* p = ::popen(("'" + script_ + "' " + what + " '" + dir_ + "' 2>/dev/null").c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, p))
                out += line;
            if (::pclose(p) != 0) out.clear();
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }
    std::string dir_, script_, dsn_;
};

// The database stops under a running server: its clients read a clear message, the server goes on,
// and once the database is back the same server serves the same sessions without a restart.
TEST(NetworkFaultsDatabase, PostgresDownAndBackUnderARunningServer) {
    if (!std::getenv("TOLVEX_PG_DSN")) GTEST_SKIP() << "TOLVEX_PG_DSN no está definido";
    const std::string dir = server_test::makeTempDir();
    struct Remove {
        std::string dir;
        ~Remove() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } removed{dir}; // after the cluster has stopped, also when the test is skipped
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec |
                                          std::filesystem::perms::group_exec); // the cluster's user goes through
    PrivateCluster cluster(dir + "/pg");
    if (cluster.Dsn().empty()) GTEST_SKIP() << "no se pudo iniciar un PostgreSQL propio";
    server::InitOptions init;
    init.engine = "pg";
    init.dsn = cluster.Dsn();
    init.demo = server_test::smallOptions();
    init.settingsPath = dir + "/server.json";
    const ServerSettings settings = server::InitDatabase(init);

    auto service = std::make_shared<Service>(settings);
    std::ostringstream log;
    NetworkServer network(service, ListenOptions{}, log);
    RemoteOptions o;
    o.address = "127.0.0.1:" + std::to_string(network.Port());
    auto client = ConnectRemoteAppServer(o);
    Variant request = loginRequest("NOMINA", 1), answer = Variant::CreateArray(0, -1), error(std::string{});
    ASSERT_EQ(client->Call("ProgramLogin", {&request, &answer, &error}).AsInteger(), kLoginOk);
    runtime::ProviderRequest company;
    company.provider = "DtsGnEmpre";
    EXPECT_EQ(client->GetProviderData(company).rows.at(0).at(0).AsInteger(), 1);

    cluster.Stop();
    auto down = [](const std::string& message) { return message.rfind(kDatabaseDown, 0) == 0; };
    for (int i = 0; i < 2; ++i) { // the lost connection, then the one that cannot be made
        try {
            client->GetProviderData(company);
            ADD_FAILURE() << "rows without a database";
        } catch (const rtl::EDatabaseError& e) {
            EXPECT_TRUE(down(e.Message())) << e.Message();
        }
    }
    Variant choice = Variant::ArrayOf({Variant(2)});
    try {
        client->Call("AsignaEmpresa", {&choice});
        ADD_FAILURE() << "a company chosen without a database";
    } catch (const rtl::EOleException& e) {
        EXPECT_TRUE(down(e.Message())) << e.Message();
    }
    auto another = ConnectRemoteAppServer(o);
    Variant second = loginRequest("ADMIN", 2);
    EXPECT_EQ(another->Call("ProgramLogin", {&second, &answer, &error}).AsInteger(), kLoginFailed);
    EXPECT_TRUE(down(rtl::VarToStr(error))) << rtl::VarToStr(error);

    // Back, on the same address: the same server, the same session.
    ASSERT_TRUE(cluster.Start());
    EXPECT_EQ(client->GetProviderData(company).rows.at(0).at(0).AsInteger(), 1);
    client->Call("AsignaEmpresa", {&choice});
    EXPECT_EQ(client->GetProviderData(company).rows.at(0).at(0).AsInteger(), 2);
    EXPECT_EQ(another->Call("ProgramLogin", {&second, &answer, &error}).AsInteger(), kLoginOk) << rtl::VarToStr(error);
    client.reset();
    another.reset();
    cluster.Stop();
}

INSTANTIATE_TEST_SUITE_P(Engines, NetworkFaults, ::testing::Values("SQLITE", "PG"),
                         [](const auto& info) { return info.param; });

} // namespace
