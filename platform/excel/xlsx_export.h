#pragma once
// Writes worksheets of the object model as an .xlsx file (libxlsxwriter).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/excel/number_format.h"
#include "platform/excel/object_model.h"

namespace excel {

// How the program spells numbers in the texts it writes into cells.
struct NumberSpelling {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
};

// The number that a cell's text stands for, as a spreadsheet reads a typed value: an optional sign,
// digits (grouped in threes by the thousands separator, or not grouped at all) and an optional decimal
// part. Empty when the text is anything else, or when a number would not keep it: more than 15
// significant digits (the most a spreadsheet keeps), or leading zeros that `numberFormat` (in the
// locale's notation) would not show again.
std::optional<double> NumberOfText(std::string_view text, std::string_view numberFormat,
                                   const NumberSpelling& spelling, const FormatLocale& locale);

// Writes the sheets to `path` (created or replaced): values with their types, number formats (in the
// file's notation), fills, font colours, bold, horizontal alignment and merged areas. A text that
// stands for a number (NumberOfText) is stored as that number under the cell's format, as a
// spreadsheet stores a typed value; any other text is stored as text, never as a formula. Raises
// rtl::EOleException when the file cannot be written.
void WriteXlsx(const std::vector<const SheetData*>& sheets, const FormatLocale& locale,
               const NumberSpelling& spelling, const std::string& path);

} // namespace excel
