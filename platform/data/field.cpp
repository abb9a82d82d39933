/*
 * Sorts field types into families, converts variants to the kind a field type stores, and gives
 * TField its typed reading, writing and display. Reads go through ValueInPlace, which asks the
 * owning dataset for the value, and the accessors then turn null into an empty or zero result.
 * Writes by text are parsed for the field type and end in SetValue, which hands them to the
 * dataset. Dates have a fixed text form, written by IsoDateTimeText and read by
 * TryParseIsoDateTime, which does not depend on format settings; text for people goes through the
 * formatting functions instead.
 */
#include "platform/data/field.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/data/dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace data {

// Returns pointers to literals, so the caller must not free them. A value outside the enumerators
// leaves the switch and also gives "Unknown".
const char* FieldTypeName(TFieldType type) {
    switch (type) {
    case TFieldType::Unknown:
        return "Unknown";
    case TFieldType::String:
        return "String";
    case TFieldType::SmallInt:
        return "SmallInt";
    case TFieldType::Integer:
        return "Integer";
    case TFieldType::Word:
        return "Word";
    case TFieldType::Boolean:
        return "Boolean";
    case TFieldType::Float:
        return "Float";
    case TFieldType::Currency:
        return "Currency";
    case TFieldType::BCD:
        return "BCD";
    case TFieldType::Date:
        return "Date";
    case TFieldType::Time:
        return "Time";
    case TFieldType::DateTime:
        return "DateTime";
    case TFieldType::Bytes:
        return "Bytes";
    case TFieldType::VarBytes:
        return "VarBytes";
    case TFieldType::AutoInc:
        return "AutoInc";
    case TFieldType::Blob:
        return "Blob";
    case TFieldType::Memo:
        return "Memo";
    case TFieldType::Graphic:
        return "Graphic";
    case TFieldType::FixedChar:
        return "FixedChar";
    case TFieldType::WideString:
        return "WideString";
    case TFieldType::LargeInt:
        return "LargeInt";
    case TFieldType::Variant:
        return "Variant";
    }
    return "Unknown";
}

// Memo counts as text, which is why IsBlobType leaves it out.
bool IsStringType(TFieldType t) {
    return t == TFieldType::String || t == TFieldType::FixedChar || t == TFieldType::WideString ||
           t == TFieldType::Memo;
}
bool IsIntegerType(TFieldType t) {
    return t == TFieldType::SmallInt || t == TFieldType::Integer || t == TFieldType::Word ||
           t == TFieldType::AutoInc || t == TFieldType::LargeInt;
}
// Currency and BCD belong here because ConvertToFieldType turns them into doubles like Float.
// Boolean is in none of these families, so code that treats it as a number has to test for it
// separately.
bool IsFloatType(TFieldType t) {
    return t == TFieldType::Float || t == TFieldType::Currency || t == TFieldType::BCD;
}
bool IsNumericType(TFieldType t) {
    return IsIntegerType(t) || IsFloatType(t);
}
bool IsDateTimeType(TFieldType t) {
    return t == TFieldType::Date || t == TFieldType::Time || t == TFieldType::DateTime;
}
bool IsBlobType(TFieldType t) {
    return t == TFieldType::Bytes || t == TFieldType::VarBytes || t == TFieldType::Blob ||
           t == TFieldType::Graphic;
}

// A date variant does not tell a date from a time, so it maps to the type that holds both. Kinds
// without a case of their own, null among them, give Unknown.
TFieldType FieldTypeOfVariant(const rtl::Variant& value) {
    switch (value.Type()) {
    case rtl::VarType::Boolean:
        return TFieldType::Boolean;
    case rtl::VarType::SmallInt:
        return TFieldType::SmallInt;
    case rtl::VarType::Integer:
        return TFieldType::Integer;
    case rtl::VarType::Int64:
        return TFieldType::LargeInt;
    case rtl::VarType::Double:
        return TFieldType::Float;
    case rtl::VarType::Currency:
        return TFieldType::Currency;
    case rtl::VarType::Date:
        return TFieldType::DateTime;
    case rtl::VarType::String:
        return TFieldType::String;
    case rtl::VarType::Blob:
        return TFieldType::Blob;
    default:
        return TFieldType::Unknown;
    }
}

// Fractions of a second are dropped, so reading the text back can give a slightly earlier moment.
std::string IsoDateTimeText(rtl::TDateTime value) {
    int y, mo, d, h, mi, s, ms;
    rtl::DecodeDateTime(value, y, mo, d, h, mi, s, ms);
    // "%04d-%02d-%02d %02d:%02d:%02d" by hand: this runs for every date that is bound or loaded.
    if (y < 0 || y > 9999) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
        return buf;
    }
    // Exactly the 19 characters of the text, with no room for a terminator; the string is
    // therefore built with an explicit length.
    char buf[19];
    // Writes two digits and needs a value from 0 to 99. The year goes in as two halves, 2024 as 20
    // and 24, which is why years outside 0 to 9999 were handled above.
    auto two = [&buf](int at, int v) {
        buf[at] = static_cast<char>('0' + v / 10);
        buf[at + 1] = static_cast<char>('0' + v % 10);
    };
    two(0, y / 100);
    two(2, y % 100);
    buf[4] = '-';
    two(5, mo);
    buf[7] = '-';
    two(8, d);
    buf[10] = ' ';
    two(11, h);
    buf[13] = ':';
    two(14, mi);
    buf[16] = ':';
    two(17, s);
    return std::string(buf, sizeof buf);
}

namespace {
// Reads exactly the given number of digits and accepts no sign or space. On failure neither the
// position nor the output changes.
bool readInt(std::string_view text, size_t& pos, size_t digits, int& out) {
    if (pos + digits > text.size()) return false;
    int v = 0;
    for (size_t i = 0; i < digits; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    pos += digits;
    out = v;
    return true;
}
} // namespace

// Accepts a date alone, or a date, a space or T, and a time whose seconds and fraction are
// optional. Each part needs its full width, so "2024-1-05" is refused. The output is written only
// on success.
bool TryParseIsoDateTime(std::string_view text, rtl::TDateTime& out) {
    size_t pos = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    // The bounds test must stay before the read, which also steps over the separator.
    if (!readInt(text, pos, 4, y) || pos >= text.size() || text[pos++] != '-') return false;
    if (!readInt(text, pos, 2, mo) || pos >= text.size() || text[pos++] != '-') return false;
    if (!readInt(text, pos, 2, d)) return false;
    if (pos < text.size()) {
        if (text[pos] != ' ' && text[pos] != 'T') return false;
        ++pos;
        if (!readInt(text, pos, 2, h) || pos >= text.size() || text[pos++] != ':') return false;
        if (!readInt(text, pos, 2, mi)) return false;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!readInt(text, pos, 2, s)) return false;
            if (pos < text.size() && text[pos] == '.') {
                ++pos;
                // The first digit counts hundreds of milliseconds: ".5" gives 500 and ".1239"
                // gives 123, since the scale is 0 from the fourth digit on.
                int scale = 100;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                    ms += (text[pos] - '0') * scale;
                    scale /= 10;
                    ++pos;
                }
            }
        }
        if (pos != text.size()) return false;
    }
    rtl::TDateTime date, time;
    if (!rtl::TryEncodeDate(y, mo, d, date) || !rtl::TryEncodeTime(h, mi, s, ms, time)) return false;
    // The day carries the sign and the time counts away from zero, so before day 0 the time is
    // subtracted: day -1 at 06:00 is -1.25, whereas adding would give -0.75.
    out = date >= 0 ? date + time : date - time;
    return true;
}

namespace {
// Text is tried in the fixed form first; what does not fit falls to the variant's own conversion.
rtl::TDateTime toDateTime(const rtl::Variant& value) {
    if (value.IsString()) {
        rtl::TDateTime dt;
        if (TryParseIsoDateTime(rtl::Trim(value.AsString()), dt)) return dt;
    }
    return value.AsDateTime();
}
} // namespace

// Tells whether a variant of this kind can be stored in such a field as it is. Date and Time fall
// to the default and give false even for a date variant, because ConvertToFieldType must still cut
// off the time or the day.
bool IsStoredKind(rtl::VarType kind, TFieldType type) {
    using rtl::VarType;
    switch (type) {
    case TFieldType::String:
    case TFieldType::FixedChar:
    case TFieldType::WideString:
    case TFieldType::Memo:
        return kind == VarType::String;
    case TFieldType::SmallInt:
        return kind == VarType::SmallInt;
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::AutoInc:
        return kind == VarType::Integer;
    case TFieldType::LargeInt:
        return kind == VarType::Int64;
    case TFieldType::Boolean:
        return kind == VarType::Boolean;
    case TFieldType::Float:
    case TFieldType::Currency:
    case TFieldType::BCD:
        return kind == VarType::Double;
    case TFieldType::DateTime:
        return kind == VarType::Date;
    case TFieldType::Bytes:
    case TFieldType::VarBytes:
    case TFieldType::Blob:
    case TFieldType::Graphic:
        return kind == VarType::Blob;
    case TFieldType::Unknown:
    case TFieldType::Variant:
        return true;
    default:
        return false;
    }
}

// Moves the value through when nothing has to change, which saves copying long texts and blobs.
rtl::Variant ConvertToFieldType(rtl::Variant&& value, TFieldType type) {
    if (value.IsNull() || IsStoredKind(value.Type(), type)) return std::move(value);
    return ConvertToFieldType(static_cast<const rtl::Variant&>(value), type);
}

rtl::Variant ConvertToFieldType(const rtl::Variant& value, TFieldType type) {
    using rtl::Variant;
    // Empty and null both become Null, so the conversions below always have a value to work on.
    if (value.IsEmptyOrNull()) return Variant::Null();
    switch (type) {
    case TFieldType::String:
    case TFieldType::FixedChar:
    case TFieldType::WideString:
    case TFieldType::Memo:
        // Dates become text in the fixed form, which TryParseIsoDateTime reads back whatever the
        // format settings are.
        if (value.Type() == rtl::VarType::Date) return Variant(IsoDateTimeText(value.AsDateTime()));
        return Variant(value.AsString());
    case TFieldType::SmallInt:
        return Variant(value.AsSmallInt());
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::AutoInc:
        return Variant(value.AsInteger());
    case TFieldType::LargeInt:
        return Variant(static_cast<long long>(value.AsInt64()));
    case TFieldType::Boolean:
        return Variant(value.AsBoolean());
    case TFieldType::Float:
    case TFieldType::Currency:
    case TFieldType::BCD:
        return Variant(value.AsDouble());
    case TFieldType::Date:
        // A Date field keeps only the day and a Time field only the time of day, so two values of
        // one day compare equal.
        return Variant::FromDateTime(rtl::DateOf(toDateTime(value)));
    case TFieldType::Time:
        return Variant::FromDateTime(rtl::TimeOf(toDateTime(value)));
    case TFieldType::DateTime:
        return Variant::FromDateTime(toDateTime(value));
    case TFieldType::Bytes:
    case TFieldType::VarBytes:
    case TFieldType::Blob:
    case TFieldType::Graphic:
        return Variant::FromBlob(value.AsBlob());
    case TFieldType::Unknown:
    case TFieldType::Variant:
        return value;
    }
    return value;
}

// The dataset may be null: such a field reads as null, and SetValue raises.
TField::TField(TDataSet* dataSet, std::string fieldName, TFieldType dataType, int size, TFieldKind kind)
    : FieldName(std::move(fieldName)), DataType(dataType), FieldKind(kind), Size(size), dataSet_(dataSet) {}

// Returns a reference, so the accessors below do not copy the value. The static null gives a field
// without a dataset something to refer to; Value() makes a copy for callers that keep it.
const rtl::Variant& TField::ValueInPlace() const {
    static const rtl::Variant null = rtl::Variant::Null();
    return dataSet_ ? dataSet_->fieldValue(Index()) : null;
}

rtl::Variant TField::Value() const {
    return ValueInPlace();
}

void TField::SetValue(const rtl::Variant& value) {
    if (!dataSet_) throw rtl::EDatabaseError("El campo '" + FieldName + "' no pertenece a ningún conjunto de datos");
    dataSet_->setFieldValue(*this, value);
}

// Goes by the field's type rather than the variant's kind. Dates come out through the formatting
// functions, so this text can differ from what ConvertToFieldType produces for the same value.
std::string TField::AsString() const {
    const rtl::Variant& v = ValueInPlace();
    if (v.IsEmptyOrNull()) return {};
    switch (DataType) {
    case TFieldType::Date:
        return rtl::DateToStr(v.AsDateTime());
    case TFieldType::Time:
        return rtl::TimeToStr(v.AsDateTime());
    case TFieldType::DateTime:
        return rtl::DateTimeToStr(v.AsDateTime());
    case TFieldType::Boolean:
        return v.AsBoolean() ? "True" : "False";
    default:
        return v.AsString();
    }
}

// Null reads as 0 here, as it does in the other numeric accessors, so a caller that must tell them
// apart has to look at the value itself.
int TField::AsInteger() const {
    const rtl::Variant& v = ValueInPlace();
    return v.IsEmptyOrNull() ? 0 : v.AsInteger();
}

int64_t TField::AsLargeInt() const {
    const rtl::Variant& v = ValueInPlace();
    return v.IsEmptyOrNull() ? 0 : v.AsInt64();
}

double TField::AsFloat() const {
    const rtl::Variant& v = ValueInPlace();
    return v.IsEmptyOrNull() ? 0.0 : v.AsDouble();
}

rtl::Currency TField::AsCurrency() const {
    // Goes through AsFloat, and so null becomes zero.
    return rtl::Currency::FromDouble(AsFloat());
}

rtl::TDateTime TField::AsDateTime() const {
    const rtl::Variant& v = ValueInPlace();
    // Null gives 0.0, which is also the value of day 0 at midnight.
    return v.IsEmptyOrNull() ? 0.0 : toDateTime(v);
}

bool TField::AsBoolean() const {
    const rtl::Variant& v = ValueInPlace();
    return v.IsEmptyOrNull() ? false : v.AsBoolean();
}

// Text is parsed before SetValue is called, so text that cannot be read raises without touching
// the dataset. Empty text clears date, time, number and boolean fields, while a text field gets
// the empty string as its value.
void TField::SetAsString(const std::string& value) {
    switch (DataType) {
    case TFieldType::Date:
    case TFieldType::DateTime:
        if (value.empty()) return Clear();
        {
            rtl::TDateTime dt;
            // The fixed form comes first, so such text means the same under each date setting;
            // only other text is read by StrToDateTime.
            if (!TryParseIsoDateTime(value, dt)) dt = rtl::StrToDateTime(value);
            return SetValue(rtl::Variant::FromDateTime(dt));
        }
    case TFieldType::Time:
        if (value.empty()) return Clear();
        return SetValue(rtl::Variant::FromDateTime(rtl::StrToTime(value)));
    case TFieldType::Boolean:
        if (value.empty()) return Clear();
        return SetValue(rtl::Variant(rtl::StrToBool(value)));
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::AutoInc:
        if (value.empty()) return Clear();
        return SetValue(rtl::Variant(rtl::StrToInt(rtl::Trim(value))));
    case TFieldType::LargeInt:
        if (value.empty()) return Clear();
        return SetValue(rtl::Variant(static_cast<long long>(rtl::StrToInt64(rtl::Trim(value)))));
    case TFieldType::Float:
    case TFieldType::Currency:
    case TFieldType::BCD:
        if (value.empty()) return Clear();
        return SetValue(rtl::Variant(rtl::StrToFloat(rtl::Trim(value))));
    case TFieldType::Bytes:
    case TFieldType::VarBytes:
    case TFieldType::Blob:
    case TFieldType::Graphic:
        // The characters are stored as the raw bytes of the blob, without decoding.
        return SetValue(rtl::Variant::FromBlob(value));
    default:
        return SetValue(rtl::Variant(value));
    }
}

// The field's own DisplayFormat wins over the type's standard text. Null shows as empty text for
// each type, blobs included.
std::string TField::DisplayText() const {
    const rtl::Variant& v = ValueInPlace();
    if (v.IsEmptyOrNull()) return {};
    if (IsNumericType(DataType)) {
        if (!DisplayFormat.empty()) return rtl::FormatFloat(DisplayFormat, v.AsDouble());
        // The Currency flag counts only for float types: an integer field with the flag set still
        // shows as a plain number.
        if ((Currency || DataType == TFieldType::Currency) && IsFloatType(DataType))
            return rtl::FloatToStrF(v.AsDouble(), rtl::TFloatFormat::Currency, 15,
                                    rtl::FormatSettings().CurrencyDecimals);
        return AsString();
    }
    if (IsDateTimeType(DataType)) {
        if (!DisplayFormat.empty()) return rtl::FormatDateTime(DisplayFormat, v.AsDateTime());
        return AsString();
    }
    if (DataType == TFieldType::Boolean && !DisplayFormat.empty()) {
        // "Yes;No": the text for true, then the text for false.
        auto sep = DisplayFormat.find(';');
        // "Yes;No" splits at position 3 into "Yes" and "No". With "Yes" alone, true shows it and
        // false shows nothing.
        if (sep == std::string::npos) return v.AsBoolean() ? DisplayFormat : std::string();
        return v.AsBoolean() ? DisplayFormat.substr(0, sep) : DisplayFormat.substr(sep + 1);
    }
    if (IsBlobType(DataType)) return "(BLOB)";
    if (DataType == TFieldType::Memo) return v.AsString();
    return AsString();
}

std::string TField::Text() const {
    // During an edit or insert the text comes without DisplayFormat, so a user works on the plain
    // value; in other states it is the formatted one.
    if (dataSet_ && (dataSet_->State() == TDataSetState::Edit || dataSet_->State() == TDataSetState::Insert))
        return AsString();
    return DisplayText();
}

} // namespace data
