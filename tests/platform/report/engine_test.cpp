/*
 * Runs the report engine from layout to prepared pages and checks what it printed, in which order
 * and at which position. The fixture tests load one embedded layout, attach an in-memory link and
 * a tracing script, and read back the script's log or the texts of page items. The expression
 * tests need no report: they expand texts against a context with fixed answers. The pagination,
 * section and layout tests bring their own JSON layouts. The clock is a shared setting, so tests
 * that fix it clear it again at the end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/report/expression.h"
#include "platform/report/output.h"
#include "platform/rtl/exceptions.h"
#include "test_support.h"

using namespace report;
using namespace report_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixClock();
        rep.loadEmbedded("rptPrueba");
        auto s = std::make_unique<TraceScript>();
        // The report takes ownership of the script, so a plain pointer is kept for reading its
        // log; it must not be used once another script replaces this one.
        script = s.get();
        rep.setScript(std::move(s));
        rep.setDataLink(datos);
    }
    void TearDown() override { rtl::SetClock({}); }

    Report rep;
    MemoryDataLink datos{"Datos", {"GRP", "ID"}};
    TraceScript* script = nullptr;
};

// The number after a colon is the ID of the record that was current at the event, so the log shows
// both order and data position. Rows 1 and 2 form group A, 3 is group B, 4 and 5 are group C. The
// footer runs while its group's last record is still current, and the summary and page footer
// still see record 5.
TEST_F(EngineTest, EventOrderWithGroupsIncludingAOneRecordGroup) {
    fillGroups(datos);
    rep.prepareReport();
    EXPECT_THAT(
        script->log,
        ElementsAre("start", "Page1OnBeforePrint:1", "PageHeader1OnBeforePrint:1",
                    // group A: header on its first record, footer on its last
                    "GroupHeader1OnBeforePrint:1", "GroupHeader1OnAfterPrint:1", "MasterData1OnBeforePrint:1",
                    "MasterData1OnAfterPrint:1", "MasterData1OnBeforePrint:2", "MasterData1OnAfterPrint:2",
                    "GroupFooter1OnBeforePrint:2", "GroupFooter1OnAfterPrint:2",
                    // group B has one record
                    "GroupHeader1OnBeforePrint:3", "GroupHeader1OnAfterPrint:3", "MasterData1OnBeforePrint:3",
                    "MasterData1OnAfterPrint:3", "GroupFooter1OnBeforePrint:3", "GroupFooter1OnAfterPrint:3",
                    "GroupHeader1OnBeforePrint:4", "GroupHeader1OnAfterPrint:4", "MasterData1OnBeforePrint:4",
                    "MasterData1OnAfterPrint:4", "MasterData1OnBeforePrint:5", "MasterData1OnAfterPrint:5",
                    "GroupFooter1OnBeforePrint:5", "GroupFooter1OnAfterPrint:5",
                    "ReportSummary1OnBeforePrint:5", "PageFooter1OnBeforePrint:5"));
    const auto& page = rep.preparedReport().pages.at(0);
    EXPECT_THAT(texts(page, "GrupoTit"), ElementsAre("Grupo A", "Grupo B", "Grupo C"));
    // The footer prints on the group's last record and counts the group's records.
    EXPECT_THAT(texts(page, "PieGrupo"), ElementsAre("Último 2 de 2", "Último 3 de 1", "Último 5 de 2"));
    EXPECT_THAT(texts(page, "Total"), ElementsAre("Registros: 5"));
    // The zero-height master band printed nothing.
    for (auto& it : page.items)
        EXPECT_NE(it.band, "MasterData1");
}

TEST_F(EngineTest, NoRowsPrintsHeadersSummaryAndFooterOnly) {
    rep.prepareReport();
    // With no current record the log entries carry no ID, and neither the group bands nor the
    // master band fire an event.
    EXPECT_THAT(script->log, ElementsAre("start", "Page1OnBeforePrint", "PageHeader1OnBeforePrint",
                                         "ReportSummary1OnBeforePrint", "PageFooter1OnBeforePrint"));
    const auto& rp = rep.preparedReport();
    ASSERT_EQ(rp.pages.size(), 1u);
    EXPECT_THAT(texts(rp.pages[0], "Total"), ElementsAre("Registros: 0"));
    EXPECT_THAT(texts(rp.pages[0], "Columnas"), ElementsAre("Código  Nombre"));
    EXPECT_TRUE(texts(rp.pages[0], "GrupoTit").empty());
}

TEST_F(EngineTest, BandHiddenByItsHandlerPrintsNothingAndShowsAgainLater) {
    fillGroups(datos);
    // Hiding the header for group B must not carry over to group C, whose title is expected again.
    script->hideGroups = {"B"};
    rep.prepareReport();
    const auto& page = rep.preparedReport().pages.at(0);
    EXPECT_THAT(texts(page, "GrupoTit"), ElementsAre("Grupo A", "Grupo C"));
    // A hidden band has no after-print event.
    EXPECT_EQ(std::count(script->log.begin(), script->log.end(), "GroupHeader1OnAfterPrint:3"), 0);
    // The footer of the hidden group's band still prints.
    EXPECT_THAT(texts(page, "PieGrupo"), ElementsAre("Último 2 de 2", "Último 3 de 1", "Último 5 de 2"));
}

TEST_F(EngineTest, MemoFoundIgnoringCaseKeepsHandlerTextUnevaluatedBetweenRuns) {
    Memo* m = rep.findMemo("qrltitulo");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name(), "QRLTitulo");
    EXPECT_EQ(rep.findMemo("NoExiste"), nullptr);
    // Text set from code is taken literally: the brackets stay in the output and are not expanded
    // as a layout's text would be. The second run gets no new text, so it also proves that the
    // engine does not put the layout's text back.
    m->setText("Resumen [PAGE#] [gTitulo]");
    rep.prepareReport();
    EXPECT_THAT(texts(rep.preparedReport().pages[0], "QRLTitulo"), ElementsAre("Resumen [PAGE#] [gTitulo]"));
    // Visibility set by a handler stays for the next run too.
    rep.findObject("PAGINA")->setVisible(false);
    rep.prepareReport();
    EXPECT_THAT(texts(rep.preparedReport().pages[0], "QRLTitulo"), ElementsAre("Resumen [PAGE#] [gTitulo]"));
    EXPECT_TRUE(texts(rep.preparedReport().pages[0], "Pagina").empty());
}

TEST_F(EngineTest, VariablesResolveScriptThenDeclaredThenValueHandlerElseEmpty) {
    std::vector<std::string> asked;
    rep.onGetValue = [&](const std::string& name, rtl::Variant& v) {
        asked.push_back(name);
        if (name == "gStCodUsua") v = "ADMIN";
        // The handler also answers for names that the script or the layout already defines. Its
        // text must not show up in them, which proves that it is asked last.
        if (name == "gDoContador" || name == "gStFijo") v = "del manejador";
        if (name == "gSmCodEmpr") v = 7;
    };
    script->setVar("gDoContador", 3.5);
    rep.prepareReport(); // start() resets gDoContador to 0
    EXPECT_EQ(rep.variable("gDoContador").AsDouble(), 0.0);
    EXPECT_EQ(rep.variable("gStFijo").AsString(), "fijo declarado");
    EXPECT_EQ(rep.variable("gStCodUsua").AsString(), "ADMIN");
    EXPECT_EQ(rep.variable("gSmCodEmpr").AsInteger(), 7);
    EXPECT_TRUE(rep.variable("gNadie").IsEmpty());
    const auto& page = rep.preparedReport().pages[0];
    EXPECT_THAT(texts(page, "Usuario"), ElementsAre("Usuario: ADMIN"));
    EXPECT_THAT(texts(page, "QRLTitulo"), ElementsAre("Título ")); // gTitulo: nobody answers
    // The handler hears the name exactly as the memo wrote it.
    EXPECT_THAT(asked, ::testing::Contains("gTitulo"));
}

TEST_F(EngineTest, RegisteredFunctionsReachTheHandlerWithTheNameAsWritten) {
    // The name is taken out of the declaration; calls then match it ignoring case, and the handler
    // gets the caller's spelling, here all lower case.
    rep.addFunction("function BeforeSumaryNmRcomp: Boolean;", "", "");
    std::vector<std::string> called;
    rep.onUserFunction = [&](const std::string& name, const std::vector<rtl::Variant>& params,
                             rtl::Variant& result) {
        called.push_back(name);
        EXPECT_TRUE(params.empty());
        if (rtl::UpperCase(name) == "BEFORESUMARYNMRCOMP") result = true;
    };
    EXPECT_TRUE(rep.callFunction("beforesumarynmrcomp").AsBoolean());
    EXPECT_THAT(called, ElementsAre("beforesumarynmrcomp"));
    EXPECT_THROW(rep.callFunction("NoRegistrada"), rtl::Exception);
}

TEST_F(EngineTest, HandlerExceptionLeavesTheRunAndDropsThePages) {
    fillGroups(datos);
    // A first good run is needed, or the empty page list at the end would prove nothing about
    // dropped pages.
    rep.prepareReport();
    ASSERT_FALSE(rep.preparedReport().empty());
    rep.onGetValue = [](const std::string& name, rtl::Variant&) {
        if (name == "gStCodUsua") throw rtl::EConvertError("'x' is not a valid date");
    };
    bool shown = false;
    setPreviewSink([&](Report&, const PreparedReport&) { shown = true; });
    EXPECT_THROW(rep.showReport(), rtl::EConvertError);
    // EXPECT_THROW does not leave the test, so this line is reached and the sink, which refers to
    // a local variable, is cleared before that variable goes.
    setPreviewSink({});
    EXPECT_FALSE(shown);
    EXPECT_TRUE(rep.preparedReport().empty());
}

TEST_F(EngineTest, MissingHandlerOrLinkIsAClearError) {
    // Links are removed by name ignoring case too; the message names the link as the layout spells
    // it.
    rep.removeDataLink("datos");
    try {
        rep.prepareReport();
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_THAT(e.Message(), HasSubstr("'Datos'"));
    }
    rep.setDataLink(datos);
    // A plain Script registers no handlers, so the run stops at the first one the layout names.
    rep.setScript(std::make_unique<Script>());
    try {
        rep.prepareReport();
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_THAT(e.Message(), HasSubstr("Page1OnBeforePrint"));
    }
}

// ---------------------------------------------------------------- expressions and formats

struct FixedContext : EvalContext {
    Value identifier(const std::string& n) override {
        if (n == "gDoValor") return Value{rtl::Variant(1234.567), {}, false};
        if (n == "gInCant") return Value{rtl::Variant(12), {}, false};
        if (n == "LINE") return Value{rtl::Variant(line), {}, false};
        return {};
    }
    Value field(const std::string& l, const std::string& f) override {
        // The raw value holds link and field, the display text just the field, both padded with
        // blanks. The output so tells which of the two was used: Trim over the field NOM_CONC
        // gives NOM_CONC without the link's name, hence the display text.
        return Value{rtl::Variant("  " + l + "." + f + "  "), "  " + f + "  ", true};
    }
    Value count(const std::string&) override { return Value{rtl::Variant(42), {}, false}; }
    // Returns the function's own name. Trim and IIF are worked out before this is asked, since
    // their cases expect computed results and not the names.
    Value call(const std::string& n, const std::vector<Value>&) override {
        return Value{rtl::Variant(n), {}, false};
    }
    int line = 1;
};

std::string expand(const std::string& text, DisplayFormat fmt = {}) {
    FixedContext ctx;
    return TextTemplate::parse(text).expand(ctx, fmt);
}

TEST(ExpressionTest, MemoTextsExpandEveryForm) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Código: [Q.\"cod_conc\"]", "Código:   cod_conc  "},
        {"[Trim(<QryNmRpren.\"NOM_CONC\">)]", "NOM_CONC"},
        {"[COUNT(MasterData1)] registros", "42 registros"},
        {"['a' + 'b' + Trim(' c ')]", "abc"},
        {"[gInCant + 1] [gInCant * 2 - 4]", "13 20"},
        {"[IIF(gInCant > 10, 'muchos', 'pocos')]", "muchos"},
        {"sin [corchete", "sin [corchete"},
        {"[]", "[]"},
        {"[desconocido]", ""},
    };
    // With gInCant fixed at 12, gInCant * 2 - 4 gives 20 and the IIF condition holds. A bracket
    // that is not closed and an empty pair stay as plain text, while an unknown name expands to
    // nothing.
    for (auto& c : cases)
        EXPECT_EQ(expand(c.text), c.expected) << c.text;
    // A bracket that is closed around a broken expression is refused at parsing, before any
    // context is needed.
    EXPECT_THROW(TextTemplate::parse("[Trim(]"), rtl::Exception);
}

TEST(ExpressionTest, DisplayFormatsInBothForms) {
    // The separators and the currency sign come from shared settings, so they are reset for
    // results that do not depend on earlier tests.
    rtl::FormatSettings() = rtl::TFormatSettings::Defaults();
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%2.2f", "1234.57"}, {"%2.1n", "1,234.6"},     {"%2.2n", "1,234.57"},
        {"%2.0m", "$1,235"},  {"#,##0.00", "1,234.57"}, {" #,##0.00", " 1,234.57"},
    };
    // The number printed is 1234.567: two decimals round it to 1234.57, none to 1,235. The n and m
    // forms group thousands and the f form does not; a blank at the start of a picture format is
    // kept.
    for (auto& c : cases)
        EXPECT_EQ(expand("[gDoValor]", {DisplayFormat::Kind::Numeric, c.format}), c.expected) << c.format;
    // Texts are never formatted; a field without a memo format prints its display text.
    EXPECT_EQ(expand("[Q.\"X\"]", {DisplayFormat::Kind::Numeric, "%2.2n"}), "  X  ");
    EXPECT_EQ(expand("[gDoValor]%", {DisplayFormat::Kind::Numeric, "%2.1n"}), "1,234.6%");
}

TEST(ExpressionTest, AlternateLineCondition) {
    Expression e = Expression::parse("(<LINE> MOD 2)<>0");
    FixedContext ctx;
    std::vector<bool> got;
    for (int l = 1; l <= 4; ++l) {
        ctx.line = l;
        got.push_back(e.evalBoolean(ctx));
    }
    EXPECT_THAT(got, ElementsAre(true, false, true, false));
}

// ---------------------------------------------------------------- pagination

const char* kListLayout = R"({
  "name": "rptLista", "dataSets": ["Datos"],
  "page": {"width": 100, "height": 60, "margins": 5},
  "bands": [
    {"type": "pageHeader", "name": "PageHeader1", "height": 8,
     "objects": [{"name": "Pagina", "width": 90, "height": 5, "text": "Página: [PAGE#] de [TOTALPAGES#]"}]},
    {"type": "columnHeader", "name": "ColumnHeader1", "height": 5,
     "objects": [{"name": "Cabecera", "width": 90, "height": 5, "text": "ID"}]},
    {"type": "masterData", "name": "MasterData1", "dataSet": "Datos", "height": 5,
     "objects": [{"name": "Fila", "width": 90, "height": 5, "text": "[Datos.\"ID\"]",
                  "highlight": {"condition": "(<LINE> MOD 2)<>0", "fill": 15329769}}]},
    {"type": "reportSummary", "name": "ReportSummary1", "height": 5,
     "objects": [{"name": "Total", "width": 90, "height": 5, "text": "Total [COUNT(MasterData1)]"}]},
    {"type": "pageFooter", "name": "PageFooter1", "height": 5,
     "objects": [{"name": "Pie", "width": 90, "height": 5, "text": "pie"}]}
  ]})";

// Twenty rows fill three pages with six each and leave two for the fourth, where 2 x 5 mm of rows
// and the 5 mm summary still fit in the 32 mm body.
TEST(PaginationTest, BandsThatDoNotFitStartANewPageWithRepeatedHeaders) {
    fixClock();
    Report rep;
    rep.loadFromJson(kListLayout);
    MemoryDataLink datos("Datos", {"ID"});
    for (int i = 1; i <= 20; ++i)
        datos.addRow({rtl::Variant(i)});
    rep.setDataLink(datos);
    rep.prepareReport();
    const auto& pages = rep.preparedReport().pages;
    // Body: 60 - 5 - 5 (margins) - 8 - 5 (headers) - 5 (footer) = 32 mm: 6 rows per page.
    ASSERT_EQ(pages.size(), 4u);
    for (size_t p = 0; p < pages.size(); ++p) {
        // The number of pages is not known while the first header is printed, yet that header has
        // to show 4, so the total must be filled in after the pages are laid out.
        EXPECT_THAT(texts(pages[p], "Pagina"), ElementsAre("Página: " + std::to_string(p + 1) + " de 4"));
        EXPECT_THAT(texts(pages[p], "Cabecera"), ElementsAre("ID"));
        ASSERT_NE(pages[p].find("Pie"), nullptr);
        // The footer sits at a fixed place, 60 - 5 - 5 = 50 mm, even on the last page, which is
        // not full. The column header follows the page header at 5 + 8 = 13 mm.
        EXPECT_DOUBLE_EQ(pages[p].find("Pie")->top, 50.0);
        EXPECT_DOUBLE_EQ(pages[p].find("Cabecera")->top, 13.0);
    }
    EXPECT_THAT(texts(pages[0], "Fila"), ElementsAre("1", "2", "3", "4", "5", "6"));
    EXPECT_THAT(texts(pages[3], "Fila"), ElementsAre("19", "20"));
    EXPECT_THAT(texts(pages[3], "Total"), ElementsAre("Total 20"));
    // Odd lines are shaded, even lines are not.
    auto rows = pages[0].findAll("Fila");
    // The layout gives the colour in decimal: 15329769 is 0xE9E9E9.
    EXPECT_EQ(rows[0]->fill, std::optional<Color>(0xE9E9E9));
    EXPECT_EQ(rows[1]->fill, std::nullopt);
    rtl::SetClock({});
}

TEST(PaginationTest, GrowToFitMemoStretchesItsBand) {
    Report rep;
    rep.loadFromJson(R"({"name": "rptCrece", "page": {"width": 100, "height": 100, "margins": 5},
      "bands": [{"type": "reportSummary", "name": "S", "height": 5, "objects": [
        {"name": "Largo", "width": 30, "height": 5, "growToFit": true,
         "text": "Un texto bastante largo que no cabe en una sola línea de treinta milímetros"}]},
        {"type": "pageFooter", "name": "F", "height": 5, "objects": []}]})");
    rep.prepareReport();
    const PageItem* it = rep.preparedReport().pages[0].find("Largo");
    ASSERT_NE(it, nullptr);
    // The memo is declared 5 mm high and 30 mm wide; a height above 10 mm shows that the text
    // wrapped and the box grew with it.
    EXPECT_GT(it->height, 10.0);
}

TEST(SectionsTest, TwoMasterBandsRunInTurnWithHtmlTextsAndTheClock) {
    fixClock();
    Report rep;
    rep.loadFromJson(
        R"({"name": "rptErrores", "dataSets": ["Lista", "Log"], "page": {"width": 100, "height": 100},
      "bands": [
        {"type": "pageHeader", "name": "PH", "height": 5, "objects": [
          {"name": "Fecha", "width": 80, "height": 5, "text": "Fecha: [DATE] Hora: [TIME]"}]},
        {"type": "masterData", "name": "MasterData1", "dataSet": "Lista", "height": 5, "objects": [
          {"name": "Error1", "width": 80, "height": 5, "allowHtml": true, "text": "[Lista.\"TXT_ERRO\"]"}]},
        {"type": "masterData", "name": "MasterData2", "dataSet": "Log", "height": 5, "objects": [
          {"name": "Error2", "width": 80, "height": 5, "text": "[LINE#]: [Log.\"TXT_ERRO\"]"}]},
        {"type": "reportSummary", "name": "S", "height": 5, "objects": [
          {"name": "Cuenta", "width": 80, "height": 5, "text": "[COUNT(MasterData1)] + [COUNT(MasterData2)]"}]}]})");
    // The first band has one row and the second two. LINE# starts again at 1 for the second band,
    // and COUNT is kept for each band by name.
    MemoryDataLink lista("Lista", {"TXT_ERRO"}), log("Log", {"TXT_ERRO"});
    lista.addRow({rtl::Variant("<b>12:</b>  texto")});
    log.addRow({rtl::Variant("uno")});
    log.addRow({rtl::Variant("dos")});
    rep.setDataLink(lista);
    rep.setDataLink(log);
    rep.prepareReport();
    const auto& page = rep.preparedReport().pages.at(0);
    EXPECT_THAT(texts(page, "Fecha"), ElementsAre("Fecha: 15/03/2024 Hora: 10:30:05"));
    ASSERT_NE(page.find("Error1"), nullptr);
    EXPECT_TRUE(page.find("Error1")->html);
    // The item keeps its tags, while texts() gives the visible text; the two blanks after the
    // colon survive in both.
    EXPECT_EQ(page.find("Error1")->text, "<b>12:</b>  texto");
    EXPECT_THAT(texts(page, "Error1"), ElementsAre("12:  texto"));
    EXPECT_THAT(texts(page, "Error2"), ElementsAre("1: uno", "2: dos"));
    EXPECT_THAT(texts(page, "Cuenta"), ElementsAre("1 + 2"));
    rtl::SetClock({});
}

TEST(LayoutTest, MalformedLayoutsAreRefusedWithTheirFault) {
    struct Case {
        const char* json;
        const char* fault;
    } cases[] = {
        {"{", "inválido"},
        {R"({"name": "x", "bands": [{"type": "detalle", "name": "B"}]})", "detalle"},
        {R"({"name": "x", "bands": [{"type": "masterData", "name": "M", "dataSet": "Q"}]})", "no declarado"},
        {R"({"name": "x", "bands": [{"type": "groupHeader", "name": "G"}]})", "sin condición"},
        {R"({"name": "x", "bands": [{"type": "pageHeader", "name": "B", "objects": [{"name": "b"}]}]})",
         "repetido"},
    };
    // Each layout is refused with a message that must contain the word given beside it. In the
    // last one the band B and its object b clash, since names must differ across bands and
    // objects, ignoring case.
    for (auto& c : cases) {
        try {
            parseLayout(c.json);
            ADD_FAILURE() << c.json;
        } catch (const rtl::Exception& e) {
            EXPECT_THAT(e.Message(), HasSubstr(c.fault));
        }
    }
    EXPECT_THROW(Report("NoExiste"), rtl::Exception);
}

} // namespace
