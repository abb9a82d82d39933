#pragma once
// Writes worksheets of the object model as an .xlsx file (libxlsxwriter).
#include <string>
#include <vector>

#include "platform/excel/number_format.h"
#include "platform/excel/object_model.h"

namespace excel {

// Writes the sheets to `path` (created or replaced): values with their types, number formats (in the
// file's notation), fills, font colours, bold, horizontal alignment and merged areas. Raises
// rtl::EOleException when the file cannot be written.
void WriteXlsx(const std::vector<const SheetData*>& sheets, const FormatLocale& locale,
               const std::string& path);

} // namespace excel
