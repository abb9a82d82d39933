#include "platform/report/render.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/report/output.h"
#include "platform/report/report.h"
#include "platform/rtl/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/progress.h"
#include "platform/rtl/sysutils.h"

namespace report {

namespace fs = std::filesystem;

std::string mapFontFamily(const std::string& family) {
    static const std::map<std::string, std::string> m = {{"arial", "Liberation Sans"},
                                                         {"arial narrow", "Liberation Sans Narrow"},
                                                         {"helvetica", "Liberation Sans"},
                                                         {"ms sans serif", "Liberation Sans"},
                                                         {"tahoma", "Liberation Sans"},
                                                         {"verdana", "Liberation Sans"},
                                                         {"times new roman", "Liberation Serif"},
                                                         {"courier new", "Liberation Mono"},
                                                         {"courier", "Liberation Mono"}};
    auto it = m.find(rtl::LowerCase(family));
    return it == m.end() ? family : it->second;
}

void configureContext(PangoContext* ctx) {
    pango_cairo_context_set_resolution(ctx, 25.4);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(ctx, fo);
    cairo_font_options_destroy(fo);
    pango_context_set_round_glyph_positions(ctx, FALSE);
}

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;

double rgbPart(Color c, int shift) {
    return ((c >> shift) & 0xFF) / 255.0;
}
void setColor(cairo_t* cr, Color c) {
    cairo_set_source_rgb(cr, rgbPart(c, 16), rgbPart(c, 8), rgbPart(c, 0));
}

class FontCache {
public:
    ~FontCache() {
        for (auto& [k, v] : fonts_)
            pango_font_description_free(v);
    }
    const PangoFontDescription* get(const Font& f) {
        std::string key =
            f.family + '\x1f' + std::to_string(f.size) + (f.bold ? "b" : "") + (f.italic ? "i" : "");
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        PangoFontDescription* d = pango_font_description_new();
        std::string fam = mapFontFamily(f.family);
        pango_font_description_set_family(d, fam.c_str());
        pango_font_description_set_size(d, static_cast<gint>(std::lround(f.size * PANGO_SCALE)));
        pango_font_description_set_weight(d, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(d, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        fonts_[key] = d;
        return d;
    }

private:
    std::map<std::string, PangoFontDescription*> fonts_;
};

FontCache& fontCache() {
    thread_local FontCache cache;
    return cache;
}

// The layout's markup for an html memo: the b/i/u tags stay, every other character is escaped.
std::string toPangoMarkup(const std::string& text) {
    static const char* tags[] = {"<b>", "</b>", "<i>", "</i>", "<u>", "</u>"};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool tag = false;
        if (text[i] == '<')
            for (const char* t : tags) {
                size_t n = std::strlen(t);
                if (rtl::SameText(std::string_view(text).substr(i, n), t)) {
                    out += rtl::LowerCase(t);
                    i += n;
                    tag = true;
                    break;
                }
            }
        if (tag) continue;
        char c = text[i++];
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

// Sets the layout up for a text item; the width is the text area (padding removed).
void setUpLayout(PangoLayout* layout, const PageItem& it) {
    pango_layout_set_font_description(layout, fontCache().get(it.font));
    double w = std::max(0.0, it.width - 2 * kTextGapX);
    if (it.wordWrap) {
        pango_layout_set_width(layout, pango_units_from_double(w));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_width(layout, -1);
    }
    pango_layout_set_justify(layout, it.hAlign == HAlign::Justify);
    pango_layout_set_alignment(layout, it.hAlign == HAlign::Center  ? PANGO_ALIGN_CENTER
                                       : it.hAlign == HAlign::Right ? PANGO_ALIGN_RIGHT
                                                                    : PANGO_ALIGN_LEFT);
    bool markupSet = false;
    if (it.html || it.font.underline) {
        std::string m = it.html ? toPangoMarkup(it.text) : toPangoMarkup(stripMarkup(it.text));
        if (it.font.underline) m = "<u>" + m + "</u>";
        GError* err = nullptr;
        if (pango_parse_markup(m.c_str(), -1, 0, nullptr, nullptr, nullptr, &err)) {
            pango_layout_set_markup(layout, m.c_str(), -1);
            markupSet = true;
        } else {
            g_error_free(err);
        }
    }
    if (!markupSet) {
        pango_layout_set_attributes(layout, nullptr);
        const std::string text = it.html ? stripMarkup(it.text) : it.text;
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    }
}

// A wrapped text this long is laid out a piece at a time (see PiecewiseLayout).
constexpr size_t kLongText = 2048;

bool laidOutInPieces(const PageItem& it) {
    return it.wordWrap && it.text.size() > kLongText;
}

// One line of a text's layout, in pango units from the top left corner of the text area.
struct LineBox {
    PangoLayoutLine* line;
    PangoRectangle logical; // x includes the alignment's offset
    int baseline;
};

// Pango breaks a word longer than a line in a time that grows with the square of the word's length:
// each line measures the whole rest of the word again. A long wrapped text is therefore laid out a
// piece at a time. Each piece starts where a line of the whole text starts; its last two lines, which
// the piece's end may have broken otherwise, are laid out again at the start of the next piece. The
// lines, their breaks and their positions are those of one layout of the whole text.
class PiecewiseLayout {
public:
    // `layout` is set up for the item (setUpLayout) and stays the caller's.
    explicit PiecewiseLayout(PangoLayout* layout)
        : text_(pango_layout_get_text(layout)), piece_(pango_layout_copy(layout)) {
        if (PangoAttrList* attrs = pango_layout_get_attributes(layout)) attrs_ = pango_attr_list_ref(attrs);
        starts_.push_back({0, 0});
    }
    ~PiecewiseLayout() {
        if (attrs_) pango_attr_list_unref(attrs_);
        g_object_unref(piece_);
    }
    PiecewiseLayout(const PiecewiseLayout&) = delete;
    PiecewiseLayout& operator=(const PiecewiseLayout&) = delete;

    // Calls visit(const LineBox&) for the lines in order, until it returns false, starting with the
    // first line of the last piece that starts at or above `fromY`.
    template <typename Visit> void walk(int fromY, Visit&& visit) {
        size_t k = 0;
        while (k + 1 < starts_.size() && starts_[k + 1].y <= fromY)
            ++k;
        Start at = starts_[k];
        while (at.byte < text_.size()) {
            Start next{};
            bool more = true;
            if (!layOutPiece(at, next, visit, more) || !more) return;
            if (++k == starts_.size()) starts_.push_back(next);
            at = next;
        }
    }

private:
    struct Start {
        size_t byte;
        int y;
    };
    static constexpr size_t kPiece = 2048;

    // Lays out the piece at `at`, visits its lines (all of the last piece, all but two of another)
    // and gives the start of the next one; false when the text ends here.
    template <typename Visit> bool layOutPiece(Start at, Start& next, Visit& visit, bool& more) {
        for (size_t length = kPiece;; length *= 2) {
            size_t end = at.byte + length;
            if (end >= text_.size()) {
                end = text_.size();
            } else {
                while (end > at.byte && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80)
                    --end; // not inside a UTF-8 character
            }
            const bool last = end == text_.size();
            pango_layout_set_text(piece_, text_.data() + at.byte, static_cast<int>(end - at.byte));
            if (attrs_) {
                PangoAttrList* shifted = pango_attr_list_copy(attrs_);
                pango_attr_list_update(shifted, 0, static_cast<int>(at.byte), 0);
                pango_layout_set_attributes(piece_, shifted);
                pango_attr_list_unref(shifted);
            }
            const int lines = pango_layout_get_line_count(piece_);
            const int keep = last ? lines : lines - 2;
            if (keep < 1) continue; // one line longer than the piece: a longer piece
            PangoLayoutIter* iter = pango_layout_get_iter(piece_);
            for (int i = 0; i < keep && more; ++i, pango_layout_iter_next_line(iter)) {
                LineBox box{pango_layout_iter_get_line_readonly(iter), {}, 0};
                pango_layout_iter_get_line_extents(iter, nullptr, &box.logical);
                box.logical.y += at.y;
                box.baseline = pango_layout_iter_get_baseline(iter) + at.y;
                more = visit(static_cast<const LineBox&>(box));
            }
            if (!last && more) {
                // The iterator stands on the first line not kept: it starts the next piece.
                PangoRectangle logical;
                pango_layout_iter_get_line_extents(iter, nullptr, &logical);
                next = {at.byte + static_cast<size_t>(pango_layout_iter_get_line_readonly(iter)->start_index),
                        at.y + logical.y};
            }
            pango_layout_iter_free(iter);
            return !last;
        }
    }

    std::string_view text_;
    PangoLayout* piece_;
    PangoAttrList* attrs_ = nullptr;
    std::vector<Start> starts_; // the pieces laid out so far
};

PangoContext* measureContext() {
    thread_local PangoContext* ctx = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        configureContext(c);
        return c;
    }();
    return ctx;
}

// A PDF surface writes a stroke made under a scaled transformation inside a save, a transformation of
// its own and a restore ("q 1 0 0 1 0 0 cm ... S Q"), a dozen numbers for each line. The path is held in
// device units already: stroked there, with the line's width scaled alike, the page shows the same
// stroke without them.
void stroke(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_PDF || m.xy != 0 || m.yx != 0 ||
        m.xx != m.yy || m.xx <= 0) {
        cairo_stroke(cr);
        return;
    }
    const double width = cairo_get_line_width(cr);
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, width * m.xx);
    cairo_stroke(cr);
    cairo_set_matrix(cr, &m);
    cairo_set_line_width(cr, width);
}

void drawFrame(cairo_t* cr, const PageItem& it) {
    if (!it.frame.any()) return;
    setColor(cr, it.frame.color);
    cairo_set_line_width(cr, it.frame.width);
    double l = it.left, t = it.top, r = it.left + it.width, b = it.top + it.height;
    if (it.frame.top) {
        cairo_move_to(cr, l, t);
        cairo_line_to(cr, r, t);
    }
    if (it.frame.bottom) {
        cairo_move_to(cr, l, b);
        cairo_line_to(cr, r, b);
    }
    if (it.frame.left) {
        cairo_move_to(cr, l, t);
        cairo_line_to(cr, l, b);
    }
    if (it.frame.right) {
        cairo_move_to(cr, r, t);
        cairo_line_to(cr, r, b);
    }
    stroke(cr);
}

// The union of the logical extents of a text's lines (pango units), down to the first line that starts
// below `stopBelow`.
struct LinesExtents {
    int left = 0, right = 0, bottom = 0;
    int tallestLine = 0;
};

LinesExtents linesExtents(PiecewiseLayout& lines, int stopBelow = INT_MAX) {
    LinesExtents e;
    bool first = true;
    lines.walk(0, [&](const LineBox& b) {
        e.left = first ? b.logical.x : std::min(e.left, b.logical.x);
        e.right = first ? b.logical.x + b.logical.width : std::max(e.right, b.logical.x + b.logical.width);
        e.bottom = b.logical.y + b.logical.height;
        e.tallestLine = std::max(e.tallestLine, b.logical.height);
        first = false;
        return b.logical.y <= stopBelow;
    });
    return e;
}

// `layout` is set up for the item (setUpLayout); none for an empty text.
void drawText(cairo_t* cr, PangoLayout* layout, const PageItem& it) {
    if (it.fill) {
        setColor(cr, *it.fill);
        cairo_rectangle(cr, it.left, it.top, it.width, it.height);
        cairo_fill(cr);
    }
    if (layout) {
        double x = it.left + kTextGapX, y = it.top + kTextGapY;
        double aw = it.width - 2 * kTextGapX, ah = it.height - 2 * kTextGapY;
        std::optional<PiecewiseLayout> pieces;
        LinesExtents pieceExtents;
        double tw, th;
        if (laidOutInPieces(it)) {
            // A top-aligned text needs its lines only as far as its box shows them.
            pieces.emplace(layout);
            pieceExtents = linesExtents(*pieces, it.vAlign == VAlign::Top ? pango_units_from_double(ah) : INT_MAX);
            tw = pango_units_to_double(pieceExtents.right - pieceExtents.left);
            th = pango_units_to_double(pieceExtents.bottom);
        } else {
            PangoRectangle logical;
            pango_layout_get_extents(layout, nullptr, &logical);
            tw = pango_units_to_double(logical.width);
            th = pango_units_to_double(logical.height);
        }
        if (!it.wordWrap) { // no layout width: align by hand
            if (it.hAlign == HAlign::Center)
                x += (aw - tw) / 2;
            else if (it.hAlign == HAlign::Right)
                x += aw - tw;
        }
        if (it.vAlign == VAlign::Center)
            y += (ah - th) / 2;
        else if (it.vAlign == VAlign::Bottom)
            y += ah - th;
        bool clip = tw > aw + 0.01 || th > ah + 0.01;
        if (clip) {
            cairo_save(cr);
            cairo_rectangle(cr, it.left, it.top, it.width, it.height);
            cairo_clip(cr);
        }
        setColor(cr, it.font.color);
        if (pieces) {
            // The lines that reach into the box (by a line's height, for the ink beyond a line's box).
            const int margin = pieceExtents.tallestLine;
            const int shownTop = clip ? pango_units_from_double(it.top - y) - margin : INT_MIN / 2;
            const int shownBottom = clip ? pango_units_from_double(it.top + it.height - y) + margin : INT_MAX / 2;
            pieces->walk(shownTop, [&](const LineBox& b) {
                if (b.logical.y > shownBottom) return false;
                if (b.logical.y + b.logical.height >= shownTop) {
                    cairo_move_to(cr, x + pango_units_to_double(b.logical.x), y + pango_units_to_double(b.baseline));
                    pango_cairo_show_layout_line(cr, b.line);
                }
                return true;
            });
        } else {
            cairo_move_to(cr, x, y);
            pango_cairo_show_layout(cr, layout);
        }
        if (clip) cairo_restore(cr);
    }
    drawFrame(cr, it);
}

cairo_surface_t* imageSurface(const Image& img) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.height; ++y)
        std::memcpy(data + static_cast<size_t>(y) * static_cast<size_t>(stride),
                    img.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(img.width),
                    static_cast<size_t>(img.width) * 4);
    cairo_surface_mark_dirty(s);
    return s;
}

bool drawsPicture(const PageItem& it) {
    return it.image && it.image->width > 0 && it.image->height > 0 && it.width > 0 && it.height > 0;
}

// `s` holds the item's picture (imageSurface) when drawsPicture(it).
void drawPicture(cairo_t* cr, const PageItem& it, cairo_surface_t* s) {
    if (drawsPicture(it)) {
        const Image& img = *it.image;
        double sx = it.width / img.width, sy = it.height / img.height;
        if (it.keepAspectRatio) sx = sy = std::min(sx, sy);
        double w = img.width * sx, h = img.height * sy;
        double x = it.left, y = it.top;
        if (it.center) {
            x += (it.width - w) / 2;
            y += (it.height - h) / 2;
        }
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, sx, sy);
        // Padded edges and a clip keep the smoothing from fading the picture's border into the page.
        cairo_rectangle(cr, 0, 0, img.width, img.height);
        cairo_clip(cr);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    drawFrame(cr, it);
}

} // namespace

namespace {

// Everything setUpLayout reads from an item: items with equal keys get equal layouts.
std::string layoutKey(const PageItem& it) {
    const int size = static_cast<int>(std::lround(it.font.size * PANGO_SCALE));
    const int width = it.wordWrap ? pango_units_from_double(std::max(0.0, it.width - 2 * kTextGapX)) : -1;
    const char flags = static_cast<char>((it.font.bold ? 1 : 0) | (it.font.italic ? 2 : 0) |
                                         (it.font.underline ? 4 : 0) | (it.html ? 8 : 0) | (it.wordWrap ? 16 : 0));
    std::string key;
    key.reserve(it.font.family.size() + it.text.size() + 2 * sizeof(int) + 3);
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    key.append(reinterpret_cast<const char*>(&width), sizeof width);
    key += flags;
    key += static_cast<char>(it.hAlign);
    key += it.font.family;
    key += '\0';
    key += it.text;
    return key;
}

double measureOnce(const PageItem& item) {
    PangoLayout* layout = pango_layout_new(measureContext());
    setUpLayout(layout, item);
    int height;
    if (laidOutInPieces(item)) {
        PiecewiseLayout lines(layout);
        height = linesExtents(lines).bottom;
    } else {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        height = logical.height;
    }
    g_object_unref(layout);
    return pango_units_to_double(height) + 2 * kTextGapY;
}

} // namespace

// The last few heights measured on this thread are kept, so a growing memo that prints the same text
// on every page and in every run (the company's name in a page header) is measured once.
double measureTextHeight(const PageItem& item) {
    if (item.text.empty()) return 0;
    struct Measured {
        std::string key;
        double height;
    };
    constexpr size_t kKept = 16;
    thread_local std::vector<Measured> kept;
    thread_local size_t oldest = 0;
    std::string key = layoutKey(item);
    for (const Measured& m : kept)
        if (m.key == key) return m.height;
    const double height = measureOnce(item);
    if (kept.size() < kKept) {
        kept.push_back({std::move(key), height});
    } else {
        kept[oldest] = {std::move(key), height};
        oldest = (oldest + 1) % kKept;
    }
    return height;
}

namespace {

constexpr double kFitSlack = 0.01;  // mm: rounding of the layout's extents
constexpr double kFitStep = 0.25;   // pt
constexpr double kMinFontSize = 2;  // pt: below this a text stays as it is

struct TextExtents {
    double width = 0, height = 0, lineHeight = 0;
};

// The text's extents in its box: wrapped at word boundaries only (a word longer than the line shows as
// a wider extent), or on its own lines when the item does not wrap.
TextExtents textExtents(const PageItem& item, bool wrap) {
    PageItem m = item;
    m.wordWrap = wrap;
    m.hAlign = HAlign::Left;
    PangoLayout* layout = pango_layout_new(measureContext());
    setUpLayout(layout, m);
    if (wrap) pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    TextExtents e;
    e.width = pango_units_to_double(logical.width);
    e.height = pango_units_to_double(logical.height);
    const int lines = pango_layout_get_line_count(layout);
    e.lineHeight = lines > 0 ? e.height / lines : e.height;
    g_object_unref(layout);
    return e;
}

bool fitsArea(const TextExtents& e, const PageItem& item) {
    return e.width <= item.width - 2 * kTextGapX + kFitSlack &&
           e.height <= item.height - 2 * kTextGapY + kFitSlack;
}

} // namespace

// Advances of single characters and the line height of one font, measured once per character, for a
// quick answer on the many short texts that plainly fit on one line.
class CharMetrics {
public:
    explicit CharMetrics(const Font& font) {
        probe_.font = font;
        probe_.font.underline = false;
        probe_.wordWrap = false;
        probe_.text = "X";
        lineHeight_ = textExtents(probe_, false).height;
        std::fill(std::begin(ascii_), std::end(ascii_), kUnknown);
    }
    double lineHeight() const { return lineHeight_; }
    // The advance of the UTF-8 character `utf8`.
    double advance(std::string_view utf8) {
        if (utf8.size() == 1) {
            double& a = ascii_[static_cast<unsigned char>(utf8[0]) & 0x7F];
            if (a == kUnknown) a = measure(utf8);
            return a;
        }
        auto it = advance_.find(std::string(utf8));
        if (it != advance_.end()) return it->second;
        double a = measure(utf8);
        advance_.emplace(std::string(utf8), a);
        return a;
    }

private:
    static constexpr double kUnknown = -2;
    double measure(std::string_view utf8) {
        probe_.text = std::string(utf8);
        TextExtents e = textExtents(probe_, false);
        // A character drawn from another font may stand taller than the line: no quick answer then.
        return e.height > lineHeight_ + kFitSlack ? -1 : e.width;
    }

    PageItem probe_;
    double lineHeight_ = 0;
    double ascii_[128];
    std::unordered_map<std::string, double> advance_;
};

CharMetrics& charMetrics(const Font& font) {
    thread_local std::map<std::string, CharMetrics> cache;
    thread_local Font lastFont;
    thread_local CharMetrics* last = nullptr;
    if (last && font == lastFont) return *last;
    std::string key = font.family + '\x1f' + std::to_string(font.size) + (font.bold ? "b" : "") +
                      (font.italic ? "i" : "");
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, CharMetrics(font)).first;
    lastFont = font;
    last = &it->second;
    return *last;
}

// True when the text surely fits on one line of the box; false when only a full layout can tell.
bool plainlyFitsOneLine(const PageItem& item) {
    if (item.html) return false;
    CharMetrics& m = charMetrics(item.font);
    if (m.lineHeight() > item.height - 2 * kTextGapY) return false;
    const double room = item.width - 2 * kTextGapX;
    const std::string& t = item.text;
    double width = 0;
    for (size_t i = 0; i < t.size();) {
        const auto c = static_cast<unsigned char>(t[i]);
        if (c < 32 || c == 127) return false;
        size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (i + n > t.size()) return false;
        double a = m.advance(std::string_view(t).substr(i, n));
        if (a < 0) return false;
        width += a;
        // Kerning moves a line by far less than this margin.
        if (width * 1.02 + 0.1 > room) return false;
        i += n;
    }
    return true;
}

bool textFitsBox(const PageItem& item) {
    if (item.kind != ItemKind::Text || item.text.empty()) return true;
    return fitsArea(textExtents(item, item.wordWrap), item);
}

void fitTextToBox(PageItem& item) {
    if (item.kind != ItemKind::Text || item.text.empty()) return;
    if (item.width <= 2 * kTextGapX || item.height <= 2 * kTextGapY) return;
    if (plainlyFitsOneLine(item)) return;
    TextExtents own = textExtents(item, item.wordWrap);
    if (fitsArea(own, item)) return;
    const double areaHeight = item.height - 2 * kTextGapY;
    PageItem trial = item;
    for (double size = item.font.size; size >= kMinFontSize - 1e-9; size -= kFitStep) {
        trial.font.size = size;
        TextExtents e = size == item.font.size ? own : textExtents(trial, item.wordWrap);
        if (fitsArea(e, trial)) {
            item.font.size = size;
            return;
        }
        // A text on one line may take the further lines its box holds.
        if (!item.wordWrap && e.lineHeight * 2 <= areaHeight + kFitSlack &&
            fitsArea(textExtents(trial, true), trial)) {
            item.font.size = size;
            item.wordWrap = true;
            return;
        }
    }
}

namespace {

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
struct SurfaceDestroy {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectUnref>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;

// What the page being drawn and the one before it used, by key: older entries are dropped.
template <typename Key, typename Value> class TwoPageCache {
public:
    Value* find(const Key& key) {
        if (auto it = current_.find(key); it != current_.end()) return &it->second;
        auto it = previous_.find(key);
        if (it == previous_.end()) return nullptr;
        return &current_.insert(previous_.extract(it)).position->second;
    }
    Value& add(Key key, Value value) { return current_.insert_or_assign(std::move(key), std::move(value)).first->second; }
    void nextPage() {
        previous_ = std::move(current_);
        current_.clear();
    }

private:
    std::unordered_map<Key, Value> current_, previous_;
};

struct Picture {
    std::shared_ptr<const Image> image; // keeps the key's address from being reused
    SurfacePtr surface;
};

} // namespace

struct PageDrawer::State {
    // The pango context of the pages drawn so far, and what it was made for: the transformation and the
    // font options of the surface (see sameSetting).
    std::unique_ptr<PangoContext, GObjectUnref> context;
    cairo_matrix_t matrix{};
    cairo_surface_type_t surfaceType{};
    std::unique_ptr<cairo_font_options_t, void (*)(cairo_font_options_t*)> fontOptions{nullptr,
                                                                                        cairo_font_options_destroy};
    LayoutPtr scratch; // a long text's layout, laid out in pieces and not kept
    TwoPageCache<std::string, LayoutPtr> layouts;
    TwoPageCache<const Image*, Picture> pictures;

    bool sameSetting(cairo_t* cr, const cairo_font_options_t* options) const {
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        return context && std::memcmp(&m, &matrix, sizeof m) == 0 &&
               cairo_surface_get_type(cairo_get_target(cr)) == surfaceType &&
               cairo_font_options_equal(options, fontOptions.get());
    }

    void setUp(cairo_t* cr) {
        std::unique_ptr<cairo_font_options_t, void (*)(cairo_font_options_t*)> options(cairo_font_options_create(),
                                                                                       cairo_font_options_destroy);
        cairo_surface_get_font_options(cairo_get_target(cr), options.get());
        if (sameSetting(cr, options.get())) return;
        layouts = {};
        context.reset(pango_cairo_create_context(cr));
        configureContext(context.get());
        cairo_get_matrix(cr, &matrix);
        surfaceType = cairo_surface_get_type(cairo_get_target(cr));
        fontOptions = std::move(options);
        scratch.reset(pango_layout_new(context.get()));
    }

    PangoLayout* layout(const PageItem& it) {
        if (it.text.empty()) return nullptr;
        if (laidOutInPieces(it)) {
            setUpLayout(scratch.get(), it);
            return scratch.get();
        }
        std::string key = layoutKey(it);
        if (LayoutPtr* kept = layouts.find(key)) return kept->get();
        LayoutPtr made(pango_layout_new(context.get()));
        setUpLayout(made.get(), it);
        return layouts.add(std::move(key), std::move(made)).get();
    }

    cairo_surface_t* picture(const PageItem& it) {
        if (!drawsPicture(it)) return nullptr;
        if (Picture* kept = pictures.find(it.image.get())) return kept->surface.get();
        return pictures.add(it.image.get(), Picture{it.image, SurfacePtr(imageSurface(*it.image))}).surface.get();
    }
};

PageDrawer::PageDrawer() : state_(std::make_unique<State>()) {}
PageDrawer::~PageDrawer() = default;

void PageDrawer::draw(cairo_t* cr, const PreparedPage& page) {
    State& s = *state_;
    s.setUp(cr);
    s.layouts.nextPage();
    s.pictures.nextPage();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    for (const PageItem& it : page.items) {
        if (!it.visible) continue;
        switch (it.kind) {
        case ItemKind::Text:
            drawText(cr, s.layout(it), it);
            break;
        case ItemKind::Line:
            setColor(cr, it.lineColor);
            cairo_set_line_width(cr, it.lineWidth);
            cairo_move_to(cr, it.left, it.top);
            cairo_line_to(cr, it.left + it.width, it.top + it.height);
            stroke(cr);
            break;
        case ItemKind::Rectangle:
            cairo_rectangle(cr, it.left, it.top, it.width, it.height);
            if (it.fill) {
                setColor(cr, *it.fill);
                cairo_fill_preserve(cr);
            }
            setColor(cr, it.lineColor);
            cairo_set_line_width(cr, it.lineWidth);
            stroke(cr);
            break;
        case ItemKind::Picture:
            drawPicture(cr, it, s.picture(it));
            break;
        }
    }
}

void drawPage(cairo_t* cr, const PreparedPage& page) {
    PageDrawer().draw(cr, page);
}

namespace {

// Receives cairo's output into a pending file. cairo hands its output over in many small pieces (an
// operator, a number): they are gathered and written in large blocks. The first failure is kept for the
// message.
class StreamTarget {
public:
    explicit StreamTarget(rtl::PendingFile& file) : file_(&file) {}
    rtl::PendingFile& file() const { return *file_; }
    const std::string& error() const { return error_; }

    bool write(std::string_view bytes) {
        if (!error_.empty()) return false;
        buffer_.append(bytes);
        return buffer_.size() < kBlock || flush();
    }
    // Writes what is gathered; false when the file refused it.
    bool flush() {
        if (!error_.empty()) return false;
        try {
            file_->Write(buffer_);
            buffer_.clear();
            return true;
        } catch (const std::exception& e) {
            error_ = e.what();
            return false;
        }
    }

private:
    static constexpr size_t kBlock = 64 * 1024;
    rtl::PendingFile* file_;
    std::string buffer_;
    std::string error_;
};

cairo_status_t writeToPending(void* closure, const unsigned char* data, unsigned int length) {
    auto* target = static_cast<StreamTarget*>(closure);
    return target->write(std::string_view(reinterpret_cast<const char*>(data), length)) ? CAIRO_STATUS_SUCCESS
                                                                                          : CAIRO_STATUS_WRITE_ERROR;
}

// Writes the rest of a cairo output and raises its failure: the write's own message, else cairo's status.
void finishCairo(cairo_status_t status, StreamTarget& target) {
    target.flush();
    if (!target.error().empty()) throw rtl::EInOutError(target.error());
    if (status != CAIRO_STATUS_SUCCESS) target.file().Fail(cairo_status_to_string(status));
}

} // namespace

void writePdf(const PreparedReport& report, const PdfExportSettings& settings, rtl::PendingFile& file) {
    double w = report.pages.empty() ? 210 : report.pages.front().width;
    double h = report.pages.empty() ? 297 : report.pages.front().height;
    StreamTarget target(file);
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(writeToPending, &target, w * kPtPerMm, h * kPtPerMm);
    std::string title = settings.title.empty() ? report.title : settings.title;
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_AUTHOR, settings.author.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_SUBJECT, settings.subject.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, settings.creator.c_str());
    cairo_t* cr = cairo_create(surface);
    rtl::Progress progress("Exportando a PDF", static_cast<int>(report.pages.size()));
    PageDrawer drawer;
    for (const PreparedPage& p : report.pages) {
        progress.Step(static_cast<int>(&p - report.pages.data()));
        cairo_pdf_surface_set_size(surface, p.width * kPtPerMm, p.height * kPtPerMm);
        cairo_save(cr);
        cairo_scale(cr, kPtPerMm, kPtPerMm);
        drawer.draw(cr, p);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_status_t st = cairo_status(cr);
    cairo_destroy(cr);
    // The document's last objects and its trailer are written here: its status tells whether they were.
    cairo_surface_finish(surface);
    if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    finishCairo(st, target);
}

void writePdf(const PreparedReport& report, const PdfExportSettings& settings, const fs::path& file) {
    rtl::WriteFileWhole(file.string(), [&](rtl::PendingFile& f) { writePdf(report, settings, f); });
}

void writeRtf(const PreparedReport& report, const RtfExportSettings& settings, const fs::path& file) {
    rtl::WriteFileWhole(file.string(), [&](rtl::PendingFile& f) { writeRtf(report, settings, f); });
}

std::vector<fs::path> imagePaths(const fs::path& path, size_t pages) {
    if (pages <= 1) return {path};
    std::vector<fs::path> paths;
    for (size_t i = 0; i < pages; ++i)
        paths.push_back(path.parent_path() /
                        (path.stem().string() + "_" + std::to_string(i + 1) + path.extension().string()));
    return paths;
}

std::vector<fs::path> writeImages(const PreparedReport& report, int dpi, bool bmp, const fs::path& path) {
    if (dpi <= 0 || dpi > 1200) throw rtl::Exception("Resolución de imagen inválida");
    const std::vector<fs::path> targets = imagePaths(path, report.pages.size());
    // Every page is written whole before any takes its name, so a failure leaves none behind.
    std::vector<std::unique_ptr<rtl::PendingFile>> files;
    rtl::Progress progress(bmp ? "Exportando a BMP" : "Exportando a PNG", static_cast<int>(report.pages.size()));
    PageDrawer drawer;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        progress.Step(static_cast<int>(i));
        const PreparedPage& p = report.pages[i];
        double k = dpi / 25.4;
        int w = std::max(1, static_cast<int>(std::lround(p.width * k)));
        int h = std::max(1, static_cast<int>(std::lround(p.height * k)));
        std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> s(
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h), cairo_surface_destroy);
        cairo_t* cr = cairo_create(s.get());
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_scale(cr, k, k);
        drawer.draw(cr, p);
        cairo_destroy(cr);
        cairo_surface_flush(s.get());
        files.push_back(std::make_unique<rtl::PendingFile>(targets[i].string()));
        rtl::PendingFile& file = *files.back();
        if (bmp) {
            const int stride = cairo_image_surface_get_stride(s.get());
            const unsigned char* data = cairo_image_surface_get_data(s.get());
            auto pixel = [&](int x, int y) {
                const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) *
                                                                               static_cast<size_t>(stride));
                return row[x] & 0xFFFFFFu; // RGB24: the low three bytes are red, green, blue
            };
            file.Write(rtl::EncodeBmp24(w, h, pixel, static_cast<uint32_t>(std::lround(dpi / 0.0254))));
        } else {
            StreamTarget target(file);
            finishCairo(cairo_surface_write_to_png_stream(s.get(), writeToPending, &target), target);
        }
        file.Finish();
    }
    for (auto& f : files)
        f->Replace();
    return targets;
}

} // namespace report
