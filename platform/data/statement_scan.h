#pragma once
// Scanning of statement text that steps over what is not code: quoted literals and quoted names
// ('..' and "..", a doubled quote staying inside) and comments (-- to the end of the line, /* */).
// The parameter scanner, the statement searches of the drivers and the query-by-example control all
// step over the same constructs through these functions.
#include <string_view>

namespace data {

// The position just past the closing quote of the literal or quoted name that opens at s[i], or npos
// when it is not closed. s[i] must be ' or ".
size_t QuotedEnd(std::string_view s, size_t i);

// When s[i] opens a quoted literal or name, advances i past it (to s.size() when it is not closed) and
// returns true; otherwise leaves i and returns false.
bool SkipQuotedLiteral(std::string_view s, size_t& i);

// As SkipQuotedLiteral, and also steps over a comment that starts at s[i].
bool SkipNonCode(std::string_view s, size_t& i);

} // namespace data
