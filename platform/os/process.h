#pragma once
// The environment handed to the programs this one starts (printing, viewers): its own, less every
// variable that may hold a secret.
#include <string>
#include <string_view>
#include <vector>

namespace os {

// True for TOLVEX_PASSWORD, TOLVEX_DB_PASSWORD, PGPASSWORD and any name holding "PASSWORD", "PASSWD"
// or "SECRET" (letter case ignored).
bool IsSecretVariable(std::string_view name);

// A copy of the process's environment without the secret variables, in the form posix_spawn and
// execve take.
class ChildEnvironment {
public:
    ChildEnvironment();
    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;
    char** data() { return pointers_.data(); }
    const std::vector<std::string>& entries() const { return entries_; }

private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

} // namespace os
