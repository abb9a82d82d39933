/*
 * Turns sheets held in memory into an .xlsx workbook through libxlsxwriter. WriteXlsx adds one
 * worksheet per sheet, lays down the merged areas, then writes each cell by its value type, asking
 * NumberOfText whether a text should be stored as a number. Formats supplies the cell formats and
 * shares one among cells that look alike. The library collects everything in the workbook object,
 * and the file is completed only by workbook_close, which also frees the worksheets and formats.
 * Library errors go through check and become rtl::EOleException.
 */
#include "platform/excel/xlsx_export.h"

#include <xlsxwriter.h>

#include <charconv>
#include <map>
#include <tuple>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace excel {

namespace {

lxw_color_t rgbOf(int excelColor) {
    // Excel keeps red in the low byte; the file wants 0xRRGGBB, and libxlsxwriter spells black apart.
    lxw_color_t red = excelColor & 0xFF, green = (excelColor >> 8) & 0xFF, blue = (excelColor >> 16) & 0xFF;
    // For example 0xFF8000 splits into red 0x00, green 0x80 and blue 0xFF, which gives 0x0080FF.
    lxw_color_t rgb = (red << 16) | (green << 8) | blue;
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;
}

// xlGeneral and any value not listed give LXW_ALIGN_NONE, which Formats::of takes as "set no
// alignment".
uint8_t alignOf(int alignment) {
    switch (alignment) {
    case xlLeft:
        return LXW_ALIGN_LEFT;
    case xlCenter:
        return LXW_ALIGN_CENTER;
    case xlRight:
        return LXW_ALIGN_RIGHT;
    case xlFill:
        return LXW_ALIGN_FILL;
    case xlJustify:
        return LXW_ALIGN_JUSTIFY;
    case xlCenterAcrossSelection:
        return LXW_ALIGN_CENTER_ACROSS;
    case xlDistributed:
        return LXW_ALIGN_DISTRIBUTED;
    default:
        return LXW_ALIGN_NONE;
    }
}

// Cache of formats for one workbook. The lxw_format pointers belong to that workbook and die with
// workbook_close, and the locale is held by reference, so an instance must outlive neither.
class Formats {
public:
    Formats(lxw_workbook* book, const FormatLocale& locale) : book_(book), locale_(locale) {}

    // The shared format of a cell's look; nullptr for a cell that looks as a new one.
    lxw_format* of(const Cell& cell) {
        std::string code = FileNumberFormat(cell.NumberFormat, locale_);
        // -1 stands for "no fill", which keeps it distinct from a black fill, whose colour is 0.
        int fill = cell.InteriorColor ? *cell.InteriorColor : -1;
        // The key must hold every property applied below; one left out would make cells that
        // differ only in it share the first one's format.
        auto key = std::make_tuple(code, fill, cell.FontColor, cell.Bold, cell.HorizontalAlignment);
        if (code == "General" && fill < 0 && cell.FontColor == 0 && !cell.Bold &&
            cell.HorizontalAlignment == xlGeneral)
            return nullptr;
        auto it = formats_.find(key);
        if (it != formats_.end()) return it->second;
        lxw_format* f = workbook_add_format(book_);
        if (code != "General") format_set_num_format(f, code.c_str());
        if (fill >= 0) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, rgbOf(fill));
        }
        if (cell.FontColor != 0) format_set_font_color(f, rgbOf(cell.FontColor));
        if (cell.Bold) format_set_bold(f);
        if (uint8_t a = alignOf(cell.HorizontalAlignment); a != LXW_ALIGN_NONE) format_set_align(f, a);
        formats_.emplace(key, f);
        return f;
    }

private:
    lxw_workbook* book_;
    const FormatLocale& locale_;
    std::map<std::tuple<std::string, int, int, bool, int>, lxw_format*> formats_;
};

// A call that succeeds passes through silently; the path serves only for the message.
void check(lxw_error err, const std::string& path) {
    if (err != LXW_NO_ERROR)
        throw rtl::EOleException("No se pudo escribir el libro \"" + path + "\": " + lxw_strerror(err));
}

// Accepts ASCII digits only, so a byte of a multibyte character simply ends the number.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Works in three stages: parse sign, whole part and fraction by the program's separators, refuse
// what a double would not keep, then check that the cell's format would still show the text. With
// ',' for thousands and '.' for decimals, "-1,234.50" gives whole "1234", fraction "50" and plain
// "-1234.50".
std::optional<double> NumberOfText(std::string_view text, std::string_view numberFormat,
                                   const NumberSpelling& spelling, const FormatLocale& locale) {
    std::string plain; // the number as from_chars reads it
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        // A plus sign is skipped rather than copied, because from_chars does not accept one.
        if (text[i] == '-') plain += '-';
        ++i;
    }
    // Digits, either not grouped at all or in groups of three after a first group of one to three.
    std::string whole;
    // run counts the digits since the last separator. "12,345" passes: run is 2 at the comma and 3
    // at the end. "1234,567" stops at the comma because run is already 4, and "1,23" ends with run
    // 2; both are refused.
    bool grouped = false;
    size_t run = 0;
    // If both separators are the same character it counts as the decimal one, so "1.234" is then
    // read as a fraction, not as a group.
    const bool grouping = spelling.ThousandSeparator != spelling.DecimalSeparator;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            whole += c;
            ++run;
        } else if (grouping && c == spelling.ThousandSeparator && run > 0 && (grouped ? run == 3 : run <= 3)) {
            grouped = true;
            run = 0;
        } else {
            break;
        }
    }
    // A whole part is required, so ".5" stays text.
    if (whole.empty() || (grouped && run != 3)) return std::nullopt;
    std::string fraction;
    if (i < text.size() && text[i] == spelling.DecimalSeparator) {
        for (++i; i < text.size() && isDigit(text[i]); ++i)
            fraction += text[i];
        // A decimal separator with nothing after it, as in "5.", is not a number.
        if (fraction.empty()) return std::nullopt;
    }
    // Anything left over, such as a blank, a unit or a second decimal separator, makes the whole
    // text no number.
    if (i != text.size()) return std::nullopt;

    // A spreadsheet keeps 15 significant digits; a longer number (an account, an identifier) stays text.
    const std::string digits = whole + fraction;
    const size_t first = digits.find_first_not_of('0');
    // Zeros at either end do not count: "0.0500" has the digits "00500", first is 2, the last
    // nonzero digit is also at 2, and kept is 1. A text of zeros alone has no first nonzero digit
    // and gives 0.
    const size_t kept = first == std::string::npos ? 0 : digits.find_last_not_of('0') - first + 1;
    if (kept > 15) return std::nullopt;

    plain += whole;
    if (!fraction.empty()) plain += "." + fraction;
    double value = 0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
    // -0.0 compares equal to 0, so text such as "-0" is replaced by plain zero here, before it is
    // formatted or returned.
    if (value == 0) value = 0; // no negative zero

    // "General" shows no leading zeros; any other format must show the text as it was written.
    if (rtl::SameText(numberFormat, "General")) {
        // "007" stays text, while "0" and "0.5" pass because their whole part is a single digit.
        if (whole.size() > 1 && whole[0] == '0') return std::nullopt;
    } else if (FormatCellValue(numberFormat, CellValue{ValueType::Number, value, ""}, locale) != text) {
        // Under "0.00" with a decimal point, "1.50" comes back unchanged and becomes a number, but
        // "1.5" would show as "1.50" and so stays text.
        return std::nullopt;
    }
    return value;
}

void WriteXlsx(const std::vector<const SheetData*>& sheets, const FormatLocale& locale,
               const NumberSpelling& spelling, const std::string& path) {
    lxw_workbook_options options{};
    lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
    if (!book) throw rtl::EOleException("No se pudo crear el libro \"" + path + "\"");
    try {
        Formats formats(book, locale);
        for (const SheetData* sheet : sheets) {
            lxw_worksheet* ws = workbook_add_worksheet(book, sheet->Name.c_str());
            // The library returns null for a name it refuses, such as a duplicate or one that is
            // too long.
            if (!ws) throw rtl::EOleException("No se pudo crear la hoja \"" + sheet->Name + "\" del libro");
            // Merged areas go first because worksheet_merge_range itself writes the area's first
            // cell, here with an empty string; the cell loop then puts the real value over it. In
            // the opposite order the value would be lost.
            for (const CellRect& m : sheet->MergeAreas) {
                auto it = sheet->Cells.find(m.First);
                lxw_format* f = it == sheet->Cells.end() ? nullptr : formats.of(it->second);
                // The object model counts rows and columns from 1, the library from 0.
                check(worksheet_merge_range(ws, m.First.Row - 1, m.First.Column - 1, m.Last.Row - 1,
                                            m.Last.Column - 1, "", f),
                      path);
            }
            for (const auto& [ref, cell] : sheet->Cells) {
                lxw_row_t row = ref.Row - 1;
                lxw_col_t col = static_cast<lxw_col_t>(ref.Column - 1);
                lxw_format* f = formats.of(cell);
                switch (cell.Value.Type) {
                // A date is stored as its number; only the cell's format makes it show as a date.
                case ValueType::Number:
                case ValueType::Date:
                    check(worksheet_write_number(ws, row, col, cell.Value.Number, f), path);
                    break;
                case ValueType::Text:
                    if (auto number = NumberOfText(cell.Value.Text, cell.NumberFormat, spelling, locale))
                        check(worksheet_write_number(ws, row, col, *number, f), path);
                    else
                        check(worksheet_write_string(ws, row, col, cell.Value.Text.c_str(), f), path);
                    break;
                case ValueType::Boolean:
                    check(worksheet_write_boolean(ws, row, col, cell.Value.Number != 0, f), path);
                    break;
                case ValueType::Empty:
                    // An empty cell matters only for its look, so one without a format is not
                    // written.
                    if (f) check(worksheet_write_blank(ws, row, col, f), path);
                    break;
                }
            }
        }
    } catch (...) {
        // Frees the workbook; its result is ignored so that the exception already under way
        // reaches the caller.
        workbook_close(book);
        throw;
    }
    // Stands outside the try block: a failure reported here must not lead to the handler, which
    // would close the freed workbook again.
    check(workbook_close(book), path);
}

} // namespace excel
