#pragma once
// Where the product keeps its settings on this machine.
#include <string>

namespace os {

// $TOLVEX_HOME, else ~/.tolvex (no trailing "/").
std::string TolvexHome();
// The version folder: TolvexHome() + "/Version/" (with the trailing "/").
std::string VersionFolder();
// A file of the version folder, such as VersionFile("textos.ini").
std::string VersionFile(const std::string& name);
// Creates the folder and its parents when missing; false when it cannot. $TOLVEX_HOME, when it is
// among the folders created, is created for its owner alone (mode 0700).
bool ForceDirectories(const std::string& folder);
// Creates the folder and its missing parents with mode 0700 (folders that exist keep their mode);
// false when it cannot.
bool ForcePrivateDirectories(const std::string& folder);
bool FileExists(const std::string& path);
// Writes `content` to `path` through a temporary file renamed over it once complete (rtl::WriteFileWhole),
// so that a reader never sees half a file; the folder is created when missing.
void WriteFileAtomically(const std::string& path, const std::string& content);

} // namespace os
