#pragma once
// Running the built tolvex from a test: the folder of the binaries and a command's status and output.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace host_test {

struct CommandResult {
    int status = -1;
    std::string out; // standard output and standard error together
};

inline CommandResult runCommand(const std::string& command) {
    CommandResult r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline std::string quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

// The binaries share one folder with the tests; TOLVEX_BIN_DIR names it when set.
inline std::filesystem::path binaryFolder() {
    const char* bin = std::getenv("TOLVEX_BIN_DIR");
    return bin && *bin ? std::filesystem::path(bin)
                       : std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

} // namespace host_test
