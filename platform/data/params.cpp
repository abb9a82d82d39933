/*
 * Keeps the values bound to a statement's ":NAME" markers and rewrites the statement for a driver.
 * ParseSQL and Bind take their markers from the same scanner and pair them with entries by the
 * same rule, upper-cased name plus occurrence, so a list built by one fits the other as long as
 * the text is the same. A TParamGroup holds just a pointer to the list and a name and searches
 * again at each use, so the list must outlive it.
 */
#include "platform/data/params.h"

#include <cctype>
#include <cmath>
#include <map>

#include "platform/data/statement_scan.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace data {

namespace {
bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

[[noreturn]] void paramNotFound(const std::string& name) {
    throw rtl::EDatabaseError("No se encontró el parámetro '" + name + "'");
}
} // namespace

// ---------------------------------------------------------------- TParam

void TParam::SetValue(const rtl::Variant& value) {
    // Null gives Unknown too, so a parameter first set to Null still takes its type from a later
    // value. Once a type is known it stays: an Integer parameter given a string keeps Integer, and
    // the string is stored unconverted.
    if (dataType_ == TFieldType::Unknown) dataType_ = FieldTypeOfVariant(value);
    // Empty is turned into Null, the same state that Clear and a new parameter have.
    value_ = value.IsEmpty() ? rtl::Variant::Null() : value;
}

void TParam::SetAsSmallInt(int value) {
    dataType_ = TFieldType::SmallInt;
    // Going through unsigned keeps the low 16 bits for negative input as well: 70000 is stored as
    // 4464, 40000 as -25536, and -1 stays -1.
    value_ =
        rtl::Variant(static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned>(value) & 0xFFFFu)));
}
void TParam::SetAsInteger(int value) {
    dataType_ = TFieldType::Integer;
    value_ = rtl::Variant(value);
}
void TParam::SetAsLargeInt(int64_t value) {
    dataType_ = TFieldType::LargeInt;
    value_ = rtl::Variant(static_cast<long long>(value));
}
void TParam::SetAsFloat(double value) {
    dataType_ = TFieldType::Float;
    value_ = rtl::Variant(value);
}
void TParam::SetAsCurrency(double value) {
    dataType_ = TFieldType::Currency;
    // The value stays a double; the Currency type is carried by dataType_ alone.
    value_ = rtl::Variant(value);
}
void TParam::SetAsString(const std::string& value) {
    dataType_ = TFieldType::String;
    value_ = rtl::Variant(value);
}
void TParam::SetAsDate(rtl::TDateTime value) {
    dataType_ = TFieldType::Date;
    value_ = rtl::Variant::FromDateTime(rtl::DateOf(value));
}
void TParam::SetAsDateTime(rtl::TDateTime value) {
    dataType_ = TFieldType::DateTime;
    value_ = rtl::Variant::FromDateTime(value);
}
void TParam::SetAsTime(rtl::TDateTime value) {
    dataType_ = TFieldType::Time;
    value_ = rtl::Variant::FromDateTime(rtl::TimeOf(value));
}
void TParam::SetAsBoolean(bool value) {
    dataType_ = TFieldType::Boolean;
    value_ = rtl::Variant(value);
}
void TParam::SetAsBlob(const std::string& bytes) {
    dataType_ = TFieldType::Blob;
    value_ = rtl::Variant::FromBlob(bytes);
}

std::string TParam::AsString() const {
    if (IsNull()) return {};
    // A Date variant does not tell a date from a time of day, so dataType_ picks the text. A
    // parameter typed Date prints without its time even when SetValue gave it one.
    if (value_.Type() == rtl::VarType::Date) {
        if (dataType_ == TFieldType::Date) return rtl::DateToStr(value_.AsDateTime());
        if (dataType_ == TFieldType::Time) return rtl::TimeToStr(value_.AsDateTime());
        return rtl::DateTimeToStr(value_.AsDateTime());
    }
    return value_.AsString();
}
int TParam::AsInteger() const {
    return IsNull() ? 0 : value_.AsInteger();
}
int64_t TParam::AsLargeInt() const {
    return IsNull() ? 0 : value_.AsInt64();
}
double TParam::AsFloat() const {
    return IsNull() ? 0.0 : value_.AsDouble();
}
rtl::TDateTime TParam::AsDateTime() const {
    return IsNull() ? 0.0 : value_.AsDateTime();
}
bool TParam::AsBoolean() const {
    return IsNull() ? false : value_.AsBoolean();
}

// ---------------------------------------------------------------- TParamGroup

std::vector<TParam*> TParamGroup::Entries() const {
    // The pointers belong to the list. They survive added entries, since each TParam has its own
    // allocation, but not ParseSQL, Clear or assignment to the list.
    std::vector<TParam*> r;
    for (auto& p : params_->items_)
        if (rtl::SameText(p->Name(), name_)) r.push_back(p.get());
    return r;
}

TParam& TParamGroup::First() const {
    // Searched afresh, so a group whose name has left the list since ParamByName raises here.
    TParam* p = params_->FindParam(name_);
    if (!p) paramNotFound(name_);
    return *p;
}

template <class F> void TParamGroup::forEach(F f) {
    // The entries are gathered before f first runs, so a missing name raises with nothing changed.
    auto entries = Entries();
    if (entries.empty()) paramNotFound(name_);
    for (TParam* p : entries)
        f(*p);
}

void TParamGroup::SetDataType(TFieldType type) {
    forEach([&](TParam& p) { p.SetDataType(type); });
}
void TParamGroup::SetParamType(TParamType type) {
    forEach([&](TParam& p) { p.SetParamType(type); });
}
void TParamGroup::SetValue(const rtl::Variant& value) {
    forEach([&](TParam& p) { p.SetValue(value); });
}
void TParamGroup::Clear() {
    forEach([&](TParam& p) { p.Clear(); });
}
void TParamGroup::SetAsSmallInt(int v) {
    forEach([&](TParam& p) { p.SetAsSmallInt(v); });
}
void TParamGroup::SetAsInteger(int v) {
    forEach([&](TParam& p) { p.SetAsInteger(v); });
}
void TParamGroup::SetAsLargeInt(int64_t v) {
    forEach([&](TParam& p) { p.SetAsLargeInt(v); });
}
void TParamGroup::SetAsFloat(double v) {
    forEach([&](TParam& p) { p.SetAsFloat(v); });
}
void TParamGroup::SetAsCurrency(double v) {
    forEach([&](TParam& p) { p.SetAsCurrency(v); });
}
void TParamGroup::SetAsString(const std::string& v) {
    forEach([&](TParam& p) { p.SetAsString(v); });
}
void TParamGroup::SetAsDate(rtl::TDateTime v) {
    forEach([&](TParam& p) { p.SetAsDate(v); });
}
void TParamGroup::SetAsDateTime(rtl::TDateTime v) {
    forEach([&](TParam& p) { p.SetAsDateTime(v); });
}
void TParamGroup::SetAsTime(rtl::TDateTime v) {
    forEach([&](TParam& p) { p.SetAsTime(v); });
}
void TParamGroup::SetAsBoolean(bool v) {
    forEach([&](TParam& p) { p.SetAsBoolean(v); });
}
void TParamGroup::SetAsBlob(const std::string& v) {
    forEach([&](TParam& p) { p.SetAsBlob(v); });
}

// ---------------------------------------------------------------- scanning

std::vector<ParamMarker> FindParamMarkers(const std::string& sql) {
    std::vector<ParamMarker> markers;
    const size_t n = sql.size();
    size_t i = 0;
    while (i < n) {
        // A true result must mean that i has moved past a literal or comment, because the loop
        // restarts without advancing it; the restart also checks the end of the text again.
        if (SkipNonCode(sql, i)) continue;
        char c = sql[i];
        if (c == ':') {
            if (i + 1 < n && sql[i + 1] == ':') {
                // Both colons are passed at once; otherwise the second one in "x::int" would start
                // a marker named "int".
                i += 2; // a cast, not a marker
            } else if (i + 1 < n && isNameStart(sql[i + 1])) {
                // The character at i + 1 is already checked. In "a=:ID1)" the colon is at 2 and j
                // stops at 6, giving the name "ID1" with begin 2 and end 6.
                size_t j = i + 2;
                while (j < n && isNameChar(sql[j]))
                    ++j;
                markers.push_back({sql.substr(i + 1, j - i - 1), i, j});
                i = j;
            } else {
                // A colon with no name after it, as in ":5" or at the end of the text, stays
                // ordinary text.
                ++i;
            }
        } else {
            ++i;
        }
    }
    return markers;
}

// ---------------------------------------------------------------- TParams

TParams::TParams(const TParams& other) {
    for (auto& p : other.items_)
        items_.push_back(std::make_unique<TParam>(*p));
}

TParams& TParams::operator=(const TParams& other) {
    if (this != &other) {
        // The copy is completed aside, so an exception while copying leaves the current entries as
        // they were.
        std::vector<std::unique_ptr<TParam>> copy;
        for (auto& p : other.items_)
            copy.push_back(std::make_unique<TParam>(*p));
        items_ = std::move(copy);
    }
    return *this;
}

TParam& TParams::Items(int index) {
    // The check must come before the cast, which would turn a negative index into a huge one.
    rtl::CheckListIndex(index, Count());
    return *items_[static_cast<size_t>(index)];
}

const TParam& TParams::Items(int index) const {
    return const_cast<TParams*>(this)->Items(index);
}

TParamGroup TParams::ParamByName(const std::string& name) {
    // Looking the name up now makes a wrong name fail here, not at the first use of the group.
    if (!FindParam(name)) paramNotFound(name);
    return TParamGroup(*this, name);
}

TParam* TParams::FindParam(const std::string& name) {
    for (auto& p : items_)
        if (rtl::SameText(p->Name(), name)) return p.get();
    return nullptr;
}

const TParam* TParams::FindParam(const std::string& name) const {
    return const_cast<TParams*>(this)->FindParam(name);
}

void TParams::SetParamValue(const std::string& name, const rtl::Variant& value) {
    ParamByName(name).SetValue(value);
}

TParam& TParams::CreateParam(TFieldType type, const std::string& name, TParamType paramType) {
    items_.push_back(std::make_unique<TParam>(name, type, paramType));
    // The reference stays valid while more entries are added, because growing the list moves the
    // owning pointers and not the TParam objects.
    return *items_.back();
}

void TParams::AddParam(TParam param) {
    items_.push_back(std::make_unique<TParam>(std::move(param)));
}

void TParams::Clear() {
    items_.clear();
}

void TParams::ParseSQL(const std::string& sql) {
    // These pointers refer to entries still owned by items_, so items_ must stay untouched until
    // the new list is complete.
    std::map<std::string, std::vector<const TParam*>> old;
    for (auto& p : items_)
        old[rtl::UpperCase(p->Name())].push_back(p.get());
    std::map<std::string, size_t> seen;
    std::vector<std::unique_ptr<TParam>> fresh;
    for (const auto& m : FindParamMarkers(sql)) {
        std::string key = rtl::UpperCase(m.name);
        size_t occurrence = seen[key]++;
        auto it = old.find(key);
        if (it != old.end()) {
            // With old ID entries holding 1 and 2, a statement with three ":ID" markers gets 1, 2
            // and, for want of a third, 1 again.
            const TParam* src = occurrence < it->second.size() ? it->second[occurrence] : it->second.front();
            auto p = std::make_unique<TParam>(*src);
            // Names match without case, so the copy takes the spelling used in the new statement.
            p->SetName(m.name);
            fresh.push_back(std::move(p));
        } else {
            fresh.push_back(std::make_unique<TParam>(m.name, TFieldType::Unknown, TParamType::Input));
        }
    }
    // Replacing the list last frees the old entries after their final use. Entries without a
    // marker in the new statement are dropped with their values, and pointers obtained earlier no
    // longer hold.
    items_ = std::move(fresh);
}

BoundStatement TParams::Bind(const std::string& sql, PlaceholderStyle style) const {
    // A repeated name is not shared between placeholders: "a=:X or b=:Y or c=:X" becomes "a=$1 or
    // b=$2 or c=$3" in Dollar style, with three values.
    BoundStatement out;
    std::map<std::string, std::vector<const TParam*>> byName;
    for (auto& p : items_)
        byName[rtl::UpperCase(p->Name())].push_back(p.get());
    std::map<std::string, size_t> seen;
    size_t last = 0;
    for (const auto& m : FindParamMarkers(sql)) {
        std::string key = rtl::UpperCase(m.name);
        auto it = byName.find(key);
        if (it == byName.end()) paramNotFound(m.name);
        size_t occurrence = seen[key]++;
        const TParam* p = occurrence < it->second.size() ? it->second[occurrence] : it->second.front();
        // Copies the text between the previous marker's end and this marker's colon.
        out.sql.append(sql, last, m.begin - last);
        out.values.push_back(*p);
        // The value is already in the list, so its size is the placeholder's number, counted from
        // 1.
        if (style == PlaceholderStyle::Question)
            out.sql += '?';
        else
            out.sql += "$" + std::to_string(out.values.size());
        last = m.end;
    }
    // The text after the last marker, or the whole statement when it has none.
    out.sql.append(sql, last, std::string::npos);
    return out;
}

} // namespace data
