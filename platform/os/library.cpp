/*
 * Loads shared libraries through dlopen behind functions named after the Windows ones. LoadLibrary
 * turns a bare name into a file in the host library folder and passes it to LoadLibraryFile, which
 * takes any path. Failures there and in symbol lookup leave a message for LastLibraryError;
 * success does not clear it, so read it only after a null result.
 */
#include "platform/os/library.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>

#include "platform/rtl/sysutils.h"

namespace os {

namespace {

// Shared by the whole process, not kept per thread.
std::string& lastError() {
    static std::string e;
    return e;
}

} // namespace

std::string HostLibraryFileName(const std::string& name) {
    std::string n = name;
    // "Report.DLL" becomes "libReport.so", while a name already ending in ".so" is returned as it
    // is, without the "lib" prefix.
    if (n.size() > 3 && rtl::SameText(n.substr(n.size() - 3), ".so")) return n;
    if (n.size() > 4 && rtl::SameText(n.substr(n.size() - 4), ".dll")) n = n.substr(0, n.size() - 4);
    return "lib" + n + ".so";
}

std::string ExecutableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return exe.parent_path().string();
}

std::string HostLibraryFolder() {
    // A variable set to an empty string counts as not set.
    if (const char* env = std::getenv("TOLVEX_HOSTLIB_DIR"); env && *env) return env;
    return ExecutableFolder();
}

HMODULE LoadLibrary(const std::string& name) {
    // With separators refused, the name can only pick a file directly in the host library folder.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        lastError() = "nombre de librería inválido: \"" + name + "\"";
        return nullptr;
    }
    return LoadLibraryFile(HostLibraryFolder() + "/" + HostLibraryFileName(name));
}

HMODULE LoadLibraryFile(const std::string& path) {
    // Clears any older error, so that the text read after a failure belongs to this call.
    dlerror();
    // RTLD_NOW makes unresolved functions fail here instead of at their first call.
    HMODULE h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        lastError() = e ? e : ("no se pudo cargar " + path);
    }
    return h;
}

void* GetProcAddress(HMODULE module, const std::string& name) {
    if (!module) return nullptr;
    dlerror();
    void* p = dlsym(module, name.c_str());
    if (!p) {
        const char* e = dlerror();
        lastError() = e ? e : ("no existe la función " + name);
    }
    return p;
}

bool FreeLibrary(HMODULE module) {
    return module && dlclose(module) == 0;
}

std::string LastLibraryError() {
    return lastError();
}

} // namespace os
