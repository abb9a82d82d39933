/*
 * Checks number-to-text conversion: picture strings, general and fixed-precision layouts, currency
 * layouts, integer and boolean texts, and settings loaded from the process locale. The picture
 * rows feed one parameterized test, so each is reported separately. Calls without a settings
 * argument read the global format settings, which the fixture resets to defaults before each test
 * and which several tests change midway.
 */
#include <cstdlib>
#include <limits>
#include <string>

#include "tests/platform/rtl/settings_fixture.h"

using namespace rtl;

namespace {

// The pointers refer to string literals, which live as long as the program, so copying a case into
// the parameter list is enough.
struct FloatCase {
    const char* format;
    double value;
    const char* expected;
};

// Combines the settings reset of RtlTest with a FloatCase parameter. A new fixture object is built
// for each row, so every picture starts from default settings.
class FormatFloatTest : public RtlTest, public ::testing::WithParamInterface<FloatCase> {};

TEST_P(FormatFloatTest, MatchesRuntime) {
    const FloatCase& c = GetParam();
    EXPECT_EQ(FormatFloat(c.format, c.value), c.expected) << "format \"" << c.format << "\" value " << c.value;
}

// The section is chosen after rounding: with "0.00;(0.00);cero", -0.001 becomes zero and prints
// "cero", while -1.5 takes the second section, whose parentheses replace the minus. A '0' forces
// all places to its right, so "00#" turns 5 into "005". In "##0.0E+0" three integer places are
// filled: 12345 becomes 123.45 with exponent 2, then rounds to "123.5E+2".
INSTANTIATE_TEST_SUITE_P(
    Pictures, FormatFloatTest,
    ::testing::Values(
        // grouping, with a literal blank in front; the minus goes before everything
        FloatCase{" #,##0.00", 1234567.675, " 1,234,567.68"}, FloatCase{" #,##0.00", -2.675, "- 2.68"},
        FloatCase{"#,##0.00", 0, "0.00"}, FloatCase{"#,##0.00", 999.995, "1,000.00"},
        FloatCase{"#,##0.00", -1234.5, "-1,234.50"}, FloatCase{"#,##0.00", 123, "123.00"},
        FloatCase{"#,##0.00", 1234567890123.0, "1,234,567,890,123.00"},
        // any ',' asks for grouping by three wherever it stands
        FloatCase{"#,#0.00", 1234567.5, "1,234,567.50"}, FloatCase{"#,#0.00", 5, "5.00"},
        // no forced integer digit
        FloatCase{"#,##.00", 0.5, ".50"}, FloatCase{"#,##.00", 0, ".00"}, FloatCase{"#,##.00", 1234.5, "1,234.50"},
        FloatCase{"#0.00", 1234567.5, "1234567.50"}, FloatCase{"#0.00", -0.5, "-0.50"},
        // '%' is a literal: no scaling
        FloatCase{"0.0%", 12.34, "12.3%"}, FloatCase{"0.0%", 0.5, "0.5%"},
        FloatCase{"00#", 5, "005"}, FloatCase{"00#", 1234, "1234"}, FloatCase{"00#", -7, "-007"},
        // ties round half away from zero, on the decimal value the user sees
        FloatCase{"0", 0.5, "1"}, FloatCase{"0", 1.5, "2"}, FloatCase{"0", 2.5, "3"}, FloatCase{"0", -2.5, "-3"},
        FloatCase{"0", 0.49, "0"}, FloatCase{"0.00", 2.675, "2.68"}, FloatCase{"0.00", 1.005, "1.01"},
        FloatCase{"0.00", -2.675, "-2.68"}, FloatCase{"0.0", 0.285 * 10, "2.9"}, FloatCase{"0.00", 0.1 + 0.2, "0.30"},
        // a negative value rounding to zero takes the zero section and no minus
        FloatCase{"0.00", -0.001, "0.00"}, FloatCase{"0", -0.4, "0"},
        FloatCase{"0.00;(0.00);cero", -0.001, "cero"}, FloatCase{"0.00;(0.00);cero", -1.5, "(1.50)"},
        FloatCase{"0.00;(0.00);cero", 0, "cero"}, FloatCase{"0.00;(0.00)", 0, "0.00"},
        // empty sections fall back on the positive one (with a minus for negatives)
        FloatCase{"#,##0.00;;Nada", -3, "-3.00"}, FloatCase{"0.00;", -3, "-3.00"}, FloatCase{"0.00;-0.00;", 0, "0.00"},
        // '#' only: zero prints nothing, fraction digits only when present
        FloatCase{"#.##", 0, ""}, FloatCase{"#.##", 1, "1"}, FloatCase{"#.##", 0.05, ".05"}, FloatCase{"#.##", 1.5, "1.5"},
        // quoted literals, a ';' inside quotes does not end a section
        FloatCase{"'$'#,##0.00", 1234.5, "$1,234.50"}, FloatCase{"\"a;b\"0", 7, "a;b7"},
        FloatCase{"0 'kg'", -2, "-2 kg"},
        // scientific
        FloatCase{"0.00E+00", 1234.5, "1.23E+03"}, FloatCase{"0.00E+00", -0.001, "-1.00E-03"},
        FloatCase{"0.00E-00", 1234.5, "1.23E03"}, FloatCase{"0.00e+0", 0, "0.00e+0"},
        FloatCase{"##0.0E+0", 12345, "123.5E+2"},
        // empty picture: general format
        FloatCase{"", 1.5, "1.5"}, FloatCase{"", 1e20, "1E20"}, FloatCase{";(0)", 2.25, "2.25"}));

TEST_F(RtlTest, FormatFloatUsesSeparatorsOfTheSettings) {
    // A separate settings object: the calls that receive it follow its separators while the global
    // settings keep their defaults.
    TFormatSettings eu = TFormatSettings::Defaults();
    eu.DecimalSeparator = ',';
    eu.ThousandSeparator = '.';
    EXPECT_EQ(FormatFloat("#,##0.00", -1234567.891, eu), "-1.234.567,89");
    // A null thousand separator switches grouping off even though the picture contains a comma.
    eu.ThousandSeparator = '\0';
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891, eu), "1234567,89");
    // The call without a settings argument picks up global changes made just before it.
    fs().DecimalSeparator = ',';
    fs().ThousandSeparator = '.';
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1.234,50");
}

// Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints "0.3". Notation changes at the
// edges: 999999999999999 has fifteen integer digits and stays plain, 1e15 has sixteen and becomes
// "1E15"; 0.0001 stays plain and 0.00001 becomes "1E-5". Negative zero loses its sign.
TEST_F(RtlTest, FloatToStrGeneralWithFifteenDigits) {
    struct {
        double v;
        const char* s;
    } cases[] = {{0, "0"},
                 {-0.0, "0"},
                 {1, "1"},
                 {-2.5, "-2.5"},
                 {0.1 + 0.2, "0.3"},
                 {1.0 / 3, "0.333333333333333"},
                 {2.0 / 3, "0.666666666666667"},
                 {100, "100"},
                 {999999999999999.0, "999999999999999"},
                 {1e15, "1E15"},
                 {1.5e15, "1.5E15"},
                 {123456789012345678.0, "1.23456789012346E17"},
                 {0.0001, "0.0001"},
                 {0.00001, "1E-5"},
                 {-0.000012345, "-1.2345E-5"},
                 {1234.5678, "1234.5678"},
                 {std::numeric_limits<double>::infinity(), "INF"},
                 {-std::numeric_limits<double>::infinity(), "-INF"},
                 {std::numeric_limits<double>::quiet_NaN(), "NAN"}};
    // Comparing texts lets the NaN row work, since a NaN never equals itself as a number.
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.v), c.s) << c.v;
    fs().DecimalSeparator = ',';
    EXPECT_EQ(FloatToStr(-2.5), "-2,5");
}

// The first number is the count of significant digits. The second is the number of decimals for
// Fixed and Number, but the minimum number of exponent digits for Exponent: 1234.5 with 4 and 2
// keeps four digits, 1.235, and pads the exponent to "+03". General with precision 3 can't hold
// the four integer digits of 1234.5, so it turns scientific.
TEST_F(RtlTest, FloatToStrFFormats) {
    EXPECT_EQ(FloatToStrF(1234.567, TFloatFormat::Fixed, 15, 2), "1234.57");
    EXPECT_EQ(FloatToStrF(-0.004, TFloatFormat::Fixed, 15, 2), "0.00");
    EXPECT_EQ(FloatToStrF(2.5, TFloatFormat::Fixed, 15, 0), "3");
    EXPECT_EQ(FloatToStrF(1234567.891, TFloatFormat::Number, 15, 2), "1,234,567.89");
    EXPECT_EQ(FloatToStrF(-1234.5, TFloatFormat::Number, 15, 0), "-1,235");
    EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::Exponent, 4, 2), "1.235E+03");
    EXPECT_EQ(FloatToStrF(-0.00012, TFloatFormat::Exponent, 3, 0), "-1.20E-4");
    EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::General, 3, 0), "1.23E3");
    // more integer digits than the precision: scientific
    EXPECT_EQ(FloatToStrF(123456.0, TFloatFormat::Fixed, 4, 2), "1.235E5");
}

// Covers positive layouts 0 to 3 and negative layouts 0 to 15. Positive layouts run out after the
// fourth row, so later rows keep position 0 and vary only the negative layout.
TEST_F(RtlTest, CurrencyFormatsFollowTheSettings) {
    fs().CurrencyString = "Bs";
    struct {
        int pos, neg;
        const char* positive;
        const char* negative;
    } cases[] = {{0, 0, "Bs1,234.50", "(Bs1,234.50)"},   {1, 1, "1,234.50Bs", "-Bs1,234.50"},
                 {2, 2, "Bs 1,234.50", "Bs-1,234.50"},   {3, 3, "1,234.50 Bs", "Bs1,234.50-"},
                 {0, 4, "Bs1,234.50", "(1,234.50Bs)"},   {0, 5, "Bs1,234.50", "-1,234.50Bs"},
                 {0, 6, "Bs1,234.50", "1,234.50-Bs"},    {0, 7, "Bs1,234.50", "1,234.50Bs-"},
                 {0, 8, "Bs1,234.50", "-1,234.50 Bs"},   {0, 9, "Bs1,234.50", "-Bs 1,234.50"},
                 {0, 10, "Bs1,234.50", "1,234.50 Bs-"},  {0, 11, "Bs1,234.50", "Bs 1,234.50-"},
                 {0, 12, "Bs1,234.50", "Bs -1,234.50"},  {0, 13, "Bs1,234.50", "1,234.50- Bs"},
                 {0, 14, "Bs1,234.50", "(Bs 1,234.50)"}, {0, 15, "Bs1,234.50", "(1,234.50 Bs)"}};
    for (const auto& c : cases) {
        fs().CurrencyFormat = c.pos;
        fs().NegCurrFormat = c.neg;
        EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::Currency, 15, 2), c.positive) << c.pos;
        EXPECT_EQ(FloatToStrF(-1234.5, TFloatFormat::Currency, 15, 2), c.negative) << c.neg;
    }
}

TEST_F(RtlTest, IntegerAndCurrencyTexts) {
    // The minimum is built by subtraction because 9223372036854775808 doesn't fit in a long long
    // literal.
    EXPECT_EQ(IntToStr(-9223372036854775807LL - 1), "-9223372036854775808");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0, 0), "0");
    // The digit count is a minimum, not a limit: -1 as a 32-bit value needs eight digits and keeps
    // them all.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    // Currency holds ten-thousandths, so 125000 is 12.5 and 1 is 0.0001; trailing zeros are
    // dropped.
    EXPECT_EQ(CurrToStr(Currency{125000}), "12.5");
    EXPECT_EQ(CurrToStr(Currency{-10000}), "-1");
    EXPECT_EQ(CurrToStr(Currency{1}), "0.0001");
    EXPECT_EQ(CurrToStr(Currency{0}), "0");
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false, true), "False");
}

} // namespace

namespace {

TEST_F(RtlTest, SettingsFromThePosixLocaleKeepDefaultsWhereItIsSilent) {
    const char* saved = std::getenv("LC_ALL");
    // The value is copied because setenv may invalidate the pointer returned by getenv. Afterwards
    // the pointer serves only to tell an unset variable from an empty one.
    std::string savedValue = saved ? saved : "";
    setenv("LC_ALL", "C", 1);
    // These two values match neither the defaults nor the "C" locale, so the expectations below
    // can hold only if the load really overwrites them.
    fs().DecimalSeparator = ';';
    fs().CurrencyString = "x";
    InitFormatSettingsFromLocale();
    // The environment belongs to the whole process, so it is put back before the checks, and an
    // unset variable is unset again rather than left empty.
    if (saved) setenv("LC_ALL", savedValue.c_str(), 1);
    else unsetenv("LC_ALL");
    // "C" gives a decimal point but no grouping and no currency symbol.
    EXPECT_EQ(fs().DecimalSeparator, '.');
    EXPECT_EQ(fs().ThousandSeparator, ',');
    EXPECT_EQ(fs().CurrencyString, "$");
    // Both arrays count from zero and the week starts on Sunday, so 8 is September and 3 is
    // Wednesday.
    EXPECT_EQ(fs().LongMonthNames[8], "septiembre");
    EXPECT_EQ(fs().ShortDayNames[3], "mié");
}

} // namespace
