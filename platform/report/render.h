#pragma once
// Drawing the page model with cairo and pango, and the file formats written from it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/page_model.h"

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;

namespace rtl {
class PendingFile;
}

namespace report {

struct PdfExportSettings;
struct RtfExportSettings;

// Inner padding of a memo's text, mm.
constexpr double kTextGapX = 0.53;
constexpr double kTextGapY = 0.26;

// Arial and the other families the layouts name map to the metric-compatible Liberation fonts.
std::string mapFontFamily(const std::string& family);

// Sets a pango context up for the page model's units: millimetres (resolution 25.4 "dpi"), without
// hinting, so that measuring and drawing agree on every surface.
void configureContext(PangoContext* ctx);

// The height in mm that a text item's text needs at its width (padding included).
double measureTextHeight(const PageItem& item);

// Whether a text item's text, laid out as it is drawn, stays inside its box (padding removed) without
// a word broken across lines.
bool textFitsBox(const PageItem& item);
// Makes a text that would overflow its box fit: wraps it onto the lines the box holds when that is
// enough, otherwise lowers the font size until it fits, wrapped or on one line.
void fitTextToBox(PageItem& item);

// Draws one page on a cairo context whose user unit is the millimetre.
void drawPage(cairo_t* cr, const PreparedPage& page);

// Draws the pages of one document one after another, as drawPage does. A text that comes again with the
// same settings (a page's header, a figure that repeats) is drawn from the layout made for it the first
// time, and a picture from the same surface (which a PDF then holds once); what the page being drawn and
// the one before it used is kept.
class PageDrawer {
public:
    PageDrawer();
    ~PageDrawer();
    PageDrawer(const PageDrawer&) = delete;
    PageDrawer& operator=(const PageDrawer&) = delete;
    void draw(cairo_t* cr, const PreparedPage& page);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The PDF and RTF documents, written into a pending file, or whole to a path (replacing a file there).
void writePdf(const PreparedReport& report, const PdfExportSettings& settings, rtl::PendingFile& file);
void writePdf(const PreparedReport& report, const PdfExportSettings& settings,
              const std::filesystem::path& file);
void writeRtf(const PreparedReport& report, const RtfExportSettings& settings, rtl::PendingFile& file);
void writeRtf(const PreparedReport& report, const RtfExportSettings& settings,
              const std::filesystem::path& file);
// The files of an image export to `path`: `path` itself for one page, else "stem_1.ext", "stem_2.ext"...
std::vector<std::filesystem::path> imagePaths(const std::filesystem::path& path, size_t pages);
// One image per page at `dpi`, every page written whole before any replaces its file; returns the
// files written (see Report::exportToBmp).
std::vector<std::filesystem::path> writeImages(const PreparedReport& report, int dpi, bool bmp,
                                               const std::filesystem::path& path);
// A plain-text listing: one block per page, one line per visible item in reading order.
std::string textDump(const PreparedReport& report);

// Decodes a BMP or PNG picture; nullptr when the bytes are neither or are damaged.
std::shared_ptr<const Image> decodeImage(const std::string& bytes);
// PNG bytes of a picture (for the RTF export).
std::string encodePng(const Image& image);

} // namespace report
