#pragma once
// The report engine's view of a dataset: a cursor over records with fields by name.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/variant.h"

namespace report {

class DataLink {
public:
    explicit DataLink(std::string userName) : userName_(std::move(userName)) {}
    virtual ~DataLink() = default;
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    // The name under which layouts refer to this link ("QryNmRpren").
    const std::string& userName() const { return userName_; }

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual int recordCount() const = 0;

    // Field position by name, ignoring case; -1 when the link has no such field.
    virtual int fieldIndex(std::string_view name) const = 0;
    virtual rtl::Variant fieldValue(int index) const = 0;
    // The same without a copy where the link holds the value (valid until the link moves or changes);
    // otherwise the value is copied into `scratch`, which is returned.
    virtual const rtl::Variant& fieldValueRef(int index, rtl::Variant& scratch) const {
        return scratch = fieldValue(index);
    }
    // The text the field shows for the current record (through its display format).
    virtual std::string fieldDisplayText(int index) const = 0;

    // A position to come back to (the group footer prints with the cursor on the group's last record).
    virtual int64_t bookmark() const = 0;
    virtual void gotoBookmark(int64_t bookmark) = 0;

    // Called around a run so a link over a visual dataset can stop refreshing its controls.
    virtual void beginRun() {}
    virtual void endRun() {}

    // By name; an unknown field raises rtl::EDatabaseError.
    int requireField(std::string_view name) const;
    rtl::Variant fieldValue(std::string_view name) const { return fieldValue(requireField(name)); }
    std::string fieldDisplayText(std::string_view name) const { return fieldDisplayText(requireField(name)); }

private:
    std::string userName_;
};

// Display text of a value the way a field without a display format shows it.
std::string defaultDisplayText(const rtl::Variant& v);

// An in-memory table: named columns, rows of values, an optional FormatFloat/FormatDateTime pattern per
// column. Used by tests, benchmarks and small fixed lists.
class MemoryDataLink : public DataLink {
public:
    MemoryDataLink(std::string userName, std::vector<std::string> columns);

    void addRow(std::vector<rtl::Variant> row);
    void reserve(size_t rows) { rows_.reserve(rows); }
    void clear();
    // The display format of a column: a FormatFloat pattern for numbers, a FormatDateTime pattern for dates.
    void setDisplayFormat(std::string_view column, std::string format);
    int currentIndex() const { return static_cast<int>(pos_); }

    void first() override { pos_ = 0; }
    void next() override {
        if (pos_ < rows_.size()) ++pos_;
    }
    bool eof() const override { return pos_ >= rows_.size(); }
    int recordCount() const override { return static_cast<int>(rows_.size()); }
    int fieldIndex(std::string_view name) const override;
    rtl::Variant fieldValue(int index) const override;
    const rtl::Variant& fieldValueRef(int index, rtl::Variant&) const override { return cell(index); }
    std::string fieldDisplayText(int index) const override;
    int64_t bookmark() const override { return static_cast<int64_t>(pos_); }
    void gotoBookmark(int64_t bookmark) override;

private:
    const rtl::Variant& cell(int index) const;
    std::vector<std::string> columns_;
    std::vector<std::string> formats_;
    std::vector<std::vector<rtl::Variant>> rows_;
    size_t pos_ = 0;
};

} // namespace report
