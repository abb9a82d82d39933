/*
 * Shows a prepared report one page at a time in its own window, and exports or prints it from
 * there. Buttons, page box and keys go through showPage, zoom changes through setZoom; both end in
 * updatePage, which takes an image from pageImage's cache or has renderPageImage draw it, and
 * hands it to PreviewPageView. page_ is zero-based and stays within the report, while the page box
 * and the print range count from 1. Exports work from the prepared pages themselves, and printing
 * draws each page anew at print resolution, so neither depends on the zoom.
 */
#include "platform/screen/preview_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/report/render.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/progress.h"
#include "platform/vcl/handover.h"

namespace screen {

namespace fs = std::filesystem;

namespace {

constexpr int kPageMargin = 12; // pixels of grey around the page
// Upper limit of pageImage's cache. A page of 210 by 297 mm at 96 dpi is 794 by 1123 pixels, about
// 3.6 MB, and grows with zoom and screen scaling.
constexpr size_t kCachedImages = 6;
constexpr int kPrintDpi = 300;

// Takes the bytes as UTF-8 whatever the system's locale, and uses the stored length instead of
// looking for a terminating null.
QString qstr(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The extension without its dot: exportTo adds the dot itself, and the save dialog takes it as its
// default suffix.
const char* extensionOf(PreviewWindow::ExportKind kind) {
    switch (kind) {
    case PreviewWindow::ExportKind::Pdf:
        return "pdf";
    case PreviewWindow::ExportKind::Rtf:
        return "rtf";
    case PreviewWindow::ExportKind::Bmp:
        break;
    }
    return "bmp";
}

} // namespace

// Draws one page on white at the given scale. At 96 dpi the scale is 96 / 25.4 = 3.78 pixels per
// mm, so a width of 210 mm gives 793.7, rounded to 794. The floor of 1 keeps a tiny page or scale
// from asking for an empty image, which would have no pixels to draw on.
QImage renderPageImage(const report::PreparedPage& page, double pixelsPerMm) {
    const int w = std::max(1, static_cast<int>(std::lround(page.width * pixelsPerMm)));
    const int h = std::max(1, static_cast<int>(std::lround(page.height * pixelsPerMm)));
    // This format and cairo's ARGB32 have the same memory layout (32-bit native-endian pixels,
    // premultiplied alpha), so cairo can draw straight into the image without a conversion.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // The surface borrows the image's pixels and doesn't own them: the image must outlive it and
    // must not be copied or changed until the surface is destroyed.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, w, h,
                                                                   static_cast<int>(image.bytesPerLine()));
    cairo_t* cr = cairo_create(surface);
    // From here on the drawing's unit is the millimetre, the unit of the page's own width and
    // height.
    cairo_scale(cr, pixelsPerMm, pixelsPerMm);
    report::drawPage(cr, page);
    cairo_destroy(cr);
    // Completes any pending drawing into the borrowed pixels before the image is used on its own.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return image;
}

// The page on a grey ground, centred in the scroll area.
class PreviewPageView : public QWidget {
public:
    explicit PreviewPageView(PreviewWindow& window) : QWidget(nullptr), window_(window) {
        setObjectName("PreviewPage");
        setAutoFillBackground(false);
    }
    // Sizes the widget to the image in logical pixels plus the margins. An image 1588 pixels wide
    // at a device pixel ratio of 2 counts as 794, and with 12 on each side the widget is 818 wide.
    // The scroll area takes its scroll range from this fixed size.
    void setImage(QImage image) {
        image_ = std::move(image);
        const QSizeF size = QSizeF(image_.size()) / image_.devicePixelRatio();
        setFixedSize(static_cast<int>(std::ceil(size.width())) + 2 * kPageMargin,
                     static_cast<int>(std::ceil(size.height())) + 2 * kPageMargin);
        update();
    }
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        // A report without pages has a null image: only the ground is painted, and the paint is
        // neither counted nor announced.
        if (image_.isNull()) return;
        const QSizeF size = QSizeF(image_.size()) / image_.devicePixelRatio();
        // The page's shadow, 3 pixels to the right and down; the page drawn next covers all but
        // its edge.
        p.fillRect(QRectF(QPointF(kPageMargin + 3, kPageMargin + 3), size), QColor(0, 0, 0, 90));
        p.drawImage(QPointF(kPageMargin, kPageMargin), image_);
        // The painter ends before the callback runs, so code called from there finds no painter
        // still active on this widget.
        p.end();
        ++window_.paints_;
        if (window_.onPagePainted) window_.onPagePainted(window_.currentPage());
    }

private:
    PreviewWindow& window_;
    QImage image_;
};

// Builds the tools first, then the scroll area and the view, and renders only at the end, because
// updatePage needs the page actions, the page box, the view and the scroll area to exist.
PreviewWindow::PreviewWindow(std::shared_ptr<const report::PreparedReport> pages,
                             const report::PreviewForm& form, PreviewExports exports, QWidget* parent)
    : QWidget(parent, Qt::Window), pages_(std::move(pages)), exports_(std::move(exports)) {
    setObjectName("PreviewWindow");
    // Closing the window also deletes it, so whoever keeps a pointer to it needs one that notices,
    // such as the QPointer list in preview_sink.cpp.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(qstr(form.caption));
    // CustomizeWindowHint switches off the default title bar buttons; the window then gets just
    // those that the form's border icons ask for.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (form.borderIcons.count(report::BorderIcon::SystemMenu))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (form.borderIcons.count(report::BorderIcon::Minimize)) flags |= Qt::WindowMinimizeButtonHint;
    if (form.borderIcons.count(report::BorderIcon::Maximize)) flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);

    auto* bar = new QToolBar(this);
    bar->setObjectName("PreviewToolBar");
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    QStyle* st = style();

    QAction* print = bar->addAction(st->standardIcon(QStyle::SP_FileDialogDetailedView), "&Imprimir...");
    print->setObjectName("PreviewPrint");
    print->setShortcut(QKeySequence::Print);
    // The local action named print hides the method of the same name, hence the explicit this.
    connect(print, &QAction::triggered, this, [this] { this->print(); });

    auto* exportButton = new QToolButton(bar);
    exportButton->setObjectName("PreviewExport");
    exportButton->setText("E&xportar");
    exportButton->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    exportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto* exportMenu = new QMenu(exportButton);
    struct ExportItem {
        const char* name;
        const char* caption;
        ExportKind kind;
    };
    for (const ExportItem& e : {ExportItem{"PreviewExportPdf", "Archivo PDF...", ExportKind::Pdf},
                                ExportItem{"PreviewExportRtf", "Documento RTF...", ExportKind::Rtf},
                                ExportItem{"PreviewExportBmp", "Imagen BMP...", ExportKind::Bmp}}) {
        QAction* a = exportMenu->addAction(e.caption);
        a->setObjectName(e.name);
        // Copied because the action fires long after the loop's temporary list is gone.
        const ExportKind kind = e.kind;
        connect(a, &QAction::triggered, this, [this, kind] { exportWithDialog(kind); });
        addAction(a);
    }
    exportButton->setMenu(exportMenu);
    bar->addWidget(exportButton);
    bar->addSeparator();

    first_ = bar->addAction(st->standardIcon(QStyle::SP_MediaSkipBackward), "Primera");
    first_->setObjectName("PreviewFirst");
    first_->setToolTip("Primera página (Inicio)");
    previous_ = bar->addAction(st->standardIcon(QStyle::SP_MediaSeekBackward), "Anterior");
    previous_->setObjectName("PreviewPrevious");
    previous_->setToolTip("Página anterior (RePág)");
    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName("PreviewPageNumber");
    // An empty report still gets the valid range 1 to 1.
    pageBox_->setRange(1, std::max(1, pageCount()));
    // Typing 12 goes to page 12 once the entry is finished; with tracking on, the first digit
    // would already render page 1.
    pageBox_->setKeyboardTracking(false);
    bar->addWidget(pageBox_);
    pageTotal_ = new QLabel(bar);
    pageTotal_->setObjectName("PreviewPageTotal");
    pageTotal_->setText(QString(" de %1 ").arg(pageCount()));
    bar->addWidget(pageTotal_);
    next_ = bar->addAction(st->standardIcon(QStyle::SP_MediaSeekForward), "Siguiente");
    next_->setObjectName("PreviewNext");
    next_->setToolTip("Página siguiente (AvPág)");
    last_ = bar->addAction(st->standardIcon(QStyle::SP_MediaSkipForward), "Última");
    last_->setObjectName("PreviewLast");
    last_->setToolTip("Última página (Fin)");
    // The page buttons show their pictures alone (their names in the tooltips), so that the whole bar,
    // zoom and "Cerrar" included, fits a window on an 800 by 600 screen.
    for (QAction* a : {first_, previous_, next_, last_})
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a))) b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // These handlers pass page_ - 1 or page_ + 1 unchecked and rely on showPage to clamp them.
    connect(first_, &QAction::triggered, this, [this] { showPage(0); });
    connect(previous_, &QAction::triggered, this, [this] { showPage(page_ - 1); });
    connect(next_, &QAction::triggered, this, [this] { showPage(page_ + 1); });
    connect(last_, &QAction::triggered, this, [this] { showPage(pageCount() - 1); });
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) { showPage(v - 1); });
    bar->addSeparator();

    zoomBox_ = new QComboBox(bar);
    zoomBox_->setObjectName("PreviewZoom");
    zoomBox_->addItem("Ancho de página", static_cast<int>(Zoom::PageWidth));
    zoomBox_->addItem("Página completa", static_cast<int>(Zoom::WholePage));
    zoomBox_->addItem("100 %", static_cast<int>(Zoom::Actual));
    // Selected before the signal is connected: setZoom would otherwise run now and reach
    // updatePage while the view doesn't exist yet.
    zoomBox_->setCurrentIndex(2);
    connect(zoomBox_, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(static_cast<Zoom>(zoomBox_->itemData(i).toInt())); });
    bar->addWidget(zoomBox_);
    bar->addSeparator();

    QAction* close = bar->addAction(st->standardIcon(QStyle::SP_DialogCloseButton), "&Cerrar");
    close->setObjectName("PreviewClose");
    connect(close, &QAction::triggered, this, &QWidget::close);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("PreviewPages");
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    // The view keeps the fixed size that setImage gives it; a resizable one would be stretched to
    // the viewport.
    scroll_->setWidgetResizable(false);
    view_ = new PreviewPageView(*this);
    scroll_->setWidget(view_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll_, 1);
    // Never narrower than its tools, so none hides behind the bar's extension button.
    setMinimumWidth(bar->sizeHint().width());

    // A window as large as most of the screen, centred on it.
    QRect area(0, 0, 1024, 768);
    if (QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
    // An available area of 1920 by 1080 asks for 1728 by 972. On a small screen the floors of 640
    // and 480 win, even where the window then exceeds the screen.
    const QSize size(std::max(640, area.width() * 9 / 10), std::max(480, area.height() * 9 / 10));
    resize(size.boundedTo(area.size().expandedTo(QSize(640, 480))));
    move(area.center() - rect().center());

    updatePage();
}

PreviewWindow::~PreviewWindow() = default;

int PreviewWindow::pageCount() const {
    return static_cast<int>(pages_->pages.size());
}

// Accepts any index and clamps it: with 5 pages, asking for 5 from the last page gives 4 again,
// which only refreshes the controls. An empty report always ends at index 0.
void PreviewWindow::showPage(int index) {
    index = std::clamp(index, 0, std::max(0, pageCount() - 1));
    if (index == page_ && !view_->image().isNull()) {
        // Nothing to render, but the page box may hold another number than the page shown and is
        // set back.
        updateControls();
        return;
    }
    page_ = index;
    updatePage();
    // A new page starts at its top, not where the previous one was scrolled to.
    scroll_->verticalScrollBar()->setValue(0);
}

// Serves the zoom box and direct callers alike. When the call comes from the box, its index
// already matches; otherwise the box is moved to the new zoom.
void PreviewWindow::setZoom(Zoom zoom) {
    zoom_ = zoom;
    const int i = zoomBox_->findData(static_cast<int>(zoom));
    if (i >= 0 && zoomBox_->currentIndex() != i) {
        // Without the blocker, moving the box would emit its signal and run setZoom, and so the
        // rendering, a second time.
        QSignalBlocker block(zoomBox_);
        zoomBox_->setCurrentIndex(i);
    }
    updatePage();
}

double PreviewWindow::pixelsPerMm() const {
    const double actual = logicalDpiX() / 25.4;
    if (pages_->pages.empty()) return actual;
    const report::PreparedPage& p = pages_->pages[static_cast<size_t>(page_)];
    // The maximum viewport size is the one without scroll bars, so the scale doesn't depend on
    // whether they happen to be visible and can't flip back and forth with them.
    const QSize room = scroll_->maximumViewportSize() - QSize(2 * kPageMargin, 2 * kPageMargin);
    // The page width leaves room for the vertical scroll bar that its height then needs.
    const int bar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    switch (zoom_) {
    case Zoom::PageWidth:
        return std::max(0.5, (room.width() - bar) / p.width);
    case Zoom::WholePage:
        return std::max(0.5, std::min(room.width() / p.width, room.height() / p.height));
    case Zoom::Actual:
        break;
    }
    return actual;
}

double PreviewWindow::devicePixelRatio() const {
    return std::max(1.0, devicePixelRatioF());
}

// Returns a null image for an index outside the report. The scale comes from the page on show,
// also when another index is asked for. Images are shared on copy, so the caller and the cache
// hold the same pixels.
QImage PreviewWindow::pageImage(int index) {
    if (index < 0 || index >= pageCount()) return {};
    const double dpr = devicePixelRatio();
    const double scale = pixelsPerMm() * dpr;
    const report::PreparedPage& p = pages_->pages[static_cast<size_t>(index)];
    const int width = std::max(1, static_cast<int>(std::lround(p.width * scale)));
    // The width in device pixels stands for the scale: a zoom or window size that gives another
    // width misses the cache and renders anew.
    const std::pair<int, int> key{index, width};
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (it->first == key) {
            // Moves the hit to the front without copying it. The list thus runs from most to least
            // recently used, and dropping the back removes the page unused for longest.
            cache_.splice(cache_.begin(), cache_, it);
            return it->second;
        }
    QImage image = renderPageImage(p, scale);
    // Set after rendering, so the extra pixels add sharpness and not size: at a ratio of 1.5, 1191
    // pixels show as 794.
    image.setDevicePixelRatio(dpr);
    cache_.emplace_front(key, image);
    if (cache_.size() > kCachedImages) cache_.pop_back();
    return image;
}

void PreviewWindow::updatePage() {
    view_->setImage(pageImage(page_));
    updateControls();
}

// With one page or none, all four buttons are disabled, since neither page_ > 0 nor page_ + 1 < n
// holds.
void PreviewWindow::updateControls() {
    const int n = pageCount();
    first_->setEnabled(page_ > 0);
    previous_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < n);
    last_->setEnabled(page_ + 1 < n);
    // The box would otherwise report the new value as a choice of the user and call showPage
    // again.
    QSignalBlocker block(pageBox_);
    pageBox_->setValue(page_ + 1);
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The two fitted zooms depend on the window's size and need a new image; the 100 % one
    // doesn't.
    if (zoom_ != Zoom::Actual) updatePage();
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(page_ + 1);
        return;
    case Qt::Key_PageUp:
        showPage(page_ - 1);
        return;
    case Qt::Key_Home:
        showPage(0);
        return;
    case Qt::Key_End:
        showPage(pageCount() - 1);
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Adds the kind's extension only where the name has none: "ventas" becomes "ventas.pdf", while
// "ventas.v2" stays as it is. Returns the paths the exporter reports, and lets its exceptions
// through to the caller.
std::vector<fs::path> PreviewWindow::exportTo(ExportKind kind, const std::string& path) {
    fs::path target = path;
    if (target.extension().empty()) target += std::string(".") + extensionOf(kind);
    switch (kind) {
    case ExportKind::Pdf:
        return report::exportPdf(*pages_, exports_.pdf, target);
    case ExportKind::Rtf:
        return report::exportRtf(*pages_, exports_.rtf, target);
    case ExportKind::Bmp:
        break;
    }
    return report::exportBmp(*pages_, exports_.bmp, target);
}

// A file name from the title, or from the name when the title is empty. Characters that would
// split it into folders or a drive become dashes: "Ventas 01/02" gives "Ventas 01-02".
std::string PreviewWindow::fileStem() const {
    std::string stem = pages_->title.empty() ? pages_->name : pages_->title;
    for (char& c : stem)
        if (c == '/' || c == '\\' || c == ':') c = '-';
    return stem;
}

std::string PreviewWindow::outputFolder() {
    try {
        return fs::absolute(vcl::OutputFolder()).string();
    } catch (const std::exception&) {
        // The dialogs still need a folder to start in, so a failure falls back to the current one.
        return fs::current_path().string();
    }
}

void PreviewWindow::exportWithDialog(ExportKind kind) {
    const char* ext = extensionOf(kind);
    const QString filter = kind == ExportKind::Pdf   ? "Archivo PDF (*.pdf)"
                           : kind == ExportKind::Rtf ? "Documento RTF (*.rtf)"
                                                     : "Imagen BMP (*.bmp)";
    QFileDialog dialog(this, "Exportar", qstr(outputFolder()), filter);
    dialog.setObjectName("PreviewSaveDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(ext);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(qstr(fileStem() + "." + ext));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::string path = dialog.selectedFiles().front().toUtf8().toStdString();
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::vector<fs::path> files = exportTo(kind, path);
        // The wait cursor covers the writing alone and is gone before the files are handed over.
        QApplication::restoreOverrideCursor();
        for (const fs::path& f : files)
            vcl::HandOverFile(f.string(), vcl::THandOverKind::Export);
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        QMessageBox::critical(this, windowTitle(), qstr(e.what()));
    }
}

void PreviewWindow::print() {
    if (pages_->pages.empty()) return;
    QPrinter printer(QPrinter::HighResolution);
    const report::PreparedPage& first = pages_->pages.front();
    printer.setDocName(qstr(pages_->title.empty() ? pages_->name : pages_->title));
    // The size is always given upright and the orientation set apart: a page of 297 by 210 mm
    // becomes 210 by 297 plus Landscape.
    printer.setPageSize(
        QPageSize(QSizeF(std::min(first.width, first.height), std::max(first.width, first.height)),
                  QPageSize::Millimeter));
    printer.setPageOrientation(first.width > first.height ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName("PreviewPrintDialog");
    dialog.setWindowTitle("Imprimir");
    dialog.setMinMax(1, pageCount());
    // Printing to a file proposes it in the output folder, as the exports do.
    if (auto* file = dialog.findChild<QLineEdit*>("filename"))
        file->setText(qstr((fs::path(outputFolder()) / (fileStem() + ".pdf")).string()));
    if (dialog.exec() != QDialog::Accepted) return;
    // Read before printing, because the printer's output name is replaced by the temporary one
    // below. It stays empty for a real printer.
    const QString toFile = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    try {
        if (toFile.isEmpty()) {
            printTo(printer);
            return;
        }
        // The file is written under a temporary name and takes its name once complete.
        rtl::PendingFile file(toFile.toUtf8().toStdString());
        file.WriteByName([&](const std::string& temp) {
            printer.setOutputFileName(qstr(temp));
            printTo(printer);
        });
        // Reached only when printTo returned without throwing, so an interrupted printout is
        // neither renamed nor handed over.
        file.Replace();
        vcl::HandOverFile(file.FinalPath(), vcl::THandOverKind::Printout);
    } catch (const std::exception& e) {
        QMessageBox::critical(this, windowTitle(), qstr(e.what()));
    }
}

void PreviewWindow::printTo(QPrinter& printer) {
    if (pages_->pages.empty()) return;
    // Puts the origin at the paper's corner instead of the printable area's, as the prepared page
    // includes its own margins.
    printer.setFullPage(true);
    int from = printer.fromPage(), to = printer.toPage();
    // The printer reports 0 when no range was chosen, which means the whole report.
    if (from <= 0 || to <= 0) {
        from = 1;
        to = pageCount();
    }
    printPages(printer, from, to);
}

// Prints pages from to to, counted from 1 and both included. With 10 pages, 3 to 99 prints 3 to
// 10, and 8 to 4 prints page 8 alone. Failures of the device are thrown, and print shows them in a
// message box.
void PreviewWindow::printPages(QPagedPaintDevice& device, int from, int to) {
    if (pages_->pages.empty()) return;
    from = std::clamp(from, 1, pageCount());
    to = std::clamp(to, from, pageCount());
    auto layoutOf = [](const report::PreparedPage& p) {
        return QPageLayout(QPageSize(QSizeF(std::min(p.width, p.height), std::max(p.width, p.height)),
                                     QPageSize::Millimeter),
                           p.width > p.height ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    };
    // Caps the image's resolution, not the printer's. At 300 dpi a page of 210 by 297 mm takes
    // 2480 by 3508 pixels, about 35 MB; at 1200 dpi it would take 16 times as much.
    const double dpi = std::min(device.logicalDpiX(), kPrintDpi);
    QPainter painter;
    rtl::Progress progress("Imprimiendo", to - from + 1);
    for (int i = from; i <= to; ++i) {
        // Passes the number of pages already finished: 0 before the first, 1 before the second.
        progress.Step(i - from);
        const report::PreparedPage& p = pages_->pages[static_cast<size_t>(i - 1)];
        // Must come before begin or newPage, since a layout applies to the page started next. This
        // lets upright and landscape pages mix in one job.
        device.setPageLayout(layoutOf(p));
        if (i == from) {
            if (!painter.begin(&device)) throw rtl::Exception("No se pudo iniciar la impresión");
        } else if (!device.newPage()) {
            throw rtl::Exception("No se pudo pasar a la página siguiente de la impresión");
        }
        const QImage image = renderPageImage(p, dpi / 25.4);
        // Stretches the image over the whole sheet, whatever its resolution; the device's size is
        // read per page because it follows the layout just set.
        painter.drawImage(QRectF(0, 0, device.width(), device.height()), image);
    }
    // Ended explicitly because the painter's destructor would swallow a failure, and print would
    // then take the file as complete.
    if (!painter.end()) throw rtl::Exception("No se pudo terminar la impresión");
}

} // namespace screen
