/*
 * Holds the by-name look-up shared by links, the default text of a value, and a table in memory.
 * In the table a name goes through fieldIndex() to a column number, and cell() turns that number
 * and pos_ into a value for both the raw and the display readers. pos_ may equal the number of
 * rows, which is the end position.
 */
#include "platform/report/data_link.h"

#include <cmath>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace report {

int DataLink::requireField(std::string_view name) const {
    int i = fieldIndex(name);
    if (i < 0) throw rtl::EDatabaseError(userName_ + ": No se encontró el campo '" + std::string(name) + "'");
    return i;
}

std::string defaultDisplayText(const rtl::Variant& v) {
    switch (v.Type()) {
    case rtl::VarType::Empty:
    case rtl::VarType::Null:
        return {};
    case rtl::VarType::Double:
        return rtl::FloatToStr(v.AsDouble());
    case rtl::VarType::Currency:
        return rtl::FloatToStr(v.AsDouble());
    case rtl::VarType::Date: {
        double d = v.AsDateTime();
        // A whole number of days shows as a date alone; with a fraction, such as 45000.5, the time
        // is shown too.
        if (d == std::floor(d)) return rtl::DateToStr(d);
        return rtl::DateTimeToStr(d);
    }
    case rtl::VarType::Boolean:
        return v.AsBoolean() ? "True" : "False";
    case rtl::VarType::Blob:
        return "(BLOB)";
    default:
        return v.AsString();
    }
}

MemoryDataLink::MemoryDataLink(std::string userName, std::vector<std::string> columns)
    : DataLink(std::move(userName)), columns_(std::move(columns)), formats_(columns_.size()) {}

void MemoryDataLink::addRow(std::vector<rtl::Variant> row) {
    // Short rows are padded with default values and long ones cut, so that cell() can index any
    // row by a valid column number.
    row.resize(columns_.size());
    rows_.push_back(std::move(row));
}

void MemoryDataLink::clear() {
    rows_.clear();
    pos_ = 0;
}

void MemoryDataLink::setDisplayFormat(std::string_view column, std::string format) {
    formats_[static_cast<size_t>(requireField(column))] = std::move(format);
}

int MemoryDataLink::fieldIndex(std::string_view name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (rtl::SameText(columns_[i], name)) return static_cast<int>(i);
    return -1;
}

const rtl::Variant& MemoryDataLink::cell(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= columns_.size())
        throw rtl::EDatabaseError(userName() + ": índice de campo fuera de rango");
    // Past the last row, or in an empty table, fields read as Null. The value is static because a
    // reference to it is returned.
    if (pos_ >= rows_.size()) {
        static const rtl::Variant empty = rtl::Variant::Null();
        return empty;
    }
    return rows_[pos_][static_cast<size_t>(index)];
}

rtl::Variant MemoryDataLink::fieldValue(int index) const {
    return cell(index);
}

std::string MemoryDataLink::fieldDisplayText(int index) const {
    const rtl::Variant& v = cell(index);
    const std::string& fmt = formats_[static_cast<size_t>(index)];
    // A format applies to dates and numbers only; texts and empty values fall through to the
    // default text.
    if (!fmt.empty() && !v.IsEmptyOrNull()) {
        if (v.Type() == rtl::VarType::Date) return rtl::FormatDateTime(fmt, v.AsDateTime());
        if (v.IsNumeric()) return rtl::FormatFloat(fmt, v.AsDouble());
    }
    return defaultDisplayText(v);
}

void MemoryDataLink::gotoBookmark(int64_t bookmark) {
    // A bookmark equal to the number of rows is valid: bookmark() returns it at the end position.
    if (bookmark < 0 || static_cast<size_t>(bookmark) > rows_.size())
        throw rtl::EDatabaseError(userName() + ": no se encontró el marcador");
    pos_ = static_cast<size_t>(bookmark);
}

} // namespace report
