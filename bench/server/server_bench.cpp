// The demo's comparative report from the click on "Preliminar" to the written PDF, in two `tolvex
// run` sessions on the same data: one with the application server in its own process, one reaching
// `tolvex server` on a loopback port. Both sessions stay open and get their clicks in turns (each
// side first in every other turn); the figures are medians, and the two sides' first PDFs must show
// the same text before a time counts. Target: the loopback click at most 1.15 times the in-process
// one. Then 32 sessions against one server click at once, several times each: reports per second
// and the 95th-percentile time of one click are printed, and every session's PDF must show the
// same text. Then whole clients: `tolvex run` processes that each log in, run the comparative and end,
// 32 one after another and then 32 at once; target: at once at least min(8, cores / 2) times faster,
// every PDF the same, and meanwhile the 95th percentile of a trivial call (a method, DiviPol, and a
// provider, DtsGnEmpre, in turns, from a session of the benchmark's own) under 50 ms. Exits with 1
// when a target or a check is missed.
//
//   server_bench [--engine sqlite|pg] [--employees N] [--runs N] [--clients N] [--rounds N]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "bench/common/bench.h"
#include "platform/rtl/exceptions.h"
#include "server/network.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr double kRatioTarget = 1.15;
constexpr double kTrivialCallTarget = 0.050; // seconds, 95th percentile under the whole clients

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

// The text of a PDF without the time of day that its pages print; "" when it cannot be read.
std::string pdfText(const std::string& pdf) {
    const std::string txt = pdf + ".txt";
    if (std::system(("pdftotext -layout " + shellQuoted(pdf) + " " + shellQuoted(txt)).c_str()) != 0) return "";
    const std::string text = readAll(txt);
    fs::remove(txt);
    return std::regex_replace(text, std::regex("[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?( [ap]\\. ?m\\.)?"), "HH:MM");
}

pid_t spawnShell(const std::string& command, posix_spawn_file_actions_t* actions = nullptr) {
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", actions, nullptr, const_cast<char**>(argv), environ) != 0) return 0;
    return pid;
}

// A `tolvex run` session that reads its actions from a pipe and whose output lines are read back.
class Session {
public:
    Session(const std::string& command, const fs::path& errors) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t a;
        posix_spawn_file_actions_init(&a);
        posix_spawn_file_actions_adddup2(&a, in[0], 0);
        posix_spawn_file_actions_adddup2(&a, out[1], 1);
        posix_spawn_file_actions_addclose(&a, in[1]);
        posix_spawn_file_actions_addclose(&a, out[0]);
        pid_ = spawnShell(command + " 2>" + shellQuoted(errors.string()), &a);
        posix_spawn_file_actions_destroy(&a);
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = out[0];
        ::fcntl(in_, F_SETFD, FD_CLOEXEC);
        ::fcntl(out_, F_SETFD, FD_CLOEXEC);
        errors_ = errors;
        if (pid_ <= 0) throw std::runtime_error("no se pudo iniciar tolvex run");
    }
    ~Session() { Close(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Send(const std::string& line) {
        const std::string text = line + "\n";
        if (::write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("la sesión dejó de leer: " + readAll(errors_));
    }
    int Output() const { return out_; }

    // Reads what is ready; returns the path of a PDF once its "wrote:" line is complete, "" otherwise.
    // Raises when the session ends or shows a message first.
    std::string ReadReady() {
        char chunk[4096];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n <= 0) throw std::runtime_error("la sesión terminó: " + readAll(errors_));
        buffer_.append(chunk, static_cast<size_t>(n));
        return nextWritten();
    }
    // Blocks until the next PDF is written.
    std::string WaitForPdf() {
        for (std::string pdf = nextWritten();; pdf = ReadReady())
            if (!pdf.empty()) return pdf;
    }

    // Ends the session; true when it ended without an error.
    bool Close() {
        if (pid_ <= 0) return status_ == 0;
        ::close(in_);
        char chunk[4096];
        while (::read(out_, chunk, sizeof chunk) > 0) {
        }
        ::close(out_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_ == 0;
    }

private:
    std::string nextWritten() {
        for (size_t end; (end = buffer_.find('\n')) != std::string::npos;) {
            const std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            if (line.rfind("message:", 0) == 0) throw std::runtime_error("la sesión mostró " + line);
            if (line.rfind("wrote: ", 0) == 0 && line.size() > 11 && line.substr(line.size() - 4) == ".pdf")
                return line.substr(7);
        }
        return "";
    }

    pid_t pid_ = 0;
    int in_ = -1, out_ = -1;
    int status_ = -1;
    std::string buffer_;
    fs::path errors_;
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Trivial calls from a session of its own, one after another with a short pause, until `stop`: each
// call's time. Any failure is raised when the calls end.
std::vector<double> trivialCalls(const std::string& address, const std::atomic<bool>& stop) {
    server::RemoteOptions o;
    o.address = address;
    auto remote = server::ConnectRemoteAppServer(o);
    rtl::Variant request = rtl::Variant::ArrayOf({rtl::Variant("demo"), rtl::Variant("ADMIN"), rtl::Variant("demo"),
                                                  rtl::Variant("A"), rtl::Variant(2), rtl::Variant("VQelvan"),
                                                  rtl::Variant("127.0.0.1"), rtl::Variant("DCOM")});
    rtl::Variant answer, error;
    if (remote->Call("ProgramLogin", {&request, &answer, &error}).AsInteger() != 0)
        throw std::runtime_error("el inicio de sesión de las llamadas triviales falló: " + rtl::VarToStr(error));
    std::vector<double> times;
    runtime::ProviderRequest company;
    company.provider = "DtsGnEmpre";
    company.params.push_back({"PSM_COD_EMPR", data::TFieldType::SmallInt, data::TParamType::Input, rtl::Variant(2)});
    for (int i = 0; !stop; ++i) {
        const auto a = bench::Clock::now();
        if (i % 2 == 0) {
            rtl::Variant codes = rtl::Variant::ArrayOf({rtl::Variant(1)}), names, text;
            if (remote->Call("DiviPol", {&codes, &names, &text}).AsInteger() != 0)
                throw std::runtime_error("DiviPol falló: " + rtl::VarToStr(text));
        } else if (remote->GetProviderData(company).rows.size() != 1) {
            throw std::runtime_error("DtsGnEmpre no devolvió la empresa");
        }
        times.push_back(bench::seconds(a, bench::Clock::now()));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return times;
}

struct Options {
    bench::Options base;
    int clients = 32;
    int rounds = 3;
};

int benchmark(const Options& options) {
    const bench::Options& o = options.base;
    bench::Database db(o, "server");
    db.open();
    const std::string tolvex = (fs::read_symlink("/proc/self/exe").parent_path() / "tolvex").string();
    const std::string script = std::string(TOLVEX_SOURCE_DIR) + "/demo/comparativo.tolvex";
    fs::create_directories(db.dir() / "client");
    std::cout << std::fixed << std::setprecision(3) << "engine: " << o.engine << ", " << o.employees
              << " employees per company; the demo's comparative report\n";

    // The script's actions before its click, which each side repeats.
    std::vector<std::string> setup;
    {
        std::istringstream lines(readAll(script));
        for (std::string l; std::getline(lines, l);)
            if (!l.empty() && l[0] != '#' && l != "click BitBtnPrelimin") setup.push_back(l);
    }
    const std::string serverHome = "TOLVEX_HOME=" + shellQuoted(db.dir().string()) + " ";
    const std::string clientHome = "TOLVEX_HOME=" + shellQuoted((db.dir() / "client").string()) + " ";
    int next = 0;
    auto open = [&](const std::string& home, const std::string& connection) {
        const fs::path out = db.dir() / ("out-" + std::to_string(next));
        const fs::path errors = db.dir() / ("errors-" + std::to_string(next++) + ".txt");
        auto s = std::make_unique<Session>(home + "TOLVEX_PASSWORD=demo exec " + shellQuoted(tolvex) +
                                               " run --user ADMIN --permissions 2ASSSSS --login1 demo " + connection +
                                               " --no-screen --out " + shellQuoted(out.string()),
                                           errors);
        for (const std::string& l : setup)
            s->Send(l);
        return s;
    };
    auto click = [](Session& s) {
        const auto a = bench::Clock::now();
        s.Send("click BitBtnPrelimin");
        std::string pdf = s.WaitForPdf();
        return std::make_pair(bench::seconds(a, bench::Clock::now()), pdf);
    };

    // The network server, on a free loopback port.
    const fs::path serverOut = db.dir() / "server.out";
    const pid_t server = spawnShell(serverHome + "exec " + shellQuoted(tolvex) + " server --listen 127.0.0.1:0 >" +
                                    shellQuoted(serverOut.string()) + " 2>/dev/null");
    std::string address;
    std::smatch m;
    for (int i = 0; i < 600 && address.empty(); ++i) {
        const std::string text = readAll(serverOut);
        if (std::regex_search(text, m, std::regex("escuchando en (127\\.0\\.0\\.1:[0-9]+)")))
            address = m[1].str();
        else
            ::usleep(50 * 1000);
    }
    struct Stop {
        pid_t pid;
        ~Stop() {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    } stop{server};
    if (address.empty()) throw std::runtime_error("el servidor no se inició");
    const std::string remote = "--protocol DCOM --server " + address;

    bool ok = true;
    std::vector<double> near, far;
    std::string reference;
    {
        auto local = open(serverHome, "--protocol LOCAL");
        auto network = open(clientHome, remote);
        // A first click of each side, not timed: both PDFs show the same text.
        reference = pdfText(click(*local).second);
        const std::string overNetwork = pdfText(click(*network).second);
        if (reference.empty() || reference.find("Número de Registros de Detalle") == std::string::npos) {
            std::cout << "check failed: the in-process PDF shows no report\n";
            return bench::verdict(false);
        }
        if (overNetwork != reference) {
            std::cout << "check failed: the PDF over loopback differs from the in-process one\n";
            return bench::verdict(false);
        }
        for (int r = 0; r < o.runs; ++r) {
            if (r % 2 == 0) near.push_back(click(*local).first);
            far.push_back(click(*network).first);
            if (r % 2 == 1) near.push_back(click(*local).first);
        }
        ok = local->Close() && network->Close();
        if (!ok) std::cout << "check failed: a session ended with an error\n";
    }
    const double tn = bench::median(near), tf = bench::median(far), ratio = tf / tn;
    std::cout << "click to PDF, in process: " << tn << " s (median of " << o.runs << ")\n"
              << "click to PDF, over loopback: " << tf << " s (median of " << o.runs << ")\n"
              << std::setprecision(2) << "ratio: " << ratio << " (target at most " << kRatioTarget << ")\n";
    ok = ok && ratio <= kRatioTarget;

    // Many sessions against one server: every session clicks as soon as its last click is done.
    std::vector<std::unique_ptr<Session>> sessions;
    for (int c = 0; c < options.clients; ++c)
        sessions.push_back(open(clientHome, remote));
    size_t differing = 0;
    for (auto& s : sessions) // a first click each, not timed, gives the PDF to compare
        differing += pdfText(click(*s).second) != reference;
    std::vector<double> latency;
    std::vector<int> left(sessions.size(), options.rounds);
    std::vector<bench::Clock::time_point> started(sessions.size());
    const auto start = bench::Clock::now();
    for (size_t i = 0; i < sessions.size(); ++i) {
        started[i] = bench::Clock::now();
        sessions[i]->Send("click BitBtnPrelimin");
    }
    size_t busy = sessions.size();
    while (busy > 0) {
        std::vector<pollfd> fds;
        std::vector<size_t> which;
        for (size_t i = 0; i < sessions.size(); ++i)
            if (left[i] > 0) {
                fds.push_back({sessions[i]->Output(), POLLIN, 0});
                which.push_back(i);
            }
        if (::poll(fds.data(), fds.size(), -1) < 0) throw std::runtime_error("poll");
        for (size_t k = 0; k < fds.size(); ++k) {
            if (!(fds[k].revents & (POLLIN | POLLHUP))) continue;
            const size_t i = which[k];
            if (sessions[i]->ReadReady().empty()) continue;
            latency.push_back(bench::seconds(started[i], bench::Clock::now()));
            if (--left[i] == 0) {
                --busy;
            } else {
                started[i] = bench::Clock::now();
                sessions[i]->Send("click BitBtnPrelimin");
            }
        }
    }
    const double wall = bench::seconds(start, bench::Clock::now());
    size_t failed = 0;
    for (auto& s : sessions)
        failed += !s->Close();
    std::cout << std::setprecision(3) << options.clients << " sessions at once, " << options.rounds
              << " clicks each: " << static_cast<double>(latency.size()) / wall << " reports/s, p95 "
              << percentile(latency, 0.95) << " s, median " << bench::median(latency) << " s\n";
    if (differing || failed) {
        std::cout << "check failed: " << differing << " sessions wrote another PDF, " << failed
                  << " ended with an error\n";
        ok = false;
    }

    // Whole clients: each a `tolvex run` process with the demo script, from its start to its end.
    auto spawnClient = [&](int n) {
        const fs::path out = db.dir() / ("whole-" + std::to_string(n));
        fs::remove_all(out);
        return spawnShell(clientHome + "TOLVEX_PASSWORD=demo exec " + shellQuoted(tolvex) +
                          " run --user ADMIN --permissions 2ASSSSS --login1 demo " + remote + " --no-screen --script " +
                          shellQuoted(script) + " --out " + shellQuoted(out.string()) + " >" +
                          shellQuoted((db.dir() / ("whole-" + std::to_string(n) + ".txt")).string()) +
                          " 2>&1 </dev/null");
    };
    auto ended = [](pid_t pid) {
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    auto samePdf = [&](int n) {
        return pdfText((db.dir() / ("whole-" + std::to_string(n)) / "frxRptQelvan-preview-001.pdf").string()) ==
               reference;
    };
    const int whole = options.clients;
    size_t wrong = 0;
    const double oneByOne = bench::timed([&] {
        for (int n = 0; n < whole; ++n)
            wrong += !ended(spawnClient(n));
    });
    for (int n = 0; n < whole; ++n)
        wrong += !samePdf(n);
    std::atomic<bool> done{false};
    std::vector<double> trivial;
    std::string probeFailure;
    std::thread probe([&] {
        try {
            trivial = trivialCalls(address, done);
        } catch (const std::exception& e) {
            probeFailure = e.what();
        }
    });
    const double atOnce = bench::timed([&] {
        std::vector<pid_t> pids;
        for (int n = 0; n < whole; ++n)
            pids.push_back(spawnClient(whole + n));
        for (pid_t pid : pids)
            wrong += !ended(pid);
    });
    done = true;
    probe.join();
    for (int n = 0; n < whole; ++n)
        wrong += !samePdf(whole + n);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const double wholeTarget = std::min(8.0, cores / 2.0);
    const double speedUp = oneByOne / atOnce;
    const double p95 = trivial.empty() ? 1e9 : percentile(trivial, 0.95);
    std::cout << std::setprecision(3) << whole << " whole clients (login and the comparative each): one after another "
              << oneByOne << " s, at once " << atOnce << " s, " << std::setprecision(2) << speedUp
              << " times faster (target at least " << wholeTarget << " on " << cores << " cores)\n"
              << std::setprecision(1) << "trivial calls meanwhile: " << trivial.size() << ", p95 " << p95 * 1000
              << " ms, median " << bench::median(trivial) * 1000 << " ms, max "
              << (trivial.empty() ? 0 : *std::max_element(trivial.begin(), trivial.end())) * 1000
              << " ms (target p95 under " << kTrivialCallTarget * 1000 << " ms)\n";
    if (!probeFailure.empty()) std::cout << "check failed: " << probeFailure << "\n";
    if (wrong) std::cout << "check failed: " << wrong << " whole clients failed or wrote another PDF\n";
    ok = ok && probeFailure.empty() && !wrong && speedUp >= wholeTarget && p95 < kTrivialCallTarget;
    return bench::verdict(ok);
}

} // namespace

int main(int argc, char** argv) {
    ::signal(SIGPIPE, SIG_IGN); // a session that ends early is reported, not fatal
    return bench::run([&] {
        // The options of this benchmark apart from the common ones.
        Options o;
        std::vector<char*> common = {argv[0]};
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            if ((a == "--clients" || a == "--rounds") && i + 1 < argc)
                (a == "--clients" ? o.clients : o.rounds) = std::max(1, std::stoi(argv[++i]));
            else
                common.push_back(argv[i]);
        }
        bench::Options defaults;
        defaults.runs = 9;
        o.base = bench::parseOptions(static_cast<int>(common.size()), common.data(), defaults);
        return benchmark(o);
    });
}
