#pragma once
// The prepared report: pages of positioned items, in mm from the page's top left corner. Renderers
// draw it; tests assert on it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/report/layout.h"

namespace report {

// A decoded picture: premultiplied ARGB, one uint32_t per pixel, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

enum class ItemKind { Text, Line, Rectangle, Picture };

struct PageItem {
    ItemKind kind = ItemKind::Text;
    std::string name; // the layout object's name
    std::string band; // the band that printed it
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    // Text
    std::string text; // as printed; with html on, the <b>/<i>/<u> tags are still in it
    bool html = false;
    Font font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    std::optional<Color> fill;
    Frame frame;
    // Line and rectangle
    Color lineColor = 0;
    double lineWidth = 0.26;
    // Picture
    std::shared_ptr<const Image> image;
    bool keepAspectRatio = true;
    bool center = true;

    // The text without markup tags.
    std::string plainText() const;
};

struct PreparedPage {
    double width = 0, height = 0;
    Margins margins; // the layout page's: the printable area lies within them
    std::vector<PageItem> items;
    // The first visible item printed by the named object (case ignored), or nullptr.
    const PageItem* find(const std::string& name) const;
    std::vector<const PageItem*> findAll(const std::string& name) const;
};

struct PreparedReport {
    std::string name;
    std::string title;
    std::vector<PreparedPage> pages;
    bool empty() const { return pages.empty(); }
};

// Drops <b>, </b>, <i>, </i>, <u>, </u> and turns &lt; &gt; &amp; back into characters.
std::string stripMarkup(const std::string& text);

} // namespace report
