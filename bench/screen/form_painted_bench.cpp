// Times a session on screen from its start to the parameters form painted, on the demo data that
// `tolvex init` writes (SQLite). Two figures, each the median of several runs:
//   - the whole command `tolvex run --screen` with an empty script that takes the window's pictures
//     and closes (process start, libraries, login, start-up, window, paint, pictures, close);
//   - inside one process: the open entry (login and start-up) and the host's window shown and painted.
// The target is under 0.5 s for the whole command; the program exits with 1 when it is missed.
//
//   form_painted_bench [--runs N]
// Without DISPLAY or WAYLAND_DISPLAY the toolkit's offscreen platform is used.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/os/library.h"
#include "platform/screen/screen.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/handover.h"
#include "selection/UQelvan.h"
#include "server/app_server.h"
#include "server/init_database.h"
#include "program/CQelvan.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs the command (its output discarded) and waits for it; false when it could not start or did not
// succeed.
bool runCommand(const std::vector<std::string>& args) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(display && *display) && !(wayland && *wayland)) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const fs::path dir = fs::temp_directory_path() / ("form-painted-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "home" / "Version");
    setenv("TOLVEX_HOME", (dir / "home").c_str(), 1);
    setenv("TOLVEX_HOSTLIB_DIR", os::ExecutableFolder().c_str(), 1);
    setenv("TOLVEX_PASSWORD", "demo", 1);
    vcl::SetOutputFolder((dir / "out").string());

    // The demo data of `tolvex init`.
    server::InitOptions o;
    o.engine = "sqlite";
    o.database = (dir / "home" / "demo.db").string();
    o.settingsPath = (dir / "home" / "server.json").string();
    o.demo.secret = "demo";
    const server::ServerSettings settings = server::InitDatabase(o);

    // The whole command.
    const std::string tolvex = os::ExecutableFolder() + "/tolvex";
    std::ofstream(dir / "empty.tolvex") << "";
    const std::vector<std::string> command{tolvex, "run", "--user", "ADMIN", "--permissions", "2ASSSSS",
                                           "--login1", "demo", "--protocol", "LOCAL", "--out",
                                           (dir / "out").string(), "--settings", o.settingsPath, "--screen",
                                           "--script", (dir / "empty.tolvex").string(), "--screenshots",
                                           (dir / "shots").string()};
    runCommand(command); // warm-up
    std::vector<double> whole;
    for (int r = 0; r < runs; ++r) {
        const auto a = Clock::now();
        if (!runCommand(command)) {
            std::cerr << "tolvex run --screen failed\n";
            return 1;
        }
        whole.push_back(seconds(a, Clock::now()));
    }

    // Inside one process, as the host does it.
    server::RegisterInProcessServer(settings);
    screen::registerScreen();
    const std::u16string protocol = u"LOCAL", login1 = u"demo", host = u"localhost", user = u"ADMIN",
                         secret = u"demo", permissions = u"2ASSSSS", filter = u"", version = u"1.0;01/01/2025";
    std::vector<double> open, painted;
    for (int r = 0; r <= runs; ++r) {
        const auto a = Clock::now();
        VQuLoadDllW(0, protocol.c_str(), login1.c_str(), host.c_str(), user.c_str(), secret.c_str(),
                    permissions.c_str(), filter.c_str(), version.c_str());
        const auto b = Clock::now();
        if (!FrmQelvan) {
            std::cerr << "the program did not open\n";
            return 1;
        }
        {
            screen::HostWindow window(*FrmQelvan);
            window.ShowPainted();
            const auto c = Clock::now();
            if (r > 0) { // the first run warms up
                open.push_back(seconds(a, b));
                painted.push_back(seconds(b, c));
            }
            window.Close();
        }
        VQuUnLoadDll();
        vcl::Application().ProcessMessages();
        screen::ProcessEvents();
    }
    screen::unregisterScreen();
    server::UnregisterInProcessServer(settings);
    fs::remove_all(dir);

    const double w = median(whole);
    std::cout << "tolvex run --screen to the form painted (whole command, closing included): " << w
              << " s (median of " << runs << "; target under 0.5 s: " << (w < 0.5 ? "met" : "NOT met") << ")\n";
    std::cout << "in one process: open entry " << median(open) << " s, window shown and painted "
              << median(painted) << " s (medians of " << runs << ")\n";
    std::cout << (w < 0.5 ? "result: every target met\n" : "result: TARGET MISSED\n");
    return w < 0.5 ? 0 : 1;
}
