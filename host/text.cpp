/*
 * Converts zero-terminated UTF-16 to UTF-8 and flattens text to one line; both return new strings.
 */
#include "host/text.h"

#include <string_view>

#include "platform/rtl/sysutils.h"

namespace host {

std::string FromUtf16(const char16_t* p) {
    if (!p) return "";
    return rtl::Utf16ToUtf8(std::u16string_view(p));
}

std::string OneLine(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            // Skips the LF of a pair, so "a\r\nb" gives "a b", one blank.
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
            out += ' ';
        } else if (s[i] == '\n') {
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace host
