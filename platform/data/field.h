#pragma once
// Dataset fields. A field reads and writes the value of its column in its dataset's current record;
// values are kept as rtl::Variant of the field's own kind (see TField::SetValue).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/variant.h"

namespace data {

enum class TFieldType {
    Unknown,
    String,
    SmallInt,
    Integer,
    Word,
    Boolean,
    Float,
    Currency,
    BCD,
    Date,
    Time,
    DateTime,
    Bytes,
    VarBytes,
    AutoInc,
    Blob,
    Memo,
    Graphic,
    FixedChar,
    WideString,
    LargeInt,
    Variant
};

enum class TFieldKind { Data, Calculated, Lookup, InternalCalc, Aggregate };

const char* FieldTypeName(TFieldType type);
bool IsStringType(TFieldType type);   // String, FixedChar, WideString, Memo
bool IsIntegerType(TFieldType type);  // SmallInt, Integer, Word, AutoInc, LargeInt
bool IsFloatType(TFieldType type);    // Float, Currency, BCD
bool IsNumericType(TFieldType type);  // integer and float kinds
bool IsDateTimeType(TFieldType type); // Date, Time, DateTime
bool IsBlobType(TFieldType type);     // Bytes, VarBytes, Blob, Graphic

// The field type that holds a value of this kind: Boolean, SmallInt, Integer, LargeInt (Int64), Float
// (Double), Currency, DateTime (Date), String, Blob; Unknown for anything else (Empty, Null, arrays).
TFieldType FieldTypeOfVariant(const rtl::Variant& value);

// Whether a value of the kind needs no conversion to be kept by a field of the type.
bool IsStoredKind(rtl::VarType kind, TFieldType type);

// Converts a value to the storage kind of a field type: Null and Empty give Null; strings are parsed
// (date-times also from the canonical "YYYY-MM-DD HH:MM:SS" text); a failed conversion raises the
// runtime's conversion error.
rtl::Variant ConvertToFieldType(const rtl::Variant& value, TFieldType type);
// The same, moving the value when it already has the kind the field keeps.
rtl::Variant ConvertToFieldType(rtl::Variant&& value, TFieldType type);

// The canonical text of a date-time in the databases: "YYYY-MM-DD HH:MM:SS" (milliseconds dropped).
std::string IsoDateTimeText(rtl::TDateTime value);
// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff...]]" (also with "T"); false for anything else.
bool TryParseIsoDateTime(std::string_view text, rtl::TDateTime& out);

class TDataSet;

class TField {
public:
    TField(TDataSet* dataSet, std::string fieldName, TFieldType dataType, int size = 0,
           TFieldKind kind = TFieldKind::Data);
    virtual ~TField() = default;
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    std::string FieldName;
    TFieldType DataType;
    TFieldKind FieldKind;
    int Size;                  // characters of a string field; longer texts are cut when set
    bool Required = false;     // Post refuses a null value
    bool ReadOnly = false;     // refuses SetValue outside the dataset's own loading
    std::string DisplayFormat; // FormatFloat pattern for numbers, FormatDateTime pattern for dates
    std::string EditMask;
    bool Visible = true;
    bool Currency = false; // a float shown as money when it has no display format
    int Tag = 0;

    // The label when set, otherwise the field name.
    const std::string& DisplayLabel() const { return displayLabel_.empty() ? FieldName : displayLabel_; }
    void SetDisplayLabel(std::string label) { displayLabel_ = std::move(label); }

    TDataSet* DataSet() const { return dataSet_; }
    int Index() const { return index_; } // position in the dataset's fields, -1 without one
    bool IsCalculated() const { return FieldKind != TFieldKind::Data; }

    // The value in the current record (Null when the dataset has no current record).
    rtl::Variant Value() const;
    // The same where the dataset holds it, without a copy: valid until the dataset moves or changes.
    const rtl::Variant& ValueInPlace() const;
    rtl::Variant AsVariant() const { return Value(); }
    // Sets the value in the current record, converted to the field's kind; the dataset must be in
    // Edit or Insert state (or CalcFields for calculated fields). Strings are cut to Size characters.
    void SetValue(const rtl::Variant& value);
    void SetAsVariant(const rtl::Variant& value) { SetValue(value); }
    bool IsNull() const { return ValueInPlace().IsEmptyOrNull(); }
    void Clear() { SetValue(rtl::Variant::Null()); }

    // Reads; a null reads as "", 0, false or 0.0.
    std::string AsString() const;
    int AsInteger() const;
    int64_t AsLargeInt() const;
    double AsFloat() const;
    rtl::Currency AsCurrency() const;
    rtl::TDateTime AsDateTime() const;
    bool AsBoolean() const;

    void SetAsString(const std::string& value);
    void SetAsInteger(int value) { SetValue(rtl::Variant(value)); }
    void SetAsLargeInt(int64_t value) { SetValue(rtl::Variant(static_cast<long long>(value))); }
    void SetAsFloat(double value) { SetValue(rtl::Variant(value)); }
    void SetAsCurrency(rtl::Currency value) { SetValue(rtl::Variant(value)); }
    void SetAsDateTime(rtl::TDateTime value) { SetValue(rtl::Variant::FromDateTime(value)); }
    void SetAsBoolean(bool value) { SetValue(rtl::Variant(value)); }

    // The text shown to the user: through DisplayFormat (FormatFloat for numbers, FormatDateTime for
    // date-times) or, without one, the runtime's default text; "" for null.
    std::string DisplayText() const;
    // DisplayText while browsing; the plain text (AsString) while the record is being edited.
    std::string Text() const;

private:
    TDataSet* dataSet_;
    std::string displayLabel_;
    int index_ = -1;
    friend class TDataSet;
};

} // namespace data
