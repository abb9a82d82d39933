#pragma once
// White image surfaces to draw pages on, and their pixels.
#include <cairo.h>

#include <memory>
#include <vector>

namespace report_test {

using Surface = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;

// A white RGB surface of the size in mm at `pxPerMm`.
inline Surface canvas(double widthMm, double heightMm, double pxPerMm) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(widthMm * pxPerMm),
                                         static_cast<int>(heightMm * pxPerMm)),
              cairo_surface_destroy);
    cairo_t* cr = cairo_create(s.get());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    return s;
}

inline std::vector<unsigned char> pixels(cairo_surface_t* s) {
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    return {data, data + static_cast<size_t>(cairo_image_surface_get_stride(s)) *
                             static_cast<size_t>(cairo_image_surface_get_height(s))};
}

} // namespace report_test
