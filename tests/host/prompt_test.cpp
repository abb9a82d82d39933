// The `tolvex>` prompt on a terminal: line editing, the history kept in $TOLVEX_HOME, Ctrl+C and
// Ctrl+D, driven through a pseudo-terminal as a person types.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "command_run.h"
#include "fixture_settings.h"

namespace fs = std::filesystem;

namespace {

// tolvex run on the fixture program with its standard input, output and error on a terminal.
class Terminal {
public:
    Terminal(const fs::path& bin, const fs::path& home, const fs::path& out) {
        pid_ = forkpty(&fd_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            ::setenv("TOLVEX_HOME", home.c_str(), 1);
            ::setenv("TOLVEX_PASSWORD", "s3creto", 1);
            ::setenv("TERM", "xterm", 1);
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("QT_QPA_PLATFORM");
            const std::string tolvex = (bin / "tolvex").string(), program = (bin / "TestQelvan.yarq").string();
            ::execl(tolvex.c_str(), tolvex.c_str(), "run", "--program", program.c_str(), "--user", "ADMIN",
                    "--permissions", "1A", "--out", out.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~Terminal() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) ::close(fd_);
    }

    // Waits (up to a minute) until what the terminal shows after `from` holds `text`; returns where
    // it ends, or npos.
    size_t waitFor(const std::string& text, size_t from = 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            if (size_t at = shown.find(text, from); at != std::string::npos) return at + text.size();
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readSome(static_cast<int>(left.count()))) return std::string::npos;
        }
    }
    // Types at the prompt once the line editor has the terminal in its own mode (no canonical input):
    // keys typed before that reach the terminal's line discipline instead, which turns Ctrl+C into a
    // signal and Ctrl+D into the end of a line. A person cannot type within that moment; a test can.
    void type(const std::string& keys) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        termios mode{};
        while (::tcgetattr(fd_, &mode) == 0 && (mode.c_lflag & ICANON) && std::chrono::steady_clock::now() < until)
            readSome(5);
        ASSERT_EQ(::write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // The exit status once the program ends (reading what it still shows); -1 when it has not
    // ended within a minute.
    int status() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            int raw = 0;
            if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
                ended_ = true;
                return WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
            }
            readSome(100);
        }
        return -1;
    }

    std::string shown; // everything the terminal showed

private:
    bool readSome(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char buf[4096];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) return false; // the program ended (EIO on the master)
        shown.append(buf, static_cast<size_t>(n));
        return true;
    }
    int fd_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
};

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

} // namespace

TEST(Prompt, EditsKeepsHistoryDropsALineOnCtrlCAndEndsOnCtrlD) {
    const fs::path bin = host_test::binaryFolder();
    const fs::path dir = fs::temp_directory_path() / ("tolvex-prompt-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    host_test::writeFixtureSettings(dir / "home");

    {
        Terminal t(bin, dir / "home", dir / "out");
        size_t at = t.waitFor("tolvex> ");
        ASSERT_NE(at, std::string::npos) << t.shown;
        EXPECT_NE(t.shown.find("Escriba help para ver las acciones y controls para ver los controles"),
                  std::string::npos)
            << t.shown;
        // The left arrow moves back into the line: "BtnSaludr" becomes "BtnSaludar".
        // (Each line is typed at its prompt: a Ctrl+C while an action runs interrupts the session.)
        t.type("click BtnSaludr\x1b[Da\r");
        at = t.waitFor("message: Saludo | Hola \r\ntolvex> ", at);
        ASSERT_NE(at, std::string::npos) << t.shown;
        // The up arrow brings the line back.
        t.type("\x1b[A\r");
        at = t.waitFor("message: Saludo | Hola \r\ntolvex> ", at);
        ASSERT_NE(at, std::string::npos) << t.shown;
        // Ctrl+C drops the line typed so far; the session goes on.
        t.type("click BtnSaludar\x03");
        at = t.waitFor("tolvex> ", at);
        ASSERT_NE(at, std::string::npos) << t.shown;
        t.type("help\r");
        at = t.waitFor("action: help | lista estas acciones\r\ntolvex> ", at);
        ASSERT_NE(at, std::string::npos) << t.shown;
        EXPECT_EQ(count(t.shown, "message: Saludo"), 2u) << t.shown;
        // A mistyped action names the closest ones.
        t.type("clik BtnSaludar\r");
        at = t.waitFor("(¿quiso decir click?) (help lista las acciones)\r\ntolvex> ", at);
        ASSERT_NE(at, std::string::npos) << t.shown;
        // Ctrl+D on an empty line ends the session.
        t.type("\x04");
        EXPECT_EQ(t.status(), 1) << t.shown; // the mistyped action failed
    }
    const fs::path history = dir / "home" / "historial";
    std::ifstream in(history);
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_NE(saved.str().find("click\\040BtnSaludar\n"), std::string::npos) << saved.str(); // libedit's encoding
    struct stat st {};
    ASSERT_EQ(::stat(history.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The next session finds the history: the up arrow goes back through the last lines.
    {
        Terminal t(bin, dir / "home", dir / "out");
        size_t at = t.waitFor("tolvex> ");
        ASSERT_NE(at, std::string::npos) << t.shown;
        t.type("\x1b[A\x1b[A\x1b[A\r"); // past "clik BtnSaludar" and "help"
        at = t.waitFor("message: Saludo | Hola \r\ntolvex> ", at);
        ASSERT_NE(at, std::string::npos) << t.shown;
        t.type("\x04");
        EXPECT_EQ(t.status(), 0) << t.shown;
    }
    fs::remove_all(dir);
}
