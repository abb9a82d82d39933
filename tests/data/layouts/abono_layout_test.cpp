// The payment summary.
#include <gmock/gmock.h>

#include "layouts_test_support.h"

using namespace layouts_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Runs the payment summary over an in-memory bank list and checks the bank lines, the cheque line
// and the totals. SetUp loads the layout once, and run then replaces the banks, the linked rows
// and the cheque figures before preparing the report again. The value callback finds the current
// bank by row index, so banks and entidades must hold the same entries in the same order.
class AbonoTest : public LayoutTest {
protected:
    struct Bank {
        int code;
        const char* name;
        double total;
        int employees;
    };
    void SetUp() override {
        LayoutTest::SetUp();
        values["gStTitulo"] = rtl::Variant("RESUMEN DE ABONOS");
        values["gStDescripcion"] = rtl::Variant("PLANILLA NORMAL\rPeriodo : MARZO 2024");
        values["gStNitAbono"] = rtl::Variant("NIT: 900123456");
        load("frxRptNmAbono", {&entidades});
        // The per-bank totals answer for the current bank.
        value = [this](const std::string& name, rtl::Variant& v) {
            // Returning false passes the name on to the values map, which is where run puts the
            // cheque figures.
            if (name != "gTotal" && name != "gNroEmpleados") return false;
            const Bank& b = banks.at(entidades.currentIndex());
            v = name == "gTotal" ? rtl::Variant(b.total) : rtl::Variant(static_cast<int16_t>(b.employees));
            return true;
        };
    }
    void run(std::vector<Bank> list, double cheques, double chequeEmployees) {
        banks = std::move(list);
        // The link keeps its rows between runs, so without this the second run would still print
        // the first run's banks.
        entidades.clear();
        for (auto& b : banks)
            entidades.addRow({rtl::Variant(b.code), rtl::Variant(b.name)});
        values["gDoTotalCheques"] = rtl::Variant(cheques);
        values["gDoNroEmplCheques"] = rtl::Variant(chequeEmployees);
        rep->prepareReport();
    }

    std::vector<Bank> banks;
    report::MemoryDataLink entidades{"QryEntidades", {"COD_ENTI", "NOM_ENTI"}};
};

TEST_F(AbonoTest, BankLinesChequeLineAndTotals) {
    // A bank with a zero total prints no line, even with employees counted for it.
    run({{1, "Banco Uno", 1000.5, 3}, {2, "Banco Dos", 0, 2}, {3, "Banco Tres", 2500, 5}}, 300, 1);
    EXPECT_THAT(texts("QryEntidadesCOD_ENTI"), ElementsAre("1", "3"));
    EXPECT_THAT(texts("QryEntidadesNOM_ENTI"), ElementsAre("Banco Uno", "Banco Tres"));
    // Amounts print with a thousands separator and two decimals, so 1000.5 becomes 1,000.50.
    EXPECT_THAT(texts("QRLMonto"), ElementsAre("1,000.50", "2,500.00"));
    EXPECT_THAT(texts("QRLNroEmpl"), ElementsAre("3", "5"));
    EXPECT_THAT(texts("QRLCheque"), ElementsAre("CHEQUE"));
    EXPECT_EQ(text("QRLTotCheq"), "300.00");
    EXPECT_EQ(text("QRLNroEmplCheq"), "1");
    // 1000.50 + 2500 + 300 of cheques = 3800.50.
    EXPECT_EQ(text("QRLTotalMonto"), "3,800.50");
    // 3 + 5 + 1 for the cheques; the 2 employees of the zero-total bank stay out.
    EXPECT_EQ(text("QRLTotalEmpleados"), "9");
    EXPECT_EQ(text("QRLNit"), "NIT: 900123456");
    EXPECT_EQ(text("QRLDescripcion"), "PLANILLA NORMAL\rPeriodo : MARZO 2024");

    // Next run without cheques: the cheque line is gone and the totals are the banks' alone.
    run({{1, "Banco Uno", 1000.5, 3}}, 0, 0);
    EXPECT_THAT(texts("QRLCheque"), IsEmpty());
    EXPECT_THAT(texts("QRLTotCheq"), IsEmpty());
    EXPECT_EQ(text("QRLTotalMonto"), "1,000.50");
    EXPECT_EQ(text("QRLTotalEmpleados"), "3");

    // Only cheques: no bank line, a total equal to the cheque line.
    run({{1, "Banco Uno", 0, 0}, {2, "Banco Dos", 0, 0}}, 450.25, 2);
    // Both banks have a zero total, so the totals below come from the cheque figures alone.
    EXPECT_THAT(texts("QryEntidadesCOD_ENTI"), IsEmpty());
    EXPECT_EQ(text("QRLTotCheq"), "450.25");
    EXPECT_EQ(text("QRLTotalMonto"), "450.25");
    EXPECT_EQ(text("QRLTotalEmpleados"), "2");
}

} // namespace
