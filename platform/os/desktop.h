#pragma once
// Opening a file in the desktop's own program for its kind (xdg-open).
#include <string>

namespace os {

// The full path of `program` found in the folders of PATH, or "" when none holds it executable.
std::string FindInPath(const std::string& program);
// Starts "xdg-open PATH" without waiting for it (no shell: the path is one argument). False when
// xdg-open is not there or cannot be started.
bool OpenWithDesktop(const std::string& path);

} // namespace os
