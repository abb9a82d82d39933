// Times the demo's comparative report, a whole `tolvex run` from start to written PDF, with the
// server in process and with `tolvex server` on a loopback port (same data), and prints their ratio
// (target at most 1.15). Then runs 32 clients at once against one server and prints the reports per
// second and the 95th-percentile time of one report.
//
//   server_bench [--runs N] [--clients N] [--employees N]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

pid_t spawn(const std::string& command) {
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return 0;
    return pid;
}

bool finished(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5, clients = 32, employees = 500;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--clients")) clients = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--employees")) employees = std::max(10, std::atoi(argv[++i]));
    }
    const std::string tolvex = (fs::read_symlink("/proc/self/exe").parent_path() / "tolvex").string();
    const std::string script = std::string(TOLVEX_SOURCE_DIR) + "/demo/comparativo.tolvex";
    const fs::path dir = fs::temp_directory_path() / ("server-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "client");
    const std::string home = "TOLVEX_HOME=" + shellQuoted((dir / "home").string()) + " ";
    const std::string init = home + "TOLVEX_PASSWORD=demo " + shellQuoted(tolvex) + " init --engine sqlite --db " +
                             shellQuoted((dir / "home" / "demo.db").string()) + " --employees " +
                             std::to_string(employees) + " >/dev/null 2>&1";
    if (std::system(init.c_str()) != 0) {
        std::cerr << "server_bench: tolvex init failed\n";
        return 1;
    }
    int next = 0;
    auto report = [&](const std::string& environment, const std::string& connection) {
        const fs::path out = dir / ("out-" + std::to_string(next++));
        return spawn(environment + "TOLVEX_PASSWORD=demo exec " + shellQuoted(tolvex) +
                     " run --user ADMIN --permissions 2ASSSSS --login1 demo " + connection + " --script " +
                     shellQuoted(script) + " --out " + shellQuoted(out.string()) + " >/dev/null 2>&1 </dev/null");
    };
    auto timed = [&](const std::string& environment, const std::string& connection) {
        std::vector<double> t;
        for (int r = 0; r < runs; ++r) {
            const auto a = Clock::now();
            if (!finished(report(environment, connection))) {
                std::cerr << "server_bench: a report failed (" << connection << ")\n";
                std::exit(1);
            }
            t.push_back(seconds(a, Clock::now()));
        }
        return percentile(t, 0.5);
    };

    const double inProcess = timed(home, "--protocol LOCAL");

    const fs::path serverOut = dir / "server.out";
    const pid_t server = spawn(home + "exec " + shellQuoted(tolvex) + " server --listen 127.0.0.1:0 >" +
                               shellQuoted(serverOut.string()) + " 2>/dev/null");
    std::string address;
    std::smatch m;
    for (int i = 0; i < 200 && address.empty(); ++i) {
        const std::string text = readAll(serverOut);
        if (std::regex_search(text, m, std::regex("escuchando en (127\\.0\\.0\\.1:[0-9]+)"))) address = m[1].str();
        ::usleep(50 * 1000);
    }
    if (address.empty()) {
        std::cerr << "server_bench: the server did not start\n";
        return 1;
    }
    const std::string client = "TOLVEX_HOME=" + shellQuoted((dir / "client").string()) + " ";
    const double network = timed(client, "--protocol DCOM --server " + address);

    std::vector<double> latency(static_cast<size_t>(clients));
    std::map<pid_t, std::pair<size_t, Clock::time_point>> running;
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c)
        running[report(client, "--protocol DCOM --server " + address)] = {static_cast<size_t>(c), Clock::now()};
    int failed = 0;
    while (!running.empty()) {
        int status = 0;
        const pid_t pid = ::wait(&status);
        auto it = running.find(pid);
        if (it == running.end()) continue;
        latency[it->second.first] = seconds(it->second.second, Clock::now());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
        running.erase(it);
    }
    const double wall = seconds(start, Clock::now());
    ::kill(server, SIGTERM);
    finished(server);

    std::cout << "report, start to PDF, in process: " << inProcess << " s (median of " << runs << ")\n"
              << "report, start to PDF, over loopback: " << network << " s (median of " << runs << ")\n"
              << "ratio loopback/in process: " << network / inProcess << " (target at most 1.15)\n"
              << clients << " concurrent clients: " << clients / wall << " reports/s, p95 "
              << percentile(latency, 0.95) << " s, " << failed << " failed\n";
    std::error_code ec;
    fs::remove_all(dir, ec);
    return failed == 0 ? 0 : 1;
}
