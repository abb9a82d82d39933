#pragma once
// The preview window: the prepared pages of a report drawn by the same cairo renderer as the PDF, into
// an image at the screen's scale (cached per page and zoom), with page navigation, three zooms, printing
// through the print dialog and exports to PDF, RTF and BMP through a save dialog.
#include <QImage>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/report/report.h"

class QAction;
class QComboBox;
class QLabel;
class QPagedPaintDevice;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace screen {

class PreviewPageView;

// The export settings of the report whose pages are shown.
struct PreviewExports {
    report::PdfExportSettings pdf;
    report::RtfExportSettings rtf;
    report::BmpExportSettings bmp;
};

// The page drawn at `pixelsPerMm` on a white ground (premultiplied ARGB).
QImage renderPageImage(const report::PreparedPage& page, double pixelsPerMm);

class PreviewWindow : public QWidget {
public:
    enum class Zoom { PageWidth, WholePage, Actual };
    enum class ExportKind { Pdf, Rtf, Bmp };

    // `form` gives the caption and the border icons (the form's preview hook set them).
    PreviewWindow(std::shared_ptr<const report::PreparedReport> pages, const report::PreviewForm& form,
                  PreviewExports exports, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    const report::PreparedReport& pages() const { return *pages_; }
    int pageCount() const;
    int currentPage() const { return page_; } // 0-based
    void showPage(int index);                 // clamped to the pages

    Zoom zoom() const { return zoom_; }
    void setZoom(Zoom zoom);
    double pixelsPerMm() const; // of the page as shown, in device-independent pixels

    // The page's image at the current zoom, from the cache or drawn now.
    QImage pageImage(int index);

    // Asks for a file with the save dialog and exports to it; a failure is shown in a message box.
    void exportWithDialog(ExportKind kind);
    // Exports to the path (the kind's extension added when it has none); returns the files written.
    // Raises the exporters' exceptions.
    std::vector<std::filesystem::path> exportTo(ExportKind kind, const std::string& path);
    // The print dialog, then the printout.
    void print();
    // Prints the pages the printer's range names (all when it names none).
    void printTo(QPrinter& printer);
    // Prints pages `from` to `to` (1-based, both included) on the device: a printer or a PDF writer,
    // each page on paper of its own size.
    void printPages(QPagedPaintDevice& device, int from, int to);

    // Called after a page was painted on screen, with its index; paintCount() counts the paints.
    std::function<void(int index)> onPagePainted;
    int paintCount() const { return paints_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class PreviewPageView;
    // The name the exports and the printout to a file propose, and the folder they propose it in.
    std::string fileStem() const;
    static std::string outputFolder();
    void updatePage();
    void updateControls();
    double devicePixelRatio() const;

    std::shared_ptr<const report::PreparedReport> pages_;
    PreviewExports exports_;
    int page_ = 0;
    int paints_ = 0;
    Zoom zoom_ = Zoom::Actual;
    // Images by (page, width in device pixels), the most recently used first.
    std::list<std::pair<std::pair<int, int>, QImage>> cache_;

    QScrollArea* scroll_ = nullptr;
    PreviewPageView* view_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageTotal_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QAction *first_ = nullptr, *previous_ = nullptr, *next_ = nullptr, *last_ = nullptr;
};

} // namespace screen
