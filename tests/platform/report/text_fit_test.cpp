// A text that would overflow its box: wrapped onto the lines the box holds, otherwise set smaller.
#include <gtest/gtest.h>

#include "platform/report/render.h"

namespace {

// The boxes in the cases are matched to this bold italic style; changing it alters the text widths
// and can flip their expected results.
report::PageItem textItem(const std::string& text, double width, double height, double size, bool wrap) {
    report::PageItem it;
    it.text = text;
    it.width = width;
    it.height = height;
    it.font.size = size;
    it.font.bold = true;
    it.font.italic = true;
    it.wordWrap = wrap;
    it.hAlign = report::HAlign::Center;
    return it;
}

TEST(TextFit, WrapsWhereTheBoxHoldsMoreLinesElseShrinks) {
    // fitsBefore is the answer for the untouched item. wrapsAfter is the wordWrap left by the
    // fitting, which may turn it on: "REMUNERACION BASICA" starts unwrapped, and in the 22 by 7
    // box it ends wrapped at its full size 6.
    struct Case {
        const char* what;
        report::PageItem item;
        bool fitsBefore;
        bool shrinks;
        bool wrapsAfter;
    };
    const Case cases[] = {
        {"a caption that fits stays as it is", textItem("HORAS", 17, 3.5, 6, false), true, false, false},
        {"a caption too wide for a box of one line shrinks", textItem("TOTAL INGRESOS", 17, 2.5, 6, false),
         false, true, false},
        {"a smaller size on two lines is larger than on one", textItem("REMUNERACION BASICA", 17, 3.5, 6, false),
         false, true, true},
        {"a box two lines high takes the caption's second word",
         textItem("REMUNERACION BASICA", 22, 7, 6, false), false, false, true},
        {"a wrapped line that is too low for its letters shrinks",
         textItem("PLANILLA - NOMINA MENSUAL EMPLEADOS, NOMINA MENSUAL OBREROS", 111.9, 2.5, 8, true), false,
         true, true},
        {"two lines in a box of one shrink",
         textItem("Periodo : NOVIEMBRE 2024\nPLANILLA NORMAL - NOMINA MENSUAL EMPLEADOS", 111.9, 4, 8, true),
         false, true, true},
        {"a word longer than the line is not broken but shrunk",
         textItem("REMUNERACIONES", 12, 7, 8, true), false, true, true},
        {"markup counts as its text", [] {
             // The tags must add no width: the visible text is the "TOTAL INGRESOS" of the second
             // case, which is expected to shrink on one line.
             auto it = textItem("<b>TOTAL</b> INGRESOS", 17, 3.5, 6, false);
             it.html = true;
             return it;
         }(), false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(report::textFitsBox(c.item), c.fitsBefore);
        // Fitting changes the item in place, so a copy is fitted and the case stays as the measure
        // for text and size.
        report::PageItem fitted = c.item;
        report::fitTextToBox(fitted);
        EXPECT_TRUE(report::textFitsBox(fitted));
        // Wrapping must show in wordWrap alone; no line break may be put into the text.
        EXPECT_EQ(fitted.text, c.item.text);
        EXPECT_EQ(fitted.font.size < c.item.font.size, c.shrinks) << fitted.font.size;
        EXPECT_GE(fitted.font.size, 2);
        EXPECT_EQ(fitted.wordWrap, c.wrapsAfter);
    }
}

TEST(TextFit, ABoxTooSmallForAnyTextLeavesItAlone) {
    // When no acceptable size fits a box 0.8 wide, the item keeps its size 6 instead of dropping
    // to the smallest one. Whether it fits is therefore not asserted here, unlike for the empty
    // text below.
    auto it = textItem("TOTAL", 0.8, 3.5, 6, false);
    report::fitTextToBox(it);
    EXPECT_EQ(it.font.size, 6);
    auto empty = textItem("", 17, 3.5, 6, false);
    report::fitTextToBox(empty);
    EXPECT_TRUE(report::textFitsBox(empty));
    EXPECT_EQ(empty.font.size, 6);
}

} // namespace
