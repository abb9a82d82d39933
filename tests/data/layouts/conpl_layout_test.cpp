// Control Planilla: the script hands the work to the data module's functions at the right bands.
#include <gmock/gmock.h>

#include "layouts_test_support.h"

using namespace layouts_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

TEST_F(LayoutTest, ConplCallsItsFunctionsBeforeThePageEachBlockAndTheSummary) {
    report::MemoryDataLink empls{"QryAcumEmpls",
                                 {"COD_EMPL", "NRO_CONT", "COD_CCOS", "FEC_INGR", "DtfApeEmpl", "DtfNomEmpl",
                                  "DtfCodInte", "DtfNomCcos", "DtfSueBasi", "DtfBasVari", "DtfConFij1",
                                  "DtfDiaNotr", "DtfCategoria"}};
    auto add = [&](int cod, const char* cont, const char* ape, double basico) {
        empls.addRow({rtl::Variant(cod), rtl::Variant(cont), rtl::Variant("C01"), date(2020, 5, 4),
                      rtl::Variant(ape), rtl::Variant("Ana"), rtl::Variant("A-1"), rtl::Variant("Ventas"),
                      rtl::Variant(basico), rtl::Variant(0.0), rtl::Variant(120.0), rtl::Variant(2.0),
                      rtl::Variant("Analista")});
    };
    add(10, "1", "Pérez", 1500);
    add(10, "2", "Pérez", 1800); // a second contract of the same employee: a block of its own
    add(20, "1", "Rojas", 2500);
    load("frxRptNmConpl", {&empls},
         {"BeforePrintfrxRptNmConpl", "BeforePrintGrppHeadNmConpl", "BeforeSumaryNmConpl"});
    where = [&] { return fieldText(empls, "COD_EMPL") + "/" + fieldText(empls, "NRO_CONT"); };
    // The functions write what the run shows when they are called: the company row at the page's
    // start, the block's own contract before its band, and the number of blocks before the summary.
    int bloques = 0;
    actions["BEFOREPRINTFRXRPTNMCONPL"] = [&] {
        rep->findMemo("QryGnEmpreNIT_EMPR")->setText("RUC: " + fieldText(empre, "NIT_EMPR"));
        rep->findMemo("QRLinea1_1")->setText(where());
        rep->findMemo("QRLinea2_1")->setVisible(false);
    };
    actions["BEFOREPRINTGRPPHEADNMCONPL"] = [&] {
        ++bloques;
        values["g1_1"] = rtl::Variant(where());
        values["g2_11"] = rtl::Variant(fieldText(empls, "DtfSueBasi"));
    };
    actions["BEFORESUMARYNMCONPL"] = [&] { rep->findMemo("QRTotal1_1")->setText(std::to_string(bloques)); };
    rep->prepareReport();

    EXPECT_THAT(calls, ElementsAre("BEFOREPRINTFRXRPTNMCONPL@10/1", "BEFOREPRINTGRPPHEADNMCONPL@10/1",
                                   "BEFOREPRINTGRPPHEADNMCONPL@10/2", "BEFOREPRINTGRPPHEADNMCONPL@20/1",
                                   "BEFORESUMARYNMCONPL@20/1"));
    // The page function runs on the company row and on the list's first row, before the header prints;
    // a caption it hides prints nowhere.
    EXPECT_EQ(text("QryGnEmpreNIT_EMPR"), "RUC: 900123456");
    EXPECT_EQ(text("QRLinea1_1"), "10/1");
    EXPECT_THAT(texts("QRLinea2_1"), IsEmpty());
    // Each block prints the cells computed on its own contract, on both lines.
    EXPECT_THAT(texts("Memg1_1"), ElementsAre("10/1", "10/2", "20/1"));
    EXPECT_THAT(texts("Memg2_11"), ElementsAre("1500", "1800", "2500"));
    // The summary function runs after every block.
    EXPECT_EQ(text("QRTotal1_1"), "3");
    // The fixed columns print the employee list's fields.
    EXPECT_THAT(texts("QryAcumEmplsDtfApeEmpl"), ElementsAre("Pérez", "Pérez", "Rojas"));
    EXPECT_THAT(texts("QryAcumEmplsDtfSueBasi"), ElementsAre("1,500.00", "1,800.00", "2,500.00"));
    EXPECT_THAT(texts("QryAcumEmplsDtfConFij1"), ElementsAre("120.00", "120.00", "120.00"));
    EXPECT_EQ(text("QRLTitulo"), "NOMINA");
    EXPECT_EQ(text("QRLDescripcion"), "Anexo al Certificado de Ingresos y Retenciones");
}

} // namespace
