#pragma once
// 24-bit Windows bitmap (BMP) files, the format of the program's logos, glyphs and page images.
#include <cstdint>
#include <functional>
#include <string>

namespace rtl {

// The bytes of a 24-bit BMP file of width × height pixels. `pixel(x, y)` gives the colour 0xRRGGBB of
// each pixel, y counted from the top; rows are stored bottom-up and padded to 4 bytes as the format
// requires. `pixelsPerMetre` is the resolution written in the header (2835 is 72 dpi).
std::string EncodeBmp24(int width, int height, const std::function<uint32_t(int x, int y)>& pixel,
                        uint32_t pixelsPerMetre = 2835);

} // namespace rtl
