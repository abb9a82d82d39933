// A document's pages drawn one after another keep the layouts and pictures they drew; what they draw
// must be what each item draws on its own.
#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/report/render.h"
#include "canvas.h"

namespace {

using namespace report;
using report_test::pixels;
using report_test::Surface;

constexpr double kPxPerMm = 4;
constexpr double kPageW = 120, kPageH = 90;

Surface blankPage() {
    return report_test::canvas(kPageW, kPageH, kPxPerMm);
}

// Each page by one drawer for the whole document, as the exports draw them.
std::vector<std::vector<unsigned char>> drawnByOneDrawer(const std::vector<PreparedPage>& pages) {
    std::vector<std::vector<unsigned char>> out;
    PageDrawer drawer;
    for (const PreparedPage& p : pages) {
        Surface s = blankPage();
        cairo_t* cr = cairo_create(s.get());
        cairo_scale(cr, kPxPerMm, kPxPerMm);
        drawer.draw(cr, p);
        cairo_destroy(cr);
        out.push_back(pixels(s.get()));
    }
    return out;
}

// Each item of a page drawn on its own, in order: nothing is drawn from what another item left.
std::vector<unsigned char> drawnItemByItem(const PreparedPage& page) {
    Surface s = blankPage();
    cairo_t* cr = cairo_create(s.get());
    cairo_scale(cr, kPxPerMm, kPxPerMm);
    for (const PageItem& it : page.items) {
        PreparedPage one;
        one.width = page.width;
        one.height = page.height;
        one.items.push_back(it);
        drawPage(cr, one);
    }
    cairo_destroy(cr);
    return pixels(s.get());
}

std::shared_ptr<const Image> picture(uint32_t topLeft) {
    auto img = std::make_shared<Image>();
    img->width = 2;
    img->height = 2;
    img->pixels = {topLeft, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    return img;
}

TEST(PageDrawer, TextsAndPicturesThatComeAgainDrawAsOnTheirOwn) {
    PageItem base;
    base.text = "Total 12,345.00 año";
    base.left = 5;
    base.top = 5;
    base.width = 40;
    base.height = 9;
    base.font.size = 8;
    base.frame.bottom = true;
    // The same text with each setting its layout depends on changed, one at a time.
    std::vector<PageItem> variants;
    auto vary = [&](auto change) {
        PageItem it = base;
        change(it);
        variants.push_back(it);
    };
    vary([](PageItem&) {});
    vary([](PageItem& it) { it.font.size = 9.5; });
    vary([](PageItem& it) { it.font.bold = true; });
    vary([](PageItem& it) { it.font.italic = true; });
    vary([](PageItem& it) { it.font.underline = true; });
    vary([](PageItem& it) { it.font.family = "Courier New"; });
    vary([](PageItem& it) { it.font.color = 0xCC0000; });
    vary([](PageItem& it) { it.width = 22; }); // wraps onto two lines
    vary([](PageItem& it) {
        it.width = 22;
        it.wordWrap = false;
    });
    vary([](PageItem& it) { it.hAlign = HAlign::Right; });
    vary([](PageItem& it) { it.hAlign = HAlign::Center; });
    vary([](PageItem& it) {
        it.width = 22;
        it.hAlign = HAlign::Justify;
    });
    vary([](PageItem& it) { it.vAlign = VAlign::Bottom; });
    vary([](PageItem& it) {
        it.html = true;
        it.text = "<b>Total</b> 12,345.00 año";
    });
    vary([](PageItem& it) { it.text = "<b>Total</b> 12,345.00 año"; }); // the same characters, not markup

    // Page 1: the variants in a column, then again in a second one (each comes twice on the page).
    // Page 2: the variants in the reverse order, each from page 1 again, and a picture of another image
    // where page 1 has one.
    std::vector<PreparedPage> pages(2);
    for (PreparedPage& p : pages) {
        p.width = kPageW;
        p.height = kPageH;
    }
    for (int column = 0; column < 2; ++column)
        for (size_t i = 0; i < variants.size(); ++i) {
            PageItem it = variants[i];
            it.left += column * 50;
            it.top += static_cast<double>(i) * 5;
            pages[0].items.push_back(it);
            it = variants[variants.size() - 1 - i];
            it.left += column * 50;
            it.top += static_cast<double>(i) * 5;
            pages[1].items.push_back(it);
        }
    PageItem pic;
    pic.kind = ItemKind::Picture;
    pic.left = 100;
    pic.top = 80;
    pic.width = 8;
    pic.height = 8;
    pic.image = picture(0xFFFF0000u);
    pages[0].items.push_back(pic);
    pages[0].items.push_back(pic);
    pic.image = picture(0xFF000000u);
    pages[1].items.push_back(pic);

    const auto drawn = drawnByOneDrawer(pages);
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        EXPECT_TRUE(drawn[p] == drawnItemByItem(pages[p]));
    }
}

} // namespace
