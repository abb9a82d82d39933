#pragma once
// Number format codes: what a cell displays for its value, and the code as the file stores it.
//
// A workbook's codes are written in the notation of the locale that Excel runs in: the locale's
// decimal and thousands separators take the roles that "." and "," have in the file. With the default
// locale ("," decimal, "." grouping) the code "#.##0,00" shows 1234.5 as "1.234,50" and is stored in
// the file as "#,##0.00", so any reader shows it grouped with two decimals in its own locale.
// Date and time codes (d, m, y, h, s, AM/PM) are the same in every locale.
#include <array>
#include <string>
#include <string_view>

#include "platform/rtl/datetime.h"

namespace excel {

struct FormatLocale {
    char DecimalSeparator = ',';
    char ThousandSeparator = '.';
    std::array<std::string, 12> ShortMonthNames{"ene", "feb", "mar", "abr", "may", "jun",
                                                "jul", "ago", "sep", "oct", "nov", "dic"};
    std::array<std::string, 12> LongMonthNames{"enero",      "febrero", "marzo",     "abril",
                                               "mayo",       "junio",   "julio",     "agosto",
                                               "septiembre", "octubre", "noviembre", "diciembre"};
    // Sunday first.
    std::array<std::string, 7> ShortDayNames{"dom", "lun", "mar", "mié", "jue", "vie", "sáb"};
    std::array<std::string, 7> LongDayNames{"domingo", "lunes",   "martes", "miércoles",
                                            "jueves",  "viernes", "sábado"};
    std::string AMText = "a. m.";
    std::string PMText = "p. m.";
    std::string TrueText = "VERDADERO";
    std::string FalseText = "FALSO";

    // "," decimal, "." grouping, Spanish names (the default).
    static FormatLocale Spanish() { return {}; }
    // "." decimal, "," grouping, English names.
    static FormatLocale English();
};

enum class ValueType { Empty, Number, Date, Text, Boolean };

struct CellValue {
    ValueType Type = ValueType::Empty;
    double Number = 0; // Number; Date: the Excel serial; Boolean: 1 or 0
    std::string Text;  // Text
    bool operator==(const CellValue&) const = default;
};

// Checks a code as Excel does when it is set (unbalanced quotes or brackets, more than four sections,
// a dangling escape, longer than 255 characters) and raises rtl::EOleException for a refused one.
// Returns the code to keep: the empty code becomes "General".
std::string CheckNumberFormat(std::string_view code, const FormatLocale& locale);

// Whether the code displays numbers as dates or times.
bool IsDateFormat(std::string_view code, const FormatLocale& locale);

// What Excel displays for the value under the code. Texts are shown as they are unless the code has a
// text section ("@"); booleans show the locale's TRUE/FALSE words.
std::string FormatCellValue(std::string_view code, const CellValue& value, const FormatLocale& locale);

// A number in the "General" format: at most 11 characters, scientific notation for very large or
// small magnitudes, the locale's decimal separator.
std::string FormatGeneral(double value, const FormatLocale& locale);

// The code in the file's notation ("." decimal, "," grouping).
std::string FileNumberFormat(std::string_view code, const FormatLocale& locale);

// Excel's date serial for a TDateTime. The two epochs agree from 1900-03-01 on; earlier days of 1900
// are one less (Excel counts a 1900-02-29). False for moments before 1900-01-01 (not a date in Excel),
// except a bare time of day (0 <= value < 1), which is its own serial.
bool DateTimeToSerial(rtl::TDateTime value, double& serial);

} // namespace excel
