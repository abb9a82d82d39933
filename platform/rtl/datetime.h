#pragma once
// TDateTime: days since 1899-12-30 as a double; the fraction is the time of day.
#include <cstdint>
#include <functional>

namespace rtl {

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;
constexpr double DateDelta = 693594.0; // days between 0001-01-01 and 1899-12-30

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

// Raise EConvertError ("Invalid argument to date encode" / "... time encode") on bad parts.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);

int YearOf(TDateTime dt);
int MonthOf(TDateTime dt);
int DayOf(TDateTime dt);
// 1 = Sunday ... 7 = Saturday, as the runtime counts.
int DayOfWeek(TDateTime dt);
TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);
// Adds months, keeping the day or the last day of the target month.
TDateTime IncMonth(TDateTime dt, int months = 1);
TDateTime IncDay(TDateTime dt, double days = 1);

// Local wall clock, injectable for tests.
using Clock = std::function<TDateTime()>;
void SetClock(Clock clock); // an empty function restores the system clock
TDateTime Now();
TDateTime Date();
TDateTime Time();

} // namespace rtl
