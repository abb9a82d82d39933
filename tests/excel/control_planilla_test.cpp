/*
 * Builds the control workbook over the fixture's payroll data and checks it in two ways: cell by
 * cell through the object model, and by reading the saved file back with openpyxl. Any change to
 * the database, the country or the saved statement has to come before
 * x.ExcelControlPlanilla(seleccion()), which works from them. The call leaves the file's path in
 * handedOver and the finished session in x, where texto and hoja read it. Concept columns start
 * after the fixed columns A to M, so a different set of concepts or number of written rows moves
 * the expected cells.
 */
#include <cstdlib>
#include <fstream>

#include "tests/excel/libros_fixture.h"

namespace qelvan_excel_test {
namespace {

using Celdas = std::vector<std::pair<const char*, const char*>>;

class ControlPlanillaTest : public LibrosFixture {
protected:
    void SetUp() override {
        LibrosFixture::SetUp();
        // GTEST_SKIP in the base SetUp returns only from that function. On a skipped run forma was
        // never created, and going on would dereference a null pointer.
        if (IsSkipped()) return;
        // seleccion() copies the kind from forma each time it is called, so setting it once after
        // the base SetUp is enough.
        forma->tipo = trControlPlanilla;
    }
    // Compares what a cell displays, not its stored value. texto returns a std::string, so the
    // comparison is by content, and it turns a null text into an empty one, so "" stands for a
    // cell that shows nothing. A mismatch names its cell and the loop goes on, so one run lists
    // all the differences.
    void esperar(const Celdas& celdas) {
        for (const auto& [celda, valor] : celdas)
            EXPECT_EQ(x.texto(celda), valor) << celda;
    }
};

// For 1001 the incomes 3000 + 500.5 give 3500,5 in R10, and less the deduction of 400 they leave
// 3100,50 in X10. Concept 300 gets a heading in V8, but its 50 appears in no cell and no sum. 1003
// has only a deduction of 100, and as that row is not written its 100 is missing from T13 too: 400
// + 150 = 550. The totals stand one blank row below the last employee, and the payments one blank
// row below the totals.
TEST_P(ControlPlanillaTest, WorkbookOfTwoWrittenEmployees) {
    x.ExcelControlPlanilla(seleccion());
    // Ends the test here on failure, because the checks below read the session that this hand-over
    // closed.
    ASSERT_EQ(handedOver.size(), 1u);
    esperar({// title block
             {"B2", "Planilla de marzo"},
             {"B3", "EMPRESA DEMO"},
             {"B4", "NIT: 900123456"},
             {"J1", "01/03/2027 al 31/03/2027"},
             {"J2", "USUARIO: ANA"},
             {"J3", "FECHA: 02/04/2027"},
             {"J4", "HORA: 09:05"},
             // codes and captions: incomes, TOTAL INGRESOS, deductions, a pair of another type
             {"A8", "REGISTRO"},
             {"M8", "DIAS NO TRA."},
             {"N7", ""},
             {"O7", "100"},
             {"N8", "CANT / '%'"},
             {"O8", "SUELDO"},
             {"Q7", "110"},
             {"R7", ""},
             {"R8", "TOTAL INGRESOS"},
             {"T7", "200"},
             {"T8", "SALUD"},
             {"V7", "300"},
             {"V8", "APORTE"},
             {"W8", "TOTAL EGRESOS"},
             {"X8", "NETO A PAGAR"},
             {"Y8", ""},
             // first employee
             {"A10", "1"},
             {"B10", "I1001"},
             {"C10", "PEREZ"},
             {"D10", "ANA"},
             {"E10", "1001"},
             {"F10", "ADMINISTRACION"},
             {"G10", "10"},
             {"H10", ""},
             {"I10", "15/01/2020"},
             {"J10", "3000"},
             {"K10", "100"},
             {"L10", ""},
             {"N10", "30,00"},
             {"O10", "3000"},
             {"P10", "2,50"},
             {"Q10", "500,5"},
             {"R10", "3500,5"},
             {"S10", "0,00"},
             {"T10", "400"},
             {"U10", ""},
             {"V10", ""},
             {"W10", "400"},
             {"X10", "3100,50"},
             // second employee; the third has deductions only and is not written
             {"A11", "2"},
             {"E11", "1002"},
             {"J11", "2000"},
             {"K11", ""},
             {"P11", ""},
             {"R11", "2000"},
             {"X11", "1850,00"},
             {"A12", ""},
             // totals row, the decimal type on the fixed columns 14, 16, 18, 21 and 23
             {"I13", "TOTALES:"},
             {"J13", "5000"},
             {"K13", "100"},
             {"L13", "0"},
             {"N13", "60,00"},
             {"O13", "5000"},
             {"P13", "2,50"},
             {"R13", "5.500,50"},
             {"S13", "0"},
             {"T13", "550"},
             {"U13", "0,00"},
             {"W13", "550,00"},
             {"X13", "4950,5"},
             {"Y13", ""},
             // payments summary under TOTAL EGRESOS: bank 9 has no payment, no line
             {"W15", "NRO. EMPLEADOS"},
             {"X15", "VALOR"},
             {"Y15", "BANCO"},
             {"W16", "1"},
             {"X16", "3100,50"},
             {"Y16", "BANCO SIETE"},
             {"W17", "1"},
             {"X17", "1850,00"},
             {"Y17", "CHEQUES"},
             {"W18", "2"},
             {"X18", "4950,50"},
             {"Y18", "TOTAL"}});

    // The displayed text hides how a value is stored, so these checks read the cell itself: I10
    // must hold a real date and N10 a number, not texts that merely look like them.
    const excel::Worksheet h = x.hoja();
    EXPECT_EQ(h.CellAt("B3").InteriorColor, kColorPlata);
    EXPECT_EQ(h.CellAt("O7").InteriorColor, kColorPlata);
    EXPECT_EQ(h.CellAt("O10").InteriorColor, kColorBlanco);
    EXPECT_EQ(h.CellAt("O10").FontColor, kColorAzulMarino);
    EXPECT_EQ(h.CellAt("A10").NumberFormat, "0");
    EXPECT_EQ(h.CellAt("I10").Value.Type, excel::ValueType::Date);
    EXPECT_EQ(h.CellAt("N10").Value.Type, excel::ValueType::Number);
    // In a payment line the count and the amount are plain and only the name is bold; in the total
    // line the count is bold as well, on a filled cell.
    EXPECT_FALSE(h.CellAt("W16").Bold);
    EXPECT_FALSE(h.CellAt("X17").Bold);
    EXPECT_TRUE(h.CellAt("Y16").Bold);
    EXPECT_EQ(h.CellAt("W18").InteriorColor, kColorPlata);
    EXPECT_TRUE(h.CellAt("W18").Bold);
    EXPECT_FALSE(h.CellAt("L10").InteriorColor.has_value()); // a zero leaves the cell as Excel made it
    EXPECT_TRUE(h.Data().MergeAreas.empty());

    // RcEntidad is indexed by the bank's code and still holds its sums after the export. Bank 9
    // stays at zero because its one employee, 1003, was not written.
    EXPECT_EQ(static_cast<double>(dtm->RcEntidad[7].Total), 3100.5);
    EXPECT_EQ(dtm->RcEntidad[7].NroEmpleados, 1);
    EXPECT_EQ(dtm->RcEntidad[7].NombreEntidad, "BANCO SIETE");
    EXPECT_EQ(static_cast<double>(dtm->RcEntidad[9].Total), 0.0);
}

// An employee with two contracts in the interval: a row per contract with that contract's own hire
// date, salary and sums, and the totals and the cheque payments of both.
TEST_P(ControlPlanillaTest, EachContractOfAnEmployeeIsARowOfItsOwn) {
    // Has to come before the export. 1002 now has 2000 - 150 = 1850 under contract 1 and 1200 + 80
    // - 30 = 1250 under contract 2, so the cheques add up to 3100,00. The count beside them is 2,
    // as it counts written contracts and not persons. The extra row moves the totals from row 13
    // to 14 and the payments down with them.
    segundoContrato();
    x.ExcelControlPlanilla(seleccion());
    esperar({{"A11", "2"},       {"E11", "1002"},        {"I11", "15/01/2020"}, {"J11", "2000"},
             {"N11", "30,00"},   {"O11", "2000"},        {"Q11", ""},           {"R11", "2000"},
             {"T11", "150"},     {"X11", "1850,00"},     {"A12", "3"},          {"B12", "I1002"},
             {"C12", "GOMEZ"},   {"E12", "1002"},        {"I12", "01/02/2027"}, {"J12", "1500"},
             {"N12", "24,00"},   {"O12", "1200"},        {"P12", "1,00"},       {"Q12", "80"},
             {"R12", "1280"},    {"T12", "30"},          {"W12", "30"},         {"X12", "1250,00"},
             {"A13", ""},        {"I14", "TOTALES:"},    {"J14", "6500"},       {"N14", "84,00"},
             {"O14", "6200"},    {"P14", "3,50"},        {"Q14", "580,5"},      {"R14", "6.780,50"},
             {"T14", "580"},     {"W14", "580,00"},      {"X14", "6200,5"},     {"W17", "1"},
             {"X17", "3100,50"}, {"Y17", "BANCO SIETE"}, {"W18", "2"},          {"X18", "3100,00"},
             {"Y18", "CHEQUES"}, {"W19", "3"},           {"X19", "6200,50"},    {"Y19", "TOTAL"}});
}

// Only deductions selected: TOTAL INGRESOS right after the fixed columns, nobody written.
TEST_P(ControlPlanillaTest, DeductionsOnlyWritesNoEmployee) {
    // The condition lands at the end of the saved WHERE clause, where A is the alias of NM_CONCE.
    // With no income pair, TOTAL INGRESOS takes N, the pair of concept 200 takes O and P, and the
    // last two sums take Q and R.
    dtm->SentenciaGuardada.sentencia = sentenciaGuardada(" AND A.TIP_CONC = 'E'");
    x.ExcelControlPlanilla(seleccion());
    // Row 10 stays blank, so the totals fall in row 11. The payments block keeps an empty row 14
    // between its headings and a total of zero.
    esperar({{"N8", "TOTAL INGRESOS"},
             {"O7", ""},
             {"P7", "200"},
             {"Q8", "TOTAL EGRESOS"},
             {"R8", "NETO A PAGAR"},
             {"A10", ""},
             {"I11", "TOTALES:"},
             {"J11", "0"},
             {"N11", "0,00"},
             {"P11", "0,00"},
             {"R11", "0,00"},
             {"S11", ""},
             {"Q13", "NRO. EMPLEADOS"},
             {"Q14", ""},
             {"Q15", "0"},
             {"R15", "0,00"},
             {"S15", "TOTAL"}});
}

// Country 6: a column per provision of the interval after NETO A PAGAR, then TOTAL APORTES. Each
// provision column sums that provision's rows in the interval, and a provision after one with two
// rows keeps its value.
TEST_P(ControlPlanillaTest, CountrySixProvisionColumns) {
    forma->pais = 6;
    exec("INSERT INTO NM_BEPRO (COD_EMPR, COD_PROV, NOM_PROV, IND_PROV) VALUES (1, 800, 'ESSALUD', 'A'), "
         "(1, 801, 'SENATI', 'A')");
    // Provision 800 has two rows in March, 120 + 30 = 150 in Y10, and with the 7.5 of 801 the row
    // total is 157,5. 1002 has no provision rows, so its cells stay empty, the total included,
    // instead of showing zero.
    exec("INSERT INTO NM_PROPA (COD_EMPR, COD_EMPL, NRO_CONT, COD_PROV, FEC_LIQU, VAL_LIQU, IND_PROV) VALUES "
         "(1, 1001, '1', 800, '2027-03-15 00:00:00', 120, 'A'), (1, 1001, '1', 800, '2027-03-31 00:00:00', "
         "30, 'A'), (1, 1001, '1', 801, '2027-03-31 00:00:00', 7.5, 'A')");
    x.ExcelControlPlanilla(seleccion());
    esperar({{"B4", "RUC: 900123456"},
             {"X8", "NETO A PAGAR"},
             {"Y7", "800"},
             {"Y8", "ESSALUD"},
             {"Z7", "801"},
             {"Z8", "SENATI"},
             {"AA8", "TOTAL APORTES"},
             {"Y10", "150"},
             {"Z10", "7,5"},
             {"AA10", "157,5"},
             {"Y11", ""},
             {"AA11", ""},
             {"Y13", "150"},
             {"Z13", "7,5"},
             {"AA13", "157,5"},
             {"W15", "NRO. EMPLEADOS"}});
}

TEST_P(ControlPlanillaTest, HireDateMissingStopsAfterShowingWhatWasWritten) {
    // 1002 is the second row, so 1001 is complete when the null date fails to convert. The
    // exception leaves the builder, yet the workbook is still handed over with the row number
    // already in A11.
    exec("UPDATE NM_CONTR SET FEC_INGR = NULL WHERE COD_EMPL = 1002");
    EXPECT_THROW(x.ExcelControlPlanilla(seleccion()), rtl::EConvertError);
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(x.texto("X10"), "3100,50");
    EXPECT_EQ(x.texto("H11"), "");
    EXPECT_EQ(x.texto("A11"), "2");
}

// gtest runs a TEST_P only through an instantiation such as this one; each test above runs once
// per name that motores() returns.
INSTANTIATE_TEST_SUITE_P(Motores, ControlPlanillaTest, ::testing::ValuesIn(motores()));

} // namespace
} // namespace qelvan_excel_test

namespace qelvan_excel_test {
namespace {

// The handed-over file, read back by an independent reader.
using ArchivoTest = LibrosFixture;

TEST_P(ArchivoTest, ControlPlanillaFileReadsBackWithOpenpyxl) {
    // The command ends with a nonzero status when the interpreter or the module is missing. The
    // test then skips, since the export itself needs neither.
    if (std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "openpyxl is not installed";
    forma->tipo = trControlPlanilla;
    x.ExcelControlPlanilla(seleccion());
    ASSERT_EQ(handedOver.size(), 1u);
    const std::string salida = folder + "/celdas.txt";
    // The paths travel as arguments, so the script holds none. %r writes texts in quotes and
    // numbers without them, which tells 100 from '100'; a date is first cut to its ISO day.
    const std::string script =
        "import openpyxl,sys\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "out = open(sys.argv[2], 'w')\n"
        "for ref in ['B3', 'O7', 'X8', 'A10', 'I10', 'N10', 'O10', 'X10', 'R13', 'Y18']:\n"
        "    c = ws[ref]\n"
        "    v = c.value.date().isoformat() if hasattr(c.value, 'date') else c.value\n"
        "    out.write('%s|%s|%r|%s|%s|%s\\n' % (ref, type(c.value).__name__, v, c.number_format,\n"
        "              c.fill.fgColor.rgb if c.fill.fill_type else '', c.font.b))\n";
    const std::string archivo = folder + "/leer.py";
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the interpreter opens it.
    std::ofstream(archivo) << script;
    ASSERT_EQ(
        std::system(("/usr/bin/python3 " + archivo + " '" + handedOver[0] + "' '" + salida + "'").c_str()),
        0);
    std::ifstream in(salida);
    std::vector<std::string> lineas;
    for (std::string l; std::getline(in, l);)
        lineas.push_back(l);
    // One line per reference, in the order of the script's list: reference, Python type, value,
    // number format, ARGB fill and bold. R13 is 3500.5 + 2000, stored as 5500.5 although the
    // workbook displays 5.500,50.
    const std::vector<std::string> esperadas = {
        "B3|str|'EMPRESA DEMO'|General|FFC0C0C0|True",
        // Texts that read as numbers are numbers in the file, under the format the cell has.
        "O7|int|100|General|FFC0C0C0|True",
        "X8|str|'NETO A PAGAR'|General|FFC0C0C0|True",
        "A10|int|1|0|FFFFFFFF|True",
        "I10|datetime|'2020-01-15'|dd/mm/yyyy|FFFFFFFF|True",
        "N10|int|30|#,##0.00|FFFFFFFF|True",
        "O10|int|3000|General|FFFFFFFF|True",
        "X10|float|3100.5|General|FFFFFFFF|True",
        "R13|float|5500.5|#,##0.00|FFC0C0C0|True",
        "Y18|str|'TOTAL'|General|FFC0C0C0|True",
    };
    EXPECT_EQ(lineas, esperadas);
}

// Runs on SQLite alone, so the file check needs no PostgreSQL server.
INSTANTIATE_TEST_SUITE_P(Motores, ArchivoTest, ::testing::Values("SQLITE"));

} // namespace
} // namespace qelvan_excel_test
