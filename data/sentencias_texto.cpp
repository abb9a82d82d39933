#include "data/sentencias_texto.h"

#include <algorithm>
#include <vector>

#include "platform/data/statement_scan.h"
#include "platform/rtl/sysutils.h"

namespace qelvan {

namespace {

// One flag per character: true when it belongs to a quoted literal (its quotes included). An
// unclosed literal runs to the end of the text.
std::vector<bool> quotedMask(std::string_view text) {
    std::vector<bool> mask(text.size(), false);
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        if (data::SkipQuotedLiteral(text, i))
            std::fill(mask.begin() + static_cast<std::ptrdiff_t>(start),
                      mask.begin() + static_cast<std::ptrdiff_t>(i), true);
        else
            ++i;
    }
    return mask;
}

bool matchesAt(std::string_view text, size_t pos, std::string_view what, bool ignoreCase) {
    if (pos + what.size() > text.size()) return false;
    const std::string_view at = text.substr(pos, what.size());
    return ignoreCase ? rtl::SameText(at, what) : at == what;
}

size_t findWithMask(std::string_view text, const std::vector<bool>& mask, std::string_view what, size_t from,
                    bool ignoreCase) {
    if (what.empty()) return kNoEncontrado;
    for (size_t i = from; i + what.size() <= text.size(); ++i)
        if (!mask[i] && matchesAt(text, i, what, ignoreCase)) return i;
    return kNoEncontrado;
}

} // namespace

std::string upperCaseOutsideQuotes(std::string_view text) {
    const std::vector<bool> mask = quotedMask(text);
    std::string out = rtl::UpperCase(text);
    for (size_t i = 0; i < out.size(); ++i)
        if (mask[i]) out[i] = text[i];
    return out;
}

size_t findOutsideQuotes(std::string_view text, std::string_view what, size_t from, bool ignoreCase) {
    return findWithMask(text, quotedMask(text), what, from, ignoreCase);
}

std::string replaceOutsideQuotes(std::string_view text, std::string_view what, std::string_view with,
                                 bool ignoreCase) {
    const std::vector<bool> mask = quotedMask(text);
    std::string out;
    size_t pos = 0;
    for (;;) {
        const size_t hit = findWithMask(text, mask, what, pos, ignoreCase);
        if (hit == kNoEncontrado) break;
        out.append(text.substr(pos, hit - pos));
        out.append(with);
        pos = hit + what.size();
    }
    out.append(text.substr(pos));
    return out;
}

bool insideQuotes(std::string_view text, size_t pos) {
    if (pos >= text.size()) return false;
    return quotedMask(text)[pos];
}

} // namespace qelvan
