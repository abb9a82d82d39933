// `tolvex server` on a loopback port with `tolvex run` as its client: the demo session over the network
// (directly with protocol DCOM and through the local bridge otherwise) writes the same report as the
// in-process server, from a client without any database settings; 32 clients at once get the same
// report; an unreachable server, or one that stops in the middle of a report, is a clear failure that
// leaves no file. Each test starts its server and stops it. Both engines (PostgreSQL when
// TOLVEX_PG_DSN is set, in a schema of its own).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "pg_schema.h"
#include "server_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using server_test::readAll;
using server_test::ServerProcess;
using server_test::shellQuoted;

// The time of day printed on the pages is not part of a comparison.
std::string withoutTimes(const std::string& text) {
    return std::regex_replace(text, std::regex("[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?( [ap]\\. ?m\\.)?"), "HH:MM");
}

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The bytes that reached the server's end of its loopback connections on `port` and that it has not
// read: while the server is frozen, the requests that wait for it.
size_t unreadBytesAt(int port) {
    size_t bytes = 0;
    // A loopback connection is listed under IPv4, or under IPv6 with its address mapped.
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // the header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues;
            fields >> slot >> local >> remote >> state >> queues;
            const size_t colon = local.find(':');
            if (state != "01" || colon == std::string::npos ||
                std::stoi(local.substr(colon + 1), nullptr, 16) != port)
                continue; // not an established connection of the server
            bytes += std::stoul(queues.substr(queues.find(':') + 1), nullptr, 16);
        }
    }
    return bytes;
}

class ServerCommand : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (shell("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext no está instalado";
        if (GetParam() == "PG" && !std::getenv("TOLVEX_PG_DSN")) GTEST_SKIP() << "TOLVEX_PG_DSN no está definido";
        const char* bin = std::getenv("TOLVEX_BIN_DIR");
        tolvex_ = std::string(bin && *bin ? bin : fs::read_symlink("/proc/self/exe").parent_path().string()) +
                  "/tolvex";
        const char* src = std::getenv("TOLVEX_SOURCE_DIR");
        source_ = src && *src ? src : fs::current_path().string() + "/../..";
        dir_ = fs::temp_directory_path() / ("tolvex-server-cmd-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "server-home");
        fs::create_directories(dir_ / "client-home");
        settings_ = dir_ / "server-home" / "server.json";
        std::string database = "--engine sqlite --db " + shellQuoted((dir_ / "server-home" / "demo.db").string());
        if (GetParam() == "PG") {
            schema_ = "srvc_" + std::to_string(::getpid());
            database = "--engine pg --dsn " + shellQuoted(server_test::FreshPgSchema(schema_));
        }
        ASSERT_EQ(shell("TOLVEX_HOME=" + shellQuoted((dir_ / "server-home").string()) + " TOLVEX_PASSWORD=demo " +
                        shellQuoted(tolvex_) + " init " + database + " --settings " + shellQuoted(settings_.string()) +
                        " >/dev/null 2>&1"),
                  0);
    }
    void TearDown() override {
        if (!schema_.empty()) server_test::DropPgSchema(schema_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A run of the demo script; returns the text of the report's PDF ("" when none) and leaves the
    // run's output in `output`.
    std::string demo(const std::string& name, const std::string& home, const std::string& connection,
                     std::string& output, int& status) {
        const fs::path out = dir_ / ("out-" + name), log = dir_ / ("run-" + name + ".txt");
        status = shell("TOLVEX_HOME=" + shellQuoted(home) + " TOLVEX_PASSWORD=demo " + shellQuoted(tolvex_) +
                       " run --user ADMIN --permissions 2ASSSSS --login1 demo " + connection + " --script " +
                       shellQuoted(source_ + "/demo/comparativo.tolvex") + " --out " + shellQuoted(out.string()) + " >" +
                       shellQuoted(log.string()) + " 2>&1 </dev/null");
        output = readAll(log);
        std::smatch m;
        if (!std::regex_search(output, m, std::regex("wrote: (\\S+\\.pdf)"))) return "";
        const fs::path text = dir_ / ("pdf-" + name + ".txt");
        if (shell("pdftotext -layout " + shellQuoted(m[1].str()) + " " + shellQuoted(text.string())) != 0) return "";
        return withoutTimes(readAll(text));
    }

    // The demo script's lines before its click.
    std::vector<std::string> scriptBeforeClick() const {
        std::vector<std::string> lines;
        std::istringstream in(readAll(source_ + "/demo/comparativo.tolvex"));
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l[0] != '#' && l != "click BitBtnPrelimin") lines.push_back(l);
        return lines;
    }

    std::string tolvex_, source_, schema_;
    fs::path dir_, settings_;
};

TEST_P(ServerCommand, DemoOverTheNetworkWritesTheSameReportAsInProcess) {
    std::string output;
    int status = 0;
    const std::string local = demo("local", (dir_ / "server-home").string(), "--protocol LOCAL", output, status);
    ASSERT_EQ(status, 0) << output;
    ASSERT_FALSE(local.empty()) << output;

    ServerProcess server(tolvex_, settings_, dir_);
    ASSERT_FALSE(server.Address().empty()) << server.Log();
    // The client's home holds no server settings at all.
    const std::string client = (dir_ / "client-home").string();
    EXPECT_EQ(demo("dcom", client, "--protocol DCOM --server " + server.Address(), output, status), local);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(demo("puente", client, "--protocol TCP --server " + server.Address(), output, status), local);
    EXPECT_EQ(status, 0) << output;
    EXPECT_FALSE(fs::exists(dir_ / "client-home" / "server.json"));

    EXPECT_EQ(server.Stop(), 0);
    const std::string log = server.Log();
    EXPECT_NE(log.find("usuario=ADMIN llamada=ProgramLogin"), std::string::npos) << log;
    EXPECT_NE(log.find("usuario=ADMIN llamada=DtsGnEmpre filas=1"), std::string::npos) << log;
    EXPECT_EQ(log.find("demo\n"), std::string::npos) << log;
}

// `tolvex server` loads no form code: after serving a report, none of the libraries of the forms, the
// screen, the session or the program is mapped in its process.
TEST_P(ServerCommand, TheServerLoadsNoFormCode) {
    ServerProcess server(tolvex_, settings_, dir_);
    ASSERT_FALSE(server.Address().empty()) << server.Log();
    std::string output;
    int status = 0;
    EXPECT_FALSE(demo("dcom", (dir_ / "client-home").string(), "--protocol DCOM --server " + server.Address(),
                      output, status)
                     .empty())
        << output;
    const std::string maps = readAll("/proc/" + std::to_string(server.Pid()) + "/maps");
    ASSERT_NE(maps.find("libtolvex_server.so"), std::string::npos) << maps;
    for (const char* library : {"libtolvex_vcl.so", "libtolvex_runtime.so", "libtolvex_screen.so",
                                "libtolvex_host.so", "libtolvex_report.so", "CQelvan.yarq", "libQt6"})
        EXPECT_TRUE(maps.find(library) == std::string::npos) << library << " is loaded";
    EXPECT_EQ(server.Stop(), 0);
}

TEST_P(ServerCommand, ConcurrentClientsGetIdenticalReports) {
    ServerProcess server(tolvex_, settings_, dir_);
    ASSERT_FALSE(server.Address().empty()) << server.Log();
    std::string output;
    int status = 0;
    const std::string first =
        demo("c0", (dir_ / "client-home").string(), "--protocol DCOM --server " + server.Address(), output, status);
    ASSERT_FALSE(first.empty()) << output;
    // 32 clients at once, each its own process with its own session.
    constexpr int kClients = 32;
    std::vector<pid_t> clients;
    for (int i = 1; i <= kClients; ++i) {
        const std::string name = "c" + std::to_string(i);
        const std::string command =
            "TOLVEX_HOME=" + shellQuoted((dir_ / "client-home").string()) + " TOLVEX_PASSWORD=demo exec " +
            shellQuoted(tolvex_) + " run --user ADMIN --permissions 2ASSSSS --login1 demo --protocol DCOM --server " +
            server.Address() + " --script " + shellQuoted(source_ + "/demo/comparativo.tolvex") + " --out " +
            shellQuoted((dir_ / ("out-" + name)).string()) + " >" +
            shellQuoted((dir_ / ("run-" + name + ".txt")).string()) + " 2>&1 </dev/null";
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        clients.push_back(pid);
    }
    for (pid_t pid : clients) {
        int st = 0;
        ::waitpid(pid, &st, 0);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
    for (int i = 1; i <= kClients; ++i) {
        const std::string name = "c" + std::to_string(i);
        const fs::path pdf = dir_ / ("out-" + name) / "frxRptQelvan-preview-001.pdf";
        const fs::path text = dir_ / ("pdf-" + name + ".txt");
        ASSERT_EQ(shell("pdftotext -layout " + shellQuoted(pdf.string()) + " " + shellQuoted(text.string())), 0)
            << readAll(dir_ / ("run-" + name + ".txt"));
        EXPECT_EQ(withoutTimes(readAll(text)), first) << name;
    }
    EXPECT_EQ(server.Stop(), 0);
}

// A loopback port that this test holds (bound, not listening): a connection to it is refused, and no
// server of a test running beside this one can be started on it meanwhile, as on the port of a server
// that was stopped.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), n) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        address_ = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    }
    ~RefusingPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    const std::string& Address() const { return address_; }

private:
    int fd_ = -1;
    std::string address_;
};

TEST_P(ServerCommand, UnreachableServerIsAClearFailure) {
    const RefusingPort port;
    ASSERT_FALSE(port.Address().empty());
    const std::string& address = port.Address();
    std::string output;
    int status = 0;
    EXPECT_EQ(demo("caido", (dir_ / "client-home").string(), "--protocol DCOM --server " + address, output,
                   status),
              "");
    EXPECT_NE(status, 0) << output;
    EXPECT_NE(output.find("No se pudo conectar con el servidor de aplicaciones " + address), std::string::npos)
        << output;
    EXPECT_FALSE(fs::exists(dir_ / "out-caido" / "frxRptQelvan-preview-001.pdf"));
}

// The server stops while the client makes its report: the client says so in Spanish, exits with an
// error and leaves no file in its output folder, under the report's name or half-written.
TEST_P(ServerCommand, ServerStoppedInTheMiddleOfAReportLeavesNoFile) {
    ServerProcess server(tolvex_, settings_, dir_);
    ASSERT_FALSE(server.Address().empty()) << server.Log();
    const fs::path out = dir_ / "out-detenido", log = dir_ / "run-detenido.txt";
    const std::string command = "TOLVEX_HOME=" + shellQuoted((dir_ / "client-home").string()) +
                                " TOLVEX_PASSWORD=demo exec " + shellQuoted(tolvex_) +
                                " run --user ADMIN --permissions 2ASSSSS --login1 demo --no-screen --protocol DCOM"
                                " --server " +
                                server.Address() + " --out " + shellQuoted(out.string()) + " >" +
                                shellQuoted(log.string()) + " 2>&1";
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t client = 0;
    ASSERT_EQ(posix_spawn(&client, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    auto send = [&](const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(in[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };
    for (const std::string& line : scriptBeforeClick())
        send(line);
    // The list of controls comes once the actions before it are done, the selection's run among
    // them; then the server freezes, the click comes, and the server ends once the report's request
    // waits for it.
    send("controls");
    for (int i = 0; i < 1200 && readAll(log).find("control: ") == std::string::npos; ++i)
        ::usleep(50 * 1000);
    ASSERT_NE(readAll(log).find("control: "), std::string::npos) << server.Log() << readAll(log);
    ASSERT_TRUE(server.Freeze());
    const size_t before = unreadBytesAt(server.Port());
    send("click BitBtnPrelimin");
    for (int i = 0; i < 1200 && unreadBytesAt(server.Port()) <= before; ++i)
        ::usleep(50 * 1000);
    ASSERT_GT(unreadBytesAt(server.Port()), before) << "the report asked nothing of the server";
    server.Kill();
    ::close(in[1]);
    int status = 0;
    ::waitpid(client, &status, 0);
    const std::string output = readAll(log);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 3) << output;
    EXPECT_NE(output.find("con el servidor de aplicaciones " + server.Address()), std::string::npos) << output;
    EXPECT_EQ(output.find("wrote:"), std::string::npos) << output;
    std::vector<std::string> left;
    if (fs::exists(out))
        for (const auto& e : fs::directory_iterator(out))
            left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerCommand, ::testing::Values("SQLITE", "PG"),
                         [](const auto& info) { return info.param; });

} // namespace
