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
    add(10, "2", "Pérez", 1500); // a second contract of the same employee joins the block
    add(20, "1", "Rojas", 2500);
    load("frxRptNmConpl", {&empls},
         {"BeforePrintfrxRptNmConpl", "BeforePrintGrppHeadNmConpl", "BeforeSumaryNmConpl"});
    where = [&] { return fieldText(empls, "COD_EMPL"); };
    actions["BEFOREPRINTFRXRPTNMCONPL"] = [&] {
        rep->findMemo("QryGnEmpreNIT_EMPR")->setText("RUC: 900123456");
        rep->findMemo("QRLinea1_1")->setText("SUELDO");
        rep->findMemo("QRLinea1_2")->setText("TOTAL INGRESOS");
        rep->findMemo("QRLinea2_1")->setVisible(false);
    };
    actions["BEFOREPRINTGRPPHEADNMCONPL"] = [&] {
        values["g1_1"] = rtl::Variant(fieldText(empls, "COD_EMPL") == "10" ? "1,500.00" : "2,500.00");
    };
    actions["BEFORESUMARYNMCONPL"] = [&] { rep->findMemo("QRTotal1_1")->setText("4,000.00"); };
    rep->prepareReport();

    EXPECT_THAT(calls, ElementsAre("BEFOREPRINTFRXRPTNMCONPL@10", "BEFOREPRINTGRPPHEADNMCONPL@10",
                                   "BEFOREPRINTGRPPHEADNMCONPL@20", "BEFORESUMARYNMCONPL@20"));
    // What the functions set shows in the bands printed after them.
    EXPECT_EQ(text("QryGnEmpreNIT_EMPR"), "RUC: 900123456");
    EXPECT_EQ(text("QRLinea1_1"), "SUELDO");
    EXPECT_THAT(texts("QRLinea2_1"), IsEmpty());
    EXPECT_THAT(texts("Memg1_1"), ElementsAre("1,500.00", "2,500.00"));
    EXPECT_EQ(text("QRTotal1_1"), "4,000.00");
    // The fixed columns print the employee list's fields.
    EXPECT_THAT(texts("QryAcumEmplsDtfApeEmpl"), ElementsAre("Pérez", "Rojas"));
    EXPECT_THAT(texts("QryAcumEmplsDtfSueBasi"), ElementsAre("1,500.00", "2,500.00"));
    EXPECT_THAT(texts("QryAcumEmplsDtfConFij1"), ElementsAre("120.00", "120.00"));
    EXPECT_EQ(text("QRLTitulo"), "NOMINA");
    EXPECT_EQ(text("QRLDescripcion"), "Anexo al Certificado de Ingresos y Retenciones");
}

} // namespace
