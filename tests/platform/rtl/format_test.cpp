/*
 * Runs Format over tables of format string, arguments and expected text, first under default
 * settings and then under settings changed inside one test. Rejected input has to raise
 * EConvertError with a Spanish message that quotes the whole format string. The RtlTest fixture
 * puts the saved settings back in TearDown, so a change made through fs() doesn't reach the next
 * test.
 */
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "tests/platform/rtl/settings_fixture.h"

using namespace rtl;

namespace {

struct FormatCase {
    const char* format;
    std::vector<Variant> args;
    const char* expected;
};

TEST_F(RtlTest, FormatDirectives) {
    // An explicit index also moves the argument cursor: in "%1:s %0:s %s" the last directive
    // continues after argument 0 and prints argument 1, giving "b a b". Each '*' consumes an
    // argument before the value, so {4, 7, 3, 8} is width 4 for 7 and width 3 for 8. Widths and
    // precisions of strings count characters, not bytes, as the "muñoz" rows show.
    const FormatCase cases[] = {
        {"%2.2f", {3.14159}, "3.14"},
        {"%2.2f", {-0.005}, "-0.01"},
        {"%2.2f", {-0.004}, "0.00"},
        {"%8.2f|", {2.675}, "    2.68|"},
        {"%f", {2.0}, "2.00"},
        {"%2.0m", {1234.5}, "$1,235"},
        {"%2.0m", {-1234.5}, "-$1,235"},
        {"%m", {1234.567}, "$1,234.57"},
        {"%2.1n", {1234567.25}, "1,234,567.3"},
        {"%2.1n", {-0.04}, "0.0"},
        {"%2.2n", {1234.5}, "1,234.50"},
        {"%2.2n", {-987654.321}, "-987,654.32"},
        {"%n", {Currency{123456789}}, "12,345.68"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e", {-0.00123}, "-1.23E-003"},
        {"%g", {0.5}, "0.5"},
        {"%g", {1e20}, "1E20"},
        {"%d", {42}, "42"},
        {"%.5d", {-42}, "-00042"},
        {"%5d|%-5d|", {42, 42}, "   42|42   |"},
        {"%u", {-2}, "4294967294"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%d", {static_cast<long long>(9000000000LL)}, "9000000000"},
        {"%s", {"muñoz"}, "muñoz"},
        {"%7s|%-7s|", {"muñoz", "muñoz"}, "  muñoz|muñoz  |"},
        {"%.3s", {"muñoz"}, "muñ"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%*d|%-*d|", {4, 7, 3, 8}, "   7|8  |"},
        {"%.*f", {1, 2.25}, "2.3"},
        {"100%% %s", {"ok"}, "100% ok"},
        {"%D %S", {1, "x"}, "1 x"},
        {"sin argumentos", {}, "sin argumentos"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.format, c.args), c.expected) << c.format;
}

TEST_F(RtlTest, FormatCurrencyUsesSettings) {
    fs().CurrencyString = "Bs";
    fs().CurrencyFormat = 3;
    fs().NegCurrFormat = 8;
    // Zero decimals hold for "%m" without a precision, so 1234.5 rounds to 1.235; "%.2m" overrides
    // them.
    fs().CurrencyDecimals = 0;
    fs().ThousandSeparator = '.';
    fs().DecimalSeparator = ',';
    EXPECT_EQ(Format("%m", {1234.5}), "1.235 Bs");
    EXPECT_EQ(Format("%.2m", {-1234.5}), "-1.234,50 Bs");
    EXPECT_EQ(Format("%2.2f", {1234.5}), "1234,50");
    EXPECT_EQ(Format("%n", {1234.5}), "1.234,50");
}

TEST_F(RtlTest, FormatRejectsWrongArguments) {
    const std::pair<const char*, std::vector<Variant>> bad[] = {
        {"%d", {1.5}}, {"%d", {"12"}}, {"%f", {1}}, {"%s", {1}}, {"%s", {Variant::Null()}},
        {"%m", {"1"}}, {"%z", {1}},    {"%", {}},   {"%5", {1}},
    };
    for (const auto& [format, args] : bad) {
        try {
            Format(format, args);
            // Without this line a Format call that returned normally would pass unnoticed.
            ADD_FAILURE() << format << " accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("El formato '") + format + "' no es válido o no corresponde al argumento");
        }
    }
    EXPECT_THROW(Format("%d %d", {1}), EConvertError);
}

} // namespace
