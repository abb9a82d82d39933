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

// A twip is 1/1440 inch, so 25.4 mm gives 1440 and a 210 mm page width rounds to 11906.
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
            // CR LF is one break: skipping the LF here keeps it from adding a second \line.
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
            // The empty branch above drops the remaining control characters, so what arrives here
            // is ASCII that RTF takes as it stands.
            out += static_cast<char>(c);
        } else {
            out += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
        }
    }
    return out;
}

// Numbers fonts and colours the first time a paragraph asks for them. header() lists only what has
// been asked for so far, so it must be called after the whole body has been built.
class Tables {
public:
    int font(const std::string& family) {
        auto it = fonts_.find(family);
        if (it != fonts_.end()) return it->second;
        // The size before the insertion is the new index, so numbers run from 0 in the order of
        // fontOrder_, which header() relies on when it writes \f0, \f1 and so on.
        int n = static_cast<int>(fonts_.size());
        fonts_[family] = n;
        fontOrder_.push_back(family);
        return n;
    }
    int color(Color c) {
        auto it = colors_.find(c);
        if (it != colors_.end()) return it->second;
        // Counts from 1 because the table in header() opens with a bare semicolon, which is entry
        // 0, the reader's automatic colour. The first colour asked for is thus \cf1.
        int n = static_cast<int>(colors_.size()) + 1;
        colors_[c] = n;
        colorOrder_.push_back(c);
        return n;
    }
    std::string header() const {
        // Walks the order vectors, not the maps: the maps iterate by family name or colour value,
        // which would not match the numbers already written into the body.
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

// A shape's rectangle in twips from the page's top left corner, kept within the printable area.
struct Box {
    long left, top, right, bottom;
};

Box boxOf(const PreparedPage& page, double left, double top, double right, double bottom) {
    // The corners may come in either order; min and max sort them before clamping. With a 210 mm
    // page and 10 mm side margins, an item from 5 to 100 mm becomes 567 to 5669 twips. One wholly
    // outside collapses onto the margin with no width. The outer std::max keeps the range valid
    // when the margins exceed the page.
    const double minX = page.margins.left, maxX = std::max(minX, page.width - page.margins.right);
    const double minY = page.margins.top, maxY = std::max(minY, page.height - page.margins.bottom);
    auto clamp = [](double v, double lo, double hi) { return std::min(std::max(v, lo), hi); };
    return {twips(clamp(std::min(left, right), minX, maxX)), twips(clamp(std::min(top, bottom), minY, maxY)),
            twips(clamp(std::max(left, right), minX, maxX)), twips(clamp(std::max(top, bottom), minY, maxY))};
}

std::string property(const char* name, const std::string& value) {
    // The value goes in unescaped, so callers must pass text without braces or backslashes; the
    // ones here pass numbers.
    return std::string("{\\sp{\\sn ") + name + "}{\\sv " + value + "}}";
}

// A colour as shape properties spell it: red in the low byte.
std::string bgr(Color c) {
    // Swaps the outer bytes and keeps green in place: 0xFF0000, pure red, gives 255.
    return std::to_string(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

std::string emus(double mm) {
    // There are 914400 EMU to the inch, so 1 mm is 36000 and a 0.25 mm line is 9000.
    return std::to_string(std::lround(mm / 25.4 * 914400));
}

// Shapes are placed on the page itself (not in the text's flow), in drawing order.
class PageShapes {
public:
    // Keeps only a reference, so the page must outlive this object. One object serves one page,
    // which restarts the stacking numbers at 0.
    explicit PageShapes(const PreparedPage& page) : page_(page) {}

    void line(double x1, double y1, double x2, double y2, Color color, double width) {
        // boxOf sorts the corners and so loses the line's direction; the flip test below recovers
        // it from the original points. From (10,20) to (5,30) x falls while y rises, so the line
        // is flipped. When both fall, it is the same diagonal walked backwards and needs no flip.
        Box b = boxOf(page_, x1, y1, x2, y2);
        std::string s = open(b) + property("shapeType", "20") + property("lineColor", bgr(color)) +
                        property("lineWidth", emus(width));
        // A line runs from the top left corner of its box unless flipped.
        if ((x2 < x1) != (y2 < y1)) s += property("fFlipH", "1");
        out_ += s + "}}\n";
    }

    void rectangle(const PageItem& it) {
        std::string s = open(boxOf(page_, it.left, it.top, it.left + it.width, it.top + it.height)) +
                        property("shapeType", "1") + property("lineColor", bgr(it.lineColor)) +
                        property("lineWidth", emus(it.lineWidth)) + property("fFilled", it.fill ? "1" : "0");
        // The colour is read only when a fill is set; without one, fFilled 0 already leaves the
        // rectangle hollow.
        if (it.fill) s += property("fillColor", bgr(*it.fill));
        out_ += s + "}}\n";
    }

    // A text box without a line of its own, holding `paragraph`; the item's frame sides are lines.
    void textBox(const PageItem& it, const std::string& paragraph, double gapX, double gapY) {
        std::string s = open(boxOf(page_, it.left, it.top, it.left + it.width, it.top + it.height)) +
                        property("shapeType", "202") + property("fLine", "0") +
                        property("fFilled", it.fill ? "1" : "0");
        if (it.fill) s += property("fillColor", bgr(*it.fill));
        // The gaps arrive in millimetres, as the item's sizes do, and apply equally to opposite
        // sides.
        s += property("dxTextLeft", emus(gapX)) + property("dxTextRight", emus(gapX)) +
             property("dyTextTop", emus(gapY)) + property("dyTextBottom", emus(gapY)) +
             property("anchorText", it.vAlign == VAlign::Center   ? "1"
                                    : it.vAlign == VAlign::Bottom ? "2"
                                                                  : "0") +
             property("fFitShapeToText", "0");
        if (!it.wordWrap) s += property("WrapText", "2");
        // Closes three groups: \shptxt and the two that open() left open.
        out_ += s + "{\\shptxt " + paragraph + "}}}\n";
        const Frame& f = it.frame;
        const double l = it.left, t = it.top, r = it.left + it.width, b = it.top + it.height;
        // The sides are drawn after the box, so they take higher \shpz numbers and lie over its
        // fill. Each is a shape of its own, which lets a frame have only some of its sides.
        if (f.top) line(l, t, r, t, f.color, f.width);
        if (f.bottom) line(l, b, r, b, f.color, f.width);
        if (f.left) line(l, t, l, b, f.color, f.width);
        if (f.right) line(r, t, r, b, f.color, f.width);
    }

    const std::string& text() const { return out_; }

private:
    std::string open(const Box& b) {
        // Leaves the \shp and \shpinst groups open, so each caller has to end its shape with two
        // closing braces. Page-relative placement is given twice: the \shpbxpage and \shpbypage
        // words serve older readers, while the ignore words send newer ones to posrelh and
        // posrelv. Each call uses up one z number, so later shapes cover earlier ones.
        return "{\\shp{\\*\\shpinst\\shpleft" + std::to_string(b.left) + "\\shptop" + std::to_string(b.top) +
               "\\shpright" + std::to_string(b.right) + "\\shpbottom" + std::to_string(b.bottom) +
               "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt0\\shpz" +
               std::to_string(z_++) + property("posrelh", "1") + property("posrelv", "1");
    }

    const PreparedPage& page_;
    std::string out_;
    int z_ = 0;
};

std::string hex(const std::string& bytes) {
    static const char* d = "0123456789abcdef";
    std::string out;
    // Two digits a byte plus one line break after every 64 bytes.
    out.reserve(bytes.size() * 2 + bytes.size() / 64);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Without the unsigned cast a byte of 0x80 or more could be negative and index outside the
        // digit table. 0xAF gives "af".
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        out += d[c >> 4];
        out += d[c & 15];
        if (i % 64 == 63) out += '\n';
    }
    return out;
}


// The text of a text item as one RTF paragraph.
std::string textParagraph(const PageItem& it, Tables& t) {
    // \pard and \plain reset paragraph and character formatting, so nothing carries over from the
    // text before. Left alignment is that default and needs no word of its own.
    std::string para = "\\pard\\plain";
    if (it.hAlign == HAlign::Center)
        para += "\\qc";
    else if (it.hAlign == HAlign::Right)
        para += "\\qr";
    else if (it.hAlign == HAlign::Justify)
        para += "\\qj";
    // \fs counts half points, so a size of 10.5 is written \fs21. Asking for the font and colour
    // numbers here is what enters them in the tables.
    para += " {\\f" + std::to_string(t.font(it.font.family)) + "\\fs" + std::to_string(std::lround(it.font.size * 2)) +
            (it.font.bold ? "\\b" : "") + (it.font.italic ? "\\i" : "") + (it.font.underline ? "\\ul" : "") +
            "\\cf" + std::to_string(t.color(it.font.color)) + " ";
    if (it.html) {
        // The b/i/u tags become RTF groups.
        std::string s = it.text, plain;
        for (size_t i = 0; i < s.size();) {
            auto tag = [&](const char* tg, const char* rtf) {
                // On a match this flushes the pending text, adds the RTF and moves i past the tag;
                // otherwise it changes nothing. The || chain below therefore stops at the first
                // tag that matches.
                size_t n = std::char_traits<char>::length(tg);
                if (!rtl::SameText(std::string_view(s).substr(i, n), tg)) return false;
                para += rtfText(stripMarkup(plain)) + rtf;
                plain.clear();
                i += n;
                return true;
            };
            if (tag("<b>", "{\\b ") || tag("<i>", "{\\i ") || tag("<u>", "{\\ul ") || tag("</b>", "}") ||
                tag("</i>", "}") || tag("</u>", "}"))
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
    // This brace ends the group opened together with \f above.
    return para + "}\\par";
}

} // namespace

void writeRtf(const PreparedReport& report, const RtfExportSettings& settings, rtl::PendingFile& file) {
    // Shared by every page, so a font or colour used on several pages has one number throughout
    // the document.
    Tables t;
    std::string body;
    rtl::Progress progress("Exportando a RTF", static_cast<int>(report.pages.size()));
    for (size_t pi = 0; pi < report.pages.size(); ++pi) {
        progress.Step(static_cast<int>(pi));
        const PreparedPage& p = report.pages[pi];
        // Each page is one paragraph holding the page's items as shapes placed on the page, so that
        // nothing of it flows onto another page; an explicit break starts the next one.
        PageShapes shapes(p);
        for (const PageItem& it : p.items) {
            if (!it.visible) continue;
            switch (it.kind) {
            case ItemKind::Text:
                shapes.textBox(it, textParagraph(it, t), kTextGapX, kTextGapY);
                break;
            case ItemKind::Line:
                shapes.line(it.left, it.top, it.left + it.width, it.top + it.height, it.lineColor, it.lineWidth);
                break;
            case ItemKind::Rectangle:
                shapes.rectangle(it);
                break;
            case ItemKind::Picture:
                // An item without an image, or any picture when picturesAsPng is off, leaves
                // nothing in the document.
                if (it.image && settings.picturesAsPng) {
                    // Scales are millimetres per pixel. With keepAspectRatio the smaller one
                    // serves both axes: a 200x100 image in a 50x50 mm item has 0.25 and 0.5, so it
                    // is shown at 50x25 mm, or 2835x1417 twips. Otherwise the image is stretched
                    // to fill the item.
                    double sx = it.width / it.image->width, sy = it.height / it.image->height;
                    if (it.keepAspectRatio) sx = sy = std::min(sx, sy);
                    std::string pict = std::string("\\pard\\plain") + (it.center ? "\\qc" : "") +
                                       " {\\pict\\pngblip\\picw" + std::to_string(it.image->width) + "\\pich" +
                                       std::to_string(it.image->height) + "\\picwgoal" +
                                       std::to_string(twips(it.image->width * sx)) + "\\pichgoal" +
                                       std::to_string(twips(it.image->height * sy)) + "\n" +
                                       hex(encodePng(*it.image)) + "}\\par";
                    // textBox takes its fill, frame, wrapping and anchoring from the item, so a
                    // changed copy is passed and the prepared report stays untouched.
                    PageItem box = it;
                    box.fill.reset();
                    box.frame = Frame{};
                    box.wordWrap = true;
                    box.vAlign = it.center ? VAlign::Center : VAlign::Top;
                    shapes.textBox(box, pict, 0, 0);
                }
                break;
            }
        }
        // The break goes before every page but the first, so no blank page trails the last one.
        if (pi > 0) body += "\\page\n";
        // \fs2 makes the paragraph that carries the shapes one point high, so it takes up almost
        // no room on the page.
        body += "\\pard\\plain\\fs2 " + shapes.text() + "\\par\n";
    }
    // Assembled only now because the font and colour tables are complete once every page has been
    // through textParagraph.
    std::string doc = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n" + t.header();
    doc += "{\\info{\\title " + rtfText(report.title) + "}{\\author " + rtfText(settings.creator) + "}}\n";
    if (!report.pages.empty()) {
        // The document's page is the layout's: its size, orientation and margins.
        const PreparedPage& first = report.pages.front();
        doc += "\\paperw" + std::to_string(twips(first.width)) + "\\paperh" + std::to_string(twips(first.height)) +
               "\\margl" + std::to_string(twips(first.margins.left)) + "\\margr" +
               std::to_string(twips(first.margins.right)) + "\\margt" + std::to_string(twips(first.margins.top)) +
               "\\margb" + std::to_string(twips(first.margins.bottom));
        if (first.width > first.height) doc += "\\landscape";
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
        // Holds pointers into the report, which is not changed here. Lines, rectangles and hidden
        // items are left out.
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
                // Line breaks become spaces so that each item stays on one line of the dump.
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
