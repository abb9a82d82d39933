// Pictures from blob fields: BMP (the runtime's bitmaps) and PNG.
#include <cairo.h>

#include <cstring>

#include "platform/report/render.h"

namespace report {

namespace {

constexpr int kMaxSide = 16384;
constexpr int64_t kMaxPixels = 64LL * 1024 * 1024;

struct Reader {
    const std::string& b;
    bool ok(size_t off, size_t n) const { return off <= b.size() && n <= b.size() - off; }
    uint32_t u8(size_t o) const { return static_cast<unsigned char>(b[o]); }
    uint32_t u16(size_t o) const { return u8(o) | (u8(o + 1) << 8); }
    uint32_t u32(size_t o) const { return u16(o) | (u16(o + 2) << 16); }
};

int shiftOf(uint32_t mask) {
    if (!mask) return 0;
    int s = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

uint32_t channel(uint32_t v, uint32_t mask) {
    if (!mask) return 0;
    uint32_t x = (v & mask) >> shiftOf(mask);
    uint32_t maxv = mask >> shiftOf(mask);
    return maxv ? (x * 255 + maxv / 2) / maxv : 0;
}

std::shared_ptr<const Image> decodeBmp(const std::string& bytes) {
    Reader r{bytes};
    if (!r.ok(0, 26)) return nullptr;
    uint32_t dataOffset = r.u32(10);
    uint32_t hsize = r.u32(14);
    int64_t width, height;
    uint32_t bpp, compression = 0, colorsUsed = 0;
    size_t paletteEntry = 4;
    if (hsize == 12) {
        width = r.u16(18);
        height = static_cast<int16_t>(r.u16(20));
        bpp = r.u16(24);
        paletteEntry = 3;
    } else if (hsize >= 40 && r.ok(14, hsize)) {
        width = static_cast<int32_t>(r.u32(18));
        height = static_cast<int32_t>(r.u32(22));
        bpp = r.u16(28);
        compression = r.u32(30);
        colorsUsed = r.u32(46);
    } else {
        return nullptr;
    }
    bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        return nullptr;
    if (compression != 0 && compression != 3) return nullptr; // RLE and embedded JPEG/PNG are not read
    uint32_t rm = 0x00FF0000, gm = 0x0000FF00, bm = 0x000000FF, am = 0;
    if (bpp == 16) {
        rm = 0x7C00;
        gm = 0x03E0;
        bm = 0x001F;
    }
    if (compression == 3) {
        if (bpp != 16 && bpp != 32) return nullptr;
        size_t mo = 14 + 40;
        if (hsize >= 52) mo = 14 + 40; // the masks sit at the same place inside V4/V5 headers
        if (!r.ok(mo, 12)) return nullptr;
        rm = r.u32(mo);
        gm = r.u32(mo + 4);
        bm = r.u32(mo + 8);
        if (hsize >= 56 && r.ok(mo + 12, 4)) am = r.u32(mo + 12);
    }
    std::vector<uint32_t> palette;
    if (bpp <= 8) {
        if (bpp != 1 && bpp != 4 && bpp != 8) return nullptr;
        size_t count = colorsUsed ? colorsUsed : (1u << bpp);
        if (count > 256) return nullptr;
        size_t po = 14 + hsize;
        if (!r.ok(po, count * paletteEntry)) return nullptr;
        for (size_t i = 0; i < count; ++i) {
            size_t o = po + i * paletteEntry;
            palette.push_back(0xFF000000u | (r.u8(o + 2) << 16) | (r.u8(o + 1) << 8) | r.u8(o));
        }
    } else if (bpp != 16 && bpp != 24 && bpp != 32) {
        return nullptr;
    }
    size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    if (!r.ok(dataOffset, stride * static_cast<size_t>(height))) return nullptr;

    auto img = std::make_shared<Image>();
    img->width = static_cast<int>(width);
    img->height = static_cast<int>(height);
    img->pixels.resize(static_cast<size_t>(width * height));
    for (int64_t y = 0; y < height; ++y) {
        size_t row = dataOffset + static_cast<size_t>(topDown ? y : height - 1 - y) * stride;
        uint32_t* dst = &img->pixels[static_cast<size_t>(y * width)];
        for (int64_t x = 0; x < width; ++x) {
            uint32_t px;
            if (bpp <= 8) {
                size_t bit = static_cast<size_t>(x) * bpp;
                uint32_t byte = r.u8(row + bit / 8);
                uint32_t idx = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                px = idx < palette.size() ? palette[idx] : 0xFF000000u;
            } else if (bpp == 24) {
                size_t o = row + static_cast<size_t>(x) * 3;
                px = 0xFF000000u | (r.u8(o + 2) << 16) | (r.u8(o + 1) << 8) | r.u8(o);
            } else {
                uint32_t v = bpp == 16 ? r.u16(row + static_cast<size_t>(x) * 2)
                                       : r.u32(row + static_cast<size_t>(x) * 4);
                // Without an alpha mask the picture is opaque (the fourth byte of 32-bit BMPs is unused).
                uint32_t a = am ? channel(v, am) : 255;
                uint32_t rr = channel(v, rm) * a / 255, gg = channel(v, gm) * a / 255,
                         bb = channel(v, bm) * a / 255;
                px = (a << 24) | (rr << 16) | (gg << 8) | bb;
            }
            dst[x] = px;
        }
    }
    return img;
}

struct PngSource {
    const std::string& bytes;
    size_t pos = 0;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
    auto* s = static_cast<PngSource*>(closure);
    if (s->bytes.size() - s->pos < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, s->bytes.data() + s->pos, length);
    s->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

std::shared_ptr<const Image> decodePng(const std::string& bytes) {
    PngSource src{bytes};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readPng, &src);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    auto img = std::make_shared<Image>();
    img->width = cairo_image_surface_get_width(s);
    img->height = cairo_image_surface_get_height(s);
    bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
    if (!alpha && cairo_image_surface_get_format(s) != CAIRO_FORMAT_RGB24) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    img->pixels.resize(static_cast<size_t>(img->width) * static_cast<size_t>(img->height));
    for (int y = 0; y < img->height; ++y) {
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
        for (int x = 0; x < img->width; ++x)
            img->pixels[static_cast<size_t>(y) * static_cast<size_t>(img->width) + static_cast<size_t>(x)] =
                alpha ? row[x] : (row[x] | 0xFF000000u);
    }
    cairo_surface_destroy(s);
    return img;
}

cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::shared_ptr<const Image> decodeImage(const std::string& bytes) {
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return decodePng(bytes);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return decodeBmp(bytes);
    return nullptr;
}

std::string encodePng(const Image& image) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(data + static_cast<size_t>(y) * static_cast<size_t>(stride),
                    image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width),
                    static_cast<size_t>(image.width) * 4);
    cairo_surface_mark_dirty(s);
    std::string out;
    cairo_surface_write_to_png_stream(s, appendPng, &out);
    cairo_surface_destroy(s);
    return out;
}

} // namespace report
