/*
 * Stores rows of variants as encoded bytes in a series of blocks and decodes values on request. A
 * row is a count followed by its values back to back, found through a 64-bit address that the
 * table keeps in row order. Values vary in length, so reaching one means stepping over those
 * before it. Arrays are held apart in the buffer and a row has just their position there, so such
 * a row can be read only with the buffer that wrote it.
 */
#include "platform/data/row_table.h"

#include <algorithm>
#include <stdexcept>

namespace data {

using rtl::Variant;
using rtl::VarType;

using codec::Arrays;

namespace {

uint64_t countOf(const char* p) {
    codec::Trusted in{p};
    return codec::GetVarint(in);
}

bool isIntegerKind(VarType t) {
    return t == VarType::SmallInt || t == VarType::Integer || t == VarType::Int64;
}

// A row's address: its block in the high half, its place in the block in the low half.
constexpr int kPlaceBits = 32;
// Block 2, place 100 gives 2 * 2^32 + 100 = 8589934692. The place must stay below 2^32, or it
// would run into the block's half.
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

uint64_t ValueBuffer::appendBytes(const char* data, size_t n) {
    // A row is never split between blocks. A block is filled only up to its reserved capacity, so
    // appending does not reallocate it; a row longer than kBlock gets a block of its own size.
    if (blocks_.empty() || blocks_.back().size() + n > blocks_.back().capacity()) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(kBlock, n));
    }
    std::string& block = blocks_.back();
    // Taken before the append, while the block's size is still the place where the row will start.
    const uint64_t at = address(blocks_.size() - 1, block.size());
    block.append(data, n);
    used_ += n;
    return at;
}

uint64_t ValueBuffer::append(const Variant* values, size_t count) {
    // The row is encoded here first because its length must be known before a block is chosen; the
    // string is reused by later calls on the thread.
    thread_local std::string row;
    row.clear();
    codec::Writer<Arrays::Aside> w(row, arrays_);
    w.Count(count);
    if (kinds_.size() < count) kinds_.resize(count, 0);
    for (size_t i = 0; i < count; ++i) {
        w.Value(values[i]);
        // kinds_ has one mask per column, with bit k set once a value of kind number k was stored.
        // Kinds 3 and 5 give 8 + 32 = 40. Sixteen bits hold kind numbers 0 to 15.
        kinds_[i] |= static_cast<uint16_t>(1u << static_cast<unsigned>(values[i].Type()));
    }
    return appendBytes(row.data(), row.size());
}

uint64_t ValueBuffer::appendChecked(codec::Checked& in) {
    const char* start = in.p;
    const size_t n = codec::GetCount(in);
    bool arrays = false;
    if (kinds_.size() < n) kinds_.resize(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const char* value = in.p;
        arrays |= codec::SkipValue<Arrays::Inline>(in);
        // Read and checked by the step over it: a known kind byte.
        kinds_[i] |= static_cast<uint16_t>(1u << static_cast<unsigned char>(*value));
    }
    // The two layouts differ only in arrays, so a row without them is copied as it came.
    if (!arrays) return appendBytes(start, static_cast<size_t>(in.p - start));
    // A row with arrays is read again from its start and re-encoded by append; marking its kinds a
    // second time changes nothing.
    codec::Checked row(start, in.p); // its arrays go aside
    return append(codec::GetList(row));
}

const char* ValueBuffer::rowBytes(uint64_t at) const {
    return blocks_[blockOf(at)].data() + placeOf(at);
}

const char* ValueBuffer::valuesStart(uint64_t at, size_t& pos) const {
    const char* p = rowBytes(at);
    codec::Trusted in{p};
    // Steps over the count, so pos is the first value's offset from the row's start, the measure
    // that skip and read take.
    codec::GetVarint(in);
    pos = static_cast<size_t>(in.p - p);
    return p;
}

size_t ValueBuffer::skip(const char* p, size_t pos) {
    codec::Trusted in{p + pos};
    codec::SkipValue<Arrays::Aside>(in);
    return static_cast<size_t>(in.p - p);
}

Variant ValueBuffer::read(const char* p, size_t pos) const {
    codec::Trusted in{p + pos};
    return codec::GetValue<Arrays::Aside>(in, &arrays_);
}

size_t ValueBuffer::count(uint64_t at) const {
    return countOf(rowBytes(at));
}

size_t ValueBuffer::valuePos(const char* p, size_t index, size_t& count) {
    codec::Trusted in{p};
    count = codec::GetVarint(in);
    // With an index at or past the count the walk ends at the row's end, so callers compare index
    // with count before reading a value there.
    for (size_t i = 0; i < index && i < count; ++i)
        codec::SkipValue<Arrays::Aside>(in);
    return static_cast<size_t>(in.p - p);
}

void ValueBuffer::decode(uint64_t at, std::vector<Variant>& out) const {
    codec::Trusted in{rowBytes(at)};
    out.resize(codec::GetVarint(in));
    for (Variant& v : out)
        v = codec::GetValue<Arrays::Aside>(in, &arrays_);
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
    // A row shorter than the index reads as Null, unlike RowRef::at, which throws.
    return index < count ? read(p, pos) : Variant::Null();
}

void ValueBuffer::positions(uint64_t at, std::vector<size_t>& out) const {
    const char* p = rowBytes(at);
    codec::Trusted in{p};
    out.resize(codec::GetVarint(in));
    for (size_t& pos : out) {
        pos = static_cast<size_t>(in.p - p);
        codec::SkipValue<Arrays::Aside>(in);
    }
}

void ValueBuffer::positions(uint64_t at, std::vector<size_t>& out, size_t n) const {
    const char* p = rowBytes(at);
    codec::Trusted in{p};
    n = std::min(n, static_cast<size_t>(codec::GetVarint(in)));
    // out must be empty or hold the starts of this same row. It is only extended, never shortened.
    if (out.size() >= n) return;
    if (!out.empty()) {
        // Resumes after the last known value: with 3 starts known and n = 5, value 2 is stepped
        // over and the starts of 3 and 4 are added.
        in.p = p + out.back();
        codec::SkipValue<Arrays::Aside>(in);
    }
    while (out.size() < n) {
        out.push_back(static_cast<size_t>(in.p - p));
        codec::SkipValue<Arrays::Aside>(in);
    }
}

void ValueBuffer::kinds(uint64_t at, std::vector<VarType>& out) const {
    codec::Trusted in{rowBytes(at)};
    out.resize(codec::GetVarint(in));
    for (VarType& kind : out) {
        // A value begins with its kind byte, so the kind is known without decoding the value.
        kind = static_cast<VarType>(*in.p);
        codec::SkipValue<Arrays::Aside>(in);
    }
}

size_t ValueBuffer::rowSize(uint64_t at) const {
    size_t count;
    // No count reaches SIZE_MAX in practice, so the walk passes every value and its end is the
    // row's length.
    return valuePos(rowBytes(at), SIZE_MAX, count);
}

const char* ValueBuffer::plainRow(uint64_t at, size_t& n) const {
    const char* p = rowBytes(at);
    codec::Trusted in{p};
    const size_t count = codec::GetVarint(in);
    // An array's position means nothing outside this buffer, so a row holding one gives nullptr
    // and leaves n unset; encodeInline handles such rows.
    for (size_t i = 0; i < count; ++i)
        if (codec::SkipValue<Arrays::Aside>(in)) return nullptr;
    n = static_cast<size_t>(in.p - p);
    return p;
}

void ValueBuffer::encodeInline(uint64_t at, std::string& out) const {
    const char* p = rowBytes(at);
    codec::Trusted in{p};
    const size_t count = codec::GetVarint(in);
    const char* run = p; // bytes the network's layout shares with this one, not yet appended
    for (size_t i = 0; i < count; ++i) {
        const char* value = in.p;
        if (!codec::SkipValue<Arrays::Aside>(in)) continue;
        // For an integer, an array and a string, this copies the count and the integer, the writer
        // adds the array's contents, and the final append copies the string.
        out.append(run, static_cast<size_t>(value - run));
        // The array's position in arrays_ follows the kind byte.
        codec::Trusted position{value + 1};
        codec::Writer<Arrays::Inline>(out).Value(arrays_[codec::GetVarint(position)]);
        run = in.p;
    }
    out.append(run, static_cast<size_t>(in.p - run));
}

void ValueBuffer::retag(uint64_t at, size_t index, VarType kind) {
    char* p = blocks_[blockOf(at)].data() + placeOf(at);
    size_t count;
    const size_t pos = valuePos(p, index, count);
    if (index < count) {
        // Only the kind byte changes, so the new kind must read the same bytes after it, as
        // integer kinds of equal value do.
        p[pos] = static_cast<char>(kind);
        // The old kind's bit stays set, since other rows may still hold that kind.
        if (index < kinds_.size()) kinds_[index] |= static_cast<uint16_t>(1u << static_cast<unsigned>(kind));
    }
}

void ValueBuffer::clear() {
    // Swapping with an empty vector releases the memory, which a plain clear would keep.
    std::vector<std::string>().swap(blocks_);
    used_ = 0;
    std::vector<Variant>().swap(arrays_);
    std::vector<uint16_t>().swap(kinds_);
}

ValueBuffer ValueBuffer::compacted(std::vector<uint64_t>& offsets) const {
    ValueBuffer out;
    // Copies the listed rows in list order and rewrites each offset for the new buffer. Rows not
    // listed are left behind, and the offsets no longer fit this buffer.
    for (uint64_t& at : offsets)
        at = out.appendBytes(rowBytes(at), rowSize(at));
    out.arrays_ = arrays_; // rows refer to their arrays by position
    // May still mark kinds that only dropped rows had.
    out.kinds_ = kinds_;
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
    // Each row of the other table is decoded whole before comparing, up to the first difference.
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
    // SmallInt 5 and Int64 5 match; two equal strings do not, because only integer kinds count
    // here.
    return isIntegerKind(a.Type()) && isIntegerKind(b.Type()) && a.AsInt64() == b.AsInt64();
}

ValueBuffer RowTable::takeBuffer(std::vector<uint64_t>& offsets) {
    offsets = std::move(offsets_);
    // A moved-from member has no promised content, so both are reset and the table is left empty
    // and usable.
    offsets_ = {};
    ValueBuffer out = std::move(buffer_);
    buffer_ = {};
    return out;
}

} // namespace data
