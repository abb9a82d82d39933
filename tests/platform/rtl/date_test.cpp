/*
 * Checks how TDateTime values are formatted, parsed and moved through the calendar. The whole part
 * of a value counts days from 1899-12-30 and the fraction is the time of day. The expected texts
 * rest on the RtlTest fixture: Spanish names, day/month/year order and a clock standing at 15 June
 * 2025. Tests that need other settings write them through fs() and don't put them back, so each
 * test counts on starting from the fixture's own.
 */
#include <string>

#include "platform/rtl/exceptions.h"
#include "tests/platform/rtl/settings_fixture.h"

using namespace rtl;

namespace {

// The dashes are literal, but ':' comes out as TimeSeparator, so compare through this helper only
// while that separator is ':'.
std::string iso(TDateTime d) { return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", d); }

TEST_F(RtlTest, FormatDateTimeSpecifiers) {
    // Single-digit parts tell padded specifiers from bare ones: 45 ms gives "045" for zzz and "45"
    // for z. The second value falls in the hour after midnight, which is 00 on the 24-hour clock
    // and 12 with AM/PM.
    const TDateTime dt = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45); // a Tuesday
    const TDateTime morning = EncodeDateTime(2024, 12, 25, 0, 5, 0, 0);
    // An am/pm mark changes the hour even when it comes later in the format: "hh:mm am/pm" turns
    // 14:07 into "02:07 pm". "c" leaves out the time when it is exactly midnight, and an empty
    // format acts as "c".
    struct {
        const char* f;
        TDateTime v;
        const char* s;
    } cases[] = {
        {"mmmm", dt, "marzo"},
        {"mmmm", morning, "diciembre"},
        {"dd/mm/yyyy", dt, "05/03/2024"},
        {"hh:nn", dt, "14:07"},
        {"hh:nn", morning, "00:05"},
        {"d/m/yy", dt, "5/3/24"},
        {"ddd dddd", dt, "mar martes"},
        {"mmm", dt, "mar"},
        {"ddddd", dt, "05/03/2024"},
        {"dddddd", dt, "martes, 5 de marzo de 2024"},
        {"h:mm:ss", dt, "14:07:09"},  // 'm' after 'h' is minutes
        {"h:n:s.z", dt, "14:7:9.45"},
        {"zzz", dt, "045"},
        {"hh:mm am/pm", dt, "02:07 pm"},
        {"h AM/PM", morning, "12 AM"},
        {"h a/p", dt, "2 p"},
        {"h ampm", dt, "2 p.m."},
        {"t|tt", dt, "14:07|14:07:09"},
        {"c", dt, "05/03/2024 14:07:09"},
        {"c", EncodeDate(2024, 3, 5), "05/03/2024"},
        {"", dt, "05/03/2024 14:07:09"},
        {"'hh' hh \"de\" yyyy", dt, "hh 14 de 2024"},
        {"yyyymmdd", dt, "20240305"},
        {"dd-mm-yyyy", dt, "05-03-2024"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.f, c.v), c.s) << c.f;

    // '/' and ':' in a format are placeholders for the separators, so the same "dd/mm/yyyy hh:nn"
    // now yields "05-03-2024 14.07".
    fs().DateSeparator = '-';
    fs().TimeSeparator = '.';
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", dt), "05-03-2024 14.07");
    EXPECT_EQ(DateToStr(dt), "05-03-2024");
    EXPECT_EQ(TimeToStr(dt), "14.07.09");
    EXPECT_EQ(DateTimeToStr(dt), "05-03-2024 14.07.09");
}

TEST_F(RtlTest, StrToDateByTheOrderOfTheShortFormat) {
    // The format supplies the order of the parts, not their widths. "3/5" is 5 March under
    // m/d/yyyy, and also under yyyy/mm/dd, where two parts are read as month and day.
    struct {
        const char* shortFormat;
        const char* text;
        const char* expected;
    } cases[] = {
        {"dd/mm/yyyy", "05/03/2024", "2024-03-05"},
        {"dd/mm/yyyy", "5/3/2024", "2024-03-05"},
        {"dd/mm/yyyy", " 05 / 03 / 2024 ", "2024-03-05"},
        {"dd/mm/yyyy", "29/02/2024", "2024-02-29"},
        {"dd/mm/yyyy", "5/3", "2025-03-05"}, // the current year
        {"m/d/yyyy", "3/5/2024", "2024-03-05"},
        {"m/d/yyyy", "3/5", "2025-03-05"},
        {"yyyy/mm/dd", "2024/03/05", "2024-03-05"},
        {"yyyy/mm/dd", "3/5", "2025-03-05"},
        // two-digit years by the century window (current year 2025, window 50: 1975..2074)
        {"dd/mm/yy", "1/1/75", "1975-01-01"},
        {"dd/mm/yy", "1/1/74", "2074-01-01"},
        {"dd/mm/yy", "1/1/99", "1999-01-01"},
        {"dd/mm/yy", "1/1/00", "2000-01-01"},
        {"dd/mm/yy", "1/1/5", "2005-01-01"},
        // three or four digits are taken as written
        {"dd/mm/yyyy", "1/1/201", "0201-01-01"},
        {"dd/mm/yyyy", "1/1/0099", "0099-01-01"},
        // the format's own separator is accepted besides DateSeparator
        {"dd-mm-yyyy", "05-03-2024", "2024-03-05"},
        {"dd-mm-yyyy", "05/03/2024", "2024-03-05"},
    };
    for (const auto& c : cases) {
        // Set again for each case, since the parser reads the order from the global settings and
        // not from an argument.
        fs().ShortDateFormat = c.shortFormat;
        TDateTime d = 0;
        ASSERT_TRUE(TryStrToDate(c.text, d)) << c.shortFormat << " " << c.text;
        EXPECT_EQ(FormatDateTime("yyyy-mm-dd", d), c.expected) << c.shortFormat << " " << c.text;
    }
}

// With a window of 50 the text "1/1/99" would be 1999. Zero switches the window off, so 99 becomes
// 2099 even though that lies 74 years ahead.
TEST_F(RtlTest, CenturyWindowZeroMeansThisCentury) {
    fs().TwoDigitYearCenturyWindow = 0;
    EXPECT_EQ(YearOf(StrToDate("1/1/99")), 2099);
    EXPECT_EQ(YearOf(StrToDate("1/1/05")), 2005);
}

TEST_F(RtlTest, InvalidDatesRaise) {
    // "1-1-2024" fails because neither the separator nor the short format in force uses a dash.
    // "12" fails because a day alone is not enough, while day and month would do.
    for (const char* s : {"", "31/02/2024", "29/02/2023", "00/01/2024", "1/13/2024", "1/1/0000", "abc", "1-1-2024",
                          "1/1/2024x", "1//2024", "12"}) {
        TDateTime d;
        EXPECT_FALSE(TryStrToDate(s, d)) << s;
        // Both ways in must agree: the Try form returns false and the other raises. The failure
        // line is reached only when nothing was thrown. The message quotes the input as given,
        // even when it is empty.
        try {
            StrToDate(s);
            ADD_FAILURE() << s;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + s + "' no es una fecha válida");
        }
    }
}

TEST_F(RtlTest, StrToTimeAndDateTime) {
    // A time alone has day number 0, which prints as 1899-12-30. The digits after the point are a
    // count of milliseconds, not a decimal fraction: "14:07:09.5" gives .005, not .500.
    struct {
        const char* s;
        const char* expected;
    } times[] = {{"14:07", "1899-12-30 14:07:00.000"},    {"14:07:09", "1899-12-30 14:07:09.000"},
                 {"14:07:09.5", "1899-12-30 14:07:09.005"}, {"9", "1899-12-30 09:00:00.000"},
                 {"2:05 pm", "1899-12-30 14:05:00.000"},   {"12:00 AM", "1899-12-30 00:00:00.000"},
                 {"12:30 p.m.", "1899-12-30 12:30:00.000"}};
    for (const auto& c : times) EXPECT_EQ(iso(StrToTime(c.s)), c.expected) << c.s;
    // With an am/pm mark the hour must lie in 1 to 12, so both "13:00 pm" and "0 am" are refused.
    for (const char* s : {"24:00", "10:60", "13:00 pm", "0 am", "10:", "x"}) {
        try {
            StrToTime(s);
            ADD_FAILURE() << s;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + s + "' no es una hora válida");
        }
    }
    EXPECT_EQ(iso(StrToDateTime("05/03/2024 14:07:09")), "2024-03-05 14:07:09.000");
    EXPECT_EQ(iso(StrToDateTime("05/03/2024")), "2024-03-05 00:00:00.000");
    EXPECT_EQ(iso(StrToDateTime("14:07")), "1899-12-30 14:07:00.000");
    try {
        // The date half is valid here; the error still quotes the whole text and uses the wording
        // for date and time.
        StrToDateTime("05/03/2024 25:00");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'05/03/2024 25:00' no es una fecha y hora válida");
    }
    // Before 1899-12-30 the time still counts forwards from midnight.
    EXPECT_EQ(iso(StrToDateTime("29/12/1899 06:00")), "1899-12-29 06:00:00.000");
}

TEST_F(RtlTest, DateRoundTripsAndCalendar) {
    // Every day from 1600 to 2400 encodes and decodes to itself, one day after the other.
    TDateTime prev = EncodeDate(1599, 12, 31);
    // A wrong month length can't hide: if DaysInAMonth gave 27 for a February of 28 days, 1 March
    // would be prev + 2. Whole day numbers are exact in a double, so the equality needs no
    // tolerance.
    for (int y = 1600; y <= 2400; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysInAMonth(y, m); ++d) {
                TDateTime dt = EncodeDate(y, m, d);
                ASSERT_EQ(dt, prev + 1) << y << "-" << m << "-" << d;
                int yy, mm, dd;
                DecodeDate(dt, yy, mm, dd);
                // Packs the three parts into one number, so that 5 March 2024 compares as
                // 20240305.
                ASSERT_EQ(yy * 10000 + mm * 100 + dd, y * 10000 + m * 100 + d);
                prev = dt;
            }
    // Day zero and both ends of the supported years; dates before day zero are negative.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
    EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST_F(RtlTest, DayOfWeekCountsFromSunday) {
    // Day 0 is a Saturday, number 7. The day before it has the value -1 and must give 6, which a
    // plain C++ remainder of a negative number would miss. The case at 23:59 checks that the
    // fraction doesn't round up to the next day.
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7); // Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 29)), 6);
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 3)), 1);
    EXPECT_EQ(DayOfWeek(EncodeDateTime(2024, 3, 5, 23, 59, 0, 0)), 3);
    EXPECT_EQ(DayOfWeek(EncodeDate(1800, 1, 1)), 4); // a Wednesday
}

// The day is cut to the length of the target month, and months carry over years in both
// directions: 30 November 2023 plus 3 is month 14, so February 2024, and day 30 becomes 29.
TEST_F(RtlTest, IncMonthKeepsTheDayOrTheMonthEnd) {
    struct {
        int y, m, d, months;
        const char* expected;
    } cases[] = {{2024, 1, 31, 1, "2024-02-29"},  {2023, 1, 31, 1, "2023-02-28"},  {2024, 3, 31, -1, "2024-02-29"},
                 {2024, 5, 31, 1, "2024-06-30"},  {2023, 11, 30, 3, "2024-02-29"}, {2024, 1, 15, -1, "2023-12-15"},
                 {2024, 1, 31, -13, "2022-12-31"}, {2024, 2, 29, 12, "2025-02-28"}, {2024, 6, 30, 0, "2024-06-30"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime("yyyy-mm-dd", IncMonth(EncodeDate(c.y, c.m, c.d), c.months)), c.expected)
            << c.y << "-" << c.m << "-" << c.d << " " << c.months;
    // Without a count it moves one month, and the time of day stays.
    EXPECT_EQ(iso(IncMonth(EncodeDateTime(2024, 1, 31, 8, 30, 0, 0))), "2024-02-29 08:30:00.000");
}

TEST_F(RtlTest, ClockIsInjectable) {
    // Now keeps the time of the fixture's clock, while Date gives the bare day.
    EXPECT_EQ(iso(Now()), "2025-06-15 10:30:00.000");
    EXPECT_EQ(Date(), EncodeDate(2025, 6, 15));
}

} // namespace
