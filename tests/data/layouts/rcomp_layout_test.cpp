// The country-6 comparative by concept type.
#include <gmock/gmock.h>

#include "layouts_test_support.h"

using namespace layouts_test;
using ::testing::Each;
using ::testing::ElementsAre;

namespace {

// SetUp loads the report before a test has added rows; a test then calls row, runs
// rep->prepareReport and reads the printed memos.
class RcompTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        // Interval 1 is January and interval 2 runs over two months, so rows of 2024-02-15 and
        // 2024-03-10 both count in interval 2.
        values["gDtFecIni1"] = date(2024, 1, 1);
        values["gDtFecFin1"] = date(2024, 1, 31);
        values["gDtFecIni2"] = date(2024, 2, 1);
        values["gDtFecFin2"] = date(2024, 3, 31);
        values["gStDescTitulo"] = rtl::Variant("Planilla de empleados");
        // The script finds its function whatever the case of the declaration.
        load("frxRptNmRcomp", {&rows}, {"BEFORESUMARYNMRCOMP"});
        where = [this] { return rtl::VarToStr(rep->variable("gDoTotal1")); };
    }
    void row(const char* tip, int cod, const char* nom, rtl::Variant fec, double val) {
        rows.addRow({rtl::Variant(tip), rtl::Variant(cod), rtl::Variant(nom), fec, rtl::Variant(val)});
    }
    // Order matters here: net of interval 1, net of interval 2, their difference, and the
    // difference as a percentage.
    std::vector<std::string> summary() const {
        return {text("QRLTotal"), text("QRLTotal2"), text("QRLTotal3"), text("QRLTotal4")};
    }

    // Field order must match the order in which row passes its values.
    report::MemoryDataLink rows{"QryNmRpren",
                                {"TIP_CONC", "cod_conc", "DtfNmbConcepto", "fec_acum", "val_acum"}};
};

TEST_F(RcompTest, SectionsByTypeWithConceptLinesTypeTotalsAndNet) {
    // Income adds up to 600 + 400 = 1,000 in interval 1 and 700 + 500 = 1,200 in interval 2.
    row("I", 101, "Sueldo", date(2024, 1, 15), 600);
    row("I", 101, "Sueldo", date(2024, 2, 15), 700);
    row("I", 102, "Bono", date(2024, 1, 20), 400);
    row("I", 102, "Bono", date(2024, 3, 10), 500);
    row("E", 201, "Salud", date(2024, 1, 15), 100);
    row("E", 201, "Salud", date(2024, 3, 15), 100);
    row("A", 301, "EsSalud", date(2024, 1, 31), 50);
    row("A", 301, "EsSalud", date(2024, 2, 28), 60);
    rep->prepareReport();

    EXPECT_EQ(text("QRLblDescripcion"), "Planilla de empleados");
    EXPECT_THAT(texts("QRLtitulo"), ElementsAre("INGRESOS", "DESCUENTOS", "APORTES"));
    // Interval 1 is named by its start, interval 2 by its end.
    EXPECT_THAT(texts("QRLblPrimerIntervalo"), Each(std::string("ENERO")));
    EXPECT_THAT(texts("QRLblSegundoIntervalo"), Each(std::string("MARZO")));

    // The two dated rows of a concept merge into one line, so eight rows print four lines.
    EXPECT_THAT(texts("QryNmRprencod_conc"), ElementsAre("101", "102", "201", "301"));
    EXPECT_THAT(texts("QryNmRprenDtfNmbConcepto"), ElementsAre("Sueldo", "Bono", "Salud", "EsSalud"));
    EXPECT_THAT(texts("QRLVal1"), ElementsAre(" 600.00", " 400.00", " 100.00", " 50.00"));
    EXPECT_THAT(texts("QRLVal2"), ElementsAre(" 700.00", " 500.00", " 100.00", " 60.00"));
    // Interval 2 minus interval 1, for example 700 - 600 = 100.
    EXPECT_THAT(texts("QRLTotaValo"), ElementsAre(" 100.00", " 100.00", " 0.00", " 10.00"));
    // The difference is divided by interval 1: 100 / 600 gives 16.7% and 10 / 50 gives 20.0%.
    EXPECT_THAT(texts("QRLPorValo"), ElementsAre("16.7%", "25.0%", "0.0%", "20.0%"));

    EXPECT_THAT(texts("QRLNomConcep"), ElementsAre("TOTAL INGRESOS", "TOTAL DESCUENTOS", "TOTAL APORTES"));
    EXPECT_THAT(texts("QRLPrueValor"), ElementsAre(" 1,000.00", " 100.00", " 50.00"));
    EXPECT_THAT(texts("QRLPrueValor2"), ElementsAre(" 1,200.00", " 100.00", " 60.00"));
    EXPECT_THAT(texts("QRLVarValo"), ElementsAre(" 200.00", " 0.00", " 10.00"));
    // Worked out from the type totals, 200 / 1,000 = 20.0%, not by averaging the 16.7% and 25.0%
    // of the lines.
    EXPECT_THAT(texts("QRLPorValor"), ElementsAre("20.0%", "0.0%", "20.0%"));

    // The net ignores the contributions.
    EXPECT_THAT(summary(), ElementsAre(" 900.00", " 1,100.00", " 200.00", " 22.2%"));
    // The summary's function is called once, with every row summed.
    EXPECT_THAT(calls, ElementsAre("BEFORESUMARYNMRCOMP@900"));
}

// With nothing in interval 1 the percentage has a zero divisor, and the report must print 100.0%
// instead of failing.
TEST_F(RcompTest, NetOnlyInIntervalTwoIsAHundredPercent) {
    row("I", 101, "Sueldo", date(2024, 2, 10), 500);
    rep->prepareReport();
    EXPECT_THAT(summary(), ElementsAre(" 0.00", " 500.00", " 500.00", " 100.0%"));
}

} // namespace
