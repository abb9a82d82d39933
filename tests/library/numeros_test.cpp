/*
 * Feeds tables of inputs to the rounding, formatting, text and range helpers of `lib` and compares
 * the results with values worked out by hand. Doubles go through EXPECT_DOUBLE_EQ, which tolerates
 * a few units in the last place, because a value such as 1.24 has no exact binary form. The tables
 * print their input on failure, so a broken row can be told from the rest. Two tests change the
 * separators in rtl::FormatSettings() halfway, and the checks after that point hold only under the
 * new ones.
 */
#include <cmath>
#include <string>

#include "platform/rtl/exceptions.h"
#include "tests/library/library_fixture.h"

namespace {

using Numeros = LibreTest;

TEST_F(Numeros, RedondearFloatToAPowerOfTen) {
    struct Row {
        double x;
        // The power of ten to round to: -2 keeps two decimals, 0 gives whole numbers and 2 gives
        // hundreds, so 1249.99 becomes 1200 and 1250 becomes 1300. Halves go away from zero, -2.5
        // to -3.
        int16_t n;
        double esperado;
    };
    const Row rows[] = {
        {1.2351, -2, 1.24},   {1.234, -2, 1.23},
        {123.5, 0, 124},      {2.5, 0, 3},
        {1249.99, 2, 1200},   {1250, 2, 1300},
        {0.5, 0, 1},          {0.49, 0, 0},
        {1.2349, -2, 1.23},   {0, -2, 0},
        {-1.2351, -2, -1.24}, {-2.5, 0, -3},
        {-0.49, 0, 0},        {1234567.891, -1, 1234567.9},
    };
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(lib.RedondearFloat(r.x, r.n), r.esperado) << r.x << " " << r.n;
}

TEST_F(Numeros, RedondearValorToAMultipleOfTheStep) {
    struct Row {
        double x;
        int step;
        double normal, arriba, abajo;
    };
    // "Arriba" and "abajo" refer to the size of the number, not to its sign: -1234 by 100 goes up
    // to -1300 and down to -1200. An exact multiple stays put in the three modes. The sign of the
    // step has no effect. In the normal mode halves move away from zero: 17.5 / 5 = 3.5, taken as
    // 4, gives 20.
    const Row rows[] = {
        {1234, 100, 1200, 1300, 1200},
        {1250, 100, 1300, 1300, 1200},
        {1201, 100, 1200, 1300, 1200},
        {1200, 100, 1200, 1200, 1200},
        {17.5, 5, 20, 20, 15},
        {12.49, 5, 10, 15, 10},
        {0, 100, 0, 0, 0},
        {-1234, 100, -1200, -1300, -1200},
        {-1250, 100, -1300, -1300, -1200},
        {1234, -100, 1200, 1300, 1200},
        {7.3, 1, 7, 8, 7},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.x) + " / " + std::to_string(r.step));
        EXPECT_DOUBLE_EQ(lib.RedondearValor(r.x, r.step, trNormal), r.normal);
        EXPECT_DOUBLE_EQ(lib.RedondearValor(r.x, r.step, trPorArriba), r.arriba);
        EXPECT_DOUBLE_EQ(lib.RedondearValor(r.x, r.step, trPorAbajo), r.abajo);
    }
}

TEST_F(Numeros, RedondearValorRefusesAZeroStep) {
    EXPECT_RAISES(lib.RedondearValor(1234, 0, trNormal), rtl::EZeroDivide,
                  "El número de redondeo de RedondearValor no puede ser cero");
    // A zero step is refused even when the value is zero too. EZeroDivide descends from
    // EMathError, so handlers for the general class catch it as well.
    EXPECT_THROW(lib.RedondearValor(0, 0, trPorArriba), rtl::EMathError);
}

TEST_F(Numeros, RedondearVenezDecidesOnTheRoundedThirdDecimal) {
    struct Row {
        double x, esperado;
    };
    // Rounds twice, first to three decimals and then to two: 1.2349 becomes 1.235 and then 1.24,
    // while 1.2344 becomes 1.234 and then 1.23. Negative values mirror the positive ones.
    const Row rows[] = {
        {1.2349, 1.24}, {1.2344, 1.23}, {1.2346, 1.24},    {1.2355, 1.24},   {1.999, 2.00},
        {2.0049, 2.01}, {0.0049, 0.01}, {1.2, 1.20},       {3.14159, 3.14},  {0, 0},
        {1.235, 1.24},  {1.2341, 1.23}, {100.005, 100.01}, {-1.2349, -1.24}, {-3.14159, -3.14},
    };
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(lib.RedondearVenez(r.x), r.esperado) << r.x;
    // The same input rounded once gives 1.23, so the two methods are not interchangeable.
    EXPECT_DOUBLE_EQ(lib.RedondearFloat(1.2349, -2), 1.23);
}

TEST_F(Numeros, FormatearNumero) {
    struct Row {
        double x;
        const char* separador;
        int16_t decimales;
        const char* esperado;
    };
    // Halves are judged on the number as written: 1.005 is stored slightly below that value, yet
    // must give 1,01. A carry reaches the whole part, 0.999 to 1,00, and a negative that rounds to
    // zero loses its sign. With zero or fewer decimals the separator is left out too; with an
    // empty separator the digits simply join, 7 to 700.
    const Row rows[] = {
        {12.75, ",", 2, "12,75"},   {12.05, ",", 2, "12,05"},
        {12.999, ",", 2, "13,00"},  {0.999, ",", 2, "1,00"},
        {7, ".", 2, "7.00"},        {7, "", 2, "700"},
        {-12.25, ",", 2, "-12,25"}, {0, ",", 2, "0,00"},
        {1.005, ",", 2, "1,01"},    {2.675, ",", 2, "2,68"},
        {-1.005, ",", 2, "-1,01"},  {0.004, ",", 2, "0,00"},
        {-0.004, ",", 2, "0,00"},   {0.006, ",", 2, "0,01"},
        {99.5, ",", 0, "100"},      {1234567.125, ",", 3, "1234567,125"},
        {0.5, " y ", 1, "0 y 5"},   {1e20, ",", 1, "100000000000000000000,0"},
        {3.14159, ",", -2, "3"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(lib.FormatearNumero(r.x, r.separador, r.decimales), r.esperado)
            << r.x << " '" << r.separador << "' " << r.decimales;
}

TEST_F(Numeros, FStFormatearFlotanteAlwaysWritesADecimalPoint) {
    EXPECT_EQ(lib.FStFormatearFlotante(1.5), "1.5");
    EXPECT_EQ(lib.FStFormatearFlotante(-0.25), "-0.25");
    EXPECT_EQ(lib.FStFormatearFlotante(3), "3");
    // Even with a decimal comma and a thousands point in force, the result keeps the decimal point
    // and has no thousands mark.
    rtl::FormatSettings().DecimalSeparator = ',';
    rtl::FormatSettings().ThousandSeparator = '.';
    EXPECT_EQ(lib.FStFormatearFlotante(1.5), "1.5");
    EXPECT_EQ(lib.FStFormatearFlotante(1234.125), "1234.125");
}

TEST_F(Numeros, EsNumero) {
    EXPECT_TRUE(lib.EsNumero(rtl::Variant(3)));
    EXPECT_TRUE(lib.EsNumero(rtl::Variant(2.5)));
    EXPECT_TRUE(lib.EsNumero(rtl::Variant(true)));
    EXPECT_TRUE(lib.EsNumero(rtl::Variant::FromDateTime(45000.5)));
    EXPECT_TRUE(lib.EsNumero(rtl::Variant("12.5")));
    EXPECT_FALSE(lib.EsNumero(rtl::Variant("12,5")));
    EXPECT_FALSE(lib.EsNumero(rtl::Variant("abc")));
    EXPECT_FALSE(lib.EsNumero(rtl::Variant::Null()));
    EXPECT_FALSE(lib.EsNumero(rtl::Variant::ArrayOf({rtl::Variant(1)})));
    // Text is judged by the decimal separator in force, so the "12,5" refused above now counts as
    // a number.
    rtl::FormatSettings().DecimalSeparator = ',';
    EXPECT_TRUE(lib.EsNumero(rtl::Variant("12,5")));
}

TEST_F(Numeros, FormatFloatDefFallsBackToTheDefault) {
    EXPECT_EQ(lib.FormatFloatDef("0.00", rtl::Variant(3.14159), 0), "3.14");
    EXPECT_EQ(lib.FormatFloatDef("0.00", rtl::Variant("2.5"), 0), "2.50");
    // The default passes through the same pattern as a real value, so -1 comes out as "-1.00".
    EXPECT_EQ(lib.FormatFloatDef("0.00", rtl::Variant("n/a"), -1), "-1.00");
    EXPECT_EQ(lib.FormatFloatDef("#,##0", rtl::Variant::Null(), 1234), "1,234");
}

TEST_F(Numeros, FormatearFloatRoundsThroughThePattern) {
    EXPECT_DOUBLE_EQ(lib.FormatearFloat("0.00", 2.345), 2.35);
    EXPECT_DOUBLE_EQ(lib.FormatearFloat("0", 2.5), 3);
    EXPECT_DOUBLE_EQ(lib.FormatearFloat("#,##0.00", 123.456), 123.46);
    // The value is written with the pattern and read back. 1234.5 becomes "1,234.50", whose
    // thousands comma cannot be converted; 123.456 passes with the same pattern because it is too
    // short to get one.
    EXPECT_THROW(lib.FormatearFloat("#,##0.00", 1234.5), rtl::EConvertError);
}

TEST_F(Numeros, CorregirLongitud) {
    struct Row {
        int16_t longitud;
        const char* cadena;
        char corte, relleno, lado;
        const char* esperado;
    };
    // The first letter says which end is cut: 'D' keeps the beginning, 'I' the end. The last says
    // where the filling goes: 'D' in front, 'I' behind. A letter counts only when it is needed, so
    // "abc" at length 3 passes with 'X' in both places. A needed letter that is wrong, small
    // letters included, gives an empty text.
    const Row rows[] = {
        {5, "abc", 'D', '0', 'D', "00abc"},
        {5, "abc", 'D', '*', 'I', "abc**"},
        {3, "abcdef", 'D', '0', 'X', "abc"},
        {3, "abcdef", 'I', '0', 'X', "def"},
        {3, "abc", 'X', '0', 'X', "abc"},
        {4, "", 'D', '0', 'D', "0000"},
        {5, "abc", 'D', '0', 'X', ""},
        {3, "abcdef", 'X', '0', 'D', ""},
        {0, "abc", 'D', '0', 'D', ""},
        {5, "abc", 'D', '0', 'd', ""},
        {3, "abcdef", 'i', '0', 'D', ""},
        {0, "", 'X', '0', 'X', ""},
        // Lengths count characters, not bytes.
        {5, "Muñoz", 'D', '0', 'D', "Muñoz"},
        {7, "Muñoz", 'D', '.', 'I', "Muñoz.."},
        {3, "Muñoz", 'D', '0', 'D', "Muñ"},
        {2, "Muñoz", 'I', '0', 'D', "oz"},
        {4, "ñandú", 'I', '0', 'D', "andú"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(lib.CorregirLongitud(r.longitud, r.cadena, r.corte, r.relleno, r.lado), r.esperado)
            << r.longitud << " '" << r.cadena << "' " << r.corte << r.relleno << r.lado;
}

TEST_F(Numeros, SepararPalabras) {
    using P = TArrayPalabras;
    EXPECT_EQ(lib.SepararPalabras("  uno   dos"), (P{"uno", "dos"}));
    EXPECT_EQ(lib.SepararPalabras("uno dos tres "), (P{"uno", "dos", "tres"}));
    EXPECT_EQ(lib.SepararPalabras(""), P{});
    EXPECT_EQ(lib.SepararPalabras("    "), P{});
    // Only spaces separate words, so a tab inside a word stays in it, but a piece made of nothing
    // except a tab is dropped.
    EXPECT_EQ(lib.SepararPalabras("a\tb c"), (P{"a\tb", "c"}));
    EXPECT_EQ(lib.SepararPalabras("x \t y"), (P{"x", "y"}));
    EXPECT_EQ(lib.SepararPalabras("año niño"), (P{"año", "niño"}));
}

TEST_F(Numeros, IntersecRangNum) {
    // The result runs from the larger start to the smaller end, whichever range comes first.
    // Ranges that just touch, 1 to 5 and 5 to 9, share the single point 5.
    auto r = lib.IntersecRangNum(1, 5, 3, 9);
    EXPECT_EQ(r[0].AsInteger(), 3);
    EXPECT_EQ(r[1].AsInteger(), 5);
    r = lib.IntersecRangNum(3, 9, 1, 5);
    EXPECT_EQ(r[0].AsInteger(), 3);
    EXPECT_EQ(r[1].AsInteger(), 5);
    r = lib.IntersecRangNum(1, 5, 5, 9);
    EXPECT_EQ(r[0].AsInteger(), 5);
    EXPECT_EQ(r[1].AsInteger(), 5);
    r = lib.IntersecRangNum(1, 9, 2.5, 3.5);
    EXPECT_DOUBLE_EQ(r[0].AsDouble(), 2.5);
    EXPECT_DOUBLE_EQ(r[1].AsDouble(), 3.5);
    // Without a common point both ends are null, so callers must check for null before reading a
    // number.
    r = lib.IntersecRangNum(1, 3, 4, 9);
    EXPECT_TRUE(r[0].IsNull());
    EXPECT_TRUE(r[1].IsNull());
}

} // namespace
