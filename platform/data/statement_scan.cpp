/*
 * SkipNonCode tries a quoted literal first, through SkipQuotedLiteral and its QuotedEnd, and only
 * then the two comment forms.
 */
#include "platform/data/statement_scan.h"

namespace data {

size_t QuotedEnd(std::string_view s, size_t i) {
    const char q = s[i];
    ++i;
    while (i < s.size()) {
        if (s[i] == q) {
            // In 'a''b' the pair at 2 and 3 is stepped over together, so the result is 6.
            if (i + 1 < s.size() && s[i + 1] == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return std::string_view::npos;
}

bool SkipQuotedLiteral(std::string_view s, size_t& i) {
    if (i >= s.size() || (s[i] != '\'' && s[i] != '"')) return false;
    size_t end = QuotedEnd(s, i);
    i = end == std::string_view::npos ? s.size() : end;
    return true;
}

bool SkipNonCode(std::string_view s, size_t& i) {
    if (SkipQuotedLiteral(s, i)) return true;
    if (i + 1 >= s.size()) return false;
    if (s[i] == '-' && s[i + 1] == '-') {
        while (i < s.size() && s[i] != '\n')
            ++i;
        return true;
    }
    if (s[i] == '/' && s[i + 1] == '*') {
        auto end = s.find("*/", i + 2);
        i = end == std::string_view::npos ? s.size() : end + 2;
        return true;
    }
    return false;
}

} // namespace data
