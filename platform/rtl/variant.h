#pragma once
// Variant with the runtime's conversions. Arrays are value-typed and carry their own low bound.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/datetime.h"

namespace rtl {

enum class VarType { Empty, Null, Boolean, SmallInt, Integer, Int64, Double, Currency, Date, String, Blob, Array };

// Fixed-point currency: the value times 10000.
struct Currency {
    int64_t scaled = 0;
    static Currency FromDouble(double v);
    double ToDouble() const { return static_cast<double>(scaled) / 10000.0; }
    bool operator==(const Currency&) const = default;
};

class Variant {
public:
    Variant() = default;
    Variant(bool v) : type_(VarType::Boolean), i_(v ? 1 : 0) {}
    Variant(int16_t v) : type_(VarType::SmallInt), i_(v) {}
    Variant(int v) : type_(VarType::Integer), i_(v) {}
    Variant(long v) : type_(VarType::Int64), i_(v) {}
    Variant(long long v) : type_(VarType::Int64), i_(v) {}
    Variant(unsigned v) : type_(VarType::Int64), i_(v) {}
    Variant(unsigned long v) : type_(VarType::Int64), i_(static_cast<int64_t>(v)) {}
    Variant(unsigned long long v) : type_(VarType::Int64), i_(static_cast<int64_t>(v)) {}
    Variant(double v) : type_(VarType::Double), d_(v) {}
    Variant(Currency v) : type_(VarType::Currency), i_(v.scaled) {}
    Variant(const char* v) : type_(VarType::String), s_(v ? v : "") {}
    Variant(std::string v) : type_(VarType::String), s_(std::move(v)) {}
    Variant(std::string_view v) : type_(VarType::String), s_(v) {}

    static Variant Null();
    static Variant FromDateTime(TDateTime dt);
    static Variant FromBlob(std::string bytes);
    // A variant array with bounds low..high, every element Empty.
    static Variant CreateArray(int low, int high);
    static Variant ArrayOf(std::vector<Variant> items); // bounds 0..n-1

    VarType Type() const { return type_; }
    bool IsEmpty() const { return type_ == VarType::Empty; }
    bool IsNull() const { return type_ == VarType::Null; }
    bool IsEmptyOrNull() const { return IsEmpty() || IsNull(); }
    bool IsArray() const { return type_ == VarType::Array; }
    bool IsNumeric() const;   // integer kinds, double, currency
    bool IsOrdinal() const;   // integer kinds and Boolean
    bool IsString() const { return type_ == VarType::String; }
    const char* TypeName() const;

    // Conversions; a failed one raises EVariantTypeCastError (impossible kind) or EConvertError (bad text).
    std::string AsString() const;
    int64_t AsInt64() const;
    int AsInteger() const;
    int16_t AsSmallInt() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    const std::string& AsBlob() const; // the bytes of a Blob or String

    // Arrays (indexed by the array's own bounds; out of bounds raises EVariantBadIndexError).
    int LowBound() const;
    int HighBound() const;
    int ArrayCount() const;
    Variant& operator[](int index);
    const Variant& operator[](int index) const;
    void Redim(int high); // keeps the low bound and the surviving elements
    const std::vector<Variant>& Items() const;
    // Overwrites the text or bytes held (in every element of an array) with zeros and leaves Empty.
    void Wipe();

    // The runtime's comparison: Null equals only Null; numbers compare numerically, texts as texts;
    // a text against a number compares as numbers.
    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }
    // -1, 0 or 1; Null/Empty sort first.
    int Compare(const Variant& other) const;

private:
    VarType type_ = VarType::Empty;
    int64_t i_ = 0;
    double d_ = 0;
    std::string s_;
    int low_ = 0;
    std::vector<Variant> items_;
};

// Helpers with the runtime's names.
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
inline bool VarIsArray(const Variant& v) { return v.IsArray(); }
std::string VarToStr(const Variant& v); // Null and Empty give ""
Variant VarArrayCreate(int low, int high);
inline int VarArrayLowBound(const Variant& v, int = 1) { return v.LowBound(); }
inline int VarArrayHighBound(const Variant& v, int = 1) { return v.HighBound(); }

} // namespace rtl
