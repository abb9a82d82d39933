/*
 * Builds a BMP file in memory: the headers, written low byte first whatever the host's byte order,
 * and then the pixel rows obtained from a callback.
 */
#include "platform/rtl/bitmap.h"

#include "platform/rtl/exceptions.h"

namespace rtl {

namespace {
void put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}
} // namespace

std::string EncodeBmp24(int width, int height, const std::function<uint32_t(int x, int y)>& pixel,
                        uint32_t pixelsPerMetre) {
    if (width <= 0 || height <= 0) throw Exception("Tamaño de imagen inválido");
    // Rounds up to a multiple of 4: a width of 5 needs 15 bytes and gets 16, the last being
    // padding.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t imageSize = rowBytes * static_cast<uint32_t>(height);
    std::string out;
    out.reserve(54 + imageSize);
    out += "BM";
    put32(out, 54 + imageSize);
    put32(out, 0);
    put32(out, 54); // pixel data offset
    put32(out, 40); // BITMAPINFOHEADER
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);  // planes
    put16(out, 24); // bits per pixel
    put32(out, 0);  // no compression
    put32(out, imageSize);
    put32(out, pixelsPerMetre);
    put32(out, pixelsPerMetre);
    put32(out, 0);
    put32(out, 0);
    // A positive height in the header means the bottom row comes first.
    for (int y = height - 1; y >= 0; --y) {
        const size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixel(x, y);
            // The format stores blue, green, red, so 0xFF8000 is written as 00 80 FF.
            out.push_back(static_cast<char>(p & 0xFF));
            out.push_back(static_cast<char>((p >> 8) & 0xFF));
            out.push_back(static_cast<char>((p >> 16) & 0xFF));
        }
        out.append(rowBytes - (out.size() - start), '\0');
    }
    return out;
}

} // namespace rtl
