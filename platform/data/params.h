#pragma once
// Statement parameters. A statement's list holds one entry per ":NAME" marker, in order of appearance;
// names compare without case. Setting a parameter through ParamByName sets every entry of that name
// (ParamByName returns a TParamGroup that forwards to all of them); setting through Items(i) or
// operator[] sets that entry alone.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/field.h"
#include "platform/rtl/variant.h"

namespace data {

enum class TParamType { Unknown, Input, Output, InputOutput, Result };

class TParam {
public:
    TParam() = default;
    explicit TParam(std::string name, TFieldType type = TFieldType::Unknown,
                    TParamType paramType = TParamType::Input)
        : name_(std::move(name)), dataType_(type), paramType_(paramType) {}

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    TFieldType DataType() const { return dataType_; }
    void SetDataType(TFieldType type) { dataType_ = type; }
    TParamType ParamType() const { return paramType_; }
    void SetParamType(TParamType type) { paramType_ = type; }

    const rtl::Variant& Value() const { return value_; }
    // Keeps the data type; an Unknown data type takes the kind of the value.
    void SetValue(const rtl::Variant& value);
    bool IsNull() const { return value_.IsEmptyOrNull(); }
    void Clear() { value_ = rtl::Variant::Null(); }

    // Typed setters also set the data type.
    void SetAsSmallInt(int value); // cut to 16 bits
    void SetAsInteger(int value);
    void SetAsLargeInt(int64_t value);
    void SetAsFloat(double value);
    void SetAsCurrency(double value);
    void SetAsString(const std::string& value);
    void SetAsDate(rtl::TDateTime value); // the time of day is dropped
    void SetAsDateTime(rtl::TDateTime value);
    void SetAsTime(rtl::TDateTime value);
    void SetAsBoolean(bool value);
    void SetAsBlob(const std::string& bytes);

    // Reads; a null reads as "", 0, false or 0.0.
    std::string AsString() const;
    int AsInteger() const;
    int64_t AsLargeInt() const;
    double AsFloat() const;
    rtl::TDateTime AsDateTime() const;
    bool AsBoolean() const;

private:
    std::string name_;
    TFieldType dataType_ = TFieldType::Unknown;
    TParamType paramType_ = TParamType::Input;
    rtl::Variant value_ = rtl::Variant::Null();
};

class TParams;

// Every entry of one name; setters apply to all of them, getters read the first.
class TParamGroup {
public:
    TParamGroup(TParams& params, std::string name) : params_(&params), name_(std::move(name)) {}

    TParam& First() const;
    std::vector<TParam*> Entries() const;
    const std::string& Name() const { return First().Name(); }
    TFieldType DataType() const { return First().DataType(); }
    void SetDataType(TFieldType type);
    TParamType ParamType() const { return First().ParamType(); }
    void SetParamType(TParamType type);
    const rtl::Variant& Value() const { return First().Value(); }
    void SetValue(const rtl::Variant& value);
    bool IsNull() const { return First().IsNull(); }
    void Clear();

    void SetAsSmallInt(int value);
    void SetAsInteger(int value);
    void SetAsLargeInt(int64_t value);
    void SetAsFloat(double value);
    void SetAsCurrency(double value);
    void SetAsString(const std::string& value);
    void SetAsDate(rtl::TDateTime value);
    void SetAsDateTime(rtl::TDateTime value);
    void SetAsTime(rtl::TDateTime value);
    void SetAsBoolean(bool value);
    void SetAsBlob(const std::string& bytes);

    std::string AsString() const { return First().AsString(); }
    int AsInteger() const { return First().AsInteger(); }
    int64_t AsLargeInt() const { return First().AsLargeInt(); }
    double AsFloat() const { return First().AsFloat(); }
    rtl::TDateTime AsDateTime() const { return First().AsDateTime(); }
    bool AsBoolean() const { return First().AsBoolean(); }

private:
    TParams* params_;
    std::string name_;
    template <class F> void forEach(F f);
};

// A marker found in a statement: its name and the byte range of ":NAME" in the text.
struct ParamMarker {
    std::string name;
    size_t begin = 0;
    size_t end = 0;
};

// The markers of a statement, in order. Quoted literals ('..' and ".."), comments (-- and /* */) and
// "::" are skipped; a name is a letter or "_" followed by letters, digits, "_", "$" or "#".
std::vector<ParamMarker> FindParamMarkers(const std::string& sql);

enum class PlaceholderStyle {
    Question, // ?  (SQLite)
    Dollar    // $1, $2, ... (PostgreSQL)
};

// A statement ready for a driver: markers replaced by placeholders, one value per placeholder.
struct BoundStatement {
    std::string sql;
    std::vector<TParam> values;
};

class TParams {
public:
    TParams() = default;
    TParams(const TParams& other);
    TParams& operator=(const TParams& other);
    TParams(TParams&&) noexcept = default;
    TParams& operator=(TParams&&) noexcept = default;

    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    // Out of range raises EListError ("List index out of bounds (%d)").
    TParam& Items(int index);
    const TParam& Items(int index) const;
    TParam& operator[](int index) { return Items(index); }
    const TParam& operator[](int index) const { return Items(index); }

    // Raises EDatabaseError "Parameter 'NAME' not found".
    TParamGroup ParamByName(const std::string& name);
    TParam* FindParam(const std::string& name); // first entry, nullptr when absent
    const TParam* FindParam(const std::string& name) const;
    // Sets every entry of the name; raises like ParamByName.
    void SetParamValue(const std::string& name, const rtl::Variant& value);

    TParam& CreateParam(TFieldType type, const std::string& name, TParamType paramType = TParamType::Input);
    void AddParam(TParam param);
    void Clear();

    // Rebuilds the list from the statement's markers: one Input entry per marker, in order. An entry
    // whose name existed before keeps the value, data type and parameter type of the entry of that
    // name at the same occurrence (or of the first entry of that name).
    void ParseSQL(const std::string& sql);

    // The statement with its markers replaced by placeholders and the values to bind, in order. The
    // k-th marker of a name takes the k-th entry of that name (or the first); a marker without an
    // entry raises EDatabaseError "Parameter 'NAME' not found".
    BoundStatement Bind(const std::string& sql, PlaceholderStyle style) const;

private:
    std::vector<std::unique_ptr<TParam>> items_;
    friend class TParamGroup;
};

} // namespace data
