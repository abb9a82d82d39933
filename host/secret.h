#pragma once
// Reading the user's secret: from a file readable only by its owner, from TOLVEX_PASSWORD, or from
// the terminal without echo; never from the command line.
#include <string>

namespace host {

// Reads the secret. `passwordFile`, when given, is used first. Returns false with `error` set when no
// source gives one.
bool ReadSecret(const std::string& passwordFile, std::string& secret, std::string& error);

} // namespace host
