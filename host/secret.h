#pragma once
// Reading a secret: from a file readable only by its owner, from TOLVEX_PASSWORD, or from the terminal
// without echo; never from the command line, where `ps` and the shell's history would show it.
#include <string>

#include "platform/rtl/sysutils.h"

namespace host {

// Reads the secret. `passwordFile`, when given, is used first; then TOLVEX_PASSWORD, which is removed
// from the environment once read; then the terminal, with `prompt`. Returns false with `error` set
// when no source gives one; the error names `fileOption`, the command's option for the file.
bool ReadSecret(const std::string& passwordFile, std::string& secret, std::string& error, const char* prompt,
                const char* fileOption);

// Wipes the secret it guards when the scope ends, however it ends.
struct SecretGuard {
    std::string& secret;
    ~SecretGuard() { rtl::WipeString(secret); }
};

} // namespace host
