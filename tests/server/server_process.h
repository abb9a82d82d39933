#pragma once
// `tolvex server` as a process of its own for the tests, on a free loopback port (or the address
// given), with its standard error as its log; stopped with SIGTERM when the test ends.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

extern char** environ;

namespace server_test {

inline std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The `tolvex` command beside the test programs.
inline std::string TolvexCommand() {
    const char* bin = std::getenv("TOLVEX_BIN_DIR");
    return std::string(bin && *bin ? bin : std::filesystem::read_symlink("/proc/self/exe").parent_path().string()) +
           "/tolvex";
}

// A `tolvex server` of its own, on a free loopback port; stopped with SIGTERM.
class ServerProcess {
public:
    ServerProcess(const std::string& tolvex, const std::filesystem::path& settings, const std::filesystem::path& dir) {
        log_ = dir / "server.log";
        const std::filesystem::path out = dir / "server.out";
        const std::string command = "exec " + shellQuoted(tolvex) + " server --listen 127.0.0.1:0 --settings " +
                                    shellQuoted(settings.string()) + " >" + shellQuoted(out.string()) + " 2>" +
                                    shellQuoted(log_.string());
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
        // Until it says where it listens, or it ends.
        std::smatch m;
        for (int i = 0; i < 1200 && pid_ > 0; ++i) {
            const std::string text = readAll(out);
            if (std::regex_search(text, m, std::regex("escuchando en (127\\.0\\.0\\.1:[0-9]+)"))) {
                address_ = m[1].str();
                break;
            }
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = 0;
            ::usleep(50 * 1000);
        }
    }
    ~ServerProcess() { Stop(); }
    int Stop() {
        if (pid_ <= 0) return status_;
        ::kill(pid_, SIGTERM);
        ::kill(pid_, SIGCONT); // a frozen server takes it too
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }
    // Stops it at once, as a crash or a power cut would: SIGSTOP freezes it, SIGKILL ends it. A stop
    // takes effect when the thread that takes the signal runs, and until then the other threads go on
    // serving: Freeze returns once every thread has stopped.
    bool Freeze() {
        int status = 0;
        return ::kill(pid_, SIGSTOP) == 0 && ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
    }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    const std::string& Address() const { return address_; }
    int Port() const { return std::stoi(address_.substr(address_.rfind(':') + 1)); }
    std::string Log() const { return readAll(log_); }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = 0;
    int status_ = -1;
    std::string address_;
    std::filesystem::path log_;
};

} // namespace server_test
