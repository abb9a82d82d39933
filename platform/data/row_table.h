#pragma once
// Rows of values held compactly, each a list of values in the layout of value_codec.h, its arrays
// (which rows hardly ever hold) kept aside. Values come out as rtl::Variant, made when they are read.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "platform/data/value_codec.h"
#include "platform/rtl/variant.h"

namespace data {

// The bytes of encoded rows, in blocks of a fixed size so that growing never copies what is written
// nor asks for one large piece of memory; a row is addressed by its block and its place in the block.
class ValueBuffer {
public:
    // Appends a row of values; returns its offset.
    uint64_t append(const rtl::Variant* values, size_t count);
    uint64_t append(const std::vector<rtl::Variant>& values) { return append(values.data(), values.size()); }
    // Appends the row at `in`, bytes from outside with arrays inline (the network's), checking them;
    // `in` is left after the row. A row without arrays is kept as it came; a malformed one raises
    // rtl::EOleException and appends nothing.
    uint64_t appendChecked(codec::Checked& in);
    // The number of values of the row at `at`.
    size_t count(uint64_t at) const;
    // The row's values (replacing `out`'s).
    void decode(uint64_t at, std::vector<rtl::Variant>& out) const;
    std::vector<rtl::Variant> decode(uint64_t at) const;
    // One value of the row (Null past its end).
    rtl::Variant value(uint64_t at, size_t index) const;
    // Where each value of the row starts (replacing `out`'s), and the value that starts at one of
    // those places: a reader of a few values of a row finds them without decoding the others.
    void positions(uint64_t at, std::vector<size_t>& out) const;
    // The same for the row's first `n` values (all of them when it has fewer), extending `out` when
    // it holds the first places of this row already: a reader walks only as far as it reads.
    void positions(uint64_t at, std::vector<size_t>& out, size_t n) const;
    rtl::Variant valueAt(uint64_t at, size_t pos) const { return read(rowBytes(at), pos); }
    // The kind of one value (Null past the row's end), and the kinds of all (replacing `out`'s).
    void kinds(uint64_t at, std::vector<rtl::VarType>& out) const;
    // The bytes the row takes.
    size_t rowSize(uint64_t at) const;
    // The row's bytes in this layout and their number `n`, for a row that holds no array; null for a
    // row that holds one (its array is kept aside and the row holds only the array's position).
    const char* plainRow(uint64_t at, size_t& n) const;
    // Appends the row to `out` with its arrays inline (the network's layout): what is not an array
    // goes as it is held.
    void encodeInline(uint64_t at, std::string& out) const;
    // Replaces the kind of one value by another kind of the same encoding (an integer kind by another).
    void retag(uint64_t at, size_t index, rtl::VarType kind);

    // The kinds each column's values may have, one bit (1 << VarType) per kind, column by column, kept
    // as values are appended, encoded or kept as they came from the network (a reader checks the
    // kinds of a column without walking its rows). A column past the vector's end has no values.
    const std::vector<uint16_t>& columnKinds() const { return kinds_; }

    size_t bytes() const { return used_; } // the bytes the rows take
    void clear();

    // Copies the rows at `offsets` into a new buffer, in that order, and sets `offsets` to their new
    // places.
    ValueBuffer compacted(std::vector<uint64_t>& offsets) const;

private:
    friend class RowRef;
    static constexpr size_t kBlock = 256 * 1024;
    std::vector<std::string> blocks_;
    size_t used_ = 0;
    std::vector<rtl::Variant> arrays_;
    std::vector<uint16_t> kinds_;

    uint64_t appendBytes(const char* data, size_t n);
    // The row's bytes, from its start to the end of its block.
    const char* rowBytes(uint64_t at) const;
    // The row's bytes, with `pos` set where its first value starts.
    const char* valuesStart(uint64_t at, size_t& pos) const;
    static size_t skip(const char* p, size_t pos); // the position after the value at `pos`
    rtl::Variant read(const char* p, size_t pos) const;
    static size_t valuePos(const char* p, size_t index, size_t& count);
};

class RowTable;

// One row of a table, read in place; values are made as they are read.
class RowRef {
public:
    RowRef(const ValueBuffer& buffer, uint64_t at) : buffer_(&buffer), at_(at) {}
    size_t size() const { return buffer_->count(at_); }
    bool empty() const { return size() == 0; }
    rtl::Variant operator[](size_t index) const { return buffer_->value(at_, index); }
    rtl::Variant at(size_t index) const; // out of range raises std::out_of_range
    std::vector<rtl::Variant> values() const { return buffer_->decode(at_); }
    operator std::vector<rtl::Variant>() const { return values(); }

    // Reads the values in order, each where the one before it ends.
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = rtl::Variant;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = rtl::Variant;
        iterator(const ValueBuffer* buffer, uint64_t at, size_t index) : buffer_(buffer), index_(index) {
            if (buffer_) bytes_ = buffer_->valuesStart(at, pos_);
        }
        rtl::Variant operator*() const { return buffer_->read(bytes_, pos_); }
        iterator& operator++() {
            pos_ = ValueBuffer::skip(bytes_, pos_);
            ++index_;
            return *this;
        }
        bool operator==(const iterator& o) const { return index_ == o.index_; }
        bool operator!=(const iterator& o) const { return index_ != o.index_; }

    private:
        const ValueBuffer* buffer_;
        const char* bytes_ = nullptr;
        size_t pos_ = 0;
        size_t index_;
    };
    iterator begin() const { return {buffer_, at_, 0}; }
    iterator end() const { return {nullptr, at_, size()}; }

    bool operator==(const std::vector<rtl::Variant>& values) const;

private:
    const ValueBuffer* buffer_;
    uint64_t at_;
};

// Rows in order, as a data packet holds them.
class RowTable {
public:
    RowTable() = default;
    RowTable(std::initializer_list<std::vector<rtl::Variant>> rows);
    RowTable(const std::vector<std::vector<rtl::Variant>>& rows);

    size_t size() const { return offsets_.size(); }
    bool empty() const { return offsets_.empty(); }
    void reserve(size_t rows) { offsets_.reserve(rows); }
    void clear();
    void push_back(const std::vector<rtl::Variant>& row) { offsets_.push_back(buffer_.append(row)); }
    void push_back_checked(codec::Checked& in) { offsets_.push_back(buffer_.appendChecked(in)); }
    void emplace_back(const std::vector<rtl::Variant>& row) { push_back(row); }

    RowRef operator[](size_t i) const { return {buffer_, offsets_[i]}; }
    RowRef at(size_t i) const; // out of range raises std::out_of_range
    RowRef front() const { return (*this)[0]; }
    RowRef back() const { return (*this)[size() - 1]; }

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = RowRef;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = RowRef;
        iterator(const RowTable* table, size_t index) : table_(table), index_(index) {}
        RowRef operator*() const { return (*table_)[index_]; }
        iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const iterator& o) const { return index_ == o.index_; }
        bool operator!=(const iterator& o) const { return index_ != o.index_; }

    private:
        const RowTable* table_;
        size_t index_;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

    // Rows compare value by value (rtl::Variant's comparison).
    bool operator==(const RowTable& other) const;
    bool operator==(const std::vector<std::vector<rtl::Variant>>& rows) const;

    // Sets one column of every row through `change`, which converts the value it is given to a kind
    // (and leaves a value of that kind as it is).
    template <typename Change> void updateColumn(size_t column, Change&& change);

    // The rows' bytes and where each row starts, taken out of the table (which is left empty).
    ValueBuffer takeBuffer(std::vector<uint64_t>& offsets);
    const ValueBuffer& buffer() const { return buffer_; }
    uint64_t offset(size_t i) const { return offsets_[i]; }

private:
    ValueBuffer buffer_;
    std::vector<uint64_t> offsets_;

    // Whether the two values are written alike but for their kind byte (integers of equal value).
    static bool sameEncoding(const rtl::Variant& a, const rtl::Variant& b);
    template <typename Change> void rebuildColumn(size_t column, Change& change);
};

template <typename Change> void RowTable::updateColumn(size_t column, Change&& change) {
    // In place while a change only renames an integer kind; otherwise every row is written anew.
    for (uint64_t at : offsets_) {
        const rtl::Variant before = buffer_.value(at, column);
        rtl::Variant after = before;
        change(after);
        if (after.Type() == before.Type() && after == before) continue;
        if (!sameEncoding(before, after)) return rebuildColumn(column, change);
        buffer_.retag(at, column, after.Type());
    }
}

template <typename Change> void RowTable::rebuildColumn(size_t column, Change& change) {
    ValueBuffer rebuilt;
    std::vector<rtl::Variant> values;
    for (uint64_t& at : offsets_) {
        buffer_.decode(at, values);
        if (column < values.size()) change(values[column]);
        at = rebuilt.append(values);
    }
    buffer_ = std::move(rebuilt);
}

} // namespace data
