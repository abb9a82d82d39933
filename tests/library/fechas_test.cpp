/*
 * Checks the library's date functions: day counts, sums of days, weeks, months and years, month
 * limits, and dates as text. Type A counts real calendar days, while type C follows a commercial
 * calendar of 30-day months. Tables of cases are turned into dates by aFecha, and results are
 * often compared through texto, which drops the time of day; tests that care about the time
 * compare the numeric values instead. Each test gets its own library module from LibreTest, along
 * with the fixed date format that the text checks depend on.
 */
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/rtl/exceptions.h"
#include "tests/library/library_fixture.h"

namespace {

using Fechas = LibreTest;

// A plain aggregate, so that table rows can spell a date as {2023, 1, 31}.
struct Ymd {
    int y, m, d;
};

rtl::TDateTime aFecha(Ymd f) {
    return rtl::EncodeDate(f.y, f.m, f.d);
}

std::string texto(rtl::TDateTime dt) {
    int y, m, d;
    rtl::DecodeDate(dt, y, m, d);
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m, d);
    return b;
}

// Both ends of the span are counted. In the last row the dates are reversed, 5 days back:
// DiasEntre with A ignores the direction and gives 5 + 1 = 6, while the other three keep the sign
// and give -5 + 1 = -4.
TEST_F(Fechas, DayCountsOnBothCalendars) {
    struct Row {
        Ymd ini, fin;
        // Expected results of DiasEntre and then DiasEntreConsol, each for types A and C.
        int entreA, entreC, consolA, consolC;
    };
    // Commercial example: for 31 January to 28 February 2023 the start becomes day 30 and the
    // February close also becomes day 30, so the count is 30 + 0 + 1 = 31, against 29 real days.
    // The two functions differ on C for spans of about a year that start at a February close: 28
    // February 2023 to 28 February 2024 gives 360 and 362.
    const Row rows[] = {
        {{2023, 1, 1}, {2023, 12, 31}, 365, 360, 365, 360},
        {{2023, 1, 1}, {2023, 12, 30}, 364, 360, 364, 360},
        {{2023, 1, 31}, {2023, 2, 28}, 29, 31, 29, 31},
        {{2023, 3, 1}, {2023, 3, 31}, 31, 30, 31, 30},
        {{2023, 2, 1}, {2023, 2, 28}, 28, 30, 28, 30},
        {{2024, 2, 1}, {2024, 2, 28}, 28, 28, 28, 28},
        {{2023, 2, 28}, {2023, 3, 31}, 32, 33, 32, 33},
        {{2023, 2, 28}, {2024, 2, 28}, 366, 360, 366, 362},
        {{2024, 2, 29}, {2025, 2, 27}, 365, 360, 365, 361},
        {{2023, 5, 31}, {2023, 6, 30}, 31, 31, 31, 31},
        {{2023, 12, 31}, {2024, 1, 1}, 2, 2, 2, 2},
        {{2023, 3, 10}, {2023, 3, 5}, 6, -4, -4, -4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(texto(aFecha(r.ini)) + " .. " + texto(aFecha(r.fin)));
        rtl::TDateTime a = aFecha(r.ini), b = aFecha(r.fin);
        EXPECT_EQ(lib.DiasEntre(a, b, "A"), r.entreA);
        EXPECT_EQ(lib.DiasEntre(a, b, "C"), r.entreC);
        EXPECT_EQ(lib.DiasEntreConsol(a, b, "A"), r.consolA);
        EXPECT_EQ(lib.DiasEntreConsol(a, b, "C"), r.consolC);
    }
}

TEST_F(Fechas, DayCountTypeIsTheFirstCapitalLetterOnly) {
    rtl::TDateTime a = F(2023, 1, 1), b = F(2023, 12, 31);
    EXPECT_EQ(lib.DiasEntre(a, b, "Comercial"), 360);
    EXPECT_EQ(lib.DiasEntreConsol(a, b, "Actual"), 365);
    // A type that starts with neither capital letter gives 0 instead of an exception, and so does
    // an empty one.
    for (const char* tipo : {"c", "a", "", "X"}) {
        EXPECT_EQ(lib.DiasEntre(a, b, tipo), 0) << tipo;
        EXPECT_EQ(lib.DiasEntreConsol(a, b, tipo), 0) << tipo;
    }
}

TEST_F(Fechas, ActualDayCountsIgnoreTimeOfDayFractions) {
    // Whole days of the span: 1.75 days apart counts as 1 day between, plus one.
    EXPECT_EQ(lib.DiasEntre(F(2023, 1, 1) + 0.25, F(2023, 1, 3), "A"), 2);
    // The dates are 2.5 days apart: 2 whole days plus one gives 3.
    EXPECT_EQ(lib.DiasEntreConsol(F(2023, 1, 1), F(2023, 1, 3) + 0.5, "A"), 3);
}

TEST_F(Fechas, DayCountThatDoesNotFitIsRefusedInsteadOfWrapping) {
    // 1900 to 2000 is 36525 days: beyond a 16-bit count.
    EXPECT_THROW(lib.DiasEntre(F(1900, 1, 1), F(2000, 1, 1), "A"), rtl::ERangeError);
    // Reversed, the signed count would be -36523, below the 16-bit minimum of -32768, so it is
    // refused as well.
    EXPECT_THROW(lib.DiasEntreConsol(F(2000, 1, 1), F(1900, 1, 1), "A"), rtl::ERangeError);
    // 80 years of 360 days plus one is 28801, which still fits.
    EXPECT_EQ(lib.DiasEntre(F(1950, 1, 1), F(2030, 1, 1), "C"), 28801);
}

// The start rule only turns day 31 into 30. The end rule also turns the last day of February into
// 30, so 28 February moves in 2023 but not in 2024, where the 29th is the last day.
TEST_F(Fechas, CommercialDayRules) {
    struct Row {
        uint16_t y, m, d, inicio, fin;
    };
    const Row rows[] = {{2023, 1, 31, 30, 30}, {2023, 4, 30, 30, 30}, {2023, 2, 28, 28, 30},
                        {2024, 2, 28, 28, 28}, {2024, 2, 29, 29, 30}, {2023, 3, 15, 15, 15}};
    for (const Row& r : rows) {
        uint16_t y = r.y, m = r.m, d = r.d;
        lib.ValidarLimFecCalComInic(y, m, d);
        EXPECT_EQ(d, r.inicio) << r.y << "-" << r.m << "-" << r.d;
        // Both functions change the day in place, so it is reset before the second call.
        d = r.d;
        lib.ValidarLimFecCalCom(y, m, d);
        EXPECT_EQ(d, r.fin) << r.y << "-" << r.m << "-" << r.d;
        EXPECT_EQ(y, r.y);
        EXPECT_EQ(m, r.m);
    }
}

// Months outside 1 to 12 carry into the year, and a day past the month's end becomes its last day.
// Month 14 of 2023 is February 2024, so day 31 becomes the 29th; month 0 is December 2022, and -12
// is December 2021.
TEST_F(Fechas, EncodeDateCFoldsMonthsAndClampsMonthEnds) {
    struct Row {
        int16_t y, m, d;
        const char* esperado;
    };
    const Row rows[] = {
        {2023, 14, 31, "2024-02-29"}, {2023, 0, 15, "2022-12-15"},  {2023, -12, 5, "2021-12-05"},
        {2023, 2, 31, "2023-02-28"},  {2023, 4, 31, "2023-04-30"},  {2100, 2, 30, "2100-02-28"},
        {2000, 2, 30, "2000-02-29"},  {2023, 25, 10, "2025-01-10"}, {2023, -11, 1, "2022-01-01"},
        {2023, 12, 31, "2023-12-31"}, {2023, 13, 31, "2024-01-31"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(texto(lib.EncodeDateC(r.y, r.m, r.d)), r.esperado) << r.y << "," << r.m << "," << r.d;
}

// Clamping applies only to days 1 to 31: 31 February is accepted and shortened, but day 0, 32 or
// 40 raises in whatever month. Year 0 raises too.
TEST_F(Fechas, EncodeDateCRefusesDaysOutsideTheMonth) {
    EXPECT_THROW(lib.EncodeDateC(2023, 1, 0), rtl::EConvertError);
    EXPECT_THROW(lib.EncodeDateC(2023, 1, 32), rtl::EConvertError);
    EXPECT_THROW(lib.EncodeDateC(2023, 2, 40), rtl::EConvertError);
    EXPECT_THROW(lib.EncodeDateC(0, 1, 1), rtl::EConvertError);
}

// Units are accepted in either case: D for days, S for weeks, M for months, and A or Y for years.
TEST_F(Fechas, SumaAFecha) {
    struct Row {
        int16_t cantidad;
        char unidad;
        Ymd fecha;
        bool ajuste;
        const char* esperado;
    };
    // The adjustment adds one day before the sum, not after: 30 January becomes the 31st, and one
    // month later is clamped to 28 February. Adding the day last would give 1 March.
    const Row rows[] = {
        {-1, 'm', {2023, 3, 31}, false, "2023-02-28"},  {-1, 'm', {2024, 3, 31}, false, "2024-02-29"},
        {1, 'A', {2024, 2, 29}, false, "2025-02-28"},   {1, 'y', {2023, 6, 15}, false, "2024-06-15"},
        {2, 's', {2023, 1, 1}, false, "2023-01-15"},    {1, 'm', {2023, 1, 30}, true, "2023-02-28"},
        {0, 'D', {2023, 1, 31}, true, "2023-02-01"},    {-3, 'd', {2023, 3, 1}, false, "2023-02-26"},
        {13, 'M', {2023, 12, 15}, false, "2025-01-15"}, {-24, 'M', {2023, 12, 15}, false, "2021-12-15"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(texto(lib.SumaAFecha(r.cantidad, r.unidad, aFecha(r.fecha), r.ajuste)), r.esperado)
            << r.cantidad << r.unidad << " " << texto(aFecha(r.fecha));
}

// Sums of months and years land on midnight: 10 May at 14:30 plus one month is 10 June at 00:00.
TEST_F(Fechas, SumaAFechaKeepsTimeOfDayOnlyForDaysAndWeeks) {
    rtl::TDateTime conHora = F(2023, 5, 10) + H(14, 30, 0);
    EXPECT_DOUBLE_EQ(lib.SumaAFecha(1, 'D', conHora, false), F(2023, 5, 11) + H(14, 30, 0));
    EXPECT_DOUBLE_EQ(lib.SumaAFecha(1, 'S', conHora, false), F(2023, 5, 17) + H(14, 30, 0));
    EXPECT_DOUBLE_EQ(lib.SumaAFecha(1, 'M', conHora, false), F(2023, 6, 10));
    EXPECT_DOUBLE_EQ(lib.SumaAFecha(1, 'A', conHora, false), F(2024, 5, 10));
}

// Both functions raise the same text, which names SumaAFecha even when SumaAFechaComerc was
// called, on either calendar.
TEST_F(Fechas, UnknownUnitIsRefusedByBothSums) {
    const char* mensaje = "Unidad de Tiempo inválida para la función SumaAFecha";
    EXPECT_RAISES(lib.SumaAFecha(1, 'X', F(2023, 1, 1), false), rtl::Exception, mensaje);
    EXPECT_RAISES(lib.SumaAFechaComerc(1, 'X', F(2023, 1, 1), false, 'C'), rtl::Exception, mensaje);
    EXPECT_RAISES(lib.SumaAFechaComerc(1, ' ', F(2023, 1, 1), false, 'A'), rtl::Exception, mensaje);
}

// Only a capital C selects the commercial rule; with a small c, 30 January plus 2 days stays on 1
// February instead of moving to the 2nd. The correction applies to days added forward: the row of
// -5 days and the row in months match the plain sum.
TEST_F(Fechas, SumaAFechaComercSkipsThe31stsOfTheSpan) {
    struct Row {
        int16_t cantidad;
        char unidad;
        Ymd fecha;
        bool ajuste;
        char calendario;
        const char* esperado;
    };
    // Third row: 30 March plus 1 day lands on the 31st, which counts as part of the span, so the
    // end moves on to 1 April.
    const Row rows[] = {
        {2, 'D', {2023, 1, 30}, false, 'C', "2023-02-02"},
        {30, 'D', {2023, 1, 1}, false, 'C', "2023-02-01"},
        {1, 'D', {2023, 3, 30}, false, 'C', "2023-04-01"},
        {2, 'D', {2023, 1, 30}, false, 'c', "2023-02-01"},
        {1, 'd', {2023, 1, 30}, true, 'C', "2023-02-02"}, // the extra day first: the span starts on the 31st
        {-5, 'D', {2023, 1, 31}, false, 'C', "2023-01-26"},
        {60, 'D', {2023, 1, 1}, false, 'C', "2023-03-03"}, // one 31st in two months
        {1, 'M', {2023, 1, 31}, false, 'C', "2023-02-28"},
        {1, 'D', {2023, 2, 28}, false, 'A', "2023-03-01"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(texto(lib.SumaAFechaComerc(r.cantidad, r.unidad, aFecha(r.fecha), r.ajuste, r.calendario)),
                  r.esperado)
            << r.cantidad << r.unidad << " " << texto(aFecha(r.fecha)) << " " << r.calendario;
}

// The commercial rules over a sweep of dates rather than chosen cases: adding days on the commercial
// calendar moves the end one day further for every 31st of the span, and a commercial year counted
// from a February close (its last day to the day before the last of the next February) is 360 days,
// leap years or not.
TEST_F(Fechas, CommercialRulesHoldOverEveryStartDay) {
    // Two whole years of start days, one of them a leap year, each with four lengths; 0 covers a
    // span made of the start day alone.
    for (rtl::TDateTime a = F(2023, 1, 1); a <= F(2024, 12, 31); a += 1)
        for (int16_t n : {0, 1, 30, 61}) {
            // Counts the 31sts with both ends included, so a start on a 31st counts even when n is
            // 0. The count is made day by day, independently of the library function it checks.
            int treintaiunos = 0;
            for (int i = 0; i <= n; ++i) {
                int y, m, d;
                rtl::DecodeDate(a + i, y, m, d);
                if (d == 31) ++treintaiunos;
            }
            // ASSERT stops at the first mismatch, so a broken rule does not report thousands of
            // failures.
            ASSERT_EQ(lib.SumaAFechaComerc(n, 'D', a, false, 'C') - lib.SumaAFecha(n, 'D', a, false),
                      treintaiunos)
                << texto(a) << " + " << n;
        }
    for (int y = 1999; y <= 2030; ++y) {
        const rtl::TDateTime cierre = lib.UltimoDiaDelMes(F(y, 2, 1));
        // One day before the next close, because both ends are counted: from 28 February 2023 this
        // gives 28 February 2024, not the 29th.
        const rtl::TDateTime siguiente = lib.UltimoDiaDelMes(F(y + 1, 2, 1)) - 1;
        EXPECT_EQ(lib.DiasEntre(cierre, siguiente, "C"), 360) << texto(cierre) << " .. " << texto(siguiente);
    }
}

// 2100 is among the rows because it is divisible by 4 yet not a leap year, so its February ends on
// the 28th.
TEST_F(Fechas, MonthAndYearLimits) {
    struct Row {
        Ymd fecha;
        const char *primero, *ultimo;
    };
    const Row rows[] = {
        {{2023, 1, 31}, "2023-01-01", "2023-01-31"}, {{2100, 1, 31}, "2100-01-01", "2100-01-31"},
        {{2024, 2, 10}, "2024-02-01", "2024-02-29"}, {{2024, 2, 29}, "2024-02-01", "2024-02-29"},
        {{2100, 2, 1}, "2100-02-01", "2100-02-28"},  {{2023, 12, 31}, "2023-12-01", "2023-12-31"},
        {{2023, 4, 30}, "2023-04-01", "2023-04-30"},
    };
    for (const Row& r : rows) {
        // The added 0.75 is 18:00. It shows that the time of day does not shift the result, and
        // the check against trunc that the last day comes back at midnight.
        rtl::TDateTime conHora = aFecha(r.fecha) + 0.75;
        EXPECT_EQ(texto(lib.PrimerDiaDelMes(conHora)), r.primero);
        EXPECT_EQ(texto(lib.UltimoDiaDelMes(conHora)), r.ultimo);
        EXPECT_DOUBLE_EQ(lib.UltimoDiaDelMes(conHora), std::trunc(lib.UltimoDiaDelMes(conHora)));
    }
    rtl::TDateTime f = F(2023, 7, 14) + 0.5;
    EXPECT_EQ(texto(lib.EneroPrimero(f)), "2023-01-01");
    EXPECT_EQ(texto(lib.DiciembreUltimo(f)), "2023-12-31");
    EXPECT_DOUBLE_EQ(lib.DiciembreUltimo(f), F(2023, 12, 31));
    EXPECT_EQ(lib.Year(f), 2023);
    EXPECT_EQ(lib.Month(f), 7);
    EXPECT_EQ(lib.Day(f), 14);
}

// Century years are leap years only when divisible by 400, which separates 2000 from 2100.
TEST_F(Fechas, LeapYears) {
    EXPECT_TRUE(lib.EsBisiesto(2024));
    EXPECT_FALSE(lib.EsBisiesto(2023));
    EXPECT_TRUE(lib.EsBisiesto(2000));
    EXPECT_FALSE(lib.EsBisiesto(2100));
}

// Date values and plain numbers are accepted. Text must follow ShortDateFormat and name a real
// day, so 31/02/2023 fails despite its correct layout; a null is not a date.
TEST_F(Fechas, EsFechaFollowsTheSessionDateFormat) {
    EXPECT_TRUE(lib.EsFecha(rtl::Variant::FromDateTime(F(2023, 5, 1))));
    EXPECT_TRUE(lib.EsFecha(rtl::Variant(45000.0)));
    EXPECT_TRUE(lib.EsFecha(rtl::Variant("31/01/2023")));
    EXPECT_FALSE(lib.EsFecha(rtl::Variant("2023/31/01")));
    EXPECT_FALSE(lib.EsFecha(rtl::Variant("31/02/2023")));
    EXPECT_FALSE(lib.EsFecha(rtl::Variant("Unknown")));
    EXPECT_FALSE(lib.EsFecha(rtl::Variant::Null()));
    // This changes the setting for the whole process; LibreTest::TearDown puts it back. The same
    // text, 31/01/2023, now fails because 31 is read as the month.
    rtl::FormatSettings().ShortDateFormat = "mm/dd/yyyy";
    EXPECT_TRUE(lib.EsFecha(rtl::Variant("01/31/2023")));
    EXPECT_FALSE(lib.EsFecha(rtl::Variant("31/01/2023")));
}

// Only a capital C gives the full name; the other letters tried give the three-letter form.
TEST_F(Fechas, MonthNames) {
    const char* largos[] = {"ENERO", "FEBRERO", "MARZO",      "ABRIL",   "MAYO",      "JUNIO",
                            "JULIO", "AGOSTO",  "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};
    const char* cortos[] = {"ENE", "FEB", "MAR", "ABR", "MAY", "JUN",
                            "JUL", "AGO", "SEP", "OCT", "NOV", "DIC"};
    for (int16_t m = 1; m <= 12; ++m) {
        EXPECT_EQ(lib.NombreMes(m, 'C'), largos[m - 1]);
        EXPECT_EQ(lib.NombreMes(m, 'c'), cortos[m - 1]);
        EXPECT_EQ(lib.NombreMes(m, 'X'), cortos[m - 1]);
    }
    // A month outside 1 to 12 gives an empty string rather than an exception.
    EXPECT_EQ(lib.NombreMes(0, 'C'), "");
    EXPECT_EQ(lib.NombreMes(13, 'C'), "");
    EXPECT_EQ(lib.NombreMes(-1, 'A'), "");
}

TEST_F(Fechas, FormatearFechaReadsThePatternInSmallLetters) {
    rtl::TDateTime f = F(2023, 3, 7) + H(9, 5, 4);
    EXPECT_EQ(lib.FormatearFecha(f, "DD/MM/YYYY"), "07/03/2023");
    EXPECT_EQ(lib.FormatearFecha(f, "dd/mm/yyyy"), "07/03/2023");
    // NN stands for the minutes, since MM is the month: 09:05:04 keeps its leading zeros.
    EXPECT_EQ(lib.FormatearFecha(f, "YYYYMMDD HH:NN:SS"), "20230307 09:05:04");
}

} // namespace
