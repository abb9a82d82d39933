// The two CTS layouts: the script calls the data module at every page header and at each band.
#include <gmock/gmock.h>

#include "layouts_test_support.h"

using namespace layouts_test;
using ::testing::ElementsAre;

namespace {

// Prepares the two layouts over in-memory rows and checks when their scripts call the registered
// functions and what the pages print as a result. The tests name the functions in load and store
// actions under upper-cased names; an action runs during prepareReport and writes the memo texts
// that are read back afterwards. The first test needs several pages to count the headers, while
// the second checks the recorded order of the calls.
TEST_F(LayoutTest, RictsTitlesEveryPageAndFillsEveryRow) {
    report::MemoryDataLink empls{"QryAcumEmpls",
                                 {"COD_EMPL", "NRO_CONT", "COD_CCOS", "DtfCodInte", "DtfNomEmpl"}};
    report::MemoryDataLink cuent{"QryNmCuent", {"NOM_ENTI", "NRO_CUEN", "TIP_MONE"}};
    // Linked with no rows, so the report must also prepare while this table is empty.
    report::MemoryDataLink rpren{"QryNmRpren", {"TIP_CONC"}};
    cuent.addRow({rtl::Variant("Banco Uno"), rtl::Variant("0011-22"), rtl::Variant("PEN")});
    const int n = 60; // more rows than one legal page holds
    for (int i = 1; i <= n; ++i)
        empls.addRow({rtl::Variant(1000 + i), rtl::Variant("1"), rtl::Variant("M1"),
                      rtl::Variant("I" + std::to_string(i)), rtl::Variant("Ana")});
    load("frxRptNmRicts", {&empls, &cuent, &rpren},
         {"BeforePageHeaderRptNmRicts", "BeforeMasterData1RptNmRicts"});
    // The action below holds this counter by reference, so it has to stay in scope until
    // prepareReport returns.
    int titles = 0;
    actions["BEFOREPAGEHEADERRPTNMRICTS"] = [&] {
        rep->findMemo("QRLlDescripcion")
            ->setText("CTS SEMESTRE NOVIEMBRE 2023 - ABRIL 2024 #" + std::to_string(++titles));
    };
    actions["BEFOREMASTERDATA1RPTNMRICTS"] = [&] {
        // The text comes from the current row: the loop gives row 1 the code 1001 and row 60 the
        // code 1060, hence C1001 and C1060 below.
        rep->findMemo("QRLCtsPagar")->setText("C" + fieldText(empls, "COD_EMPL"));
    };
    rep->prepareReport();

    const auto& pages = rep->preparedReport().pages;
    // On a single page the title count could not tell a call per page from a call per report.
    ASSERT_GE(pages.size(), 2u);
    // One title per page, set before its header printed.
    EXPECT_EQ(titles, static_cast<int>(pages.size()));
    EXPECT_EQ(texts("QRLlDescripcion").front(), "CTS SEMESTRE NOVIEMBRE 2023 - ABRIL 2024 #1");
    EXPECT_EQ(texts("QRLlDescripcion").back(),
              "CTS SEMESTRE NOVIEMBRE 2023 - ABRIL 2024 #" + std::to_string(pages.size()));
    // Every row printed what its function set for it.
    auto cts = texts("QRLCtsPagar");
    // A fatal check, because front and back on an empty vector are undefined.
    ASSERT_EQ(cts.size(), static_cast<size_t>(n));
    EXPECT_EQ(cts.front(), "C1001");
    EXPECT_EQ(cts.back(), "C1060");
    EXPECT_EQ(texts("QryNmCuentNOM_ENTI").front(), "Banco Uno");
    EXPECT_EQ(text("QRLNroRegistros"), std::to_string(n));
    EXPECT_EQ(text("QRLTitulo"), "NOMINA");
    EXPECT_EQ(text("QRLNit"), "RUC: 900123456");
}

TEST_F(LayoutTest, MectsCallsItsFunctionsPerEmployeeCostCentreAndSummary) {
    report::MemoryDataLink empls{"QryAcumEmpls", {"COD_EMPL", "NRO_CONT", "COD_CCOS", "DtfNomCcos"}};
    // Employees 1 and 2 share C01 and employee 3 is alone in C02, so two group footers are
    // expected.
    for (auto [cod, ccos] : std::vector<std::pair<int, const char*>>{{1, "C01"}, {2, "C01"}, {3, "C02"}})
        empls.addRow({rtl::Variant(cod), rtl::Variant("1"), rtl::Variant(ccos), rtl::Variant("Meta")});
    load("frxRptNmMects", {&empls},
         {"BeforePageHeaderRptNmMects", "BeforeMasterData1RptNmMects", "BeforerGrpFooterRptNmMects",
          "BeforeSumaryRptNmMects"});
    where = [&] { return fieldText(empls, "COD_EMPL"); };
    // The page header and row functions get no action; their calls are still recorded and answered
    // with true.
    actions["BEFORERGRPFOOTERRPTNMMECTS"] = [&] {
        rep->findMemo("QRLMeta")->setText(fieldText(empls, "COD_CCOS") + " - Meta");
    };
    actions["BEFORESUMARYRPTNMMECTS"] = [&] { rep->findMemo("QRLCtsTotal")->setText("1,234.00"); };
    rep->prepareReport();

    // The number after the @ is the employee current at the call. The first footer shows @2, so
    // the link still stands on the last row of C01 and COD_CCOS names the group being closed.
    EXPECT_THAT(calls, ElementsAre("BEFOREPAGEHEADERRPTNMMECTS@1", "BEFOREMASTERDATA1RPTNMMECTS@1",
                                   "BEFOREMASTERDATA1RPTNMMECTS@2", "BEFORERGRPFOOTERRPTNMMECTS@2",
                                   "BEFOREMASTERDATA1RPTNMMECTS@3", "BEFORERGRPFOOTERRPTNMMECTS@3",
                                   "BEFORESUMARYRPTNMMECTS@3"));
    EXPECT_THAT(texts("QRLMeta"), ElementsAre("C01 - Meta", "C02 - Meta"));
    EXPECT_EQ(text("QRLCtsTotal"), "1,234.00");
    EXPECT_EQ(text("QRLNit"), "NIT: 900123456");
    // No action or value in this test supplies this text, so it comes from the layout itself.
    EXPECT_EQ(text("QRLlDescripcion"), "Anexo al Certificado de Ingresos y Retenciones");
}

} // namespace
