// The RTF export (positioned frames, as on screen) and the plain-text dump of a prepared report.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/report/output.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/progress.h"
#include "platform/rtl/sysutils.h"

namespace report {

namespace {

long twips(double mm) {
    return std::lround(mm * 1440.0 / 25.4);
}

// RTF text: control characters escaped, line breaks as \line, non-ASCII as \uN?.
std::string rtfText(const std::string& s) {
    std::string out;
    std::u16string u = rtl::Utf8ToUtf16(s);
    for (size_t i = 0; i < u.size(); ++i) {
        char16_t c = u[i];
        if (c == '\r') {
            if (i + 1 < u.size() && u[i + 1] == '\n') ++i;
            out += "\\line ";
        } else if (c == '\n') {
            out += "\\line ";
        } else if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c < 0x20) {
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
        }
    }
    return out;
}

class Tables {
public:
    int font(const std::string& family) {
        auto it = fonts_.find(family);
        if (it != fonts_.end()) return it->second;
        int n = static_cast<int>(fonts_.size());
        fonts_[family] = n;
        fontOrder_.push_back(family);
        return n;
    }
    int color(Color c) {
        auto it = colors_.find(c);
        if (it != colors_.end()) return it->second;
        int n = static_cast<int>(colors_.size()) + 1;
        colors_[c] = n;
        colorOrder_.push_back(c);
        return n;
    }
    std::string header() const {
        std::string h = "{\\fonttbl";
        for (size_t i = 0; i < fontOrder_.size(); ++i)
            h += "{\\f" + std::to_string(i) + "\\fnil " + rtfText(fontOrder_[i]) + ";}";
        h += "}\n{\\colortbl;";
        for (Color c : colorOrder_)
            h += "\\red" + std::to_string((c >> 16) & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) +
                 "\\blue" + std::to_string(c & 0xFF) + ";";
        return h + "}\n";
    }

private:
    std::map<std::string, int> fonts_;
    std::vector<std::string> fontOrder_;
    std::map<Color, int> colors_;
    std::vector<Color> colorOrder_;
};

std::string frame(const PageItem& it) {
    return "\\pard\\plain\\pvpg\\phpg\\posx" + std::to_string(twips(it.left)) + "\\posy" +
           std::to_string(twips(it.top)) + "\\absw" + std::to_string(std::max(1L, twips(it.width))) +
           "\\absh-" + std::to_string(std::max(1L, twips(it.height))) + "\\nowrap";
}

std::string shape(const PageItem& it, int type, Tables&) {
    auto bgr = [](Color c) { return std::to_string(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)); };
    std::string s = "{\\shp{\\*\\shpinst\\shpleft" + std::to_string(twips(it.left)) + "\\shptop" +
                    std::to_string(twips(it.top)) + "\\shpright" + std::to_string(twips(it.left + it.width)) +
                    "\\shpbottom" + std::to_string(twips(it.top + it.height)) +
                    "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpfblwtxt0\\shpz0";
    s += "{\\sp{\\sn shapeType}{\\sv " + std::to_string(type) + "}}";
    s += "{\\sp{\\sn lineColor}{\\sv " + bgr(it.lineColor) + "}}";
    s += "{\\sp{\\sn lineWidth}{\\sv " + std::to_string(std::lround(it.lineWidth / 25.4 * 914400)) + "}}";
    if (type == 1) {
        s += "{\\sp{\\sn fFilled}{\\sv " + std::string(it.fill ? "1" : "0") + "}}";
        if (it.fill) s += "{\\sp{\\sn fillColor}{\\sv " + bgr(*it.fill) + "}}";
    }
    return s + "}}\n";
}

std::string hex(const std::string& bytes) {
    static const char* d = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2 + bytes.size() / 64);
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        out += d[c >> 4];
        out += d[c & 15];
        if (i % 64 == 63) out += '\n';
    }
    return out;
}

} // namespace

void writeRtf(const PreparedReport& report, const RtfExportSettings& settings, rtl::PendingFile& file) {
    Tables t;
    std::string body;
    rtl::Progress progress("Exportando a RTF", static_cast<int>(report.pages.size()));
    for (size_t pi = 0; pi < report.pages.size(); ++pi) {
        progress.Step(static_cast<int>(pi));
        const PreparedPage& p = report.pages[pi];
        if (pi > 0) body += "\\page\n";
        for (const PageItem& it : p.items) {
            if (!it.visible) continue;
            switch (it.kind) {
            case ItemKind::Text: {
                std::string para = frame(it);
                if (it.hAlign == HAlign::Center)
                    para += "\\qc";
                else if (it.hAlign == HAlign::Right)
                    para += "\\qr";
                else if (it.hAlign == HAlign::Justify)
                    para += "\\qj";
                const char* sides[] = {"\\brdrl", "\\brdrt", "\\brdrr", "\\brdrb"};
                bool on[] = {it.frame.left, it.frame.top, it.frame.right, it.frame.bottom};
                for (int i = 0; i < 4; ++i)
                    if (on[i])
                        para += std::string(sides[i]) + "\\brdrs\\brdrw" +
                                std::to_string(std::max(1L, twips(it.frame.width))) + "\\brdrcf" +
                                std::to_string(t.color(it.frame.color));
                if (it.fill) para += "\\cbpat" + std::to_string(t.color(*it.fill));
                para += " {\\f" + std::to_string(t.font(it.font.family)) + "\\fs" +
                        std::to_string(std::lround(it.font.size * 2)) + (it.font.bold ? "\\b" : "") +
                        (it.font.italic ? "\\i" : "") + (it.font.underline ? "\\ul" : "") + "\\cf" +
                        std::to_string(t.color(it.font.color)) + " ";
                if (it.html) {
                    // The b/i/u tags become RTF groups.
                    std::string s = it.text, plain;
                    for (size_t i = 0; i < s.size();) {
                        auto tag = [&](const char* tg, const char* rtf) {
                            size_t n = std::char_traits<char>::length(tg);
                            if (!rtl::SameText(std::string_view(s).substr(i, n), tg)) return false;
                            para += rtfText(stripMarkup(plain)) + rtf;
                            plain.clear();
                            i += n;
                            return true;
                        };
                        if (tag("<b>", "{\\b ") || tag("<i>", "{\\i ") || tag("<u>", "{\\ul ") ||
                            tag("</b>", "}") || tag("</i>", "}") || tag("</u>", "}"))
                            continue;
                        plain += s[i++];
                    }
                    para += rtfText(stripMarkup(plain));
                    // Balance any group an unclosed tag left open.
                    int depth = 0;
                    for (char c : para)
                        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
                    while (depth-- > 1)
                        para += '}';
                } else {
                    para += rtfText(it.text);
                }
                body += para + "}\\par\n";
                break;
            }
            case ItemKind::Line:
                body += shape(it, 20, t);
                break;
            case ItemKind::Rectangle:
                body += shape(it, 1, t);
                break;
            case ItemKind::Picture:
                if (it.image && settings.picturesAsPng) {
                    body += frame(it) + "\\qc {\\pict\\pngblip\\picw" + std::to_string(it.image->width) +
                            "\\pich" + std::to_string(it.image->height);
                    double sx = it.width / it.image->width, sy = it.height / it.image->height;
                    if (it.keepAspectRatio) sx = sy = std::min(sx, sy);
                    body += "\\picwgoal" + std::to_string(twips(it.image->width * sx)) + "\\pichgoal" +
                            std::to_string(twips(it.image->height * sy)) + "\n" + hex(encodePng(*it.image)) +
                            "}\\par\n";
                }
                break;
            }
        }
        body += "\\pard\\plain\\par\n";
    }
    const PreparedPage* first = report.pages.empty() ? nullptr : &report.pages.front();
    std::string doc = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n" + t.header();
    doc += "{\\info{\\title " + rtfText(report.title) + "}{\\author " + rtfText(settings.creator) + "}}\n";
    if (first) {
        doc += "\\paperw" + std::to_string(twips(first->width)) + "\\paperh" +
               std::to_string(twips(first->height)) + "\\margl0\\margr0\\margt0\\margb0";
        if (first->width > first->height) doc += "\\landscape";
        doc += "\n";
    }
    doc += body + "}\n";
    file.Write(doc);
}

std::string textDump(const PreparedReport& report) {
    std::string out;
    char buf[128];
    for (size_t pi = 0; pi < report.pages.size(); ++pi) {
        const PreparedPage& p = report.pages[pi];
        std::snprintf(buf, sizeof buf, "Página %zu (%.1f x %.1f mm)\n", pi + 1, p.width, p.height);
        out += buf;
        std::vector<const PageItem*> items;
        for (auto& it : p.items)
            if (it.visible && (it.kind == ItemKind::Text || it.kind == ItemKind::Picture))
                items.push_back(&it);
        std::stable_sort(items.begin(), items.end(), [](const PageItem* a, const PageItem* b) {
            if (std::fabs(a->top - b->top) > 0.05) return a->top < b->top;
            return a->left < b->left;
        });
        for (const PageItem* it : items) {
            std::snprintf(buf, sizeof buf, "  %7.1f %7.1f  ", it->left, it->top);
            out += buf + it->name + ": ";
            if (it->kind == ItemKind::Picture) {
                out += it->image ? "[imagen " + std::to_string(it->image->width) + "x" +
                                       std::to_string(it->image->height) + "]"
                                 : "[imagen vacía]";
            } else {
                std::string t = it->plainText();
                for (char& c : t)
                    if (c == '\r' || c == '\n') c = ' ';
                out += t;
            }
            out += '\n';
        }
    }
    return out;
}

} // namespace report
