// The preview window on real widgets and real events: navigation, the three zooms, the pages drawn
// from the page model, exports through the save dialog, the printout and the progress of long work.
#include <gmock/gmock.h>

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPushButton>
#include <QProgressDialog>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/report/output.h"
#include "platform/report/page_model.h"
#include "platform/report/report.h"
#include "platform/rtl/progress.h"
#include "platform/screen/preview_sink.h"
#include "platform/screen/preview_window.h"
#include "platform/screen/screen.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/handover.h"
#include "tests/platform/screen/preview_fixture.h"

using namespace preview_test;
namespace fs = std::filesystem;

namespace {

[[maybe_unused]] ::testing::Environment* const qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Three Letter pages, each with its number in a framed box and a filled rectangle.
std::shared_ptr<const report::PreparedReport> threePages() {
    // Measures are in millimetres. The rectangle's top is 40 + 10 * i, so it lies at 50, 60 and 70
    // on the three pages, and together with the number in the text no two pages look alike.
    auto r = std::make_shared<report::PreparedReport>();
    r->name = "frxPrueba";
    r->title = "Prueba de vista";
    for (int i = 1; i <= 3; ++i) {
        report::PreparedPage p;
        p.width = 215.9;
        p.height = 279.4;
        report::PageItem t;
        t.name = "Numero";
        t.text = "Página " + std::to_string(i) + " de 3";
        t.left = 20;
        t.top = 20;
        t.width = 80;
        t.height = 8;
        t.font.size = 14;
        t.frame.left = t.frame.right = t.frame.top = t.frame.bottom = true;
        p.items.push_back(t);
        report::PageItem box;
        box.kind = report::ItemKind::Rectangle;
        box.left = 20;
        box.top = 40 + 10 * i;
        box.width = 100;
        box.height = 30;
        box.fill = 0x3366CC;
        p.items.push_back(box);
        r->pages.push_back(std::move(p));
    }
    return r;
}

// Gives each test a folder of its own and a preview of the three pages already on screen. The
// fixture owns the window and deletes it before removing the folder.
class PreviewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("preview-window-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        report::PreviewForm form;
        form.caption = "CQelvan";
        // With the system menu as the only icon, the window should have a close button but neither
        // minimise nor maximise.
        form.borderIcons = {report::BorderIcon::SystemMenu};
        window = new screen::PreviewWindow(threePages(), form, {});
        // Set before show, so that the very first paint is recorded too.
        window->onPagePainted = [this](int page) { painted.push_back(page); };
        window->show();
        // A fatal failure here skips the test's body, but TearDown still runs and frees the
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override {
        delete window;
        fs::remove_all(dir);
    }
    // Gives the widget the bar made for an action, so that tests can click it with the mouse in
    // place of triggering the action. Null if the action or the bar isn't found, or if the action
    // isn't on the bar.
    QWidget* toolButton(const char* action) {
        auto* a = window->findChild<QAction*>(action);
        auto* bar = window->findChild<QToolBar*>("PreviewToolBar");
        return a && bar ? bar->widgetForAction(a) : nullptr;
    }

    fs::path dir;
    screen::PreviewWindow* window = nullptr;
    // Page indexes from 0, in the order they were painted. Tests clear it to wait for a fresh
    // paint.
    std::vector<int> painted;
};

TEST_F(PreviewWindowTest, CaptionAndBorderIconsComeFromTheForm) {
    EXPECT_EQ(window->windowTitle(), "CQelvan");
    const Qt::WindowFlags f = window->windowFlags();
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window->objectName(), "PreviewWindow");
}

TEST_F(PreviewWindowTest, EveryToolOfTheBarIsInSightOnASmallScreen) {
    // The window as it opens on an 800 by 600 screen, and made as narrow as it goes.
    auto* bar = window->findChild<QToolBar*>("PreviewToolBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_LE(window->minimumWidth(), 720);
    for (int width : {720, 400}) {
        SCOPED_TRACE(width);
        window->resize(width, 540);
        // A resize below the minimum stops at the minimum. With a minimum of 650, for example, the
        // two passes would expect 720 and 650.
        const int expected = std::max(width, window->minimumWidth());
        ASSERT_TRUE(waitFor([&] { return window->width() == expected; }));
        // Lets the bar lay itself out for the new width before its geometry is read.
        QCoreApplication::processEvents();
        // Qt's tool bar shows this button when its actions don't fit, and moves the rest into a
        // menu behind it. It may not exist at all, hence the null check.
        auto* extension = bar->findChild<QWidget*>("qt_toolbar_ext_button");
        EXPECT_TRUE(!extension || !extension->isVisible());
        for (QAction* a : bar->actions()) {
            if (a->isSeparator()) continue;
            QWidget* w = bar->widgetForAction(a);
            ASSERT_NE(w, nullptr) << a->objectName().toStdString();
            EXPECT_TRUE(w->isVisible()) << a->objectName().toStdString();
            // A widget can count as visible and still be cut off at the bar's edge, so its whole
            // rectangle must lie inside.
            EXPECT_TRUE(bar->rect().contains(w->geometry())) << a->objectName().toStdString();
        }
        for (const char* name : {"PreviewZoom", "PreviewPageNumber"})
            EXPECT_TRUE(window->findChild<QWidget*>(name)->isVisible()) << name;
    }
}

TEST_F(PreviewWindowTest, KeysAndButtonsMoveThroughThePages) {
    ASSERT_EQ(window->pageCount(), 3);
    EXPECT_EQ(window->currentPage(), 0);
    ASSERT_TRUE(waitFor([&] { return !painted.empty(); }));
    EXPECT_EQ(painted.front(), 0);
    auto* total = window->findChild<QLabel*>("PreviewPageTotal");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->text().trimmed(), "de 3");

    // The steps run in order and each starts from the page the one before left. The page is an
    // index from 0.
    struct Step {
        std::function<void()> act;
        int page;
    };
    // Both helpers return a lambda that holds its key or name by value, since it runs only later,
    // in the loop over the steps.
    auto key = [&](Qt::Key k) { return [this, k] { QTest::keyClick(window, k); }; };
    auto click = [&](const char* action) {
        return [this, action] {
            QWidget* b = toolButton(action);
            ASSERT_NE(b, nullptr) << action;
            QTest::mouseClick(b, Qt::LeftButton);
        };
    };
    // From page 0 the walk is 1, 2, 2, 0, 0, 1, 2, 1, 0. The second 2 and the second 0 show that
    // moving past either end stays on the last or first page.
    const Step steps[] = {
        {key(Qt::Key_PageDown), 1}, {key(Qt::Key_End), 2},         {key(Qt::Key_PageDown), 2},
        {key(Qt::Key_Home), 0},     {key(Qt::Key_PageUp), 0},      {click("PreviewNext"), 1},
        {click("PreviewLast"), 2},  {click("PreviewPrevious"), 1}, {click("PreviewFirst"), 0},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(window->currentPage(), s.page);
    }
    EXPECT_FALSE(toolButton("PreviewFirst")->isEnabled());
    EXPECT_TRUE(toolButton("PreviewNext")->isEnabled());

    // A page number typed into the box.
    auto* box = window->findChild<QSpinBox*>("PreviewPageNumber");
    ASSERT_NE(box, nullptr);
    box->setFocus();
    // Selecting the old number makes the typed 3 replace it; otherwise the digit would be added to
    // what is there. The box counts from 1, so 3 is index 2.
    box->selectAll();
    QTest::keyClicks(box, "3");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(window->currentPage(), 2);
    // Only paints from here on count, so the wait can't be met by a page painted earlier.
    painted.clear();
    ASSERT_TRUE(waitFor([&] { return !painted.empty(); }));
    EXPECT_EQ(painted.back(), 2);
}

TEST_F(PreviewWindowTest, ZoomsToPageWidthWholePageAndActualSize) {
    auto* zoom = window->findChild<QComboBox*>("PreviewZoom");
    auto* scroll = window->findChild<QScrollArea*>("PreviewPages");
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(zoom->currentText(), "100 %");
    EXPECT_EQ(window->zoom(), screen::PreviewWindow::Zoom::Actual);
    EXPECT_DOUBLE_EQ(window->pixelsPerMm(), window->logicalDpiX() / 25.4);
    // Kept to the end of the test, where its cache key is compared with that of the image at the
    // same zoom.
    const QImage actual = window->pageImage(0);
    // The page is 8.5 inches wide, so at 96 dots per inch and a device pixel ratio of 1 the image
    // is 816 pixels wide.
    EXPECT_EQ(actual.width(), std::lround(215.9 * window->logicalDpiX() / 25.4 * actual.devicePixelRatio()));

    zoom->setFocus();
    // The zoom is changed by keys on the focused list. Home takes its first entry and each Down
    // the next, so the steps below depend on the order of the entries.
    QTest::keyClick(zoom, Qt::Key_Home); // "Ancho de página"
    EXPECT_EQ(window->zoom(), screen::PreviewWindow::Zoom::PageWidth);
    // The size the viewport has when no scroll bars show, and so the most room a page can get.
    const QSize room = scroll->maximumViewportSize();
    const QImage width = window->pageImage(0);
    const double shownWidth = width.width() / width.devicePixelRatio();
    EXPECT_LE(shownWidth, room.width());
    // The 80 pixels leave room for the margins around the page and a vertical scroll bar.
    EXPECT_GE(shownWidth, room.width() - 80);

    QTest::keyClick(zoom, Qt::Key_Down); // "Página completa"
    EXPECT_EQ(window->zoom(), screen::PreviewWindow::Zoom::WholePage);
    const QImage whole = window->pageImage(0);
    EXPECT_LE(whole.height() / whole.devicePixelRatio(), room.height());
    EXPECT_LE(whole.width() / whole.devicePixelRatio(), room.width());
    // Here the height is what limits the whole page, so it comes out narrower than the page fitted
    // to the width.
    EXPECT_LT(whole.width(), width.width());

    // The whole page follows the window's size.
    window->resize(window->width() / 2, window->height() / 2);
    // The resize reaches the scroll area through events, so they are run before the page is
    // measured again.
    QTest::qWait(20);
    EXPECT_LT(window->pageImage(0).width(), whole.width());

    QTest::keyClick(zoom, Qt::Key_Down); // "100 %"
    EXPECT_EQ(window->zoom(), screen::PreviewWindow::Zoom::Actual);
    // Two QImages have the same cache key only when they share the same data. An equal key means
    // the first image outlived the resize and both other zooms; one drawn again would have another
    // key, even with equal pixels.
    EXPECT_EQ(window->pageImage(0).cacheKey(), actual.cacheKey()) << "the image comes from the cache";
}

// What the screen shows is the page model drawn by the renderer of the PDF, pixel for pixel.
TEST_F(PreviewWindowTest, ThePageOnScreenIsTheRenderersImage) {
    ASSERT_TRUE(waitFor([&] { return !painted.empty(); }));
    QWidget* view = window->findChild<QWidget*>("PreviewPage");
    ASSERT_NE(view, nullptr);
    // Both images are brought to one format, because QImage counts images of different formats as
    // unequal whatever they show.
    const QImage expected = screen::renderPageImage(window->pages().pages[0], window->pixelsPerMm())
                                .convertToFormat(QImage::Format_RGB32);
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The page starts 12 pixels from the left and top of its widget. Cutting it out there leaves
    // the surrounding margin out of the comparison.
    const QImage page = shown.copy(12, 12, expected.width(), expected.height());
    EXPECT_EQ(page, expected);
}

TEST_F(PreviewWindowTest, ExportsThroughTheSaveDialog) {
    struct Case {
        const char* action;
        const char* file; // typed without an extension for the RTF
        // A bitmap holds a single page, so that export writes one file for each, with the page's
        // number added to the typed name.
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"PreviewExportPdf", "vista.pdf", {"vista.pdf"}},
        {"PreviewExportRtf", "vista", {"vista.rtf"}},
        {"PreviewExportBmp", "vista.bmp", {"vista_1.bmp", "vista_2.bmp", "vista_3.bmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const std::string typed = (dir / c.file).string();
        bool dialogSeen = false;
        // The handler may take locals by reference because trigger returns only after the dialog
        // has closed. The flag catches an export that opens no dialog, in which case the handler
        // would never run.
        onNextModal([&](QWidget& w) {
            auto* d = qobject_cast<QFileDialog*>(&w);
            ASSERT_NE(d, nullptr);
            dialogSeen = true;
            EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
            typeFileName(*d, typed);
        });
        window->findChild<QAction*>(c.action)->trigger();
        EXPECT_TRUE(dialogSeen);
        for (const std::string& f : c.written)
            EXPECT_TRUE(fs::exists(dir / f)) << f;
    }
    const std::string info = commandOutput("pdfinfo '" + (dir / "vista.pdf").string() + "'");
    EXPECT_THAT(info, ::testing::ContainsRegex("Pages: +3"));
    EXPECT_THAT(commandOutput("pdftotext -f 2 -l 2 '" + (dir / "vista.pdf").string() + "' -"),
                ::testing::HasSubstr("Página 2 de 3"));
    // The first five characters are enough to tell that the content is RTF and not just the file's
    // name.
    std::ifstream rtf(dir / "vista.rtf");
    std::string head(5, '\0');
    rtf.read(head.data(), 5);
    EXPECT_EQ(head, "{\\rtf");
    // Nothing but the exports in the folder: no temporary file stays behind.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++files;
    // One PDF, one RTF and three bitmaps.
    EXPECT_EQ(files, 5);

    // A cancelled dialog writes nothing.
    onNextModal([](QWidget& w) { static_cast<QDialog&>(w).reject(); });
    window->findChild<QAction*>("PreviewExportPdf")->trigger();
    files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 5);
}

TEST_F(PreviewWindowTest, AnExportThatCannotBeWrittenRaisesAndLeavesNoFile) {
    // A regular file stands where the path needs a folder, so the write fails whatever rights the
    // user has; a read-only folder would not stop root.
    std::ofstream(dir / "archivo") << "x";
    const fs::path blocked = dir / "archivo" / "vista.pdf";
    EXPECT_THROW(window->exportTo(screen::PreviewWindow::ExportKind::Pdf, blocked.string()), std::exception);
    EXPECT_FALSE(fs::exists(blocked));
}

// The printout draws the pages as the screen does, each on paper of its size (a PDF writer stands in for
// the printer the print dialog gives).
TEST_F(PreviewWindowTest, PrintsEveryPageOrTheChosenRange) {
    // First page, last page and number of pages expected. Pages count from 1 and both ends are
    // included, so 2 to 3 gives two. A range past the end is cut: 3 to 9 of three pages prints
    // only the third.
    for (auto [from, to, pages] : {std::tuple{1, 3, 3}, std::tuple{2, 3, 2}, std::tuple{3, 9, 1}}) {
        const fs::path out = dir / ("impreso-" + std::to_string(pages) + ".pdf");
        {
            // The inner block destroys the writer, and so finishes the PDF, before pdfinfo reads
            // it.
            QPdfWriter writer(QString::fromStdString(out.string()));
            window->printPages(writer, from, to);
        }
        const std::string info = commandOutput("pdfinfo '" + out.string() + "'");
        EXPECT_THAT(info, ::testing::ContainsRegex("Pages: +" + std::to_string(pages))) << info;
        // Letter paper is 612 by 792 points. The pattern also takes 611 and 791, for a size
        // rounded on its way from millimetres.
        EXPECT_THAT(info, ::testing::ContainsRegex("Page size: +61[12](\\.[0-9]+)? x 79[12]")) << info;
    }
}

// The texts of a dialog's buttons, without their "&" marks.
QStringList buttonTexts(QWidget& dialog) {
    QStringList texts;
    for (auto* box : dialog.findChildren<QDialogButtonBox*>())
        for (QAbstractButton* b : box->buttons())
            texts << b->text().remove(QLatin1Char('&'));
    return texts;
}

// With the screen, the toolkit's own dialogs speak Spanish; the print dialog proposes a printout to a
// file in the output folder, written there complete and handed over as a printout.
TEST_F(PreviewWindowTest, TheFileAndPrintDialogsAreSpanishAndPrintToAFileInTheOutputFolder) {
    // The Spanish texts come with the registered screen, which the fixture doesn't register by
    // itself. This call and the two below change global state that the end of the test puts back.
    screen::registerScreen();
    vcl::SetOutputFolder(dir.string());
    std::vector<std::pair<std::string, vcl::THandOverKind>> handed;
    // Takes the place of the program's receiver of finished files and notes each path with its
    // kind. The previous one is kept to be restored.
    vcl::TFileReceiver previous = vcl::SetFileReceiver(
        [&](const std::string& path, vcl::THandOverKind kind) { handed.emplace_back(path, kind); });

    QStringList exportButtons, exportLabels;
    onNextModal([&](QWidget& w) {
        exportButtons = buttonTexts(w);
        for (auto* l : w.findChildren<QLabel*>())
            exportLabels << l->text();
        // Rejected once its texts are read, so this export writes nothing and the folder is still
        // empty when the printing starts.
        static_cast<QDialog&>(w).reject();
    });
    window->findChild<QAction*>("PreviewExportPdf")->trigger();
    EXPECT_TRUE(exportButtons.contains("Guardar")) << exportButtons.join(",").toStdString();
    EXPECT_TRUE(exportButtons.contains("Cancelar")) << exportButtons.join(",").toStdString();
    EXPECT_TRUE(exportLabels.contains("Ver en:")) << exportLabels.join(",").toStdString();

    // The proposed name is the report's title with the PDF extension, inside the output folder.
    const fs::path proposed = dir / "Prueba de vista.pdf";
    QStringList printButtons;
    QString printTitle, fileProposed;
    onNextModal([&](QWidget& w) {
        auto* d = qobject_cast<QPrintDialog*>(&w);
        ASSERT_NE(d, nullptr);
        printTitle = d->windowTitle();
        printButtons = buttonTexts(w);
        auto* printers = w.findChild<QComboBox*>("printers");
        ASSERT_NE(printers, nullptr);
        // Printing to a file is the last entry, so counting from the end finds it however many
        // printers the machine has.
        printers->setCurrentIndex(printers->count() - 1); // "Imprimir en archivo (PDF)"
        auto* file = w.findChild<QLineEdit*>("filename");
        ASSERT_NE(file, nullptr);
        fileProposed = file->text();
        d->accept();
    });
    window->findChild<QAction*>("PreviewPrint")->trigger();
    EXPECT_EQ(printTitle, "Imprimir");
    EXPECT_TRUE(printButtons.contains("Imprimir")) << printButtons.join(",").toStdString();
    EXPECT_TRUE(printButtons.contains("Cancelar")) << printButtons.join(",").toStdString();
    EXPECT_EQ(fileProposed.toStdString(), proposed.string());
    EXPECT_THAT(commandOutput("pdfinfo '" + proposed.string() + "'"), ::testing::ContainsRegex("Pages: +3"));
    // Exactly one file was handed over: the cancelled export added none.
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].first, proposed.string());
    EXPECT_EQ(handed[0].second, vcl::THandOverKind::Printout);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 1); // no temporary left beside it

    // The receiver set above refers to a local vector, so it must be replaced before the test
    // returns.
    vcl::SetFileReceiver(std::move(previous));
    vcl::SetOutputFolder("");
    screen::unregisterScreen();
}

// "Imprimir" on screen: with a printer the job goes to it and the status panel (the application's
// hint) says so; without one a Spanish message says there is none and names the PDF written instead.
TEST(PrintOnScreen, APrinterTakesTheJobAndWithoutOneAMessageNamesThePdf) {
    const fs::path dir = fs::temp_directory_path() / ("print-screen-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    screen::registerPreviewWindow();
    // The folder was removed and is not made again here, so its existence later tells whether the
    // sink wrote anything into it.
    report::setOutputFolder(dir);
    report::setAnnouncer([](const std::string&) {});
    std::vector<vcl::TDialogRequest> shown;
    // Answers each dialog request in code and records it, so no modal window opens and the message
    // can be read afterwards.
    vcl::TDialogAnswerer answerer = vcl::SetDialogAnswerer([&](const vcl::TDialogRequest& r) {
        shown.push_back(r);
        return vcl::TDialogAnswer{"OK", "", 0};
    });
    report::Report r;
    report::PreparedReport prepared = *threePages();

    std::string sentTo;
    report::setDefaultPrinterQuery([] { return std::optional<std::string>("Oficina 2"); });
    // Stands in for the system's print command and keeps only the printer's name, so no job leaves
    // the test.
    report::setPrintCommand([&](const std::string& printer, const std::string&, const fs::path&) { sentTo = printer; });
    report::printSink()(r, prepared);
    EXPECT_EQ(sentTo, "Oficina 2");
    EXPECT_EQ(vcl::Application().Hint(), "El reporte se envió a la impresora Oficina 2.");
    EXPECT_TRUE(shown.empty());
    // With a printer, no PDF is left in the output folder; the folder isn't even created.
    EXPECT_FALSE(fs::exists(dir));

    // An empty optional means there is no printer, which sends the same sink down its other path:
    // a PDF in the output folder and a message.
    report::setDefaultPrinterQuery([] { return std::nullopt; });
    report::printSink()(r, prepared);
    ASSERT_EQ(shown.size(), 1u);
    std::vector<fs::path> written;
    for (const auto& e : fs::directory_iterator(dir))
        written.push_back(e.path());
    ASSERT_EQ(written.size(), 1u);
    // The file's name isn't known beforehand, so the expected text is built from the one file
    // found. The carriage return separates the message's two sentences.
    EXPECT_EQ(shown[0].Text, "No hay ninguna impresora instalada.\rEl reporte se guardó en el archivo PDF " +
                                 written[0].string());
    EXPECT_EQ(shown[0].Icon, "warning");

    // The answerer and the print command refer to locals of this test, so they must be gone before
    // it returns. The rest is reset so that later tests don't find this one's settings.
    vcl::SetDialogAnswerer(std::move(answerer));
    report::setDefaultPrinterQuery({});
    report::setPrintCommand({});
    report::setAnnouncer({});
    report::setOutputFolder("tolvex-out");
    vcl::Application().SetHint("");
    screen::unregisterPreviewWindow();
    fs::remove_all(dir);
}

// Long work keeps the screen's events flowing and shows its progress, under the application's title;
// when it ends the progress window is gone.
TEST(PreviewProgress, LongWorkShowsProgressAndKeepsEventsFlowing) {
    screen::registerPreviewWindow();
    int ticks = 0;
    QTimer timer;
    // The timer fires only while events are processed, so the ticks counted during the loop show
    // that Step lets the event loop run.
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    vcl::Application().Title = "Reporte de prueba";
    bool shown = false;
    QString title;
    {
        // The block sets the length of the work: the destructor ends it, and the checks after the
        // block see the state that leaves.
        rtl::Progress work("Preparando el reporte");
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
        for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // The number changes every 50 turns: 1 for i from 0 to 49, 2 from 50 to 99. Each turn
            // sleeps at least 2 ms, so 800 ms gives at most about 400 turns and step 8.
            work.Step(i / 50 + 1);
            // The progress window is looked for both as a child of the application and among the
            // top-level windows. Having been seen once is enough, as it need not be there from the
            // first step.
            if (auto* d = qApp->findChild<QProgressDialog*>()) shown = shown || d->isVisible();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "ProgressDialog" && w->isVisible()) {
                    shown = true;
                    title = w->windowTitle();
                }
        }
    }
    vcl::Application().Title.clear();
    EXPECT_EQ(title, "Reporte de prueba");
    timer.stop();
    EXPECT_TRUE(shown);
    // At most about 80 ticks fit into 800 ms at 10 ms each. Asking for more than 10 leaves room
    // for a slow machine, yet fails if events run only now and then.
    EXPECT_GT(ticks, 10);
    // Objects given to deleteLater go only when this event is delivered, and no event loop is
    // running here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == "ProgressDialog" && w->isVisible());
    // An override cursor set during the work must have been taken back, or it would stay over the
    // whole application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    screen::unregisterPreviewWindow();
}

} // namespace
