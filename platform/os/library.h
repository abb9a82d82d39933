#pragma once
// Host libraries loaded by name. A name such as "VQuParams.dll" is looked for as "libVQuParams.so" in
// the folder $TOLVEX_HOSTLIB_DIR, else in the folder of the running executable. A name is a file
// name only: one holding a "/" is refused.
#include <string>

namespace os {

using HMODULE = void*;

// The file a library name maps to ("VQuError.dll" -> "libVQuError.so"; a name ending in ".so" stays).
std::string HostLibraryFileName(const std::string& name);
// The folder where host libraries are looked for.
std::string HostLibraryFolder();
// The folder of the running executable.
std::string ExecutableFolder();

// Loads a host library by name; nullptr when it cannot (see LastLibraryError()).
HMODULE LoadLibrary(const std::string& name);
// Loads a library from an explicit path; nullptr when it cannot.
HMODULE LoadLibraryFile(const std::string& path);
// The entry of that name, or nullptr.
void* GetProcAddress(HMODULE module, const std::string& name);
bool FreeLibrary(HMODULE module);
// Why the last load or look-up failed.
std::string LastLibraryError();

} // namespace os
