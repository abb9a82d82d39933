/*
 * Checks what leaves the engine: PDF, RTF, BMP, PNG and text files, previews, printouts and
 * pictures decoded from bytes. The fixture gives its tests a folder of their own, registers a
 * script before building the report that needs it, and collects the announced paths. Files are
 * then read back with the image decoder, text searches or command-line tools. The failure test and
 * the parallel test list the whole folder, so that a leftover temporary or a shared name shows up.
 * Announcer, printer query and print command are shared hooks, cleared after a fixture test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/report/output.h"
#include "platform/report/render.h"
#include "platform/rtl/exceptions.h"
#include "test_support.h"
#include "tests/file_size_limit.h"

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

// Collects standard output. If the command cannot run, the result is empty and the caller's
// HasSubstr checks fail.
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
    // Writes the lowest byte first, as the format wants, whatever the byte order of the machine:
    // 70 becomes 46 00 00 00 in hex.
    auto p32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto p16 = [&](uint32_t v) {
        for (int i = 0; i < 2; ++i)
            b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The file size: 54 bytes of headers and 16 of pixels, two rows of 8 bytes. The 54 further
    // down is where the pixels start.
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
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    b += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
    return b;
}

class ScriptedReport : public report::Script {
public:
    ScriptedReport() {
        on("Page1OnBeforePrint", [](ReportComponent&) {});
        on("PageHeader1OnBeforePrint",
           [this](ReportComponent&) { findMemo("QRLTitulo")->setText("RESUMEN DE PLANILLA"); });
        // The layout names these handlers too, and a run raises when one is not registered, so
        // they exist and do nothing.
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
        // Process id and test name keep apart the folders of tests that run at the same time.
        dir = fs::temp_directory_path() / ("report-out-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        setOutputFolder(dir);
        setAnnouncer([this](const std::string& p) { announced.push_back(p); });
        // Must come before the report is built: the constructor takes the script that is
        // registered under the layout's name.
        registerScript("rptPrueba", [] { return std::make_unique<ScriptedReport>(); });
        rep = std::make_unique<Report>("rptPrueba");
        fillGroups(datos);
        rep->setDataLink(datos);
        rep->onGetValue = [](const std::string& n, rtl::Variant& v) {
            if (n == "gStCodUsua") v = "SUPERVISOR";
        };
    }
    void TearDown() override {
        // The announcer captures this fixture and the hook outlives it, so it is emptied before
        // the fixture is destroyed.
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
    // A name that starts with a dot marks a temporary and counts 100, so the sum is 2 only for two
    // finished files.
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
    // 100 mm x 96 / 25.4 is 377.95 and rounds to 378; 80 mm gives 302.36 and rounds to 302.
    EXPECT_EQ(img->width, 378);
    EXPECT_EQ(img->height, 302);
    EXPECT_THAT(textDump(rep->preparedReport()), HasSubstr("Grupo C"));
}

TEST(RtfExport, EachPageIsOnePageOfShapesWithinTheLayoutsPrintableArea) {
    PreparedReport prepared;
    prepared.title = "Dos páginas";
    for (int n = 1; n <= 2; ++n) {
        PreparedPage page;
        page.width = 279.4;
        page.height = 215.9;
        // Left, top, right and bottom in millimetres. At 1440 twips to 25.4 mm, the 10 becomes 567
        // and the 8 becomes 454.
        page.margins = {10, 12, 8, 6};
        PageItem text;
        text.text = "Página " + std::to_string(n);
        text.left = 20;
        text.top = 30;
        // From 20 mm the box would end at 320 mm, while the printable area ends at 279.4 - 8 =
        // 271.4 mm, so the export has to cut it.
        text.width = 300; // runs past the right margin
        text.height = 5;
        text.frame.top = text.frame.left = true; // two sides of its frame
        page.items.push_back(text);
        PageItem line;
        line.kind = ItemKind::Line;
        line.left = 10;
        line.top = 200;
        line.width = 259.4;
        page.items.push_back(line);
        prepared.pages.push_back(page);
    }
    const fs::path file = fs::temp_directory_path() / ("rtf-pages-" + std::to_string(getpid()) + ".rtf");
    writeRtf(prepared, RtfExportSettings{}, file);
    const std::string rtf = readFile(file);
    fs::remove(file);

    // The layout's page and margins, in twips.
    EXPECT_THAT(rtf, HasSubstr("\\paperw15840\\paperh12240\\margl567\\margr454\\margt680\\margb340\\landscape"));
    // One explicit break between the two pages; no item flows as a framed paragraph.
    size_t breaks = 0;
    for (size_t at = 0; (at = rtf.find("\\page\n", at)) != std::string::npos; ++at)
        ++breaks;
    EXPECT_EQ(breaks, 1u);
    EXPECT_EQ(rtf.find("\\pvpg"), std::string::npos);
    // Per page: the text box, its two frame sides and the line, all within the printable area.
    const std::regex box("\\\\shpleft(-?\\d+)\\\\shptop(-?\\d+)\\\\shpright(-?\\d+)\\\\shpbottom(-?\\d+)");
    int shapes = 0;
    for (auto it = std::sregex_iterator(rtf.begin(), rtf.end(), box); it != std::sregex_iterator(); ++it, ++shapes) {
        const auto& m = *it;
        EXPECT_GE(std::stol(m[1]), 567) << m[0];
        EXPECT_GE(std::stol(m[2]), 680) << m[0];
        EXPECT_LE(std::stol(m[3]), 15840 - 454) << m[0];
        EXPECT_LE(std::stol(m[4]), 12240 - 340) << m[0];
    }
    EXPECT_EQ(shapes, 8);
    EXPECT_THAT(rtf, HasSubstr("P\\u225?gina 2"));
}

TEST_F(OutputTest, PrintGoesToTheDefaultPrinterOrBecomesAnAnnouncedPrintout) {
    // Without a default printer, print() writes a numbered file and announces it instead.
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

// Every file of the folder, hidden ones (temporaries) included.
std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

TEST_F(OutputTest, AFailedWriteRaisesLeavesTheOldFileAndNoTemporary) {
    rep->showReport();
    announced.clear();
    fs::remove_all(dir);
    fs::create_directories(dir);
    using Export = std::vector<fs::path> (Report::*)(const fs::path&);
    const std::pair<const char*, Export> kinds[] = {{"pdf", &Report::exportToPdf},
                                                    {"rtf", &Report::exportToRtf},
                                                    {"bmp", &Report::exportToBmp},
                                                    {"png", &Report::exportToPng},
                                                    {"txt", &Report::exportToText}};
    for (const auto& [ext, exportTo] : kinds) {
        const fs::path target = dir / (std::string("r.") + ext);
        // The unnamed stream closes at the end of the statement, so the old content is on disk
        // before the limit starts.
        std::ofstream(target) << "el archivo de antes";
        try {
            // Held in the try block, so the limit is lifted before the catch block runs and before
            // the next round writes its own file.
            FileSizeLimit limit(256);
            ((*rep).*exportTo)(target);
            ADD_FAILURE() << ext << ": no failure";
        } catch (const rtl::Exception& e) {
            EXPECT_THAT(e.Message(), HasSubstr("No se pudo escribir el archivo \"" + target.string() + "\""));
            EXPECT_THAT(e.Message(), HasSubstr("supera el tamaño permitido")) << ext;
        }
        EXPECT_EQ(readFile(target), "el archivo de antes") << ext;
        // The old target is alone in the folder, so the export removed what it had begun to write
        // under another name.
        EXPECT_EQ(filesIn(dir), std::set<std::string>{target.filename().string()}) << ext;
        fs::remove(target);
    }

    // A preview or a printout that cannot be written: no file under its name, nothing announced.
    setDefaultPrinterQuery([] { return std::nullopt; });
    {
        FileSizeLimit limit(4096);
        EXPECT_THROW(rep->showReport(), rtl::EInOutError);
        EXPECT_THROW(rep->print(), rtl::EInOutError);
    }
    EXPECT_TRUE(filesIn(dir).empty());
    EXPECT_TRUE(announced.empty());
    rep->showReport(); // the name is free again
    // The failed preview used up no number: the next one is again 001.
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"rptPrueba-preview-001.pdf"});
}

TEST_F(OutputTest, ParallelRunsIntoOneFolderNeverShareAName) {
    constexpr int kRuns = 8, kEach = 3;
    setDefaultPrinterQuery([] { return std::nullopt; }); // printouts are files in the folder too
    std::vector<pid_t> children;
    for (int i = 0; i < kRuns; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each run reports the names it was given, one per line.
            std::ofstream names(dir.string() + "-run" + std::to_string(i));
            // Flushed after every line because _exit does not flush C++ streams.
            setAnnouncer([&](const std::string& p) { names << p << "\n" << std::flush; });
            int failures = 0;
            for (int k = 0; k < kEach; ++k) {
                try {
                    k == 1 ? rep->print() : rep->showReport();
                } catch (...) {
                    ++failures;
                }
            }
            // Leaves without TearDown, which would delete the folder the other runs still write
            // to. The status is the number of failures, 0 to 3.
            _exit(failures);
        }
        children.push_back(pid);
    }
    // Waiting for every child first means that the lists and the folder no longer change when they
    // are read.
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<std::string> reported;
    int lines = 0;
    for (int i = 0; i < kRuns; ++i) {
        const fs::path list = dir.string() + "-run" + std::to_string(i);
        std::ifstream in(list);
        for (std::string line; std::getline(in, line); ++lines)
            reported.insert(fs::path(line).filename().string());
        fs::remove(list);
    }
    // 8 x 3 = 24 lines must give 24 distinct names; a name handed out twice would make the set
    // smaller than the line count.
    EXPECT_EQ(lines, kRuns * kEach);
    EXPECT_EQ(reported.size(), static_cast<size_t>(kRuns * kEach)); // no name reported twice
    EXPECT_EQ(filesIn(dir), reported);                              // every one there, no temporary
    for (const std::string& name : reported) {
        const std::string pdf = readFile(dir / name);
        // The end marker is looked for too, since a PDF cut short would still start correctly.
        EXPECT_TRUE(pdf.starts_with("%PDF-") && pdf.find("%%EOF") != std::string::npos) << name;
    }
}

TEST(ImageTest, DecodesBmpAndPngAndRefusesDamagedBytes) {
    auto img = decodeImage(smallBmp());
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 2);
    // Pixels are held from the top row down as alpha, red, green, blue, so the bitmap's bottom-up
    // rows come out turned over.
    EXPECT_EQ(img->pixels[0], 0xFFFF0000u); // top left red
    EXPECT_EQ(img->pixels[1], 0xFF00FF00u);
    EXPECT_EQ(img->pixels[2], 0xFF0000FFu);
    EXPECT_EQ(img->pixels[3], 0xFFFFFFFFu);
    auto png = decodeImage(encodePng(*img));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->pixels, img->pixels);
    // Keeps the 54 header bytes and 6 of the 16 pixel bytes, so the header promises more than
    // there is.
    std::string cut = smallBmp().substr(0, 60);
    EXPECT_FALSE(decodeImage(cut));
    std::string huge = smallBmp();
    // Bytes 18 to 21 hold the width, lowest byte first; they now say 0x7FFFFFFF, over two thousand
    // million pixels, which the data cannot back up.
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
    // No band of this layout walks the data set, so the link is put on its row before the run.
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
        // Rounds millimetres to pixels at 96 dpi and drops the alpha byte: x 19.5 mm is column 74,
        // y 12 mm is row 45.
        return page->pixels[static_cast<size_t>(std::lround(ymm * 96 / 25.4)) * page->width +
                            static_cast<size_t>(std::lround(xmm * 96 / 25.4))] &
               0xFFFFFF;
    };
    // The layout gives no margins and the header starts at 10 mm. The picture is 25 mm wide in a
    // 40 mm box, so (40 - 25) / 2 = 7.5 mm stay blank on the left; 2 mm further in lies the red
    // quarter.
    EXPECT_EQ(px(10 + 7.5 + 2, 10 + 2), 0xFF0000u);
    EXPECT_EQ(px(10 + 2, 10 + 2), 0xFFFFFFu); // left of the picture: blank
    fs::remove(files[0]);
}

} // namespace
