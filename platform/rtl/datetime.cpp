#include "platform/rtl/datetime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "platform/rtl/exceptions.h"

namespace rtl {

namespace {
const int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                               {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

Clock& clockSlot() {
    static Clock clock;
    return clock;
}

TDateTime systemNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
           EncodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}
} // namespace

bool IsLeapYear(int year) { return (year % 4 == 0) && ((year % 100 != 0) || (year % 400 == 0)); }

int DaysInAMonth(int year, int month) { return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1]; }

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
    if (day < 1 || day > DaysInAMonth(year, month)) return false;
    int64_t days = 0;
    for (int m = 1; m < month; ++m) days += DaysInAMonth(year, m);
    days += day;
    int64_t y = year - 1;
    days += y * 365 + y / 4 - y / 100 + y / 400;
    out = static_cast<double>(days) - DateDelta;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime dt;
    if (!TryEncodeDate(year, month, day, dt)) throw EConvertError("Argumento no válido para codificar una fecha");
    return dt;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out) {
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    out = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime dt;
    if (!TryEncodeTime(hour, min, sec, msec, dt)) throw EConvertError("Argumento no válido para codificar una hora");
    return dt;
}

namespace {
// Splits a date-time into whole days and milliseconds of the day, as the runtime does
// (negative values count the time from midnight backwards in the date but forwards in the time).
void splitDateTime(TDateTime dt, int64_t& days, int64_t& msOfDay) {
    double ms = std::round(std::fabs(dt) * MSecsPerDay);
    int64_t total = static_cast<int64_t>(ms);
    int64_t d = total / 86400000LL;
    msOfDay = total % 86400000LL;
    days = dt < 0 ? -d : d;
}
} // namespace

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
    int64_t days, ms;
    splitDateTime(dt, days, ms);
    int64_t t = days + static_cast<int64_t>(DateDelta); // days since 0001-01-01, where that is day 1
    if (t <= 0) {
        year = month = day = 0;
        return;
    }
    t -= 1;
    int64_t y = 1;
    const int64_t d400 = 146097, d100 = 36524, d4 = 1461;
    int64_t n = t / d400;
    t %= d400;
    y += n * 400;
    n = t / d100;
    if (n == 4) n = 3;
    t -= n * d100;
    y += n * 100;
    n = t / d4;
    t %= d4;
    y += n * 4;
    n = t / 365;
    if (n == 4) n = 3;
    t -= n * 365;
    y += n;
    year = static_cast<int>(y);
    const int* md = kMonthDays[IsLeapYear(year) ? 1 : 0];
    int m = 0;
    while (t >= md[m]) {
        t -= md[m];
        ++m;
    }
    month = m + 1;
    day = static_cast<int>(t) + 1;
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec) {
    int64_t days, ms;
    splitDateTime(dt, days, ms);
    hour = static_cast<int>(ms / 3600000);
    ms %= 3600000;
    min = static_cast<int>(ms / 60000);
    ms %= 60000;
    sec = static_cast<int>(ms / 1000);
    msec = static_cast<int>(ms % 1000);
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec) {
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, min, sec, msec);
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
    TDateTime d = EncodeDate(year, month, day);
    TDateTime t = EncodeTime(hour, min, sec, msec);
    return d >= 0 ? d + t : d - t;
}

int YearOf(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return y;
}
int MonthOf(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return m;
}
int DayOf(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return d;
}

int DayOfWeek(TDateTime dt) {
    // Day 0 (1899-12-30) was a Saturday.
    int64_t days = static_cast<int64_t>(std::trunc(dt));
    int r = static_cast<int>(((days % 7) + 7) % 7);
    return r == 0 ? 7 : r;
}

TDateTime DateOf(TDateTime dt) { return std::trunc(dt); }
TDateTime TimeOf(TDateTime dt) { return std::fabs(dt - std::trunc(dt)); }

TDateTime IncMonth(TDateTime dt, int months) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + months;
    int ny = static_cast<int>(total / 12);
    int nm = static_cast<int>(total % 12) + 1;
    int dim = DaysInAMonth(ny, nm);
    if (d > dim) d = dim;
    TDateTime frac = dt - std::trunc(dt);
    return EncodeDate(ny, nm, d) + frac;
}

TDateTime IncDay(TDateTime dt, double days) { return dt + days; }

void SetClock(Clock clock) { clockSlot() = std::move(clock); }
TDateTime Now() { return clockSlot() ? clockSlot()() : systemNow(); }
TDateTime Date() { return std::trunc(Now()); }
TDateTime Time() { return Now() - std::trunc(Now()); }

} // namespace rtl
