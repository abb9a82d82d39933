/*
 * Checks the conversions from text to integer, floating point, currency and boolean. The raising,
 * Try and Def forms are run against the same kinds of bad text, and the messages of the integer
 * and float errors are compared word for word. Float parsing depends on the global decimal
 * separator, which the fixture resets.
 */
#include <cstdint>
#include <string>

#include "platform/rtl/exceptions.h"
#include "tests/platform/rtl/settings_fixture.h"

using namespace rtl;

namespace {

TEST_F(RtlTest, StrToIntAcceptsWhatTheRuntimeAccepts) {
    struct {
        const char* s;
        int v;
    } ok[] = {{"0", 0},   {"42", 42},        {"-42", -42},  {"+7", 7},
              {" 12", 12}, {"$FF", 255},      {"-$10", -16}, {"0x1f", 31},
              {"007", 7},  {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"$FFFFFFFF", -1}};
    for (const auto& c : ok) EXPECT_EQ(StrToInt(c.s), c.v) << c.s;
    // Leading blanks are accepted but a trailing blank or a leading tab is not.
    for (const char* s : {"", " ", "12 ", "1 2", "abc", "1.5", "2147483648", "-", "$", "$G", "1e3", "\t5"}) {
        // The preset 99 shows that a failed TryStrToInt leaves its output untouched.
        int out = 99;
        EXPECT_FALSE(TryStrToInt(s, out)) << s;
        EXPECT_EQ(out, 99);
        EXPECT_EQ(StrToIntDef(s, -1), -1) << s;
        try {
            StrToInt(s);
            ADD_FAILURE() << s;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + s + "' no es un valor entero válido");
        }
    }
}

TEST_F(RtlTest, StrToInt64Range) {
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    int64_t v;
    EXPECT_TRUE(TryStrToInt64("3000000000", v));
    EXPECT_EQ(v, 3000000000LL);
}

TEST_F(RtlTest, StrToFloatUsesTheDecimalSeparator) {
    struct {
        const char* s;
        // Unlike the integers, floats may have blanks on both sides.
        double v;
    } ok[] = {{"1.5", 1.5}, {"-0.25", -0.25}, {"  3.2  ", 3.2}, {".5", 0.5}, {"5.", 5}, {"1e3", 1000},
              {"1.5E-2", 0.015}, {"+2", 2}};
    for (const auto& c : ok) EXPECT_DOUBLE_EQ(StrToFloat(c.s), c.v) << c.s;
    for (const char* s : {"", ".", "1,5", "1.2.3", "1e", "abc", "1 000", "-", "1.5x"}) {
        double d;
        EXPECT_FALSE(TryStrToFloat(s, d)) << s;
        try {
            StrToFloat(s);
            ADD_FAILURE() << s;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + s + "' no es un valor de punto flotante válido");
        }
    }
    // The separator replaces the point instead of joining it: "1,5" becomes valid and "1.5" stops
    // being so.
    fs().DecimalSeparator = ',';
    EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
    EXPECT_THROW(StrToFloat("1.5"), EConvertError);
    EXPECT_DOUBLE_EQ(StrToFloatDef("x", 7.5), 7.5);
}

TEST_F(RtlTest, StrToCurrRoundsToFourDecimals) {
    // The scaled field counts ten-thousandths: 12.34567 gives 123456.7, rounded to 123457. The tie
    // at -0.5 goes away from zero to -1.
    EXPECT_EQ(StrToCurr("12.34567").scaled, 123457);
    EXPECT_EQ(StrToCurr("-0.00005").scaled, -1);
    EXPECT_EQ(StrToCurr("1000").scaled, 10000000);
    // Well-formed text still fails when the value is beyond the currency range.
    EXPECT_THROW(StrToCurr("1e300"), EConvertError);
    EXPECT_THROW(StrToCurr("x"), EConvertError);
}

TEST_F(RtlTest, StrToBoolTexts) {
    EXPECT_TRUE(StrToBool("true"));
    EXPECT_FALSE(StrToBool("FALSE"));
    EXPECT_TRUE(StrToBool("-1"));
    EXPECT_FALSE(StrToBool("0"));
    EXPECT_THROW(StrToBool("si"), EConvertError);
}

} // namespace
