#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/report/output.h"
#include "platform/report/render.h"
#include "platform/rtl/exceptions.h"
#include "test_support.h"

using namespace report;
using namespace report_test;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// A 2 x 2 24-bit bitmap: red, green / blue, white (rows stored bottom-up).
std::string smallBmp() {
    std::string b = "BM";
    auto p32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto p16 = [&](uint32_t v) {
        for (int i = 0; i < 2; ++i)
            b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    p32(70);
    p32(0);
    p32(54);
    p32(40);
    p32(2);
    p32(2);
    p16(1);
    p16(24);
    p32(0);
    p32(16);
    p32(0);
    p32(0);
    p32(0);
    p32(0);
    // bottom row: blue, white; top row: red, green (B, G, R order), rows padded to 8 bytes
    b += std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8);
    b += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
    return b;
}

class ScriptedReport : public report::Script {
public:
    ScriptedReport() {
        on("Page1OnBeforePrint", [](ReportComponent&) {});
        on("PageHeader1OnBeforePrint",
           [this](ReportComponent&) { findMemo("QRLTitulo")->setText("RESUMEN DE PLANILLA"); });
        for (const char* n :
             {"GroupHeader1OnBeforePrint", "GroupHeader1OnAfterPrint", "MasterData1OnBeforePrint",
              "MasterData1OnAfterPrint", "GroupFooter1OnBeforePrint", "GroupFooter1OnAfterPrint",
              "ReportSummary1OnBeforePrint", "PageFooter1OnBeforePrint"})
            on(n, [](ReportComponent&) {});
    }
};

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixClock();
        dir = fs::temp_directory_path() / ("report-out-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        setOutputFolder(dir);
        setAnnouncer([this](const std::string& p) { announced.push_back(p); });
        registerScript("rptPrueba", [] { return std::make_unique<ScriptedReport>(); });
        rep = std::make_unique<Report>("rptPrueba");
        fillGroups(datos);
        rep->setDataLink(datos);
        rep->onGetValue = [](const std::string& n, rtl::Variant& v) {
            if (n == "gStCodUsua") v = "SUPERVISOR";
        };
    }
    void TearDown() override {
        setAnnouncer({});
        setDefaultPrinterQuery({});
        setPrintCommand({});
        rtl::SetClock({});
        fs::remove_all(dir);
    }

    fs::path dir;
    std::vector<std::string> announced;
    MemoryDataLink datos{"Datos", {"GRP", "ID"}};
    std::unique_ptr<Report> rep;
};

TEST_F(OutputTest, PreviewWritesAnAnnouncedPdfThatReadsBack) {
    ASSERT_NE(rep->script(), nullptr); // the registered script came with the embedded layout
    rep->onPreview = [](Report& r) {
        r.previewForm()->caption = "Reporte Prenóm.";
        r.previewForm()->borderIcons = {BorderIcon::SystemMenu};
    };
    rep->showReport();
    ASSERT_EQ(announced.size(), 1u);
    fs::path pdf = announced[0];
    EXPECT_EQ(pdf.parent_path(), dir);
    EXPECT_EQ(pdf.filename(), "rptPrueba-preview-001.pdf");
    EXPECT_EQ(rep->previewForm()->caption, "Reporte Prenóm.");
    EXPECT_EQ(rep->previewForm()->borderIcons, std::set<BorderIcon>{BorderIcon::SystemMenu});
    EXPECT_EQ(rep->previewForm()->lastFile, pdf);

    std::string text = run("pdftotext -layout '" + pdf.string() + "' -");
    EXPECT_THAT(text, HasSubstr("Página: 1 de 1"));
    EXPECT_THAT(text, HasSubstr("RESUMEN DE PLANILLA"));
    EXPECT_THAT(text, HasSubstr("Grupo B"));
    EXPECT_THAT(text, HasSubstr("Último 5 de 2"));
    EXPECT_THAT(text, HasSubstr("Usuario: SUPERVISOR"));
    std::string info = run("pdfinfo '" + pdf.string() + "'");
    EXPECT_THAT(info, HasSubstr("Reporte de prueba"));
    EXPECT_THAT(info, HasSubstr("FastReport"));
    EXPECT_THAT(run("pdffonts '" + pdf.string() + "'"), HasSubstr("LiberationSans"));
    // A second preview does not overwrite the first; no temporary file stays behind.
    rep->showReport();
    EXPECT_EQ(fs::path(announced.at(1)).filename(), "rptPrueba-preview-002.pdf");
    int files = 0;
    for (auto& e : fs::directory_iterator(dir))
        files += e.path().filename().string().starts_with(".") ? 100 : 1;
    EXPECT_EQ(files, 2);
}

TEST_F(OutputTest, ExportsFromThePreviewToPdfRtfAndBmp) {
    rep->showReport();
    EXPECT_EQ(rep->exportToPdf(dir / "r.pdf").size(), 1u);
    EXPECT_EQ(readFile(dir / "r.pdf").substr(0, 5), "%PDF-");

    rep->exportToRtf(dir / "r.rtf");
    std::string rtf = readFile(dir / "r.rtf");
    EXPECT_TRUE(rtf.starts_with("{\\rtf1"));
    EXPECT_THAT(rtf, HasSubstr("RESUMEN DE PLANILLA"));
    EXPECT_THAT(rtf, HasSubstr("P\\u225?gina: 1 de 1")); // á as a Unicode escape

    auto bmps = rep->exportToBmp(dir / "r.bmp");
    ASSERT_EQ(bmps.size(), 1u);
    std::string bmp = readFile(bmps[0]);
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    auto img = decodeImage(bmp); // 100 x 80 mm at 96 dpi
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 378);
    EXPECT_EQ(img->height, 302);
    EXPECT_THAT(textDump(rep->preparedReport()), HasSubstr("Grupo C"));
}

TEST_F(OutputTest, PrintGoesToTheDefaultPrinterOrBecomesAnAnnouncedPrintout) {
    setDefaultPrinterQuery([] { return std::nullopt; });
    rep->print();
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(fs::path(announced[0]).filename(), "rptPrueba-printout-001.pdf");
    EXPECT_TRUE(fs::exists(announced[0]));

    std::string printer, sentHead;
    setDefaultPrinterQuery([] { return std::optional<std::string>("Oficina 2"); });
    setPrintCommand([&](const std::string& p, const std::string& title, const fs::path& file) {
        printer = p;
        EXPECT_EQ(title, "Reporte de prueba");
        sentHead = readFile(file).substr(0, 5);
    });
    rep->print();
    EXPECT_EQ(printer, "Oficina 2");
    EXPECT_EQ(sentHead, "%PDF-");
    EXPECT_EQ(announced.size(), 1u); // printed, nothing written to the folder
}

TEST(ImageTest, DecodesBmpAndPngAndRefusesDamagedBytes) {
    auto img = decodeImage(smallBmp());
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 2);
    EXPECT_EQ(img->pixels[0], 0xFFFF0000u); // top left red
    EXPECT_EQ(img->pixels[1], 0xFF00FF00u);
    EXPECT_EQ(img->pixels[2], 0xFF0000FFu);
    EXPECT_EQ(img->pixels[3], 0xFFFFFFFFu);
    auto png = decodeImage(encodePng(*img));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->pixels, img->pixels);
    std::string cut = smallBmp().substr(0, 60);
    EXPECT_FALSE(decodeImage(cut));
    std::string huge = smallBmp();
    huge[18] = '\xFF';
    huge[19] = '\xFF';
    huge[20] = '\xFF';
    huge[21] = '\x7F';
    EXPECT_FALSE(decodeImage(huge));
    EXPECT_FALSE(decodeImage("no es una imagen"));
}

TEST(ImageTest, PictureFromABlobFieldIsCentredInItsBox) {
    Report rep;
    rep.loadFromJson(R"({"name": "rptLogo", "dataSets": ["QryGnEmpre"], "page": {"width": 100, "height": 50},
      "bands": [{"type": "pageHeader", "name": "PH", "height": 25, "objects": [
        {"type": "picture", "name": "Logo", "width": 40, "height": 25, "dataSet": "QryGnEmpre", "dataField": "BMP_REPO"}]}]})");
    MemoryDataLink emp("QryGnEmpre", {"BMP_REPO"});
    emp.addRow({rtl::Variant::FromBlob(smallBmp())});
    emp.first();
    rep.setDataLink(emp);
    rep.prepareReport();
    const PageItem* logo = rep.preparedReport().pages[0].find("Logo");
    ASSERT_NE(logo, nullptr);
    ASSERT_TRUE(logo->image);
    EXPECT_EQ(logo->image->width, 2);
    auto files = rep.exportToPng(fs::temp_directory_path() / ("logo-" + std::to_string(getpid()) + ".png"));
    auto page = decodeImage(readFile(files.at(0)));
    ASSERT_TRUE(page);
    // The square picture fills the 25 mm height, centred in the 40 mm box: red at its top left.
    auto px = [&](double xmm, double ymm) {
        return page->pixels[static_cast<size_t>(std::lround(ymm * 96 / 25.4)) * page->width +
                            static_cast<size_t>(std::lround(xmm * 96 / 25.4))] &
               0xFFFFFF;
    };
    EXPECT_EQ(px(10 + 7.5 + 2, 10 + 2), 0xFF0000u);
    EXPECT_EQ(px(10 + 2, 10 + 2), 0xFFFFFFu); // left of the picture: blank
    fs::remove(files[0]);
}

} // namespace
