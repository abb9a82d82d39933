#pragma once
// Text work on statements that never looks inside quoted literals. A user's value such as 'BORDERS' or
// 'Muñoz' is neither upper-cased, nor found by a search for ORDER, nor changed by a replacement. Both
// '...' and "..." are quoted text; a doubled quote inside stays inside. Outside quotes the searches
// are plain: case-sensitive (unless asked otherwise) and they find a word also inside a longer word.
#include <cstddef>
#include <string>
#include <string_view>

namespace qelvan {

inline constexpr size_t kNoEncontrado = std::string::npos;

// The text with the ASCII letters outside quotes in capitals.
std::string upperCaseOutsideQuotes(std::string_view text);

// The first occurrence of `what` at or after `from` that starts outside quotes, or kNoEncontrado.
size_t findOutsideQuotes(std::string_view text, std::string_view what, size_t from = 0,
                         bool ignoreCase = false);
inline bool containsOutsideQuotes(std::string_view text, std::string_view what) {
    return findOutsideQuotes(text, what) != kNoEncontrado;
}

// Every occurrence of `what` that starts outside quotes replaced by `with`.
std::string replaceOutsideQuotes(std::string_view text, std::string_view what, std::string_view with,
                                 bool ignoreCase = false);

// Whether position `pos` of the text lies inside a quoted literal (the opening quote counts as inside).
bool insideQuotes(std::string_view text, size_t pos);

} // namespace qelvan
