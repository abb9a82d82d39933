#pragma once
// Text helpers shared by the host and its libraries.
#include <string>

namespace host {

// The UTF-16 text at `p` (zero-terminated) as UTF-8; "" for a null pointer.
std::string FromUtf16(const char16_t* p);
// A text on one line: every CR LF, CR or LF becomes one blank.
std::string OneLine(const std::string& s);

} // namespace host
