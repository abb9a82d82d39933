/*
 * Works out where settings live and creates folders and files there. The version paths and the
 * private-home check in ForceDirectories() build on TolvexHome(), which reads the environment
 * again at each call.
 */
#include "platform/os/paths.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/files.h"

namespace os {

std::string TolvexHome() {
    std::string home;
    if (const char* env = std::getenv("TOLVEX_HOME"); env && *env) {
        home = env;
    } else {
        const char* h = std::getenv("HOME");
        if (!h || !*h) {
            if (const passwd* pw = getpwuid(geteuid())) h = pw->pw_dir;
        }
        home = std::string(h ? h : ".") + "/.tolvex";
    }
    // The size test keeps a bare "/" from being emptied.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

std::string VersionFolder() {
    return TolvexHome() + "/Version/";
}

std::string VersionFile(const std::string& name) {
    return VersionFolder() + name;
}

bool ForcePrivateDirectories(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target = fs::path(folder).lexically_normal();
    fs::path partial;
    for (const fs::path& part : target) {
        partial /= part;
        // A trailing "/" in the folder yields an empty last part, which has nothing to create.
        if (part.empty() || fs::is_directory(partial, ec)) continue;
        // EEXIST is accepted because another process may create the folder after the check above;
        // the final test still refuses a plain file of that name.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return fs::is_directory(target, ec);
}

bool ForceDirectories(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string home = TolvexHome();
    const std::string normal = fs::path(folder).lexically_normal().string();
    // Comparing with home + "/" keeps a sibling such as ".tolvex2" from matching. Home must come
    // first, since create_directories would make it with the default mode.
    if ((normal == home || normal.rfind(home + "/", 0) == 0) && !ForcePrivateDirectories(home)) return false;
    fs::create_directories(folder, ec);
    return !ec && fs::is_directory(folder, ec);
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void WriteFileAtomically(const std::string& path, const std::string& content) {
    std::filesystem::path p(path);
    if (p.has_parent_path()) ForceDirectories(p.parent_path().string());
    rtl::WriteFileWhole(path, content);
}

} // namespace os
