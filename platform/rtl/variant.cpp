/*
 * Implements a tagged value in which the type tag decides which storage field counts: one integer
 * field serves Boolean, the integer kinds and scaled Currency, one double serves Double and Date,
 * one string serves String and Blob, and a vector holds array elements. The As... conversions
 * switch on that tag and either compute a result or throw. The narrower integer conversions go
 * through AsInt64, and AsCurrency falls back on AsDouble. Compare and equality are built on the
 * same conversions, so a change to how a kind converts also changes how it compares.
 */
#include "platform/rtl/variant.h"

#include <cmath>
#include <limits>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace rtl {

namespace {
// Being noreturn lets the switches below end a case with this call: no return has to follow and
// control can't fall into the next case.
[[noreturn]] void castError(const Variant& v, const char* target) {
    throw EVariantTypeCastError(std::string("No se puede convertir un variante de tipo (") + v.TypeName() +
                                ") al tipo (" + target + ")");
}

// The value as T; a value outside T's range raises the runtime's overflow error.
template <class T> T narrowed(const Variant& v, int64_t value, const char* target) {
    // The check runs on the 64-bit value before the cast, so an oversized number raises instead of
    // wrapping: 40000 as SmallInt exceeds 32767 and throws.
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
        throw EVariantError("Desbordamiento al convertir un variante de tipo (" + std::string(v.TypeName()) +
                            ") al tipo (" + target + ")");
    return static_cast<T>(value);
}

// nearbyint follows the current floating-point rounding mode, which by default sends halves to the
// even neighbour: 2.5 gives 2 and 3.5 gives 4.
int64_t roundHalfEven(double d) {
    // The runtime rounds a float to an integer by banker's rounding.
    double r = std::nearbyint(d);
    return static_cast<int64_t>(r);
}
} // namespace

// Scales by 10000 and rounds to the nearest unit, so 12.5 is stored as 125000. llround sends
// halves away from zero, unlike the half-even rounding used for integer conversions.
Currency Currency::FromDouble(double v) { return Currency{static_cast<int64_t>(std::llround(v * 10000.0))}; }

Variant Variant::Null() {
    Variant v;
    v.type_ = VarType::Null;
    return v;
}

Variant Variant::FromDateTime(TDateTime dt) {
    Variant v;
    v.type_ = VarType::Date;
    v.d_ = dt;
    return v;
}

Variant Variant::FromBlob(std::string bytes) {
    Variant v;
    v.type_ = VarType::Blob;
    v.s_ = std::move(bytes);
    return v;
}

Variant Variant::CreateArray(int low, int high) {
    // A high bound one below the low bound is accepted and means an empty array: bounds 0 and -1
    // give zero elements.
    if (high < low - 1) throw EVariantError("Límites de arreglo variante no válidos");
    Variant v;
    v.type_ = VarType::Array;
    v.low_ = low;
    v.items_.resize(static_cast<size_t>(high - low + 1));
    return v;
}

Variant Variant::ArrayOf(std::vector<Variant> items) {
    Variant v;
    v.type_ = VarType::Array;
    v.low_ = 0;
    v.items_ = std::move(items);
    return v;
}

// Boolean and Date are left out although both convert to numbers; Compare adds them itself through
// numericLike.
bool Variant::IsNumeric() const {
    switch (type_) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Int64:
    case VarType::Double:
    case VarType::Currency:
        return true;
    default:
        return false;
    }
}

// These are the kinds held exactly in the integer field. Currency also lives there but is scaled
// by 10000, so it must not be listed here, or Compare would treat it as a plain integer.
bool Variant::IsOrdinal() const {
    switch (type_) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Int64:
    case VarType::Boolean:
        return true;
    default:
        return false;
    }
}

const char* Variant::TypeName() const {
    switch (type_) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Boolean: return "Boolean";
    case VarType::SmallInt: return "SmallInt";
    case VarType::Integer: return "Integer";
    case VarType::Int64: return "Int64";
    case VarType::Double: return "Double";
    case VarType::Currency: return "Currency";
    case VarType::Date: return "Date";
    case VarType::String: return "UnicodeString";
    case VarType::Blob: return "Blob";
    case VarType::Array: return "Array Variant";
    }
    return "Unknown";
}

std::string Variant::AsString() const {
    switch (type_) {
    case VarType::Empty: return "";
    // Null raises here, whereas VarToStr turns it into an empty text before reaching this method.
    case VarType::Null: castError(*this, "UnicodeString");
    case VarType::Boolean: return i_ ? "True" : "False";
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Int64: return std::to_string(i_);
    case VarType::Double: return FloatToStr(d_);
    case VarType::Currency: return CurrToStr(Currency{i_});
    case VarType::Date: return DateTimeToStr(d_);
    case VarType::String:
    case VarType::Blob: return s_;
    case VarType::Array: castError(*this, "UnicodeString");
    }
    return "";
}

int64_t Variant::AsInt64() const {
    switch (type_) {
    case VarType::Empty: return 0;
    // True converts to -1, not to the 1 kept in the field; AsDouble does the same, so both numeric
    // paths agree.
    case VarType::Boolean: return i_ ? -1 : 0;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Int64: return i_;
    case VarType::Double:
    case VarType::Date: {
        // The limit lies just below the int64_t maximum of about 9.22e18, which keeps the later
        // cast in range; NaN and infinities have no integer value and are refused too.
        if (!std::isfinite(d_) || std::fabs(d_) > 9.2e18) castError(*this, "Int64");
        return roundHalfEven(d_);
    }
    // Drops the scale before rounding: 2.5 is stored as 25000, becomes 2.5 again and rounds to 2.
    case VarType::Currency: return roundHalfEven(static_cast<double>(i_) / 10000.0);
    case VarType::String: {
        int64_t v;
        // Integer parsing comes first so that long whole numbers keep every digit; a double is
        // exact only up to 2^53. Text that is no integer but reads as a float is rounded.
        if (TryStrToInt64(s_, v)) return v;
        double d;
        if (TryStrToFloat(s_, d)) return roundHalfEven(d);
        throw EConvertError("'" + s_ + "' no es un valor entero válido");
    }
    default: castError(*this, "Int64");
    }
}

int Variant::AsInteger() const {
    return narrowed<int32_t>(*this, AsInt64(), "Integer");
}

int16_t Variant::AsSmallInt() const {
    return narrowed<int16_t>(*this, AsInt64(), "SmallInt");
}

double Variant::AsDouble() const {
    switch (type_) {
    case VarType::Empty: return 0;
    case VarType::Boolean: return i_ ? -1 : 0;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Int64: return static_cast<double>(i_);
    case VarType::Double:
    case VarType::Date: return d_;
    case VarType::Currency: return static_cast<double>(i_) / 10000.0;
    case VarType::String: {
        double d;
        if (TryStrToFloat(s_, d)) return d;
        throw EConvertError("'" + s_ + "' no es un valor de punto flotante válido");
    }
    default: castError(*this, "Double");
    }
}

// Currency is returned as stored and text is parsed directly, so neither passes through this
// file's double scaling. The remaining kinds go through AsDouble, so Null, Blob and arrays raise a
// cast error that names Double as the target.
Currency Variant::AsCurrency() const {
    if (type_ == VarType::Currency) return Currency{i_};
    if (type_ == VarType::String) return StrToCurr(s_);
    return Currency::FromDouble(AsDouble());
}

bool Variant::AsBoolean() const {
    switch (type_) {
    case VarType::Empty: return false;
    case VarType::Boolean:
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Int64:
    // For Currency the scaled integer is tested, so even 0.0001, stored as 1, counts as true.
    case VarType::Currency: return i_ != 0;
    case VarType::Double:
    case VarType::Date: return d_ != 0;
    case VarType::String: {
        // The words are matched ignoring case before any number is tried; numeric text then
        // follows the nonzero rule, so "0" is false and "2" is true.
        if (SameText(s_, "True")) return true;
        if (SameText(s_, "False")) return false;
        double d;
        if (TryStrToFloat(s_, d)) return d != 0;
        throw EConvertError("'" + s_ + "' no es un valor lógico válido");
    }
    default: castError(*this, "Boolean");
    }
}

TDateTime Variant::AsDateTime() const {
    switch (type_) {
    case VarType::Empty: return 0;
    case VarType::String: return StrToDateTime(s_);
    case VarType::Date:
    case VarType::Double: return d_;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Int64: return static_cast<double>(i_);
    case VarType::Currency: return static_cast<double>(i_) / 10000.0;
    // Boolean ends up here along with Null, Blob and arrays, although AsDouble would accept a
    // Boolean.
    default: castError(*this, "Date");
    }
}

const std::string& Variant::AsBlob() const {
    if (type_ == VarType::Blob || type_ == VarType::String) return s_;
    // The method returns a reference, so the Empty case needs a string that outlives the call. In
    // the other case the reference points into this variant and lasts only while its text is
    // neither changed nor destroyed.
    static const std::string empty;
    if (type_ == VarType::Empty) return empty;
    castError(*this, "Blob");
}

int Variant::LowBound() const {
    if (type_ != VarType::Array) throw EVariantError("El variante no es un arreglo");
    return low_;
}

int Variant::HighBound() const {
    if (type_ != VarType::Array) throw EVariantError("El variante no es un arreglo");
    // An empty array reports one less than its low bound, so a loop from LowBound to HighBound
    // runs zero times.
    return low_ + static_cast<int>(items_.size()) - 1;
}

int Variant::ArrayCount() const { return type_ == VarType::Array ? static_cast<int>(items_.size()) : 0; }

Variant& Variant::operator[](int index) {
    if (type_ != VarType::Array) throw EVariantError("El variante no es un arreglo");
    if (index < low_ || index > HighBound()) throw EVariantBadIndexError("Índice de variante o de arreglo fuera de límites");
    // Elements are stored from position 0 whatever the low bound: with bounds 1 to 3, index 3
    // reads position 2.
    return items_[static_cast<size_t>(index - low_)];
}

const Variant& Variant::operator[](int index) const {
    if (type_ != VarType::Array) throw EVariantError("El variante no es un arreglo");
    if (index < low_ || index > HighBound()) throw EVariantBadIndexError("Índice de variante o de arreglo fuera de límites");
    return items_[static_cast<size_t>(index - low_)];
}

void Variant::Redim(int high) {
    if (type_ != VarType::Array) throw EVariantError("El variante no es un arreglo");
    if (high < low_ - 1) throw EVariantError("Límites de arreglo variante no válidos");
    // Growing appends Empty elements and shrinking drops the last ones; with low bound 1, a new
    // high of 5 leaves five elements.
    items_.resize(static_cast<size_t>(high - low_ + 1));
}

const std::vector<Variant>& Variant::Items() const {
    if (type_ != VarType::Array) throw EVariantError("El variante no es un arreglo");
    return items_;
}

void Variant::Wipe() {
    WipeString(s_);
    // Elements are wiped recursively before the vector is cleared, because clear alone would
    // release their text without overwriting it.
    for (Variant& item : items_)
        item.Wipe();
    items_.clear();
    type_ = VarType::Empty;
    i_ = 0;
    d_ = 0;
}

// Empty and Null count as equal here, unlike in operator==. Two texts or blobs compare by bytes,
// so "10" sorts before "9", while "10" against the number 9 compares numerically and is greater.
int Variant::Compare(const Variant& o) const {
    bool an = IsEmptyOrNull(), bn = o.IsEmptyOrNull();
    if (an || bn) {
        if (an && bn) return 0;
        return an ? -1 : 1;
    }
    auto numericLike = [](const Variant& v) {
        return v.IsNumeric() || v.type_ == VarType::Boolean || v.type_ == VarType::Date;
    };
    if ((type_ == VarType::String || type_ == VarType::Blob) && (o.type_ == VarType::String || o.type_ == VarType::Blob)) {
        int c = s_.compare(o.s_);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (IsArray() || o.IsArray()) throw EVariantError("Operación de variante no válida");
    // Two ordinals compare as 64-bit integers because converting to double could make distinct
    // values above 2^53 look equal. True takes part as -1.
    if (numericLike(*this) && numericLike(o) && IsOrdinal() && o.IsOrdinal()) {
        int64_t a = AsInt64(), b = o.AsInt64();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    double a = AsDouble(), b = o.AsDouble();
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool Variant::operator==(const Variant& o) const {
    // Null and Empty are settled before Compare is reached, since Compare would call them equal to
    // each other. Empty therefore differs from 0 and from an empty text.
    if (IsNull() || o.IsNull()) return IsNull() && o.IsNull();
    if (IsEmpty() || o.IsEmpty()) return IsEmpty() && o.IsEmpty();
    if (IsArray() || o.IsArray()) {
        if (!(IsArray() && o.IsArray())) return false;
        // Arrays are equal only with the same low bound and equal elements, so the same items
        // under bounds 0 to 1 and 1 to 2 differ. Nested arrays recurse through this operator.
        return low_ == o.low_ && items_ == o.items_;
    }
    try {
        return Compare(o) == 0;
    } catch (const EConvertError&) {
        // Text that can't be read as a number simply differs from one: "abc" == 5 is false, while
        // Compare lets the conversion error through.
        return false;
    }
}

std::string VarToStr(const Variant& v) { return v.IsEmptyOrNull() ? std::string() : v.AsString(); }

Variant VarArrayCreate(int low, int high) { return Variant::CreateArray(low, high); }

} // namespace rtl
