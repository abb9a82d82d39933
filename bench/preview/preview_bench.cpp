// Times the comparative report from the click on "Preliminar" to page 1 painted in the preview window,
// beside the headless click that writes the whole report as a PDF, on the same generated data. The two
// clicks take turns, run after run; the ratio of the medians must be at most 1.2. Both clicks must show
// the same pages.
//
//   preview_bench [--engine sqlite|pg] [--employees N] [--runs N] [--keep DIR]
#include <QApplication>
#include <QElapsedTimer>
#include <iomanip>
#include <iostream>

#include "bench/common/program.h"
#include "platform/report/output.h"
#include "platform/screen/preview_sink.h"
#include "platform/screen/preview_window.h"

namespace {

constexpr double kRatioTarget = 1.2;

screen::PreviewWindow* openPreview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<screen::PreviewWindow*>(w); p && p->isVisible()) return p;
    return nullptr;
}

int benchmark(const bench::Options& o) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int qargc = 1;
    static char name[] = "preview_bench";
    static char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);

    bench::Database db(o, "preview");
    const server::ServerSettings settings = db.open();
    const bench::Intervals d = bench::Intervals::LastTwoMonths(o.months);
    bench::Program program(settings, db.dir());
    report::setOutputFolder(program.out());
    report::setAnnouncer([](const std::string&) {});
    program.fill(2, 1, d, "Comparativo de los dos últimos meses");
    TFrmQelvan& f = program.form();
    const report::Report& comparative = program.data().frxRptQelvan->Report;

    std::vector<double> headless, onScreen;
    size_t pages = 0;
    for (int r = 0; r < o.runs; ++r) {
        // Headless: the click prepares the report and writes its PDF.
        f.DBQbe1->QbeRun();
        headless.push_back(bench::timed([&] { f.BitBtnPrelimin->Click(); }));
        pages = comparative.preparedReport().pages.size();
        if (pages == 0) throw std::runtime_error("the headless click prepared no page");

        // On screen: the click prepares the report and opens the preview, which paints page 1.
        screen::registerPreviewWindow();
        f.DBQbe1->QbeRun();
        int shownPages = 0;
        onScreen.push_back(bench::timed([&] {
            f.BitBtnPrelimin->Click();
            screen::PreviewWindow* preview = openPreview();
            if (!preview) throw std::runtime_error("the click opened no preview");
            QElapsedTimer limit;
            limit.start();
            while (preview->paintCount() == 0 && limit.elapsed() < 30000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (preview->paintCount() == 0) throw std::runtime_error("the preview never painted page 1");
            shownPages = preview->pageCount();
        }));
        screen::unregisterPreviewWindow();
        if (static_cast<size_t>(shownPages) != pages)
            throw std::runtime_error("the preview shows " + std::to_string(shownPages) + " pages, the PDF " +
                                     std::to_string(pages));
    }

    const double th = bench::median(headless), ts = bench::median(onScreen), ratio = ts / th;
    std::cout << std::fixed << std::setprecision(3);
    std::cout << "engine: " << o.engine << ", " << o.employees << " employees per company; pages: " << pages
              << "\n";
    std::cout << "headless, click to PDF: " << th << " s (median of " << o.runs << ")\n";
    std::cout << "screen, click to page 1 painted: " << ts << " s (median of " << o.runs << ")\n";
    std::cout << std::setprecision(2) << "ratio: " << ratio << " (target at most " << kRatioTarget << ")\n";
    return bench::verdict(ratio <= kRatioTarget);
}

} // namespace

int main(int argc, char** argv) {
    return bench::run([&] { return benchmark(bench::parseOptions(argc, argv)); });
}
