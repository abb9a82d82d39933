/*
 * Checks that making the application visible writes its workbooks as files and announces their
 * paths, and that a failure leaves files and state as they were. Each test works in the fixture's
 * temporary folder and reads results from the announced list and the folder's contents. One test
 * opens a written workbook with Python's openpyxl, so that the file is judged by a separate reader
 * and not by the code that wrote it. The last test checks the rule that decides when a text is
 * stored as a number.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/excel/object_model.h"
#include "platform/excel/xlsx_export.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "tests/file_size_limit.h"
#include "tests/platform/excel/excel_fixture.h"

namespace excel {
namespace {

namespace fs = std::filesystem;

class HandOverTest : public testing::ExcelFixture {};

// Opened in binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(HandOverTest, BecomingVisibleWritesTheWorkbookAndAnnouncesIt) {
    ExcelApplication app(settings);
    Workbook book = app.Workbooks().Add(xlWBATWorksheet);
    book.Worksheets().Item(1).Range("A1", "A1").SetValue2("hola");
    // Filling cells touches no file; writing waits until the application becomes visible.
    EXPECT_TRUE(filesInFolder().empty());

    app.SetScreenUpdating(true);
    app.SetVisible(true);
    ASSERT_EQ(announced.size(), 1u);
    std::string expected = (fs::path(folder) / (book.Name() + ".xlsx")).string();
    EXPECT_EQ(announced[0], expected);
    EXPECT_EQ(book.WrittenPath(), expected);
    EXPECT_EQ(app.WrittenFiles(), announced);
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{book.Name() + ".xlsx"})); // no temporary left
    // An .xlsx file is a ZIP archive, and these are the first two bytes of one.
    EXPECT_EQ(readAll(expected).substr(0, 2), "PK");
    EXPECT_TRUE(app.Visible());

    // Showing it again writes nothing new; quitting leaves the file with the user.
    app.SetVisible(true);
    EXPECT_EQ(announced.size(), 1u);
    std::string before = readAll(expected);
    app.SetDisplayAlerts(false);
    app.Quit();
    EXPECT_EQ(readAll(expected), before);
}

TEST_F(HandOverTest, TwoInstancesGiveTwoFiles) {
    for (int i = 0; i < 2; ++i) {
        // The instance ends with each pass, so its file must outlive it, and the next instance
        // must pick another name in the same folder.
        ExcelApplication app(settings);
        app.Workbooks().Add(xlWBATWorksheet).Worksheets().Item(1).Range("A1", "A1").SetValue2(i);
        app.SetVisible(true);
    }
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_NE(announced[0], announced[1]);
    EXPECT_EQ(filesInFolder().size(), 2u);
}

TEST_F(HandOverTest, AnExistingFileIsNeverReplaced) {
    // The callback builds a name from a number, so a taken name can be avoided by trying another
    // number.
    settings.FileName = [](int n) { return "Planilla" + std::to_string(n) + ".xlsx"; };
    ExcelApplication app(settings);
    Workbook book = app.Workbooks().Add(xlWBATWorksheet);
    // Dropping the first five characters of the workbook's name leaves its number, which gives the
    // file name the callback would offer first. Creating that file forces the hand-over to look
    // further.
    std::string taken = (fs::path(folder) / ("Planilla" + book.Name().substr(5) + ".xlsx")).string();
    std::ofstream(taken) << "del usuario";
    app.SetVisible(true);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_NE(announced[0], taken);
    EXPECT_EQ(readAll(taken), "del usuario");

    // A name that cannot change is refused rather than overwritten.
    settings.FileName = [](int) { return "Fijo.xlsx"; };
    // This callback ignores the number, so every try gives the same taken name and the hand-over
    // has to give up.
    std::ofstream(fs::path(folder) / "Fijo.xlsx") << "fijo";
    ExcelApplication fixed(settings);
    fixed.Workbooks().Add(xlWBATWorksheet);
    EXPECT_THROW(fixed.SetVisible(true), rtl::EOleException);
    // The failed hand-over leaves the application hidden, so its state does not claim a file that
    // was not written.
    EXPECT_FALSE(fixed.Visible());
    EXPECT_EQ(readAll((fs::path(folder) / "Fijo.xlsx").string()), "fijo");

    settings.FileName = [](int) { return "../fuera.xlsx"; };
    ExcelApplication outside(settings);
    // The name "../fuera.xlsx" would lead out of the output folder, and is refused when the
    // application is shown.
    outside.Workbooks().Add(xlWBATWorksheet);
    EXPECT_THROW(outside.SetVisible(true), rtl::EOleException);
}

TEST_F(HandOverTest, AnUnusableOutputFolderIsAnException) {
    std::ofstream(fs::path(folder) / "archivo") << "x";
    // A path that runs through a regular file cannot be made into a folder, so the failure does
    // not depend on permissions.
    settings.OutputFolder = (fs::path(folder) / "archivo" / "sub").string();
    try {
        // The folder is checked on construction, before any work goes into a workbook that could
        // not be written.
        ExcelApplication app(settings);
        FAIL() << "started";
    } catch (const rtl::EOleException& e) {
        EXPECT_NE(std::string(e.what()).find(settings.OutputFolder), std::string::npos) << e.what();
    }

    // The folder goes away between the start and the hand-over: nothing is announced, it stays hidden.
    settings.OutputFolder = (fs::path(folder) / "salida").string();
    ExcelApplication app(settings);
    app.Workbooks().Add(xlWBATWorksheet);
    fs::remove_all(settings.OutputFolder);
    // A file now sits where the folder was, so the hand-over cannot get by with creating the
    // folder again.
    std::ofstream(settings.OutputFolder) << "ahora es un archivo";
    EXPECT_THROW(app.SetVisible(true), rtl::EOleException);
    EXPECT_FALSE(app.Visible());
    EXPECT_TRUE(announced.empty());
}

TEST_F(HandOverTest, AFailedWriteLeavesNoFileAndTheFileThereUnchanged) {
    ExcelApplication app(settings);
    Workbook book = app.Workbooks().Add(xlWBATWorksheet);
    // Two hundred rows make the workbook larger than the 512 bytes allowed below, so writing
    // breaks off partway.
    for (int row = 1; row <= 200; ++row)
        book.Worksheets().Item(1).Range("A" + std::to_string(row), "A" + std::to_string(row)).SetValue2(row);
    {
        ::FileSizeLimit limit(512);
        // The limit ends with this block. It has to be gone before the next SetVisible, which must
        // succeed.
        EXPECT_THROW(app.SetVisible(true), rtl::EOleException);
    }
    EXPECT_TRUE(filesInFolder().empty()); // neither the workbook nor a temporary
    EXPECT_TRUE(announced.empty());
    EXPECT_FALSE(app.Visible());

    // Handed over once, then changed: a failed rewrite keeps the file as it was.
    app.SetVisible(true);
    // The same application can be shown after the failure: the failed try did not count as a
    // hand-over.
    ASSERT_EQ(announced.size(), 1u);
    const std::string before = readAll(announced[0]);
    // It has to be hidden first, because showing an application that is already visible writes
    // nothing.
    app.SetVisible(false);
    // New rows change the workbook, so showing it again calls for a real rewrite of the file.
    for (int row = 201; row <= 400; ++row)
        book.Worksheets().Item(1).Range("A" + std::to_string(row), "A" + std::to_string(row)).SetValue2(row);
    {
        ::FileSizeLimit limit(before.size() / 2);
        // Half the size of the earlier file is too little for the larger workbook, so the rewrite
        // fails after some bytes are out.
        EXPECT_THROW(app.SetVisible(true), rtl::EOleException);
    }
    // Compared inside EXPECT_TRUE so that a failure does not print two binary files.
    EXPECT_TRUE(readAll(announced[0]) == before);
    EXPECT_EQ(filesInFolder().size(), 1u);
}

TEST_F(HandOverTest, TheDefaultAnnouncementAndFolder) {
    // Without a callback the announcement goes to standard output as one line, which is why the
    // output is captured around SetVisible.
    settings.OnHandOver = nullptr;
    ExcelApplication app(settings);
    app.Workbooks().Add(xlWBATWorksheet);
    ::testing::internal::CaptureStdout();
    app.SetVisible(true);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "wrote: " + app.WrittenFiles().at(0) + "\n");

    ExcelSettings defaults;
    const char* old = std::getenv("TOLVEX_OUT");
    // Copied before the variable is changed, since the pointer from getenv may no longer be valid
    // afterwards. From then on the pointer serves just to tell whether the variable was set.
    std::string saved = old ? old : "";
    ::unsetenv("TOLVEX_OUT");
    // The three checks show the order of choice: a folder in the settings wins over the
    // environment variable, which wins over the built-in default.
    EXPECT_EQ(ResolveOutputFolder(defaults), "./tolvex-out/");
    ::setenv("TOLVEX_OUT", "/tmp/otra", 1);
    EXPECT_EQ(ResolveOutputFolder(defaults), "/tmp/otra");
    defaults.OutputFolder = "/tmp/elegida";
    EXPECT_EQ(ResolveOutputFolder(defaults), "/tmp/elegida");
    // Puts the environment back as it was, including the case where the variable did not exist, so
    // that later tests are not affected.
    if (old)
        ::setenv("TOLVEX_OUT", saved.c_str(), 1);
    else
        ::unsetenv("TOLVEX_OUT");
}

// ---- read back by an independent client

std::string run(const std::string& command, int& status) {
    // Runs a shell command and returns its standard output. Errors go to the test's own error
    // stream unless the command redirects them.
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) {
        // A status of -1 means the command could not be started or did not exit normally, which no
        // exit code can be confused with.
        status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    // Reads until the command closes its output, so the text is complete before pclose waits for
    // the exit.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = ::pclose(p);
    // pclose gives a wait status, not the exit code. The code is taken out only for a normal exit;
    // an end by signal gives -1.
    status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// The first Python that has openpyxl, or empty.
std::string pythonWithOpenpyxl() {
    for (const char* py : {"python3", "/usr/bin/python3"}) {
        int status = 0;
        // An interpreter that is missing and one without the module both end in a nonzero status,
        // so neither needs a check of its own.
        run(std::string(py) + " -c 'import openpyxl' 2>/dev/null", status);
        if (status == 0) return py;
    }
    return "";
}

// Takes the workbook's path and then cell references, and prints lines of the form key=value. A
// cell's line holds seven parts split by '|': Python type, value, number format, fill, font
// colour, bold and horizontal alignment. A second line, with ".type" added to the key, holds the
// cell type. The expected strings below depend on this order.
const char* kReadBack = R"py(
import re, sys, zipfile, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
# openpyxl drops the look of the covered cells of a merged area; the sheet's XML still shows it.
xml = zipfile.ZipFile(sys.argv[1]).read("xl/worksheets/sheet1.xml").decode()
covered = re.search(r'<c r="D2" s="([0-9]+)"', xml)
print("D2styled=%s" % bool(covered and covered.group(1) != "0"))
# A formula cell reads back as a text value too: its type and the sheet's <f> elements tell them apart.
print("formulas=%d" % len(re.findall(r"<f[ >]", xml)))
ws = wb.worksheets[0]
print("sheets=%d" % len(wb.worksheets))
print("title=" + ws.title)
print("merged=" + ",".join(sorted(str(r) for r in ws.merged_cells.ranges)))
for ref in sys.argv[2:]:
    c = ws[ref]
    v = c.value
    kind = type(v).__name__
    if hasattr(v, "strftime"):
        v = v.strftime("%Y-%m-%d")
    fill = c.fill.fgColor.rgb if c.fill.fill_type == "solid" else "none"
    font = c.font.color.rgb if c.font.color is not None and c.font.color.type == "rgb" else "none"
    print("%s=%s|%s|%s|%s|%s|%s|%s" % (ref, kind, v, c.number_format, fill, font, bool(c.font.b),
                                      c.alignment.horizontal))
    print("%s.type=%s" % (ref, c.data_type))
)py";

TEST_F(HandOverTest, OpenpyxlReadsBackValuesMergesFillsAndBold) {
    std::string python = pythonWithOpenpyxl();
    // Without openpyxl the test is skipped, not failed, as the tool is no part of the program.
    if (python.empty()) GTEST_SKIP() << "python3 with openpyxl is not available";

    ExcelApplication app(settings);
    Worksheet ws = app.Workbooks().Add(xlWBATWorksheet).Worksheets().Item(1);
    // A merged, centred title on silver with navy bold text.
    Range title = ws.Range("B2", "D2");
    // After the merge B2 carries the value for the whole area; C2 and D2 are covered and should
    // read back without one.
    title.SetMergeCells(true);
    title.Interior().SetColor(0xC0C0C0);
    // Colours keep blue in the high byte and red in the low one, so 0x800000 is navy and reads
    // back as FF000080.
    title.Font().SetColor(0x800000);
    title.Font().SetBold(true);
    title.SetHorizontalAlignment(xlCenter);
    title.SetValue2("Control Planilla");
    // A code as text, an amount, a date and a plain text.
    ws.Range("B4", "B4").SetNumberFormat("00000");
    ws.Range("B4", "B4").SetValue2("00123");
    ws.Range("C4", "C4").Interior().SetColor(0xFFFFFF);
    // Written with the Spanish separators. The file must hold the neutral form "#,##0.00", which
    // is what the reader returns below.
    ws.Range("C4", "C4").SetNumberFormat("#.##0,00");
    ws.Range("C4", "C4").SetValue2(1234.5);
    ws.Range("D4", "D4").SetValue2(rtl::Variant::FromDateTime(rtl::EncodeDate(2024, 1, 31)));
    // A text that begins with '=' has to stay a text. Stored as a formula, it would show 2 instead
    // of what the program set.
    ws.Range("E4", "E4").SetValue2("=1+1");
    // Texts that stand for numbers, as the program writes them, and texts that only look close.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"4128600.00", "General"}, {"8,426.25", "General"}, {"-7,021.88", "General"}, {"+5", "General"},
        {"007", "General"},        {"-x", "General"},       {"@a", "General"},        {"+", "General"},
        {"12345678901234567", "00000000000000000"}, {"0099004000041401", "0000000000000000"},
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string ref = "H" + std::to_string(i + 1);
        // The format is set before the value. The runs of zeros are as long as their texts, 17 and
        // 16 digits.
        if (texts[i].second != "General") ws.Range(ref, ref).SetNumberFormat(texts[i].second);
        ws.Range(ref, ref).SetValue2(texts[i].first);
    }
    ws.Range("F4", "F4").Font().SetColor(0x0000FF); // red in the low byte
    ws.Range("F4", "F4").SetValue2(true);
    app.SetVisible(true);
    ASSERT_EQ(announced.size(), 1u);

    // Written after the hand-over into the same folder, so TearDown removes it with the rest.
    std::string script = (fs::path(folder) / "read_back.py").string();
    std::ofstream(script) << kReadBack;
    int status = 0;
    std::string refs;
    for (size_t i = 0; i < texts.size(); ++i)
        refs += " H" + std::to_string(i + 1);
    std::string out = run(python + " " + script + " " + announced[0] + " B2 C2 B4 C4 D4 E4 F4" + refs, status);
    // The output is shown on failure because the script's results are the best clue to where it
    // stopped.
    ASSERT_EQ(status, 0) << out;
    std::map<std::string, std::string> got;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // The key ends at the first '=', so the line for E4 keeps the '=' that belongs to its text
        // "=1+1".
        size_t eq = line.find('=');
        if (eq != std::string::npos) got[line.substr(0, eq)] = line.substr(eq + 1);
    }
    EXPECT_EQ(got["sheets"], "1");
    EXPECT_EQ(got["title"], "Hoja1");
    EXPECT_EQ(got["merged"], "B2:D2");
    EXPECT_EQ(got["B2"], "str|Control Planilla|General|FFC0C0C0|FF000080|True|center");
    // C2 lies under the merged title and has no value; just its type is compared.
    EXPECT_EQ(got["C2"].substr(0, 9), "NoneType|");
    // D2 must carry a style although it is covered, which is read from the sheet's XML.
    EXPECT_EQ(got["D2styled"], "True");
    // A code written as text under its run of zeros is the number that shows the same digits.
    EXPECT_EQ(got["B4"], "int|123|00000|none|none|False|None");
    EXPECT_EQ(ws.Range("B4").Text().AsString(), "00123"); // the model keeps what the program set
    EXPECT_EQ(got["C4"], "float|1234.5|#,##0.00|FFFFFFFF|none|False|None");
    // No format was set for D4: a date value brings its own.
    EXPECT_EQ(got["D4"], "datetime|2024-01-31|dd/mm/yyyy|none|none|False|None");
    EXPECT_EQ(got["E4"], "str|=1+1|General|none|none|False|None");
    EXPECT_EQ(got["E4.type"], "s"); // a text, never a formula
    EXPECT_EQ(got["B4.type"], "n");
    EXPECT_EQ(got["formulas"], "0");
    // In the order of the texts. "007" stays a text because as a number under General it would
    // show 7. The 17-digit text has too many digits to keep exactly, while "0099004000041401" has
    // 14 after its zeros and becomes a number.
    const std::vector<std::string> stored = {
        "int|4128600", "float|8426.25", "float|-7021.88", "int|5", "str|007", "str|-x", "str|@a", "str|+",
        "str|12345678901234567", "int|99004000041401",
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string ref = "H" + std::to_string(i + 1);
        // Cuts the line at the second '|', leaving type and value: "int|4128600|General|..."
        // becomes "int|4128600".
        EXPECT_EQ(got[ref].substr(0, got[ref].find('|', got[ref].find('|') + 1)), stored[i]) << texts[i].first;
        // The expected type follows from the first letter of the stored entry: "str" means a text
        // cell, "int" and "float" a number cell.
        EXPECT_EQ(got[ref + ".type"], stored[i][0] == 's' ? "s" : "n") << texts[i].first;
    }
    // Red sits in the low byte, so 0x0000FF reads back as FFFF0000, with the opaque alpha in
    // front.
    EXPECT_EQ(got["F4"], "bool|True|General|none|FFFF0000|False|None");
}

TEST(NumberOfText, ReadsTheNumbersThatTheProgramWrites) {
    const FormatLocale locale = FormatLocale::Spanish();
    // The first character is the decimal mark, the second the thousands mark. The same text can be
    // a number under one and not the other: "4128600.00" is 4128600 with dot and no number with
    // comma.
    const NumberSpelling dot{'.', ','}, comma{',', '.'};
    // An empty number means the text must stay a text. The spelling is held by reference, so dot
    // and comma have to outlive the table.
    struct Case {
        const char* text;
        const char* format;
        const NumberSpelling& spelling;
        std::optional<double> number;
    };
    // Groups after the first need three digits, so "1,23" and "1234,567" are refused. Under
    // General 15 digits pass and 16 do not. A format of zeros needs a text of plain digits as long
    // as itself: "00123" fits "00000", but "123" would show as 00123 and is refused.
    const Case cases[] = {
        {"1680000", "General", dot, 1680000},
        {"4128600.00", "General", dot, 4128600},
        {"8,426.25", "General", dot, 8426.25},
        {"-7,021.88", "General", dot, -7021.88},
        {"+12", "General", dot, 12},
        {"0", "General", dot, 0},
        {"-0", "General", dot, 0},
        {"0.50", "General", dot, 0.5},
        {"1,234,567.5", "General", dot, 1234567.5},
        {"1.234.567,5", "General", comma, 1234567.5},
        {"4128600,00", "General", comma, 4128600},
        {"999999999999999", "General", dot, 999999999999999},
        {"00123", "00000", dot, 123},
        {"1010005052", "0000000000", dot, 1010005052},
        // Not numbers, or numbers that would not keep what the text shows.
        {"4128600.00", "General", comma, std::nullopt},
        {"1,23", "General", dot, std::nullopt},
        {"12,3456", "General", dot, std::nullopt},
        {",123", "General", dot, std::nullopt},
        {"1234,567", "General", dot, std::nullopt},
        {"1.", "General", dot, std::nullopt},
        {".5", "General", dot, std::nullopt},
        {" 12", "General", dot, std::nullopt},
        {"12 ", "General", dot, std::nullopt},
        {"1e5", "General", dot, std::nullopt},
        {"--1", "General", dot, std::nullopt},
        {"=1+1", "General", dot, std::nullopt},
        {"-", "General", dot, std::nullopt},
        {"", "General", dot, std::nullopt},
        {"E00001", "000000", dot, std::nullopt},
        {"007", "General", dot, std::nullopt},
        {"1234567890123456", "General", dot, std::nullopt},
        {"0099004000041401", "0000000000000000", dot, 99004000041401},
        {"-5", "00", dot, std::nullopt},
        {"12.5", "0000", dot, std::nullopt},
        {"123", "00000", dot, std::nullopt},
        {"5", "dd/mm/yyyy", dot, std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the text and format in a failure, since several rows share a text or a format.
        SCOPED_TRACE(std::string(c.text) + " | " + c.format);
        // Compares optionals, so a refused text must give no value at all; a zero in its place
        // would fail.
        EXPECT_EQ(NumberOfText(c.text, c.format, c.spelling, locale), c.number);
    }
}

} // namespace
} // namespace excel
