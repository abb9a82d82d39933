/*
 * Checks an Excel export session from connecting to handing the workbook over, and the text of the
 * SQL tail helper. Each session test drives one ExcelDePrueba, writes through EscribirCelda and
 * then reads the sheet model, the log of operations or the list of handed-over files. Handles on
 * the application and the sheet are taken while connected, since disconnecting empties the
 * session's own pointers. Tests that call conectar() end the session themselves, while those using
 * conSesionExcel leave the release to it, also when the action throws. The cursor and
 * column-letter tests need no connection.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/rtl/exceptions.h"
#include "tests/excel/excel_session_fixture.h"

namespace qelvan_excel_test {
namespace {

using excel::CellValue;
using excel::ValueType;

class SessionTest : public ExcelSessionFixture {
protected:
    // Connects and keeps handles on the instance and the sheet for inspection after the hand-over.
    void conectar() {
        // Must come first: the two handles below are read from pointers that the tests see empty
        // both after a failed connection and after DesconectarExcel.
        x.ConectarExcel();
        app = x.FExcelApplication->DefaultInterface();
        sheet = x.FExcelWorksheet->DefaultInterface();
    }
    // A single white navy bold cell.
    void escribir(const std::string& celda, const std::string& valor, const std::string& tipo) {
        // The false flag with an empty final address asks for one unmerged cell, so tests using
        // this helper vary only address, value and type.
        x.EscribirCelda(celda, kColorBlanco, kColorAzulMarino, true, valor, tipo, false, "");
    }

    ExcelDePrueba x;
    // Optional because there is nothing to hold until a test has connected. Reading either handle
    // before that is undefined behaviour.
    std::optional<excel::ExcelApplication> app;
    std::optional<excel::Worksheet> sheet;
};

TEST_F(SessionTest, LetraColumna) {
    // Letters count in base 26 without a zero: 52 is 1*26+26, so AZ, and 677 is 26*26+1, so ZA.
    // Numbers under 1 give A and those over 702 give ZZ, so this function alone does not report a
    // column out of range.
    const std::pair<int, const char*> casos[] = {{-5, "A"},   {0, "A"},    {1, "A"},    {26, "Z"},
                                                 {27, "AA"},  {52, "AZ"},  {53, "BA"},  {676, "YZ"},
                                                 {677, "ZA"}, {702, "ZZ"}, {703, "ZZ"}, {5000, "ZZ"}};
    for (const auto& [columna, letras] : casos)
        EXPECT_EQ(x.LetraColumna(columna), letras) << columna;
}

TEST_F(SessionTest, ConnectsANewHiddenInstanceWithOneSheet) {
    conectar();
    EXPECT_FALSE(app->Visible());
    EXPECT_EQ(app->Workbooks().Count(), 1);
    EXPECT_EQ(app->Workbooks().Item(1).Worksheets().Count(), 1);
    x.DesconectarExcel();
    // One expression covers all three pointers: if any of them were still set, the || would be
    // true and the check would fail.
    EXPECT_FALSE(x.FExcelApplication || x.FExcelWorkbook || x.FExcelWorksheet);
    EXPECT_TRUE(app->Visible());
    EXPECT_TRUE(app->Running()); // left open with the user
    // ASSERT rather than EXPECT, because the next line indexes the list and must not run when it
    // is empty.
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(handedOver[0]));
}

TEST_F(SessionTest, ConnectionFailureNamesItsCauseAndLeavesNothingConnected) {
    const std::string notAFolder = folder + "/file";
    std::ofstream(notAFolder) << "x";
    // The output folder now names a regular file, so no workbook can be placed under it and
    // connecting has to fail.
    excel::Settings().OutputFolder = notAFolder;
    try {
        x.ConectarExcel();
        FAIL() << "no failure";
    } catch (const rtl::Exception& e) {
        // rfind with position 0 can match only at the start, so this tests the prefix. The size
        // check below then demands that some cause follows it.
        EXPECT_EQ(e.Message().rfind("Error al Conectarse a Excel: ", 0), 0u) << e.Message();
        EXPECT_GT(e.Message().size(), std::string("Error al Conectarse a Excel: ").size());
    }
    EXPECT_FALSE(x.FExcelApplication || x.FExcelWorkbook || x.FExcelWorksheet);
    EXPECT_TRUE(handedOver.empty());
}

// The number format of the text type is a run of "0" as long as the trimmed value.
TEST_F(SessionTest, TextTypeNumberFormat) {
    // "  12 " trims to two characters and gives "00". "MUÑOZ" gives five zeros although it takes
    // six bytes in UTF-8, so characters are counted, not bytes. Text that trims to nothing keeps
    // General.
    const std::pair<const char*, std::string> casos[] = {
        {"00123", "00000"}, {"  12 ", "00"}, {"RUC: 20123456789", std::string(16, '0')},
        {"MUÑOZ", "00000"}, {"", "General"}, {"   ", "General"}};
    conectar();
    int fila = 1;
    for (const auto& [valor, formato] : casos) {
        const std::string celda = "A" + std::to_string(fila++);
        escribir(celda, valor, "T");
        const excel::Cell c = sheet->CellAt(celda);
        EXPECT_EQ(c.NumberFormat, formato) << '"' << valor << '"';
        // Skips the value check for the empty string only. The three-space value is still
        // compared, which shows that trimming affects the format and not the stored text.
        if (*valor) {
            EXPECT_EQ(c.Value, (CellValue{ValueType::Text, 0, valor})) << valor;
        }
    }
    EXPECT_EQ(x.LeerCelda("A1"), "00123"); // kept as text: the leading zeros stay
    x.DesconectarExcel();
}

TEST_F(SessionTest, SingleCellStylesAndValueTypes) {
    conectar();
    // The comma is the decimal separator: "1234,5" becomes the number 1234.5 and is read back
    // through its format as "1.234,50". The same text in B4 has no type and stays text.
    escribir("B2", "1234,5", "D");
    escribir("B3", "15/03/2027", "F");
    escribir("B4", "1234,5", "");
    x.EscribirCelda("B5", kColorPlata, kColorAzulMarino, false, "x", "", false, "");

    const excel::Cell decimal = sheet->CellAt("B2");
    EXPECT_EQ(decimal.Value, (CellValue{ValueType::Number, 1234.5, ""}));
    EXPECT_EQ(decimal.NumberFormat, "#.##0,00");
    EXPECT_EQ(x.LeerCelda("B2"), "1.234,50");
    EXPECT_EQ(decimal.InteriorColor, kColorBlanco);
    EXPECT_EQ(decimal.FontColor, kColorAzulMarino);
    EXPECT_TRUE(decimal.Bold);
    EXPECT_EQ(decimal.HorizontalAlignment, excel::xlGeneral); // single cells keep the default alignment

    const excel::Cell fecha = sheet->CellAt("B3");
    EXPECT_EQ(fecha.Value.Type, ValueType::Date);
    EXPECT_EQ(x.LeerCelda("B3"), "15/03/2027");

    EXPECT_EQ(sheet->CellAt("B4").Value, (CellValue{ValueType::Text, 0, "1234,5"}));
    EXPECT_EQ(sheet->CellAt("B5").InteriorColor, kColorPlata);
    EXPECT_FALSE(sheet->CellAt("B5").Bold);
    x.DesconectarExcel();
}

TEST_F(SessionTest, SingleCellIgnoresTheFinalAddress) {
    conectar();
    // The merge flag is false, so the final address D5 must have no effect: no merge area, and a
    // single stored cell instead of a block from B2 to D5.
    x.EscribirCelda("B2", kColorBlanco, kColorAzulMarino, true, "uno", "", false, "D5");
    EXPECT_TRUE(sheet->Data().MergeAreas.empty());
    EXPECT_EQ(sheet->Data().Cells.size(), 1u);
    EXPECT_EQ(sheet->CellAt("B2").Value.Text, "uno");
    x.DesconectarExcel();
}

TEST_F(SessionTest, MergedRangeIsCentredAndTakesNoDecimalType) {
    conectar();
    x.EscribirCelda("G7", kColorPlata, kColorAzulMarino, true, "12,5", "D", true, "H7");
    x.EscribirCelda("G8", kColorPlata, kColorAzulMarino, true, "0042", "T", true, "H8");
    ASSERT_EQ(sheet->Data().MergeAreas.size(), 2u);
    // Coordinates are row first: G7 is {7, 7} and H7 is {7, 8}. Asking for H7 finds the area that
    // starts at G7.
    EXPECT_EQ(sheet->MergeAreaOf("H7"), (excel::CellRect{{7, 7}, {7, 8}}));
    const excel::Cell decimal = sheet->CellAt("G7");
    // In a merged range type D converts nothing: the text stays "12,5" with the General format.
    // Type T still works there, as "0042" gets "0000" below.
    EXPECT_EQ(decimal.Value, (CellValue{ValueType::Text, 0, "12,5"}));
    EXPECT_EQ(decimal.NumberFormat, "General");
    EXPECT_EQ(decimal.HorizontalAlignment, excel::xlCenter);
    EXPECT_EQ(sheet->CellAt("H7").InteriorColor, kColorPlata);
    EXPECT_EQ(sheet->CellAt("G8").NumberFormat, "0000");
    x.DesconectarExcel();
}

// One single-cell write: a new range request before every property.
TEST_F(SessionTest, CallOrderOfOneCellWrite) {
    conectar();
    // Connecting has already logged operations, so the count taken here marks where those of the
    // single write begin.
    const size_t antes = app->Operations().size();
    escribir("C4", "007", "T");
    std::vector<std::string> llamadas;
    for (size_t i = antes; i < app->Operations().size(); ++i)
        llamadas.push_back(app->Operations()[i].Object + "." + app->Operations()[i].Member);
    const std::vector<std::string> esperadas = {"Worksheet(Hoja1).Range", "Range(C4).Interior.Color",
                                                "Worksheet(Hoja1).Range", "Range(C4).Font.Color",
                                                "Worksheet(Hoja1).Range", "Range(C4).Font.Bold",
                                                "Worksheet(Hoja1).Range", "Range(C4).NumberFormat",
                                                "Worksheet(Hoja1).Range", "Range(C4).Value2"};
    EXPECT_EQ(llamadas, esperadas);
    // Offset 7 is the eighth logged operation, the NumberFormat assignment, which comes before
    // Value2. "007" has three characters, hence "000".
    EXPECT_EQ(app->Operations()[antes + 7].Value.AsString(), "000");
    x.DesconectarExcel();
}

// A value that is not a date stops the export; Excel is shown with what was written, and the failing
// cell keeps the colours already set.
TEST_F(SessionTest, EmptyDateFailsAfterShowingWhatWasWritten) {
    // The handles are taken inside the action because the session has let go of its pointers by
    // the time the exception arrives here. A2 throws after its colours are set, so the write to A3
    // is never reached.
    EXPECT_THROW(x.conSesionExcel([&] {
        app = x.FExcelApplication->DefaultInterface();
        sheet = x.FExcelWorksheet->DefaultInterface();
        escribir("A1", "antes", "");
        x.EscribirCelda("A2", kColorPlata, kColorAzulMarino, true, "", "F", false, "");
        escribir("A3", "después", "");
    }),
                 rtl::EConvertError);
    EXPECT_FALSE(x.FExcelApplication);
    EXPECT_TRUE(app->Visible());
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(sheet->CellAt("A1").Value.Text, "antes");
    EXPECT_EQ(sheet->CellAt("A2").InteriorColor, kColorPlata);
    EXPECT_EQ(sheet->CellAt("A2").Value.Type, ValueType::Empty);
    EXPECT_EQ(sheet->CellAt("A3").Value.Type, ValueType::Empty);
}

TEST_F(SessionTest, BadDecimalFails) {
    conectar();
    // Empty text is no decimal and raises the same exception type as an empty date. The session
    // remains connected after the throw, so the test still has to disconnect.
    EXPECT_THROW(escribir("A1", "", "D"), rtl::EConvertError);
    x.DesconectarExcel();
}

// A workbook that cannot be handed over is reported, and nothing stays connected or running hidden.
TEST_F(SessionTest, HandOverFailureIsRaisedAfterReleasing) {
    EXPECT_THROW(x.conSesionExcel([&] {
        app = x.FExcelApplication->DefaultInterface();
        escribir("A1", "uno", "");
        // Replacing the output folder with a file of the same name during the action makes the
        // later hand-over fail, while the cell write itself has already succeeded.
        std::filesystem::remove_all(folder);
        std::ofstream(folder) << "not a folder";
    }),
                 rtl::Exception);
    EXPECT_FALSE(x.FExcelApplication || x.FExcelWorkbook || x.FExcelWorksheet);
    EXPECT_FALSE(app->Running());
    EXPECT_TRUE(handedOver.empty());
    // Removes the file first, since a directory cannot be created while a file holds its name.
    std::filesystem::remove(folder);
    std::filesystem::create_directories(folder);
}

TEST_F(SessionTest, TwoExportsLeaveTwoInstances) {
    std::vector<excel::ExcelApplication> instancias;
    for (int i = 0; i < 2; ++i)
        x.conSesionExcel([&] {
            // Keeps a handle from each session, so both instances can be examined after their
            // sessions have ended.
            instancias.push_back(x.FExcelApplication->DefaultInterface());
            escribir("A1", std::to_string(i), "");
        });
    ASSERT_EQ(handedOver.size(), 2u);
    EXPECT_NE(handedOver[0], handedOver[1]);
    for (const auto& instancia : instancias) {
        EXPECT_TRUE(instancia.Running());
        // One workbook in each instance shows that the second export did not add its own to the
        // first one's Excel.
        EXPECT_EQ(instancia.Workbooks().Count(), 1);
    }
}

TEST_F(SessionTest, CellCursor) {
    // SiguienteCelda returns the current cell and then advances: 26 gives Z7 and leaves 27.
    // SiguienteCeldaCts advances too, to 28. DesplazarCelda moves the cursor before answering and
    // keeps the move: 28-2 is Z7, then 26+3 is 29, AC7.
    x.SmColumna = 26;
    x.SmFila = 7;
    EXPECT_EQ(x.SiguienteCelda(), "Z7");
    EXPECT_EQ(x.SmColumna, 27);
    EXPECT_EQ(x.SiguienteCeldaCts(), "AA7");
    EXPECT_EQ(x.DesplazarCelda(0), "AB7");
    EXPECT_EQ(x.DesplazarCelda(-2), "Z7");
    EXPECT_EQ(x.DesplazarCelda(3), "AC7");
}

// Beyond ZZ or past the 16-bit rows the cursor refuses instead of overwriting cells.
TEST_F(SessionTest, CellCursorRefusesAddressesBeyondItsReach) {
    x.SmFila = 1;
    // 702 is the last column, ZZ. Serving it leaves the cursor at 703, which LetraColumna would
    // again turn into ZZ, so the next call has to throw.
    x.SmColumna = 702;
    EXPECT_EQ(x.SiguienteCelda(), "ZZ1");
    EXPECT_THROW(x.SiguienteCelda(), rtl::Exception);
    x.SmColumna = 1;
    // 32767 is the largest signed 16-bit value and is still served. One row further is refused.
    x.SmFila = 32767;
    EXPECT_EQ(x.DesplazarCelda(0), "A32767");
    ++x.SmFila;
    EXPECT_THROW(x.DesplazarCelda(0), rtl::Exception);
}

} // namespace
} // namespace qelvan_excel_test

namespace qelvan_excel_test {
namespace {

TEST(ColaDeSeleccion, FromFirstFromToBeforeFirstOrderBy) {
    // Without ORDER BY the tail runs to the end, and a space is added unless the text already ends
    // in white space, as the case ending in a newline shows. Without FROM the tail starts at the
    // beginning of the text.
    const std::pair<const char*, const char*> casos[] = {
        {"SELECT P.COD_EMPL FROM NM_PRENO P WHERE P.COD_EMPR = 1 ORDER BY P.COD_EMPL",
         "FROM NM_PRENO P WHERE P.COD_EMPR = 1 "},
        {"SELECT P.A FROM NM_PRENO P\nWHERE B.APE_EMPL = 'FROM ORDER BY'\nORDER BY 1", // literals are not
                                                                                       // searched
         "FROM NM_PRENO P\nWHERE B.APE_EMPL = 'FROM ORDER BY'\n"},
        {"SELECT P.A FROM NM_PRENO P WHERE P.FEC_ACUM BETWEEN :FECINIC1 AND :FECFINA1", // no ordering
         "FROM NM_PRENO P WHERE P.FEC_ACUM BETWEEN :FECINIC1 AND :FECFINA1 "},
        {"SELECT P.A FROM NM_PRENO P WHERE P.TIP_NOMI IN ('N')\n",
         "FROM NM_PRENO P WHERE P.TIP_NOMI IN ('N')\n"},
        {"NM_PRENO P ORDER BY 1", "NM_PRENO P "},
    };
    for (const auto& [sentencia, cola] : casos)
        EXPECT_EQ(colaDeSeleccion(sentencia), cola) << sentencia;
}

} // namespace
} // namespace qelvan_excel_test
