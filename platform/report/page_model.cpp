/*
 * Gives the plain text of printed items and looks items up by name on a prepared page. Both
 * lookups skip invisible items and ignore case.
 */
#include "platform/report/page_model.h"

#include "platform/rtl/sysutils.h"

namespace report {

// Makes a single pass, so decoded text is not decoded again: "&amp;lt;" becomes "&lt;", not "<".
// Other tags and entities are copied unchanged.
std::string stripMarkup(const std::string& text) {
    static const char* tags[] = {"<b>", "</b>", "<i>", "</i>", "<u>", "</u>"};
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        bool tag = false;
        if (text[i] == '<')
            for (const char* t : tags) {
                size_t n = std::char_traits<char>::length(t);
                // Near the end of the text substr returns fewer characters, so a cut-off tag such
                // as "</b" matches nothing and stays as text.
                if (rtl::SameText(std::string_view(text).substr(i, n), t)) {
                    i += n;
                    tag = true;
                    break;
                }
            }
        if (tag) continue;
        if (text[i] == '&') {
            auto sv = std::string_view(text).substr(i);
            if (sv.starts_with("&lt;")) {
                out += '<';
                i += 4;
                continue;
            }
            if (sv.starts_with("&gt;")) {
                out += '>';
                i += 4;
                continue;
            }
            if (sv.starts_with("&amp;")) {
                out += '&';
                i += 5;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

std::string PageItem::plainText() const {
    return html ? stripMarkup(text) : text;
}

// The pointer refers into items, so adding or removing items may invalidate it; the same holds for
// findAll.
const PageItem* PreparedPage::find(const std::string& name) const {
    for (auto& it : items)
        if (it.visible && rtl::SameText(it.name, name)) return &it;
    return nullptr;
}

std::vector<const PageItem*> PreparedPage::findAll(const std::string& name) const {
    std::vector<const PageItem*> out;
    for (auto& it : items)
        if (it.visible && rtl::SameText(it.name, name)) out.push_back(&it);
    return out;
}

} // namespace report
