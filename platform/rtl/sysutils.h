#pragma once
// Format settings, number and date formatting and parsing, and string helpers with the runtime's rules.
// Strings are UTF-8. Pos/Copy are 1-based and count bytes (statements are ASCII); the Utf8* helpers
// count characters where the program counts characters.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"

namespace rtl {

struct TFormatSettings {
    std::string CurrencyString = "$";
    int CurrencyFormat = 0;    // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 1;     // the runtime's 0..15 table
    int CurrencyDecimals = 2;
    char ThousandSeparator = ',';
    char DecimalSeparator = '.';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "dd/mm/yyyy";
    std::string LongDateFormat = "dddd, d' de 'mmmm' de 'yyyy";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string TimeAMString = "a.m.";
    std::string TimePMString = "p.m.";
    std::array<std::string, 12> ShortMonthNames{};
    std::array<std::string, 12> LongMonthNames{};
    std::array<std::string, 7> ShortDayNames{}; // Sunday first
    std::array<std::string, 7> LongDayNames{};
    int TwoDigitYearCenturyWindow = 50;

    // Spanish names, "." and "," as the POSIX "C" defaults, dd/mm/yyyy.
    static TFormatSettings Defaults();
};

// The one process-wide instance. Initialised from the process's POSIX locale where it gives a value
// (LC_NUMERIC/LC_MONETARY separators), otherwise the defaults; settable by the program and by tests.
TFormatSettings& FormatSettings();
// Re-reads the locale into FormatSettings() (the application's "update format settings").
void InitFormatSettingsFromLocale();

// ---- numbers
std::string FormatFloat(const std::string& format, double value);
std::string FormatFloat(const std::string& format, double value, const TFormatSettings& fs);
std::string FloatToStr(double value);
std::string FloatToStr(double value, const TFormatSettings& fs);
// ffGeneral/ffExponent/ffFixed/ffNumber/ffCurrency
enum class TFloatFormat { General, Exponent, Fixed, Number, Currency };
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits);
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs);
std::string IntToStr(int64_t value);
std::string IntToHex(int64_t value, int digits);
std::string CurrToStr(Currency value);

// Raise EConvertError with the runtime's messages ("'x' is not a valid integer value", ...).
int StrToInt(const std::string& s);
int64_t StrToInt64(const std::string& s);
int StrToIntDef(const std::string& s, int def);
bool TryStrToInt(const std::string& s, int& out);
bool TryStrToInt64(const std::string& s, int64_t& out);
double StrToFloat(const std::string& s);
double StrToFloat(const std::string& s, const TFormatSettings& fs);
double StrToFloatDef(const std::string& s, double def);
bool TryStrToFloat(const std::string& s, double& out);
bool TryStrToFloat(const std::string& s, double& out, const TFormatSettings& fs);
Currency StrToCurr(const std::string& s);

// ---- dates
std::string FormatDateTime(const std::string& format, TDateTime dt);
std::string FormatDateTime(const std::string& format, TDateTime dt, const TFormatSettings& fs);
std::string DateToStr(TDateTime dt);
std::string TimeToStr(TDateTime dt);
std::string DateTimeToStr(TDateTime dt);
// Parse by the short date format's order of day, month and year; two-digit years by the century window.
TDateTime StrToDate(const std::string& s);
TDateTime StrToDate(const std::string& s, const TFormatSettings& fs);
TDateTime StrToDateTime(const std::string& s);
TDateTime StrToDateTime(const std::string& s, const TFormatSettings& fs);
TDateTime StrToTime(const std::string& s);
bool TryStrToDate(const std::string& s, TDateTime& out);
bool TryStrToDate(const std::string& s, TDateTime& out, const TFormatSettings& fs);
bool TryStrToDateTime(const std::string& s, TDateTime& out);
bool TryStrToDateTime(const std::string& s, TDateTime& out, const TFormatSettings& fs);
bool TryStrToTime(const std::string& s, TDateTime& out);

// ---- Format: %d %u %s %f %n %m %e %g %x with index ("%1:s"), width, "-" and precision, "*" from args.
std::string Format(const std::string& format, std::initializer_list<Variant> args);
std::string Format(const std::string& format, const std::vector<Variant>& args);
std::string Format(const std::string& format, const std::vector<Variant>& args, const TFormatSettings& fs);

// ---- strings
std::string Trim(std::string_view s);      // removes characters up to blank (<= ' ') at both ends
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string UpperCase(std::string_view s); // ASCII only
std::string LowerCase(std::string_view s);
std::string AnsiUpperCase(std::string_view s); // Unicode-aware (display texts)
std::string AnsiLowerCase(std::string_view s);
int CompareText(std::string_view a, std::string_view b); // ASCII, ignoring case
bool SameText(std::string_view a, std::string_view b);
int Pos(std::string_view sub, std::string_view s);        // 1-based, 0 when absent
int PosEx(std::string_view sub, std::string_view s, int offset = 1);
std::string Copy(std::string_view s, int index, int count); // 1-based, clipped like the runtime
void Delete(std::string& s, int index, int count);
void Insert(std::string_view sub, std::string& s, int index);
enum ReplaceFlags : unsigned { rfNone = 0, rfReplaceAll = 1, rfIgnoreCase = 2 };
std::string StringReplace(std::string_view s, std::string_view from, std::string_view to, unsigned flags);
std::string StringOfChar(char c, int count);
std::string QuotedStr(std::string_view s); // 'x' with inner quotes doubled
std::string AnsiQuotedStr(std::string_view s, char quote);
std::string AnsiDequotedStr(std::string_view s, char quote);
bool StartsText(std::string_view prefix, std::string_view s);
bool StartsStr(std::string_view prefix, std::string_view s);
bool EndsStr(std::string_view suffix, std::string_view s);

// UTF-8 character counting and cutting.
// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view s);
int Utf8Length(std::string_view s);
std::string Utf8Copy(std::string_view s, int index, int count); // 1-based, in characters
std::string Utf8Left(std::string_view s, int count);
std::string Utf8Right(std::string_view s, int count);

// UTF-16 boundary conversions.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

// Overwrites a secret's characters with zeros (in a way the optimiser keeps) and empties the string.
void WipeString(std::string& s);
void WipeString(std::u16string& s);

// Booleans as the runtime writes them.
std::string BoolToStr(bool b, bool useBoolStrs = false); // "-1"/"0", or "True"/"False"
bool StrToBool(const std::string& s);

} // namespace rtl
