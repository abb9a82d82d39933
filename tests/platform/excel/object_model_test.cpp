/*
 * Exercises the Excel object model from the application down to single cells. The fixture opens an
 * application with one workbook and keeps its first sheet; tests write through Range objects and
 * read back either through the same properties or from the stored cell with CellAt. Reading both
 * ways separates what a cell holds from what a range reports, such as Null for mixed cells or a
 * default for an unset format. Refused calls raise rtl::EOleException, and several tests then
 * check that the earlier state is intact.
 */
#include "platform/excel/object_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "tests/platform/excel/excel_fixture.h"

namespace excel {
namespace {

class ObjectModelTest : public testing::ExcelFixture {
protected:
    // The base part runs first so that the fixture is ready before the application is built from
    // its settings. The sheet comes last because it is reached through the application.
    void SetUp() override {
        ExcelFixture::SetUp();
        app.emplace(settings);
        sheet.emplace(app->Workbooks().Add(xlWBATWorksheet).Worksheets().Item(1));
    }
    // Both are optional because they can only be built inside SetUp. Members are destroyed in
    // reverse order, so the sheet goes before the application.
    std::optional<ExcelApplication> app;
    std::optional<Worksheet> sheet;
};

TEST_F(ObjectModelTest, ANewWorkbookFromTheWorksheetTemplateHasOneSheet) {
    ExcelApplication other(settings);
    Workbook book = other.Workbooks().Add(xlWBATWorksheet);
    EXPECT_EQ(book.Worksheets().Count(), 1);
    EXPECT_EQ(book.Worksheets().Item(1).Name(), "Hoja1");
    // Sheets are found by a position starting at 1 or by name, ignoring case.
    EXPECT_EQ(book.Worksheets().Item(rtl::Variant("hoja1")).Name(), "Hoja1");
    EXPECT_THROW(book.Worksheets().Item(2), rtl::EOleException);
    // Another template constant and a template file name are both refused, and neither may leave a
    // workbook behind: the count below is still 1.
    EXPECT_THROW(other.Workbooks().Add(-4109), rtl::EOleException);
    EXPECT_THROW(other.Workbooks().Add(rtl::Variant("plantilla.xltx")), rtl::EOleException);
    EXPECT_EQ(other.Workbooks().Count(), 1);
    EXPECT_FALSE(other.Visible());
}

// Rows and columns of the two corners are sorted separately. D3 with B2 gives B2:D3, and so does
// B3 with D2, where neither argument is the top left cell.
TEST_F(ObjectModelTest, RangesInEitherOrderAreTheSameCells) {
    sheet->Range("D3", "B2").Interior().SetColor(0xC0C0C0);
    for (const char* a : {"B2", "C2", "D2", "B3", "D3"})
        EXPECT_EQ(sheet->CellAt(a).InteriorColor, 0xC0C0C0) << a;
    // E3 lies one column outside the range, so its colour must still be unset.
    EXPECT_FALSE(sheet->CellAt("E3").InteriorColor.has_value());
    EXPECT_EQ(sheet->Range("B3", "D2").Address(), "B2:D3");
    EXPECT_THROW(sheet->Range("B2", "2B"), rtl::EOleException);
    EXPECT_THROW(sheet->Range("", "B2"), rtl::EOleException);
    EXPECT_THROW(sheet->Range("A1", "XFD1048576"), rtl::EOleException); // more cells than a range may hold
}

// C2 is filled before the merge to show that merging discards every value but the first cell's.
// Later writes to the merged range are likewise stored in B2 alone.
TEST_F(ObjectModelTest, AMergedRangeKeepsItsValueInTheFirstCell) {
    sheet->Range("C2", "C2").SetValue2("se pierde");
    sheet->Range("B2", "B2").SetValue2("queda");
    Range merged = sheet->Range("B2", "D2");
    merged.SetMergeCells(true);
    EXPECT_EQ(sheet->CellAt("B2").Value.Text, "queda");
    EXPECT_EQ(sheet->CellAt("C2").Value.Type, ValueType::Empty);
    // Corners are given as row then column, counted from 1, so this is B2:D2. The area is found
    // from its last cell, not just from its first.
    EXPECT_EQ(sheet->MergeAreaOf("D2"), (CellRect{{2, 2}, {2, 4}}));

    merged.SetValue2("Título");
    EXPECT_EQ(sheet->CellAt("B2").Value.Text, "Título");
    EXPECT_EQ(sheet->CellAt("C2").Value.Type, ValueType::Empty);
    EXPECT_TRUE(merged.Text().IsNull()); // the cells display different texts
    EXPECT_EQ(sheet->Range("B2").Text().AsString(), "Título");

    // Part of a merged area cannot take a value; the whole area or more can.
    EXPECT_THROW(sheet->Range("C2", "D2").SetValue2("x"), rtl::EOleException);
    // A2:E2 contains the whole of B2:D2, so the write is accepted, yet the covered cell C2 stays
    // empty.
    EXPECT_NO_THROW(sheet->Range("A2", "E2").SetValue2("x"));
    EXPECT_EQ(sheet->CellAt("B2").Value.Text, "x");
    EXPECT_EQ(sheet->CellAt("C2").Value.Type, ValueType::Empty);
}

TEST_F(ObjectModelTest, MergingReadsBackAndGrowsOverOverlappingAreas) {
    sheet->Range("B2", "C3").SetMergeCells(true);
    EXPECT_EQ(sheet->Range("B2", "C3").MergeCells().AsBoolean(), true);
    EXPECT_EQ(sheet->Range("E5", "E5").MergeCells().AsBoolean(), false);
    // C3 is merged and D3 is not, so the answer is neither true nor false.
    EXPECT_TRUE(sheet->Range("C3", "D3").MergeCells().IsNull());

    sheet->Range("C3", "E3").SetMergeCells(true); // overlaps B2:C3
    // Merging C3:E3 over B2:C3 leaves one area enclosing both, rows 2 to 3 and columns 2 to 5,
    // which is B2:E3. The assertion is fatal because the next line reads the first element.
    ASSERT_EQ(sheet->Data().MergeAreas.size(), 1u);
    EXPECT_EQ(sheet->Data().MergeAreas[0], (CellRect{{2, 2}, {3, 5}}));

    sheet->Range("D3", "D3").SetMergeCells(false); // touching an area unmerges it whole
    EXPECT_TRUE(sheet->Data().MergeAreas.empty());
    sheet->Range("F6", "F6").SetMergeCells(true); // one cell is not a merged area
    EXPECT_TRUE(sheet->Data().MergeAreas.empty());
}

TEST_F(ObjectModelTest, RangesBeyondTheCellLimitAreRefused) {
    // Returns the message so that tests can check which range it names. The closing text turns a
    // missing exception into a readable mismatch.
    auto refusal = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const rtl::EOleException& e) {
            return e.Message();
        }
        return std::string("(accepted)");
    };
    // 26 columns by 50000 rows are 1300000 cells, above the limit of 1048576. Swapped corners on
    // the next line give the same message, because the address is put in order first.
    EXPECT_EQ(refusal([&] { (void)sheet->Range("A1:Z50000"); }), "El rango A1:Z50000 es demasiado grande");
    EXPECT_EQ(refusal([&] { (void)sheet->Range("Z50000", "A1"); }), "El rango A1:Z50000 es demasiado grande");
    sheet->Range("A1", "A1048576").SetMergeCells(true); // exactly the limit
    // Only two cells are asked for, but A1 belongs to the full column merged above. The area would
    // grow to A1:B1048576, twice the limit, so the check has to look at the enlarged area.
    EXPECT_EQ(refusal([&] { sheet->Range("A1", "B1").SetMergeCells(true); }),
              "El rango A1:B1048576 es demasiado grande para combinarlo");
}

TEST_F(ObjectModelTest, FormatsApplyToEveryCellAndReadBack) {
    Range r = sheet->Range("B2", "C2");
    r.Interior().SetColor(0xFFFFFF);
    r.Font().SetColor(0x800000);
    r.Font().SetBold(true);
    r.SetHorizontalAlignment(xlCenter);
    r.SetNumberFormat("#.##0,00");
    Cell c = sheet->CellAt("C2");
    EXPECT_EQ(c.InteriorColor, 0xFFFFFF);
    EXPECT_EQ(c.FontColor, 0x800000);
    EXPECT_TRUE(c.Bold);
    EXPECT_EQ(c.HorizontalAlignment, xlCenter);
    EXPECT_EQ(c.NumberFormat, "#.##0,00");
    EXPECT_EQ(r.Font().Color().AsInteger(), 0x800000);
    EXPECT_EQ(r.NumberFormat().AsString(), "#.##0,00");

    // Mixed cells read as Null; untouched ones read Excel's defaults.
    EXPECT_TRUE(sheet->Range("C2", "D2").Font().Bold().IsNull());
    // An untouched cell reads as white although no colour is stored for it; CellAt shows such a
    // colour as having no value.
    EXPECT_EQ(sheet->Range("H8").Interior().Color().AsInteger(), 0xFFFFFF);
    EXPECT_EQ(sheet->Range("H8").NumberFormat().AsString(), "General");
    EXPECT_EQ(sheet->Range("H8").HorizontalAlignment().AsInteger(), xlGeneral);

    // The two colours lie just outside the accepted range on either side, below 0 and above
    // 0xFFFFFF.
    EXPECT_THROW(r.Interior().SetColor(-1), rtl::EOleException);
    EXPECT_THROW(r.Font().SetColor(0x1000000), rtl::EOleException);
    EXPECT_THROW(r.SetHorizontalAlignment(12), rtl::EOleException);
    EXPECT_THROW(r.SetNumberFormat("\"sin cerrar"), rtl::EOleException);
    EXPECT_EQ(sheet->CellAt("B2").NumberFormat, "#.##0,00"); // a refused code changes nothing
}

TEST_F(ObjectModelTest, ValuesKeepTheirTypesAndShowThroughTheirFormats) {
    Range code = sheet->Range("A1", "A1");
    code.SetNumberFormat("00000");
    code.SetValue2("00123");
    EXPECT_EQ(code.Text().AsString(), "00123");
    // The number 123 would also show as 00123 under this code, so only the type proves that the
    // text was kept.
    EXPECT_EQ(sheet->CellAt("A1").Value.Type, ValueType::Text);

    Range amount = sheet->Range("A2", "A2");
    amount.SetNumberFormat("#.##0,00");
    amount.SetValue2(1234.5);
    EXPECT_EQ(amount.Text().AsString(), "1.234,50");
    EXPECT_DOUBLE_EQ(amount.Value2().AsDouble(), 1234.5);

    Range day = sheet->Range("A3", "A3");
    // This cell had no format of its own, so writing a date also gives it one. Without that, it
    // would show the bare serial.
    day.SetValue2(rtl::Variant::FromDateTime(rtl::EncodeDate(2024, 1, 31)));
    EXPECT_EQ(sheet->CellAt("A3").Value.Type, ValueType::Date);
    EXPECT_EQ(sheet->CellAt("A3").NumberFormat, "dd/mm/yyyy"); // the default date format
    EXPECT_EQ(day.Text().AsString(), "31/01/2024");
    EXPECT_DOUBLE_EQ(day.Value2().AsDouble(), 45322.0); // Value2 gives the serial

    Range looksNumeric = sheet->Range("A4", "A4");
    // A text starting with "=" is stored as text and not calculated, so both reads return it
    // unchanged.
    looksNumeric.SetValue2("=1+1");
    EXPECT_EQ(looksNumeric.Text().AsString(), "=1+1");
    EXPECT_EQ(looksNumeric.Value2().AsString(), "=1+1");

    Range flag = sheet->Range("A5", "A5");
    flag.SetValue2(true);
    EXPECT_EQ(flag.Text().AsString(), "VERDADERO");

    looksNumeric.SetValue2(""); // the empty text empties the cell
    EXPECT_TRUE(looksNumeric.Value2().IsEmpty());

    // These values have no place in a cell: a date before Excel's calendar, a number that is not a
    // number, and a text one character over Excel's limit of 32767.
    EXPECT_THROW(day.SetValue2(rtl::Variant::FromDateTime(rtl::EncodeDate(1899, 1, 1))), rtl::EOleException);
    EXPECT_THROW(amount.SetValue2(std::nan("")), rtl::EOleException);
    EXPECT_THROW(amount.SetValue2(std::string(32768, 'x')), rtl::EOleException);
    EXPECT_DOUBLE_EQ(amount.Value2().AsDouble(), 1234.5); // refused values change nothing
}

// Value2 of several cells is an array of rows, each an array of cells, counted from 1, so [2][2]
// is B2. Text stays a single value because all four cells display the same; differing texts would
// give Null.
TEST_F(ObjectModelTest, SeveralCellsReadAsRowsOfValues) {
    sheet->Range("A1", "B2").SetValue2(7);
    rtl::Variant rows = sheet->Range("A1", "B2").Value2();
    ASSERT_TRUE(rows.IsArray());
    EXPECT_EQ(rows.LowBound(), 1);
    EXPECT_EQ(rows.HighBound(), 2);
    EXPECT_EQ(rows[2][2].AsInteger(), 7);
    EXPECT_EQ(sheet->Range("A1", "B2").Text().AsString(), "7");
}

TEST_F(ObjectModelTest, OperationsAreRecordedInOrder) {
    // A separate application is used because SetUp has already made calls on the shared one, and
    // the log is compared from its first entry.
    ExcelApplication fresh(settings);
    Worksheet ws = fresh.Workbooks().Add(xlWBATWorksheet).Worksheets().Item(1);
    ws.Range("B2", "D2").SetMergeCells(true);
    ws.Range("B2", "D2").Interior().SetColor(16777215);
    ws.Range("B2", "D2").Font().SetBold(true);
    ws.Range("B2", "D2").SetValue2(rtl::Variant::FromDateTime(rtl::EncodeDate(2024, 1, 31)));
    // The result is dropped on purpose: a read of Text is logged together with what it returned.
    ws.Range("B2", "B2").Text();
    fresh.SetScreenUpdating(true);
    std::vector<std::string> lines;
    for (const auto& op : fresh.Operations())
        lines.push_back(op.Text());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Workbooks.Add(-4167)",
                         "Worksheets.Item(1)",
                         "Worksheet(Hoja1).Range(\"B2\", \"D2\")",
                         "Range(B2:D2).MergeCells := True",
                         "Worksheet(Hoja1).Range(\"B2\", \"D2\")",
                         "Range(B2:D2).Interior.Color := 16777215",
                         "Worksheet(Hoja1).Range(\"B2\", \"D2\")",
                         "Range(B2:D2).Font.Bold := True",
                         "Worksheet(Hoja1).Range(\"B2\", \"D2\")",
                         "Range(B2:D2).Value2 := #2024-01-31#",
                         "Worksheet(Hoja1).Range(\"B2\", \"B2\")",
                         "Range(B2).Text -> \"31/01/2024\"",
                         "Application.ScreenUpdating := True",
                     }));
    // Entry 3 is the merge, after the Add, Item and Range calls. Its value is kept as a variant
    // and not just as the printed "True".
    EXPECT_EQ(fresh.Operations()[3].Kind, OperationKind::Set);
    EXPECT_EQ(fresh.Operations()[3].Value.AsBoolean(), true);

    // The setting is changed before the application is built, so that it applies from its first
    // call.
    settings.RecordOperations = false; // the default, for long exports
    ExcelApplication quiet(settings);
    quiet.Workbooks().Add(xlWBATWorksheet).Worksheets().Item(1).Range("A1", "A1").SetValue2(1);
    EXPECT_TRUE(quiet.Operations().empty());
}

// After Quit only Running still answers. The sheet obtained earlier is refused too, so objects do
// not outlive their application, and a second Quit is an error and not a silent repeat.
TEST_F(ObjectModelTest, QuitEndsTheInstance) {
    app->Quit();
    EXPECT_FALSE(app->Running());
    EXPECT_THROW(app->Visible(), rtl::EOleException);
    EXPECT_THROW(sheet->Range("A1", "A1"), rtl::EOleException);
    EXPECT_THROW(app->Quit(), rtl::EOleException);
    EXPECT_TRUE(announced.empty());
    EXPECT_TRUE(filesInFolder().empty()); // never handed over: discarded
}

TEST_F(ObjectModelTest, TheLocaleAndDefaultDateFormatAreSettings) {
    // A copy is changed, so the fixture's own settings keep their locale.
    ExcelSettings english = settings;
    english.Locale = FormatLocale::English();
    english.DefaultDateFormat = "m/d/yyyy";
    ExcelApplication other(english);
    Worksheet ws = other.Workbooks().Add(xlWBATWorksheet).Worksheets().Item(1);
    ws.Range("A1", "A1").SetNumberFormat("#,##0.00");
    ws.Range("A1", "A1").SetValue2(1234.5);
    // The cell has no format, so the date takes the configured "m/d/yyyy", which pads nothing:
    // 1/31/2024.
    ws.Range("A2", "A2").SetValue2(rtl::Variant::FromDateTime(rtl::EncodeDate(2024, 1, 31)));
    EXPECT_EQ(ws.Range("A1", "A1").Text().AsString(), "1,234.50");
    EXPECT_EQ(ws.Range("A2", "A2").Text().AsString(), "1/31/2024");
}

} // namespace
} // namespace excel
