// "Preliminar" on screen: the program's preview opens the preview window with the prepared pages of
// the report, captioned with the application's title and without minimise or maximise buttons, and
// its export writes the same pages as a PDF.
#include <gmock/gmock.h>

#include <QAction>
#include <QFileDialog>

#include "platform/report/output.h"
#include "platform/screen/preview_sink.h"
#include "platform/screen/preview_window.h"
#include "tests/platform/screen/preview_fixture.h"
#include "tests/selection/programa_fixture.h"

using namespace programa_test;
using namespace preview_test;
namespace fs = std::filesystem;

namespace {

// Registering through a static initialiser puts the environment in place before any test runs, and
// GoogleTest owns the object. Environments are torn down in the reverse of their order of
// registration, so the databases below are dealt with while the QApplication still exists.
[[maybe_unused]] ::testing::Environment* const qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
[[maybe_unused]] ::testing::Environment* const dropDemoDbs =
    ::testing::AddGlobalTestEnvironment(new DropDemoDbs);

// Finds the window by its type, so the test needs no pointer from the program. The visibility
// check passes over a preview that is hidden but not yet destroyed; null means none is open.
screen::PreviewWindow* openPreview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<screen::PreviewWindow*>(w); p && p->isVisible()) return p;
    return nullptr;
}

// Keeps the order of the items on the page, so two pages can be compared with a plain ==. Hidden
// items, empty texts and other kinds of item are left out.
std::vector<std::string> pageTexts(const report::PreparedPage& page) {
    std::vector<std::string> out;
    for (const report::PageItem& it : page.items)
        if (it.visible && it.kind == report::ItemKind::Text && !it.text.empty())
            out.push_back(it.plainText());
    return out;
}

class PreviewProgram : public Programa {
protected:
    void SetUp() override {
        Programa::SetUp();
        // A skip or fatal failure in the base only returns from the base's own SetUp, so it has to
        // be asked for here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        screen::registerPreviewWindow();
        // The process id and the engine's name keep parallel runs and the two instances out of
        // each other's folder.
        dir =
            fs::temp_directory_path() / ("preview-program-" + std::to_string(::getpid()) + "-" + GetParam());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The preview is closed before the program it shows is taken down. A test that ran to its
        // end has already unregistered once, so this call must stand being repeated.
        screen::unregisterPreviewWindow();
        fs::remove_all(dir);
        Programa::TearDown();
    }
    fs::path dir;
};

TEST_P(PreviewProgram, PreliminarOpensThePreviewWithThePagesOfTheReport) {
    elegirEmpresa("2");
    form().CmbBoxTabla->SetItemIndex(1);
    form().CmbBoxTabla->OnChange(form().CmbBoxTabla);
    form().rbComparativo->SetChecked(true);
    form().EdtFecIni1->SetText("01/11/2024");
    form().EdtFecFin1->SetText("30/11/2024");
    form().EdtFecIni2->SetText("01/12/2024");
    form().EdtFecFin2->SetText("31/12/2024");
    form().EdtTitulo->SetText("Comparativo noviembre - diciembre 2024");
    form().DBQbe1->QbeRun();
    form().BitBtnPrelimin->UserClick();
    ASSERT_TRUE(errorsShown().empty()) << errorsShown().front().message;

    screen::PreviewWindow* preview = openPreview();
    ASSERT_NE(preview, nullptr);
    // Painting needs the event loop, so a window just shown may have a paint count of zero.
    ASSERT_TRUE(waitFor([&] { return preview->paintCount() > 0; }));
    EXPECT_EQ(preview->currentPage(), 0);

    const report::PreparedReport& prepared = dm().frxRptQelvan->Report.preparedReport();
    ASSERT_FALSE(prepared.pages.empty());
    EXPECT_EQ(preview->pageCount(), static_cast<int>(prepared.pages.size()));
    EXPECT_EQ(preview->windowTitle().toStdString(), vcl::Application().Title);
    EXPECT_FALSE(preview->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(preview->windowFlags() & Qt::WindowMaximizeButtonHint);
    const std::vector<std::string> texts = pageTexts(preview->pages().pages[0]);
    EXPECT_EQ(texts, pageTexts(prepared.pages[0]));
    EXPECT_THAT(texts, ::testing::IsSupersetOf({"INDUSTRIAS DEL VALLE S.A.S.",
                                                "Comparativo noviembre - diciembre 2024", "Página: 1",
                                                "TolveX: VQelvan"}));

    // The export from the preview writes those pages.
    const fs::path pdf = dir / "comparativo.pdf";
    // This only schedules the answer, so it must come before the trigger: the save dialog holds up
    // that call until the handler has typed the name.
    onNextModal([&](QWidget& w) {
        auto* d = qobject_cast<QFileDialog*>(&w);
        ASSERT_NE(d, nullptr);
        typeFileName(*d, pdf.string());
    });
    preview->findChild<QAction*>("PreviewExportPdf")->trigger();
    const std::string info = commandOutput("pdfinfo '" + pdf.string() + "'");
    EXPECT_THAT(info, ::testing::ContainsRegex("Pages: +" + std::to_string(prepared.pages.size()))) << info;
    EXPECT_THAT(commandOutput("pdftotext -f 1 -l 1 '" + pdf.string() + "' -"),
                ::testing::HasSubstr("INDUSTRIAS DEL VALLE S.A.S."));

    // Closing the program closes its preview.
    screen::unregisterPreviewWindow();
    EXPECT_EQ(openPreview(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Motores, PreviewProgram, ::testing::Values("SQLITE", "PG"));

} // namespace
