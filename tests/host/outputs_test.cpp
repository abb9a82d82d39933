// The demo's outputs opened in the usual tools: the workbooks in openpyxl and LibreOffice (their amounts
// are numbers, and a SUM over each amount column equals the workbook's own total row), the RTF export
// of every layout in LibreOffice (as many pages as the report, of the layout's size).
#include <gtest/gtest.h>

#include "command_run.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

using host_test::quoted;
using host_test::runCommand;

namespace {

const fs::path kSource = fs::path(__FILE__).parent_path().parent_path().parent_path();

bool haveCommand(const std::string& command) {
    return runCommand(command + " >/dev/null").status == 0;
}

// "Pages" and "Page size" of a PDF, as pdfinfo reports them.
std::string pdfField(const fs::path& pdf, const std::string& field) {
    const std::string info = runCommand("pdfinfo " + quoted(pdf)).out;
    std::smatch m;
    if (!std::regex_search(info, m, std::regex(field + ":\\s*([^\\n]*)"))) return "";
    return m[1];
}

// Whether every page that pdftoppm renders of `pdf` is blank within `mm` of its edges (the margins,
// where a report prints nothing).
bool edgesBlank(const fs::path& pdf, const fs::path& scratch, double mm, std::string& why) {
    constexpr int kDpi = 30;
    fs::create_directories(scratch);
    if (runCommand("pdftoppm -gray -r " + std::to_string(kDpi) + " " + quoted(pdf) + " " + quoted(scratch / "p"))
            .status != 0) {
        why = "pdftoppm failed";
        return false;
    }
    const int strip = static_cast<int>(mm * kDpi / 25.4);
    for (const auto& e : fs::directory_iterator(scratch)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::string magic;
        int w = 0, h = 0, max = 0;
        in >> magic >> w >> h >> max;
        in.get();
        std::string pixels(static_cast<size_t>(w) * static_cast<size_t>(h), '\0');
        in.read(pixels.data(), static_cast<std::streamsize>(pixels.size()));
        if (magic != "P5" || !in) {
            why = "unreadable " + e.path().string();
            return false;
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool edge = x < strip || y < strip || x >= w - strip || y >= h - strip;
                if (edge && static_cast<unsigned char>(pixels[static_cast<size_t>(y) * w + x]) < 200) {
                    why = e.path().filename().string() + ": drawn at " + std::to_string(x) + "," + std::to_string(y);
                    return false;
                }
            }
    }
    return true;
}

class DemoOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveCommand("command -v soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
        dir_ = fs::temp_directory_path() / ("tolvex-outputs-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The amounts are read with the separators that the C locale writes.
        env_ = "env LC_ALL=C.UTF-8 TOLVEX_HOME=" + quoted(dir_ / "home") + " TOLVEX_PASSWORD=demo ";
        const auto r = runCommand(env_ + quoted(host_test::binaryFolder() / "tolvex") +
                                  " init --engine sqlite --db " + quoted(dir_ / "demo.db"));
        ASSERT_EQ(r.status, 0) << r.out;
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Runs the demo script NAME followed by `extra` actions into its own folder; returns the folder.
    fs::path runDemo(const std::string& name, const std::string& extra = "") {
        const fs::path script = dir_ / (name + ".tolvex");
        EXPECT_EQ(runCommand("cat " + quoted(kSource / "demo" / (name + ".tolvex")) + " > " + quoted(script) +
                             " && printf '" + extra + "' >> " + quoted(script))
                      .status,
                  0);
        const fs::path out = dir_ / ("salida-" + name);
        const auto r = runCommand(env_ + quoted(host_test::binaryFolder() / "tolvex") +
                                  " run --user ADMIN --permissions 2ASSSSS --login1 demo --protocol LOCAL --script " +
                                  quoted(script) + " --out " + quoted(out) + " </dev/null");
        EXPECT_EQ(r.status, 0) << r.out;
        return out;
    }

    // LibreOffice with a profile of this test's own, so that runs beside it do not share one.
    std::string soffice() const {
        return "soffice -env:UserInstallation=file://" + (dir_ / "lo-profile").string() + " --headless";
    }

    fs::path dir_;
    std::string env_;
};

TEST_F(DemoOutputs, WorkbookAmountsAreNumbersThatAddUpInLibreOffice) {
    std::string python;
    for (const char* py : {"python3", "/usr/bin/python3"})
        if (python.empty() && haveCommand(std::string(py) + " -c 'import openpyxl' 2>/dev/null")) python = py;
    if (python.empty()) GTEST_SKIP() << "python3 with openpyxl is not available";
    for (const char* name : {"excel-control-planilla", "excel-empleado", "excel-cts"}) {
        SCOPED_TRACE(name);
        const fs::path out = runDemo(name);
        const fs::path scratch = dir_ / (std::string("sumas-") + name);
        fs::create_directories(scratch);
        const auto r = runCommand(python + " " + quoted(kSource / "tests/host/workbook_totals.py") + " " +
                                  quoted(out / "Libro1.xlsx") + " " + quoted(scratch));
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("numeric texts: 0 "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("wrong sums: 0"), std::string::npos) << r.out;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.out, m, std::regex("amount columns ([0-9]+)"))) << r.out;
        EXPECT_GT(std::stoi(m[1]), 0) << r.out;
    }
}

TEST_F(DemoOutputs, RtfOfEveryLayoutHasTheReportsPagesInLibreOffice) {
    if (!haveCommand("command -v pdfinfo")) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    const std::pair<const char*, const char*> layouts[] = {
        {"comparativo", "frxRptQelvan"},   {"comparativo-pais6", "frxRptNmRcomp"},
        {"resumen-abonos", "frxRptNmAbono"}, {"control-planilla", "frxRptNmConpl"},
        {"resumen", "frxRptNmRresu"},      {"cts-detallado", "frxRptNmRicts"},
        {"cts-metas", "frxRptNmMects"},
    };
    for (const auto& [demo, layout] : layouts) {
        SCOPED_TRACE(demo);
        const fs::path out = runDemo(demo, "export rtf\\nexport pdf\\n");
        const fs::path rtf = out / (std::string(layout) + "-export.rtf");
        const fs::path pdf = out / (std::string(layout) + "-export.pdf");
        ASSERT_TRUE(fs::exists(rtf) && fs::exists(pdf));
        const fs::path converted = dir_ / (std::string("rtf-") + demo);
        const auto r = runCommand(soffice() + " --convert-to pdf --outdir " + quoted(converted) + " " + quoted(rtf));
        ASSERT_EQ(r.status, 0) << r.out;
        const fs::path fromRtf = converted / (std::string(layout) + "-export.pdf");
        ASSERT_TRUE(fs::exists(fromRtf)) << r.out;
        EXPECT_EQ(pdfField(fromRtf, "Pages"), pdfField(pdf, "Pages"));
        EXPECT_EQ(pdfField(fromRtf, "Page size"), pdfField(pdf, "Page size"));
        EXPECT_NE(pdfField(pdf, "Pages"), "");
        // Nothing in the margins: no frame line strays out of the printable area.
        std::string why;
        EXPECT_TRUE(edgesBlank(fromRtf, dir_ / (std::string("paginas-") + demo), 4, why)) << why;
    }
}

} // namespace
