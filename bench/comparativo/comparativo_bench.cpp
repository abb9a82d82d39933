// Times the comparative report from the click on "Preliminar" to the written PDF, and the selection's
// own statement run directly on the same database, on generated data of 1,000 employees (two
// companies of 500), 40 concepts and 24 months. Prints both times and their ratio.
//
//   comparativo_bench [--runs N] [--keep DIR]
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
#include "platform/data/params.h"
#include "platform/os/library.h"
#include "platform/report/output.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"
#include "platform/runtime/yprovider.h"
#include "platform/sql/connection.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/handover.h"
#include "selection/UQelvan.h"
#include "server/app_server.h"
#include "server/demo_data.h"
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

} // namespace

int main(int argc, char** argv) {
    int runs = 3;
    fs::path dir = fs::temp_directory_path() / ("comparativo-bench-" + std::to_string(::getpid()));
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--keep") && i + 1 < argc) {
            dir = argv[++i];
            keep = true;
        }
    }
    fs::create_directories(dir / "home" / "Version");
    setenv("TOLVEX_HOME", (dir / "home").c_str(), 1);
    setenv("TOLVEX_HOSTLIB_DIR", os::ExecutableFolder().c_str(), 1);
    const fs::path out = dir / "out";
    fs::create_directories(out);
    vcl::SetOutputFolder(out.string());

    server::ServerSettings settings;
    const fs::path db = dir / "bench.db";
    const auto t0 = Clock::now();
    if (keep && fs::exists(dir / "server.json")) {
        settings = server::ReadServerSettings((dir / "server.json").string());
    } else {
        server::InitOptions o;
        o.engine = "sqlite";
        o.database = db.string();
        o.settingsPath = (dir / "server.json").string();
        o.demo.companies = 2;
        o.demo.employeesPerCompany = 500;
        o.demo.concepts = 40;
        o.demo.months = 24;
        o.demo.secret = "demo";
        settings = server::InitDatabase(o);
    }
    std::cout << "data ready in " << seconds(t0, Clock::now()) << " s\n";

    sql::TConnection direct;
    direct.Connect(server::DatabaseConnectionSettings(settings));
    std::cout << "payroll rows: " << direct.Query("SELECT COUNT(*) FROM NM_ACUMU").rows[0][0].AsInteger()
              << "\n";

    server::RegisterInProcessServer(settings);
    vcl::SetDialogAnswerer([](const vcl::TDialogRequest& r) {
        vcl::TDialogAnswer a;
        a.Button = r.DefaultButton.empty() ? (r.Buttons.empty() ? "OK" : r.Buttons.front()) : r.DefaultButton;
        return a;
    });
    std::vector<std::string> written;
    vcl::SetFileReceiver([&](const std::string& path, vcl::THandOverKind) { written.push_back(path); });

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

    std::vector<double> report, bare;
    size_t rows = 0;
    for (int r = 0; r < runs; ++r) {
        f.DBQbe1->QbeRun();
        // The statement the click opens: the saved selection in the report's order.
        const std::string sentencia =
            gStSentencia + "\norder by a.TIP_CONC, p.cod_conc, p.cod_empl, p.nro_cont, p.fec_acum";
        data::TParams p;
        p.ParseSQL(sentencia);
        p.SetParamValue("FecInic1", rtl::Variant::FromDateTime(rtl::EncodeDate(2024, 11, 1)));
        p.SetParamValue("FecFina1", rtl::Variant::FromDateTime(rtl::EncodeDate(2024, 11, 30)));
        p.SetParamValue("FecInic2", rtl::Variant::FromDateTime(rtl::EncodeDate(2024, 12, 1)));
        p.SetParamValue("FecFina2", rtl::Variant::FromDateTime(rtl::EncodeDate(2024, 12, 31)));

        const auto a = Clock::now();
        rows = runtime::QueryReadOnly(direct, sentencia, p).rows.size();
        const auto b = Clock::now();
        bare.push_back(seconds(a, b));

        written.clear();
        const auto c = Clock::now();
        f.BitBtnPrelimin->Click();
        const auto d = Clock::now();
        report.push_back(seconds(c, d));
        if (written.empty()) {
            std::cerr << "the click wrote no file\n";
            return 1;
        }
    }
    // Where the click's time goes: the reopen of the selection, the employee counts, the layout run
    // and the PDF.
    {
        f.DBQbe1->QbeRun();
        TDtmQelvan& dm = *DtmQelvan;
        YClientDataSet& q = dm.QryNmRpren;
        const auto a = Clock::now();
        q.Close();
        q.SetCommandText(gStSentencia);
        dm.GenerarFiltro();
        q.SQL().Add("order by a.TIP_CONC, p.cod_conc, p.cod_empl, p.nro_cont, p.fec_acum");
        q.Open();
        const auto b = Clock::now();
        f.ContarEmpleadosLiquidados();
        const auto c = Clock::now();
        dm.frxRptQelvan->Report.prepareReport();
        const auto d = Clock::now();
        dm.frxRptQelvan->Report.exportToPdf(out / "fases.pdf");
        const auto e = Clock::now();
        std::cout << "phases: reopen " << seconds(a, b) << " s, counts " << seconds(b, c) << " s, layout "
                  << seconds(c, d) << " s, pdf " << seconds(d, e) << " s\n";
        q.Close();
    }
    VQuUnLoadDll();
    server::UnregisterInProcessServer(settings);

    const double tr = median(report), tb = median(bare);
    std::cout << "selection rows: " << rows << "\n";
    std::cout << "bare statement: " << tb << " s (median of " << runs << ")\n";
    std::cout << "report, click to PDF: " << tr << " s (median of " << runs << ")\n";
    std::cout << "ratio: " << tr / tb << " (target at most 3)\n";
    std::cout << "pdf: " << written.back() << "\n";
    if (!keep) fs::remove_all(dir);
    return 0;
}
