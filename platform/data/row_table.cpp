#include "platform/data/row_table.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace data {

using rtl::Variant;
using rtl::VarType;

namespace {

void putVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

uint64_t getVarint(const char* p, size_t& pos) {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = static_cast<unsigned char>(p[pos++]);
        v |= static_cast<uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return v;
    }
}

uint64_t zigzag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
int64_t unzigzag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

bool isIntegerKind(VarType t) {
    return t == VarType::SmallInt || t == VarType::Integer || t == VarType::Int64;
}

// A row's address: its block in the high half, its place in the block in the low half.
constexpr int kPlaceBits = 32;
uint64_t address(size_t block, size_t place) {
    return (static_cast<uint64_t>(block) << kPlaceBits) | place;
}
size_t blockOf(uint64_t at) {
    return static_cast<size_t>(at >> kPlaceBits);
}
size_t placeOf(uint64_t at) {
    return static_cast<size_t>(at & ((uint64_t{1} << kPlaceBits) - 1));
}

} // namespace

// ---------------------------------------------------------------- ValueBuffer

void ValueBuffer::encode(std::string& out, const Variant& v) {
    const VarType t = v.Type();
    out.push_back(static_cast<char>(t));
    switch (t) {
    case VarType::Empty:
    case VarType::Null:
        break;
    case VarType::Boolean:
        out.push_back(v.AsBoolean() ? 1 : 0);
        break;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Int64:
        putVarint(out, zigzag(v.AsInt64()));
        break;
    case VarType::Currency:
        putVarint(out, zigzag(v.AsCurrency().scaled));
        break;
    case VarType::Double:
    case VarType::Date: {
        const double d = t == VarType::Date ? v.AsDateTime() : v.AsDouble();
        char raw[sizeof d];
        std::memcpy(raw, &d, sizeof d);
        out.append(raw, sizeof d);
        break;
    }
    case VarType::String:
    case VarType::Blob: {
        const std::string& s = v.AsBlob();
        putVarint(out, s.size());
        out.append(s);
        break;
    }
    case VarType::Array:
        putVarint(out, arrays_.size());
        arrays_.push_back(v);
        break;
    }
}

uint64_t ValueBuffer::appendBytes(const char* data, size_t n) {
    if (blocks_.empty() || blocks_.back().size() + n > blocks_.back().capacity()) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(kBlock, n));
    }
    std::string& block = blocks_.back();
    const uint64_t at = address(blocks_.size() - 1, block.size());
    block.append(data, n);
    used_ += n;
    return at;
}

uint64_t ValueBuffer::append(const Variant* values, size_t count) {
    thread_local std::string row;
    row.clear();
    putVarint(row, count);
    if (kinds_.size() < count) kinds_.resize(count, 0);
    for (size_t i = 0; i < count; ++i) {
        encode(row, values[i]);
        kinds_[i] |= static_cast<uint16_t>(1u << static_cast<unsigned>(values[i].Type()));
    }
    return appendBytes(row.data(), row.size());
}

const char* ValueBuffer::rowBytes(uint64_t at) const {
    return blocks_[blockOf(at)].data() + placeOf(at);
}

const char* ValueBuffer::valuesStart(uint64_t at, size_t& pos) const {
    const char* p = rowBytes(at);
    pos = 0;
    getVarint(p, pos);
    return p;
}

size_t ValueBuffer::skip(const char* p, size_t pos) {
    const auto t = static_cast<VarType>(p[pos++]);
    switch (t) {
    case VarType::Empty:
    case VarType::Null:
        return pos;
    case VarType::Boolean:
        return pos + 1;
    case VarType::Double:
    case VarType::Date:
        return pos + sizeof(double);
    case VarType::String:
    case VarType::Blob: {
        const uint64_t n = getVarint(p, pos);
        return pos + n;
    }
    default: // the integer kinds, currency and arrays: one variable-length integer
        getVarint(p, pos);
        return pos;
    }
}

Variant ValueBuffer::read(const char* p, size_t pos) const {
    const auto t = static_cast<VarType>(p[pos++]);
    switch (t) {
    case VarType::Empty:
        return Variant();
    case VarType::Null:
        return Variant::Null();
    case VarType::Boolean:
        return Variant(p[pos] != 0);
    case VarType::SmallInt:
        return Variant(static_cast<int16_t>(unzigzag(getVarint(p, pos))));
    case VarType::Integer:
        return Variant(static_cast<int>(unzigzag(getVarint(p, pos))));
    case VarType::Int64:
        return Variant(static_cast<long long>(unzigzag(getVarint(p, pos))));
    case VarType::Currency:
        return Variant(rtl::Currency{unzigzag(getVarint(p, pos))});
    case VarType::Double:
    case VarType::Date: {
        double d;
        std::memcpy(&d, p + pos, sizeof d);
        return t == VarType::Date ? Variant::FromDateTime(d) : Variant(d);
    }
    case VarType::String:
    case VarType::Blob: {
        const size_t n = getVarint(p, pos);
        std::string s(p + pos, n);
        return t == VarType::Blob ? Variant::FromBlob(std::move(s)) : Variant(std::move(s));
    }
    case VarType::Array:
        return arrays_[getVarint(p, pos)];
    }
    return Variant();
}

size_t ValueBuffer::count(uint64_t at) const {
    size_t pos = 0;
    return getVarint(rowBytes(at), pos);
}

size_t ValueBuffer::valuePos(const char* p, size_t index, size_t& count) {
    size_t pos = 0;
    count = getVarint(p, pos);
    for (size_t i = 0; i < index && i < count; ++i)
        pos = skip(p, pos);
    return pos;
}

void ValueBuffer::decode(uint64_t at, std::vector<Variant>& out) const {
    const char* p = rowBytes(at);
    size_t pos = 0;
    const size_t n = getVarint(p, pos);
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        out[i] = read(p, pos);
        pos = skip(p, pos);
    }
}

std::vector<Variant> ValueBuffer::decode(uint64_t at) const {
    std::vector<Variant> out;
    decode(at, out);
    return out;
}

Variant ValueBuffer::value(uint64_t at, size_t index) const {
    const char* p = rowBytes(at);
    size_t count;
    const size_t pos = valuePos(p, index, count);
    return index < count ? read(p, pos) : Variant::Null();
}

VarType ValueBuffer::kind(uint64_t at, size_t index) const {
    const char* p = rowBytes(at);
    size_t count;
    const size_t pos = valuePos(p, index, count);
    return index < count ? static_cast<VarType>(p[pos]) : VarType::Null;
}

void ValueBuffer::positions(uint64_t at, std::vector<size_t>& out) const {
    const char* p = rowBytes(at);
    size_t pos = 0;
    const size_t n = getVarint(p, pos);
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        out[i] = pos;
        pos = skip(p, pos);
    }
}

void ValueBuffer::kinds(uint64_t at, std::vector<VarType>& out) const {
    const char* p = rowBytes(at);
    size_t pos = 0;
    const size_t n = getVarint(p, pos);
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        out[i] = static_cast<VarType>(p[pos]);
        pos = skip(p, pos);
    }
}

size_t ValueBuffer::rowSize(uint64_t at) const {
    size_t count;
    return valuePos(rowBytes(at), SIZE_MAX, count);
}

const char* ValueBuffer::plainRow(uint64_t at, size_t& n) const {
    const char* p = rowBytes(at);
    size_t pos = 0;
    const size_t count = getVarint(p, pos);
    for (size_t i = 0; i < count; ++i) {
        if (static_cast<VarType>(p[pos]) == VarType::Array) return nullptr;
        pos = skip(p, pos);
    }
    n = pos;
    return p;
}

void ValueBuffer::retag(uint64_t at, size_t index, VarType kind) {
    char* p = blocks_[blockOf(at)].data() + placeOf(at);
    size_t count;
    const size_t pos = valuePos(p, index, count);
    if (index < count) {
        p[pos] = static_cast<char>(kind);
        if (index < kinds_.size()) kinds_[index] |= static_cast<uint16_t>(1u << static_cast<unsigned>(kind));
    }
}

void ValueBuffer::clear() {
    std::vector<std::string>().swap(blocks_);
    used_ = 0;
    std::vector<Variant>().swap(arrays_);
    std::vector<uint16_t>().swap(kinds_);
    kindsKnown_ = true;
}

ValueBuffer ValueBuffer::compacted(std::vector<uint64_t>& offsets) const {
    ValueBuffer out;
    for (uint64_t& at : offsets)
        at = out.appendBytes(rowBytes(at), rowSize(at));
    out.arrays_ = arrays_; // rows refer to their arrays by position
    out.kinds_ = kinds_;
    out.kindsKnown_ = kindsKnown_;
    return out;
}

// ---------------------------------------------------------------- RowRef and RowTable

Variant RowRef::at(size_t index) const {
    if (index >= size()) throw std::out_of_range("RowRef::at");
    return (*this)[index];
}

bool RowRef::operator==(const std::vector<Variant>& values) const {
    if (size() != values.size()) return false;
    for (size_t i = 0; i < values.size(); ++i)
        if ((*this)[i] != values[i]) return false;
    return true;
}

RowTable::RowTable(std::initializer_list<std::vector<Variant>> rows) {
    reserve(rows.size());
    for (const auto& r : rows)
        push_back(r);
}

RowTable::RowTable(const std::vector<std::vector<Variant>>& rows) {
    reserve(rows.size());
    for (const auto& r : rows)
        push_back(r);
}

void RowTable::clear() {
    buffer_.clear();
    std::vector<uint64_t>().swap(offsets_);
}

RowRef RowTable::at(size_t i) const {
    if (i >= size()) throw std::out_of_range("RowTable::at");
    return (*this)[i];
}

bool RowTable::operator==(const RowTable& other) const {
    if (size() != other.size()) return false;
    for (size_t i = 0; i < size(); ++i)
        if (!((*this)[i] == other[i].values())) return false;
    return true;
}

bool RowTable::operator==(const std::vector<std::vector<Variant>>& rows) const {
    if (size() != rows.size()) return false;
    for (size_t i = 0; i < size(); ++i)
        if (!((*this)[i] == rows[i])) return false;
    return true;
}

bool RowTable::sameEncoding(const Variant& a, const Variant& b) {
    return isIntegerKind(a.Type()) && isIntegerKind(b.Type()) && a.AsInt64() == b.AsInt64();
}

ValueBuffer RowTable::takeBuffer(std::vector<uint64_t>& offsets) {
    offsets = std::move(offsets_);
    offsets_ = {};
    ValueBuffer out = std::move(buffer_);
    buffer_ = {};
    return out;
}

} // namespace data
