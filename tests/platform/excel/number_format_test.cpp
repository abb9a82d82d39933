/*
 * Checks how format codes turn cell values into displayed text, how codes translate to the
 * notation kept in files, which codes are refused, and how date-times become serials. Small
 * builders make typed cell values, and tables of code, value and expected text run through
 * FormatCellValue under one locale. A default FormatLocale reads "," as decimal and "." as
 * grouping, and the English one reads them the other way round. The date builder goes through
 * DateTimeToSerial, so an error in that conversion also shows up in the display cases.
 */
#include "platform/excel/number_format.h"

#include <gtest/gtest.h>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

namespace excel {
namespace {

CellValue number(double v) {
    return {ValueType::Number, v, ""};
}
CellValue text(std::string s) {
    return {ValueType::Text, 0, std::move(s)};
}
// The time is a fraction of a day added to the date, so 0.5 is noon and 0.75 + 30.0 / 1440 is
// 18:30. A refused date is reported as a failure, but the helper still returns a value and the
// test goes on.
CellValue date(int y, int m, int d, double time = 0) {
    double serial = 0;
    EXPECT_TRUE(DateTimeToSerial(rtl::EncodeDate(y, m, d) + time, serial));
    return {ValueType::Date, serial, ""};
}

// The pointers refer to string literals, so rows own nothing. The shown text is compared whole,
// including a trailing space as in "3 ".
struct Case {
    const char* code;
    CellValue value;
    const char* shown;
};

void expectAll(const std::vector<Case>& cases, const FormatLocale& locale) {
    // A mismatch does not stop the loop. The code and value are streamed into the message because
    // the failing line is the same for each row.
    for (const auto& c : cases)
        EXPECT_EQ(FormatCellValue(c.code, c.value, locale), c.shown)
            << "code " << c.code << " value " << c.value.Number << " \"" << c.value.Text << "\"";
}

// The locale that the program's codes are written for: "," decimal, "." grouping.
TEST(NumberFormatTest, CodesOfTheDefaultLocale) {
    expectAll(
        {
            {"#.##0,00", number(1234.5), "1.234,50"},
            {"#.##0,00", number(-1234567.891), "-1.234.567,89"},
            {"#.##0,00", number(0), "0,00"},
            {"#.##0,00", number(12), "12,00"},
            {"#.##0,00", number(0.005), "0,01"}, // half away from zero
            {"#.##0,00", number(1.005), "1,01"}, // on the 15 digits Excel keeps, not the binary value
            {"#.##0,00", number(999.995), "1.000,00"},
            {"00000", text("00123"), "00123"}, // number formats do not change texts
            {"00", text(" 12 "), " 12 "},
            {"00000", number(123), "00123"},
            {"0", number(2.5), "3"},
            {"0", number(-2.5), "-3"},
            {"@", text("=SUMA(A1)"), "=SUMA(A1)"},
            {"@", number(12.5), "12,5"},
            {"General", number(1234.5), "1234,5"},
            {"General", number(-3), "-3"},
            {"General", number(0.1 + 0.2), "0,3"},
            {"General", number(123456789.123456), "123456789,1"},
            {"General", number(1e12), "1E+12"},
            {"General", number(0.0000012345), "1,2345E-06"},
            {"General", text("texto"), "texto"},
            {"", number(7), "7"},
        },
        FormatLocale{});
}

// A negative section supplies its own sign: -5 under "0;(0)" shows as "(5)", with no minus added.
// Zero uses the third section when there is one and the first otherwise, so it gives "cero" with
// three sections and "0" with two.
TEST(NumberFormatTest, CodesInTheEnglishNotation) {
    // In "#,##0," the value 1234567 is divided to 1234.567 and then rounded to 1,235. The
    // scientific row turns 12345 into 1.2345 times ten to the fourth, shown as 1.23E+04. The "_)"
    // row leaves a space in place of the bracket.
    expectAll(
        {
            {"#,##0.00", number(1234.5), "1,234.50"},
            {"#,##0.00", number(-0.5), "-0.50"},
            {"#,##0", number(1234567), "1,234,567"},
            {"#,##0,", number(1234567), "1,235"}, // a trailing separator divides by a thousand
            {"0.00%", number(0.125), "12.50%"},
            {"0.0#", number(1.5), "1.5"},
            {"0.0#", number(1.567), "1.57"},
            {"#.##", number(5), "5."},
            {".00", number(12.5), "12.50"},
            {"0.00E+00", number(12345), "1.23E+04"},
            {"0.00E+00", number(0.00012), "1.20E-04"},
            {"0;(0);\"cero\"", number(-5), "(5)"},
            {"0;(0);\"cero\"", number(0), "cero"},
            {"0;(0)", number(0), "0"},
            {"\"Total: \"0", number(5), "Total: 5"},
            {"[Red]0.0;[Blue]-0.0", number(-1.25), "-1.3"},
            {"[>=100]\"mucho\";0", number(150), "mucho"},
            {"[>=100]\"mucho\";0", number(5), "5"},
            {"0_);(0)", number(3), "3 "},
            {"\\$0", number(3), "$3"},
            {"0;-0;0;\"<\"@\">\"", text("x"), "<x>"},
        },
        FormatLocale::English());
}

// The letters "mm" mean months beside days and minutes beside hours. "[h]" counts hours across
// days, so 1.5 days show as 36:00 and do not wrap to 12:00. A plain number goes through a date
// code as a serial, a negative one fills with "#", and a text passes through unchanged.
TEST(NumberFormatTest, DatesAndTimes) {
    expectAll(
        {
            {"dd/mm/yyyy", date(2024, 1, 31), "31/01/2024"},
            {"d/m/yy", date(2024, 3, 5), "5/3/24"},
            {"d mmm yyyy", date(2024, 1, 31), "31 ene 2024"},
            {"dddd d \"de\" mmmm", date(2024, 1, 1), "lunes 1 de enero"},
            {"hh:mm:ss", date(2024, 1, 1, 0.5), "12:00:00"},
            {"h:mm", date(2024, 1, 1, 0.75 + 30.0 / 1440), "18:30"},
            {"[h]:mm", number(1.5), "36:00"},
            {"dd/mm/yyyy", number(60), "29/02/1900"}, // Excel's own day
            {"dd/mm/yyyy", number(1), "01/01/1900"},
            {"dd/mm/yyyy", number(-1), "########"},
            {"dd/mm/yyyy", text("no es fecha"), "no es fecha"},
        },
        FormatLocale{});
    // The AM/PM marker switches to the twelve-hour clock, so 0.75 of a day, 18:00, shows as 6:00.
    EXPECT_EQ(FormatCellValue("h:mm AM/PM", date(2024, 1, 1, 0.75), FormatLocale::English()), "6:00 PM");
    EXPECT_EQ(FormatCellValue("mmm d", date(2024, 7, 4), FormatLocale::English()), "Jul 4");
}

// A boolean ignores the number code and shows the locale's word. A default-built value is an empty
// cell and shows nothing, not "0,00".
TEST(NumberFormatTest, BooleansAndEmptyCells) {
    EXPECT_EQ(FormatCellValue("0.00", {ValueType::Boolean, 1, ""}, FormatLocale{}), "VERDADERO");
    EXPECT_EQ(FormatCellValue("General", {ValueType::Boolean, 0, ""}, FormatLocale::English()), "FALSE");
    EXPECT_EQ(FormatCellValue("0.00", {}, FormatLocale{}), "");
}

TEST(NumberFormatTest, TheFileKeepsCodesInItsOwnNotation) {
    FormatLocale es;
    EXPECT_EQ(FileNumberFormat("#.##0,00", es), "#,##0.00");
    EXPECT_EQ(FileNumberFormat("0,00%", es), "0.00%");
    EXPECT_EQ(FileNumberFormat("\"a.b,c\" #.##0", es), "\"a.b,c\" #,##0"); // quoted text is left alone
    EXPECT_EQ(FileNumberFormat("dd/mm/yyyy", es), "dd/mm/yyyy");
    // The comma before fractions of a second is a decimal separator too, so it is translated even
    // in a time code.
    EXPECT_EQ(FileNumberFormat("hh:mm:ss,00", es), "hh:mm:ss.00");
    EXPECT_EQ(FileNumberFormat("00000", es), "00000");
    EXPECT_EQ(FileNumberFormat("#,##0.00", FormatLocale::English()), "#,##0.00");
    EXPECT_EQ(FileNumberFormat("", es), "General");
}

// The refused codes have, in order, an unclosed quote, a fifth section, an unknown bracket word, a
// backslash with nothing after it, a comparison without a number and an unclosed bracket.
TEST(NumberFormatTest, CodesExcelRefuses) {
    FormatLocale es;
    for (const char* bad : {"\"abierto", "0;0;0;@;0", "[Azulado]0", "0\\", "[<x]0", "[0"})
        EXPECT_THROW(CheckNumberFormat(bad, es), rtl::EOleException) << bad;
    // This one is refused for its length alone, as sixteen zeros are accepted below.
    EXPECT_THROW(CheckNumberFormat(std::string(256, '0'), es), rtl::EOleException);
    EXPECT_EQ(CheckNumberFormat("", es), "General");
    EXPECT_EQ(CheckNumberFormat("0000000000000000", es), "0000000000000000");
}

// Serials go from 59 on 28 February 1900 to 61 on 1 March, leaving 60 for the 29 February that
// only Excel's calendar has. Dates before 1 January 1900 are refused, while a bare time below one
// day is kept as it is.
TEST(NumberFormatTest, DateSerialsFollowExcelsCalendar) {
    struct Case {
        rtl::TDateTime dt;
        bool ok;
        double serial;
    } cases[] = {
        {rtl::EncodeDate(2024, 1, 31), true, 45322},
        {rtl::EncodeDate(1900, 3, 1), true, 61},
        {rtl::EncodeDate(1900, 2, 28), true, 59},
        {rtl::EncodeDate(1900, 1, 1), true, 1},
        {rtl::EncodeDate(2024, 1, 31) + 0.25, true, 45322.25},
        {0.5, true, 0.5}, // a bare time
        {rtl::EncodeDate(1899, 12, 31), false, 0},
        {rtl::EncodeDate(1850, 6, 1), false, 0},
    };
    for (const auto& c : cases) {
        // The starting value matches no row, so a conversion that reports success without writing
        // the serial fails the comparison.
        double serial = -99;
        EXPECT_EQ(DateTimeToSerial(c.dt, serial), c.ok) << c.dt;
        // In refused rows the expected serial is only a filler and is not compared.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(serial, c.serial) << c.dt;
        }
    }
}

} // namespace
} // namespace excel
