// The comparative of two intervals by concept.
#include <gmock/gmock.h>

#include "layouts_test_support.h"

using namespace layouts_test;
using ::testing::ElementsAre;

namespace {

// Checks the percentage function alone, then the layout that compares two date intervals by
// concept. QelvanTest supplies the intervals and the launcher's figures, and its tests add rows
// before preparing the report. conceptLines and summaryLine read the printed cells back as
// quantity and value pairs: first interval, second interval, difference and percentage. The
// expected percentages follow the same rules as the cases of the first test.
TEST(PorcentajeVariacion, Cases) {
    struct Case {
        double base, otro, expected;
    };
    // A zero base cannot be divided by, so the result is 0, 100 or -100 according to the sign of
    // otro. Other cases use (otro - base) * 100 / base: from -100 to -50 that is 50 * 100 / -100 =
    // -50, so a negative base turns the sign of a rise.
    for (auto c : std::vector<Case>{{0, 0, 0},
                                    {0, 250, 100},
                                    {0, -250, -100},
                                    {-50, 0, 100}, // not the -100 of the formula
                                    {200, 0, -100},
                                    {200, 300, 50},
                                    {-100, -50, -50},
                                    {1500, 1700, 200.0 * 100 / 1500}})
        EXPECT_DOUBLE_EQ(PorcentajeVariacion(c.base, c.otro), c.expected) << c.base << " -> " << c.otro;
}

class QelvanTest : public LayoutTest {
protected:
    void SetUp() override {
        // The base SetUp assigns the whole values map, so entries added before this call would be
        // lost.
        LayoutTest::SetUp();
        values["gDtFecIni1"] = date(2024, 1, 1);
        values["gDtFecFin1"] = date(2024, 1, 31);
        values["gDtFecIni2"] = date(2024, 1, 15); // the intervals overlap from 15 to 31 January
        values["gDtFecFin2"] = date(2024, 2, 29);
        values["gStPriInte"] = rtl::Variant("01/01/2024 al 31/01/2024");
        values["gStSegInte"] = rtl::Variant("15/01/2024 al 29/02/2024");
        // The employee figures arrive ready-made and are not derived from the rows: 15 against 12
        // is 3 more, and 3 * 100 / 12 = 25.
        values["gInCantEmpl1"] = rtl::Variant(12);
        values["gInCantEmpl2"] = rtl::Variant(15);
        values["gInVarEmpl"] = rtl::Variant(3);
        values["gDoPorEmpl"] = rtl::Variant(25.0);
        values["gStTitulo"] = rtl::Variant("NOMINA - Reporte de Acumulados por Concepto");
        values["gStDescripcion"] = rtl::Variant("Comparativo enero - febrero");
        // The layout is linked while the table is still empty; the tests add their rows
        // afterwards, and prepareReport reads them.
        load("frxRptQelvan", {&rows});
    }
    // Values are stored by position, so the order here must match the column list of rows.
    void row(const char* tip, int cod, const char* nom, rtl::Variant fec, double can, double val) {
        rows.addRow({rtl::Variant(tip), rtl::Variant(cod), rtl::Variant(nom), fec, rtl::Variant(can),
                     rtl::Variant(val)});
    }
    // The eight value columns of a concept line, in order, one line per concept.
    std::vector<std::vector<std::string>> conceptLines() const {
        std::vector<std::vector<std::string>> out;
        const char* cols[] = {"QRLToCan1xC", "QRLToVa1xC",   "QRLToCan2xC",    "QRLToVa2xC",
                              "QRLCanTotal", "QRLSumValTot", "QRLPorCantidad", "QRLPorValor"};
        // The first column decides the number of lines. If another column printed fewer cells, at
        // throws instead of reading past the end.
        for (size_t i = 0; i < texts("QRLToCan1xC").size(); ++i) {
            std::vector<std::string> line;
            for (auto* c : cols)
                line.push_back(texts(c).at(i));
            out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> summaryLine() const {
        std::vector<std::string> out;
        for (auto* c : {"QRLSumCantidad", "QRLSumValor", "QRLSumCantidad2", "QRLSumValor2", "QRLVarCant",
                        "QRLVarValo", "QRLPorCant", "QRLPorValo"})
            out.push_back(text(c));
        return out;
    }

    report::MemoryDataLink rows{"QryNmRpren",
                                {"TIP_CONC", "cod_conc", "NOM_CONC", "fec_acum", "can_acum", "val_acum"}};
};

TEST_F(QelvanTest, ConceptLinesAndSignedTotalsOverOverlappingIntervals) {
    // Concept 100 collects 1000 + 500 = 1500 in interval 1 and 500 + 1200 = 1700 in interval 2,
    // because the row of 20 January counts twice. The difference of 200 is 200 * 100 / 1500 =
    // 13.3%.
    row("I", 100, "Sueldo básico   ", date(2024, 1, 10), 30, 1000);  // interval 1
    row("I  ", 100, "Sueldo básico   ", date(2024, 1, 20), 10, 500); // both; a CHAR column's padding
    row("I", 100, "Sueldo básico   ", date(2024, 2, 10), 30, 1200);  // interval 2
    // With a zero base and a positive second amount, both percentages are 100.
    row("I", 110, "Bonificación", date(2024, 2, 5), 1, 300);         // only in interval 2
    // The value goes from -50 to 0, a difference of 50 that reports 100% through the special case,
    // where the plain formula would give -100%.
    row("E", 200, "Ajuste", date(2024, 1, 3), 0, -50);               // negative base, nothing in interval 2
    row("E", 210, "Salud", date(2024, 1, 31), 1, 80);                // last day of interval 1, also in 2
    // The concept still prints a line, filled with zeros, and its row is counted in
    // QRLNroRegistros.
    row("E", 220, "Préstamo", date(2024, 3, 5), 1, 90);              // in neither
    // A second run starts again from zero.
    for (int run = 0; run < 2; ++run) {
        rep->prepareReport();
        EXPECT_THAT(texts("QryNmRprencod_conc"), ElementsAre("100", "110", "200", "210", "220"));
        // The trailing spaces given in the rows are gone from the printed name.
        EXPECT_EQ(texts("QryNmRprenNOM_CONC").at(0), "Sueldo básico");
        // The quantities behind the summary are 40 - 1 = 39 and 40 + 1 - 1 = 40, a difference of 1
        // or 2.6%. For the values, 450 * 100 / 1470 = 30.6%.
        EXPECT_THAT(
            conceptLines(),
            ElementsAre(ElementsAre("40.00", "$1,500", "40.00", "$1,700", "0.00", "$200", "0.0%", "13.3%"),
                        ElementsAre("0.00", "$0", "1.00", "$300", "1.00", "$300", "100.0%", "100.0%"),
                        ElementsAre("0.00", "-$50", "0.00", "$0", "0.00", "$50", "0.0%", "100.0%"),
                        ElementsAre("1.00", "$80", "1.00", "$80", "0.00", "$0", "0.0%", "0.0%"),
                        ElementsAre("0.00", "$0", "0.00", "$0", "0.00", "$0", "0.0%", "0.0%")));
        // Incomes add, deductions subtract: 1500 + 50 - 80 and 1700 + 300 - 80.
        EXPECT_THAT(summaryLine(),
                    ElementsAre("39.00", "$1,470", "40.00", "$1,920", "1.00", "$450", "2.6%", "30.6%"));
        EXPECT_EQ(text("QRLNroRegistros"), "7");
    }
}

TEST_F(QelvanTest, DeductionsOnlyGiveNegativeTotals) {
    row("E", 200, "Salud", date(2024, 1, 10), 2, 100);
    row("E", 210, "Pensión", date(2024, 2, 10), 1, 50);
    rep->prepareReport();
    // Subtracting from zero leaves -100 and -50. The difference is -50 - (-100) = 50, and dividing
    // by the negative base gives -50%; the quantities -2 and -1 behave the same way.
    EXPECT_THAT(summaryLine(),
                ElementsAre("-2.00", "-$100", "-1.00", "-$50", "1.00", "$50", "-50.0%", "-50.0%"));
}

TEST_F(QelvanTest, NoRowsPrintsHeadersZerosAndTheLauncherCounts) {
    rep->prepareReport();
    // Even without rows one page is produced, carrying the headers and the summary.
    ASSERT_EQ(rep->preparedReport().pages.size(), 1u);
    EXPECT_EQ(text("QRLHdIntervalo1"), "01/01/2024 al 31/01/2024");
    EXPECT_EQ(text("QRLHdIntervalo2"), "15/01/2024 al 29/02/2024");
    EXPECT_TRUE(texts("QryNmRprencod_conc").empty());
    // Zero against zero gives 0.0% rather than a division by zero.
    EXPECT_THAT(summaryLine(), ElementsAre("0.00", "$0", "0.00", "$0", "0.00", "$0", "0.0%", "0.0%"));
    // These figures come from the values map, so they print although no row was read.
    EXPECT_THAT((std::vector<std::string>{text("QRLCantEmpl1"), text("QRLCantEmpl2"), text("QRLVarEmpl"),
                                          text("QRLPorEmpl")}),
                ElementsAre("12", "15", "3", "25.0%"));
    EXPECT_EQ(text("QRLNroRegistros"), "0");
    // The common page frame.
    EXPECT_EQ(text("QRLEmpresa"), "Industrias Andinas S.A.");
    EXPECT_EQ(text("QRLNit"), "NIT: 900123456");
    EXPECT_EQ(text("QRLTitulo"), "NOMINA - Reporte de Acumulados por Concepto");
    EXPECT_EQ(text("QRLDescripcion"), "Comparativo enero - febrero");
    EXPECT_EQ(text("QRLPagina"), "Página: 1");
    // The date is steady because the base SetUp fixes the clock at 15 March 2024.
    EXPECT_EQ(text("QRLFecha"), "Fecha: 15/03/2024");
    EXPECT_EQ(text("QRLPrograma"), "TolveX: VQelvan");
    EXPECT_EQ(text("QRLUsuario"), "Usuario: ADMIN");
    // Product and maker are compared with the functions that supply those lines, so a change of
    // wording there needs no change here.
    EXPECT_EQ(text("QRLProducto"), QelvanProductLine());
    EXPECT_EQ(text("QRLFabricante"), QelvanMakerLine());
}

} // namespace
