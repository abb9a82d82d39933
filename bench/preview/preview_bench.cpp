// Times the comparative report from the click on "Preliminar" to page 1 painted in the preview window,
// beside the headless click that writes the whole report as a PDF, on the same generated data (1,000
// employees, 40 concepts, 24 months). The two clicks alternate, run after run; the ratio of the
// medians must be at most 1.2.
//
//   preview_bench [--runs N]
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/DQelvan.h"
#include "platform/os/library.h"
#include "platform/report/output.h"
#include "platform/screen/preview_sink.h"
#include "platform/screen/preview_window.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/handover.h"
#include "selection/UQelvan.h"
#include "server/app_server.h"
#include "server/init_database.h"
#include "server/settings.h"
#include "shell/CQelvan.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

screen::PreviewWindow* openPreview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<screen::PreviewWindow*>(w); p && p->isVisible()) return p;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qargc = 1;
    char name[] = "preview_bench";
    char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);

    const fs::path dir = fs::temp_directory_path() / ("preview-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "home" / "Version");
    setenv("TOLVEX_HOME", (dir / "home").c_str(), 1);
    setenv("TOLVEX_HOSTLIB_DIR", os::ExecutableFolder().c_str(), 1);
    const fs::path out = dir / "out";
    fs::create_directories(out);
    vcl::SetOutputFolder(out.string());
    report::setOutputFolder(out);

    server::InitOptions o;
    o.engine = "sqlite";
    o.database = (dir / "bench.db").string();
    o.settingsPath = (dir / "server.json").string();
    o.demo.companies = 2;
    o.demo.employeesPerCompany = 500;
    o.demo.concepts = 40;
    o.demo.months = 24;
    o.demo.secret = "demo";
    const server::ServerSettings settings = server::InitDatabase(o);
    server::RegisterInProcessServer(settings);
    vcl::SetDialogAnswerer([](const vcl::TDialogRequest& r) {
        vcl::TDialogAnswer a;
        a.Button = r.DefaultButton.empty() ? (r.Buttons.empty() ? "OK" : r.Buttons.front()) : r.DefaultButton;
        return a;
    });
    report::setAnnouncer([](const std::string&) {});
    vcl::SetFileReceiver([](const std::string&, vcl::THandOverKind) {});

    const std::u16string protocol = u"LOCAL", login1 = u"bench", host = u"localhost", user = u"ADMIN",
                         secret = u"demo", permissions = u"2ASSSSS", filter = u"",
                         version = u"1.0;01/01/2025";
    VQuLoadDllW(0, protocol.c_str(), login1.c_str(), host.c_str(), user.c_str(), secret.c_str(),
                permissions.c_str(), filter.c_str(), version.c_str());
    if (!FrmQelvan || !DtmQelvan) {
        std::cerr << "the program did not open\n";
        return 1;
    }
    TFrmQelvan& f = *FrmQelvan;
    f.cmbEmpresa->SetItemIndex(f.cmbEmpresa->IndiceDeCodigo("2"));
    f.cmbEmpresa->OnChange(f.cmbEmpresa);
    f.CmbBoxTabla->SetItemIndex(1);
    f.CmbBoxTabla->OnChange(f.CmbBoxTabla);
    f.EdtFecIni1->SetText("01/11/2024");
    f.EdtFecFin1->SetText("30/11/2024");
    f.EdtFecIni2->SetText("01/12/2024");
    f.EdtFecFin2->SetText("31/12/2024");
    f.EdtTitulo->SetText("Comparativo noviembre - diciembre 2024");

    std::vector<double> headless, onScreen;
    size_t pages = 0;
    for (int r = 0; r < runs; ++r) {
        // Headless: the click prepares the report and writes its PDF.
        f.DBQbe1->QbeRun();
        auto a = Clock::now();
        f.BitBtnPrelimin->Click();
        auto b = Clock::now();
        headless.push_back(seconds(a, b));
        pages = DtmQelvan->frxRptQelvan->Report.preparedReport().pages.size();

        // On screen: the click prepares the report and opens the preview, which paints page 1.
        screen::registerPreviewWindow();
        f.DBQbe1->QbeRun();
        a = Clock::now();
        f.BitBtnPrelimin->Click();
        screen::PreviewWindow* preview = openPreview();
        if (!preview) {
            std::cerr << "the click opened no preview\n";
            return 1;
        }
        QElapsedTimer limit;
        limit.start();
        while (preview->paintCount() == 0 && limit.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        b = Clock::now();
        if (preview->paintCount() == 0) {
            std::cerr << "the preview never painted page 1\n";
            return 1;
        }
        onScreen.push_back(seconds(a, b));
        screen::unregisterPreviewWindow();
    }
    VQuUnLoadDll();
    server::UnregisterInProcessServer(settings);
    fs::remove_all(dir);

    const double th = median(headless), ts = median(onScreen);
    std::cout << "pages: " << pages << "\n";
    std::cout << "headless, click to PDF: " << th << " s (median of " << runs << ")\n";
    std::cout << "screen, click to page 1 painted: " << ts << " s (median of " << runs << ")\n";
    std::cout << "ratio: " << ts / th << " (limit 1.2)\n";
    return ts / th <= 1.2 ? 0 : 1;
}
