// What every layout shares: a registered script with every handler the layout names, the declared
// variable lists and the common page frame.
#include <gmock/gmock.h>

#include "layouts_test_support.h"

using namespace layouts_test;

namespace {

class EveryLayout : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryLayout, HasItsScriptVariablesAndPageFrame) {
    RegisterQelvanLayouts();
    RegisterQelvanLayouts(); // a second registration changes nothing
    report::Report rep(GetParam());
    ASSERT_NE(rep.script(), nullptr);
    auto& lay = rep.layout();
    EXPECT_EQ(lay.name, GetParam());
    for (auto& h : lay.handlerNames())
        EXPECT_NE(rep.script()->handler(h), nullptr) << h;

    EXPECT_EQ(lay.printer, "Por defecto");
    std::map<std::string, std::string> category;
    for (auto& v : lay.variables) {
        EXPECT_TRUE(v.value.empty()) << v.name; // every one is answered by the value handler
        category[v.name] = v.category;
    }
    EXPECT_EQ(category["gSmCodEmpr"], " Reporte");
    for (auto* n : {"gStCodUsua", "gStDateFormat", "gStNomProg"})
        EXPECT_EQ(category[n], " Globales") << n;

    for (auto* n : {"ImgLogo", "QRLEmpresa", "QRLPagina", "QRLFecha", "QRLHora", "QRLPrograma", "QRLUsuario",
                    "QRLProducto", "QRLFabricante"})
        EXPECT_NE(rep.findObject(n), nullptr) << n;
    EXPECT_EQ(rep.findMemo("QRLPrograma")->text(), "TolveX: [gStNomProg]");
    EXPECT_EQ(rep.findMemo("QRLUsuario")->text(), "Usuario: [gStCodUsua]");
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryLayout,
                         ::testing::Values("frxRptQelvan", "frxRptNmAbono", "frxRptNmConpl", "frxRptNmRcomp",
                                           "frxRptNmRresu", "frxRptNmRicts", "frxRptNmMects"));

} // namespace
