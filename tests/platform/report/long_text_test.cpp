// Long wrapped texts are laid out a piece at a time; their height and their pixels are those of one
// pango layout of the whole text.
#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/render.h"
#include "canvas.h"

namespace {

using report::HAlign;
using report::PageItem;
using report::VAlign;
using report_test::pixels;
using report_test::Surface;

// Items are in millimetres; at this scale a 60 mm box is 240 pixels wide.
constexpr double kPxPerMm = 4;

// The whole text in one layout, set up as the renderer sets up a text.
struct WholeLayout {
    explicit WholeLayout(cairo_t* cr, const PageItem& it) {
        PangoContext* ctx = pango_cairo_create_context(cr);
        report::configureContext(ctx);
        layout = pango_layout_new(ctx);
        // The layout holds its own reference to the context, and further down it copies the font
        // description, so both can be released here.
        g_object_unref(ctx);
        PangoFontDescription* d = pango_font_description_new();
        pango_font_description_set_family(d, report::mapFontFamily(it.font.family).c_str());
        pango_font_description_set_size(d, static_cast<gint>(std::lround(it.font.size * PANGO_SCALE)));
        pango_font_description_set_weight(d, it.font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout, d);
        pango_font_description_free(d);
        // The wrap width leaves the gap free on both sides; a different width would break lines
        // elsewhere and change the height.
        pango_layout_set_width(layout, pango_units_from_double(it.width - 2 * report::kTextGapX));
        // Lines break between words, and inside a word only when it does not fit on a line by
        // itself; without that the 9000-letter word would stay on one line.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_justify(layout, it.hAlign == HAlign::Justify);
        pango_layout_set_alignment(layout, it.hAlign == HAlign::Center  ? PANGO_ALIGN_CENTER
                                           : it.hAlign == HAlign::Right ? PANGO_ALIGN_RIGHT
                                                                        : PANGO_ALIGN_LEFT);
        if (it.font.underline) {
            std::string m = "<u>" + it.text + "</u>"; // the cases' texts need no escaping
            pango_layout_set_markup(layout, m.c_str(), -1);
        } else {
            // Pango wants the length in bytes, which size() gives even with accented letters.
            pango_layout_set_text(layout, it.text.c_str(), static_cast<int>(it.text.size()));
        }
    }
    ~WholeLayout() { g_object_unref(layout); }
    double height() const {
        PangoRectangle logical;
        // The logical rectangle counts full line heights; the ink rectangle would depend on which
        // letters are in the first and last line.
        pango_layout_get_extents(layout, nullptr, &logical);
        return pango_units_to_double(logical.height);
    }
    PangoLayout* layout;
};

Surface canvas(double widthMm, double heightMm) {
    return report_test::canvas(widthMm, heightMm, kPxPerMm);
}

// The item drawn as a page by the renderer.
std::vector<unsigned char> drawnByRenderer(const PageItem& it, double pageW, double pageH) {
    Surface s = canvas(pageW, pageH);
    cairo_t* cr = cairo_create(s.get());
    cairo_scale(cr, kPxPerMm, kPxPerMm);
    report::PreparedPage page;
    page.width = pageW;
    page.height = pageH;
    page.items.push_back(it);
    report::drawPage(cr, page);
    cairo_destroy(cr);
    return pixels(s.get());
}

// The item's text drawn from one layout of the whole text, clipped to the box.
std::vector<unsigned char> drawnWhole(const PageItem& it, double pageW, double pageH) {
    Surface s = canvas(pageW, pageH);
    cairo_t* cr = cairo_create(s.get());
    cairo_scale(cr, kPxPerMm, kPxPerMm);
    WholeLayout whole(cr, it);
    const double ah = it.height - 2 * report::kTextGapY, th = whole.height();
    double y = it.top + report::kTextGapY;
    // When the text is taller than the box, ah - th is negative and the start moves above the box:
    // with 38 mm of room and a text of 100 mm, centring shifts it by -31 mm and bottom alignment
    // by -62 mm.
    if (it.vAlign == VAlign::Center) y += (ah - th) / 2;
    if (it.vAlign == VAlign::Bottom) y += ah - th;
    // The clip is the full box, gaps included, so a line that crosses its edge shows partly, as it
    // must in the renderer's drawing.
    cairo_rectangle(cr, it.left, it.top, it.width, it.height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, it.left + report::kTextGapX, y);
    pango_cairo_show_layout(cr, whole.layout);
    cairo_destroy(cr);
    return pixels(s.get());
}

// The letters run from A to Z and start again, so a piece that is dropped, doubled or shifted can
// change the pixels, which a run of one letter would hide.
std::string word(size_t n) {
    std::string w(n, 'A');
    for (size_t i = 0; i < n; ++i)
        w[i] = static_cast<char>('A' + i % 26);
    return w;
}

// A new paragraph starts after every seventh sentence and a long word follows every third, but the
// paragraph break wins: sentence number 20 fits both rules and gets the break.
std::string sentences(int n) {
    std::string t;
    for (int i = 0; i < n; ++i)
        t += "Línea " + std::to_string(i) + " del informe: año, señal y acción" +
             (i % 7 == 6 ? "\n" : i % 3 == 2 ? " SUPERCALIFRAGILISTICOESPIALIDOSO " : " ");
    return t;
}

PageItem item(std::string text, double height, HAlign h, VAlign v) {
    PageItem it;
    it.left = 5;
    it.top = 5;
    it.width = 60;
    it.height = height;
    it.text = std::move(text);
    it.font.size = 8;
    it.hAlign = h;
    it.vAlign = v;
    return it;
}

TEST(LongText, LinesAndHeightAreThoseOfOneLayoutOfTheWholeText) {
    struct Case {
        const char* what;
        PageItem item;
    };
    const Case cases[] = {
        {"an unbroken word, top-aligned and clipped", item(word(9000), 40, HAlign::Left, VAlign::Top)},
        {"an unbroken word, centred both ways", item(word(9000), 40, HAlign::Center, VAlign::Center)},
        {"an unbroken word at the bottom, right-aligned", item(word(9000), 40, HAlign::Right, VAlign::Bottom)},
        {"sentences with accents and paragraphs, justified", item(sentences(150), 60, HAlign::Justify,
                                                                   VAlign::Center)},
        {"an underlined word", [] {
             PageItem it = item(word(6000), 30, HAlign::Left, VAlign::Bottom);
             it.font.underline = true;
             return it;
         }()},
        {"a word in a box that holds all of it", item(word(3000), 200, HAlign::Center, VAlign::Bottom)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PageItem& it = c.item;
        {
            // Measuring draws nothing, so one millimetre of canvas is enough to get a context.
            Surface probe = canvas(1, 1);
            cairo_t* cr = cairo_create(probe.get());
            WholeLayout whole(cr, it);
            // The measured height includes the gap above and below the text, which the layout does
            // not know of.
            EXPECT_DOUBLE_EQ(report::measureTextHeight(it), whole.height() + 2 * report::kTextGapY);
            cairo_destroy(cr);
        }
        // A page of 70 x 215 mm holds the tallest item, which ends at 5 + 200 = 205, so pixels
        // outside the box are compared as well.
        EXPECT_TRUE(drawnByRenderer(it, 70, 215) == drawnWhole(it, 70, 215));
    }
}

} // namespace
