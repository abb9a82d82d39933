#include "platform/runtime/rntm_comps.h"

#include <cstdint>
#include <string>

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

void put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Two 28 by 28 glyphs side by side as a 24-bit BMP: a framed square of `rgb` (normal) and its grey
// (disabled) twin.
std::string glyphBitmap(uint32_t rgb) {
    const int width = 2 * kGlyph, height = kGlyph;
    const uint32_t rowBytes = static_cast<uint32_t>(width) * 3; // 168: already a multiple of 4
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    std::string s;
    s.reserve(54 + imageBytes);
    s += "BM";
    put32(s, 54 + imageBytes);
    put32(s, 0);
    put32(s, 54);
    put32(s, 40);
    put32(s, static_cast<uint32_t>(width));
    put32(s, static_cast<uint32_t>(height));
    put16(s, 1);
    put16(s, 24);
    put32(s, 0);
    put32(s, imageBytes);
    put32(s, 2835);
    put32(s, 2835);
    put32(s, 0);
    put32(s, 0);
    uint8_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    uint8_t grey = static_cast<uint8_t>((r * 30 + g * 59 + b * 11) / 100);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int gx = x % kGlyph;
            bool frame = gx < 3 || gx >= kGlyph - 3 || y < 3 || y >= height - 3;
            bool inside = gx >= 6 && gx < kGlyph - 6 && y >= 6 && y < height - 6;
            uint8_t pr = 0xF0, pg = 0xF0, pb = 0xF0; // background
            if (frame)
                pr = pg = pb = 0x40;
            else if (inside) {
                if (x < kGlyph)
                    pr = r, pg = g, pb = b;
                else
                    pr = pg = pb = grey;
            }
            s.push_back(static_cast<char>(pb));
            s.push_back(static_cast<char>(pg));
            s.push_back(static_cast<char>(pr));
        }
    return s;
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
