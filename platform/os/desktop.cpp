#include "platform/os/desktop.h"

#include "platform/os/process.h"

#include <cstdlib>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace os {

std::string FindInPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path || program.empty() || program.find('/') != std::string::npos) return "";
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty()) continue;
        const std::string candidate = folder + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

namespace {

// The openers started so far that have not been reaped yet.
std::vector<pid_t>& started() {
    static std::vector<pid_t> pids;
    return pids;
}

} // namespace

bool OpenWithDesktop(const std::string& path) {
    // The openers that ended since the last call leave no zombie behind.
    auto& pids = started();
    std::erase_if(pids, [](pid_t p) { return ::waitpid(p, nullptr, WNOHANG) != 0; });
    const std::string opener = FindInPath("xdg-open");
    if (opener.empty()) return false;
    std::string arg0 = opener, arg1 = path;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    // Not waited for: some desktops keep xdg-open running as long as the opened program. The opener
    // gets no secret of this process's environment.
    ChildEnvironment env;
    if (::posix_spawn(&pid, opener.c_str(), nullptr, nullptr, argv, env.data()) != 0) return false;
    pids.push_back(pid);
    return true;
}

} // namespace os
