// Resumen: the script calls the data module at every band and titles the concept-type groups.
#include <gmock/gmock.h>

#include "layouts_test_support.h"

using namespace layouts_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

TEST_F(LayoutTest, RresuCallsItsFunctionsAtEachBandAndTitlesTheGroups) {
    report::MemoryDataLink rows{"QryNmRpren", {"TIP_CONC", "cod_conc", "NOM_CONC"}};
    for (auto [tip, cod, nom] : std::vector<std::tuple<const char*, int, const char*>>{
             {"I", 101, "Sueldo"}, {"I", 102, "Bono  "}, {"E", 201, "Salud"}, {"A", 301, "EsSalud"}})
        rows.addRow({rtl::Variant(tip), rtl::Variant(cod), rtl::Variant(nom)});
    // Declared in another letter case than the script writes the calls.
    load("frxRptNmRresu", {&rows},
         {"BEFOREPRINTFRXRPTNMRRESU", "beforemasterdata1rptnmrresu", "GrpBeforeRptNmRresuPrint",
          "BeforeSumaryRresu"});
    where = [&] { return fieldText(rows, "cod_conc"); };
    actions["GRPBEFORERPTNMRRESUPRINT"] = [&] {
        rep->findMemo("QRLMonto")->setText("M" + fieldText(rows, "cod_conc"));
        rep->findMemo("QRLDescTotal")->setText("TOTAL " + rep->findMemo("QRLtituloGp")->text());
    };
    rep->prepareReport();

    EXPECT_THAT(calls, ElementsAre("BEFOREPRINTFRXRPTNMRRESU@101", "BEFOREMASTERDATA1RPTNMRRESU@101",
                                   "BEFOREMASTERDATA1RPTNMRRESU@102", "GRPBEFORERPTNMRRESUPRINT@102",
                                   "BEFOREMASTERDATA1RPTNMRRESU@201", "GRPBEFORERPTNMRRESUPRINT@201",
                                   "BEFOREMASTERDATA1RPTNMRRESU@301", "GRPBEFORERPTNMRRESUPRINT@301",
                                   "BEFORESUMARYRRESU@301"));
    EXPECT_THAT(texts("QRLtituloGp"), ElementsAre("INGRESOS", "DESCUENTOS", "APORTES"));
    // One line per type for its last record, with what the footer's function set.
    EXPECT_THAT(texts("QryNmRprencod_conc"), ElementsAre("102", "201", "301"));
    EXPECT_THAT(texts("QryNmRprenNOM_CONC"), ElementsAre("Bono", "Salud", "EsSalud"));
    EXPECT_THAT(texts("QRLMonto"), ElementsAre("M102", "M201", "M301"));
    EXPECT_THAT(texts("QRLDescTotal"), ElementsAre("TOTAL INGRESOS", "TOTAL DESCUENTOS", "TOTAL APORTES"));
    // The variable rows stay hidden unless the summary's function shows them.
    EXPECT_THAT(texts("QRLConcepto1"), IsEmpty());
    EXPECT_EQ(text("QRLVariables"), "VARIABLES");
    EXPECT_EQ(text("QRLNit"), "RUC: 900123456");
}

} // namespace
