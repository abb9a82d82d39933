/*
 * Copies the process's environment entry by entry, leaving out those whose name looks secret.
 */
#include "platform/os/process.h"

#include <algorithm>
#include <cctype>

extern char** environ;

namespace os {

bool IsSecretVariable(std::string_view name) {
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (const char* word : {"PASSWORD", "PASSWD", "SECRET"})
        if (upper.find(word) != std::string::npos) return true;
    return false;
}

ChildEnvironment::ChildEnvironment() {
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        const size_t eq = entry.find('=');
        if (IsSecretVariable(entry.substr(0, eq))) continue;
        entries_.emplace_back(entry);
    }
    // Pointers are taken once entries_ is complete, because growing the vector moves its strings
    // and would leave earlier pointers dangling. The closing nullptr marks the end of the list.
    for (std::string& entry : entries_)
        pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
}

} // namespace os
