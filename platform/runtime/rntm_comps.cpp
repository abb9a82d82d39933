#include "platform/runtime/rntm_comps.h"

#include <cstdint>
#include <string>

#include "platform/rtl/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/vcl/graphics.h"

namespace runtime {

TVListComponents* gRntmComps = nullptr;

int TVListComponents::Add(vcl::TComponent* component) {
    items_.push_back(component);
    return Count() - 1;
}

vcl::TComponent* TVListComponents::Items(int index) const {
    rtl::CheckListIndex(index, Count());
    return items_[static_cast<size_t>(index)];
}

void TVListComponents::SetItems(int index, vcl::TComponent* component) {
    rtl::CheckListIndex(index, Count());
    items_[static_cast<size_t>(index)] = component;
}

namespace {

constexpr int kGlyph = 28;

// Two 28 by 28 glyphs side by side as a 24-bit BMP: a framed square of `rgb` (normal) and its grey
// (disabled) twin.
std::string glyphBitmap(uint32_t rgb) {
    const int width = 2 * kGlyph, height = kGlyph;
    const uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    const uint32_t grey = (r * 30 + g * 59 + b * 11) / 100;
    return rtl::EncodeBmp24(width, height, [&](int x, int y) -> uint32_t {
        const int gx = x % kGlyph;
        const bool frame = gx < 3 || gx >= kGlyph - 3 || y < 3 || y >= height - 3;
        const bool inside = gx >= 6 && gx < kGlyph - 6 && y >= 6 && y < height - 6;
        if (frame) return 0x404040;
        if (!inside) return 0xF0F0F0; // background
        return x < kGlyph ? rgb : (grey << 16) | (grey << 8) | grey;
    });
}

} // namespace

void RegisterPackageResources() {
    static const struct {
        const char* name;
        uint32_t rgb;
    } glyphs[] = {{"VPFIELD", 0x2E7D32}, {"NOTAS", 0xF9A825},   {"NOTASB", 0xC62828},
                  {"Fecha", 0x1565C0},   {"VPQUERY", 0x6A1B9A}, {"JxDivPol", 0x00838F},
                  {"JxHora", 0x4E342E},  {"QBE", 0x283593},     {"VNivel", 0xEF6C00}};
    for (const auto& g : glyphs)
        if (!vcl::BitmapResourceExists(g.name))
            vcl::RegisterBitmapResource(g.name, 2 * kGlyph, kGlyph, glyphBitmap(g.rgb));
}

namespace {
// The package's resources are there as soon as the library is loaded, as a linked resource file is.
const bool kResourcesRegistered = (RegisterPackageResources(), true);
} // namespace

} // namespace runtime
