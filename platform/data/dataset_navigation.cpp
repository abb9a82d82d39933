// Moving through a dataset's rows: the current row, scrolling, Locate and bookmarks.
#include <algorithm>

#include "platform/data/dataset.h"
#include "platform/rtl/sysutils.h"

namespace data {

// ---------------------------------------------------------------- navigation

bool TDataSet::IsEmpty() const {
    // A row being inserted counts, even while the view has none.
    return !Active() || (view_.empty() && !editRow_);
}

int TDataSet::RecordCount() const {
    return Active() ? static_cast<int>(view_.size()) : 0;
}

int TDataSet::RecNo() const {
    // Counts from 1 within the filtered view; 0 means there is no current row.
    return currentRow() ? cur_ + 1 : 0;
}

void TDataSet::SetRecNo(int recNo) {
    checkActive();
    checkBrowse();
    // The clamp below needs a non-empty range. With five rows, 9 goes to index 4, and 0 or a
    // negative number to index 0.
    if (view_.empty()) return;
    scrollTo(std::clamp(recNo - 1, 0, static_cast<int>(view_.size()) - 1));
}

// Ends an open edit before the cursor moves. Changed data is posted, while an edit or insert
// nobody touched is cancelled, so moving off an untouched new row does not store it.
void TDataSet::checkBrowse() {
    if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) {
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void TDataSet::calculate() {
    calcPending_ = false;
    const Row* row = currentRow();
    if (calculated_.empty() || !row) return;
    // The calculated fields start null: unread, they read as null. Another row than the one held
    // starts with every field unread when it is first read.
    if (holds(row))
        for (size_t i : calculated_)
            currentRead_[i] = 0;
    if (!OnCalcFields) return;
    // The handler can wait until a value is read, which spares the work for rows whose calculated
    // fields nobody looks at. While a row is being edited it runs at once.
    if (CalcFieldsWhenRead && !editRow_) {
        calcPending_ = true;
        return;
    }
    runCalcFields();
}

void TDataSet::runCalcFields() {
    // Cleared before the handler runs, so a handler that throws does not leave the calculation
    // pending.
    calcPending_ = false;
    TDataSetState previous = state_;
    state_ = TDataSetState::CalcFields;
    try {
        OnCalcFields(*this);
    } catch (...) {
        // The earlier state must come back on an exception too, or the dataset would stay in
        // CalcFields.
        state_ = previous;
        throw;
    }
    state_ = previous;
}

// The index must be a position in view_, not in rows_. BeforeScroll still sees the old row.
// calculate() comes before the notification, so that listeners read calculated values of the new
// row.
void TDataSet::scrollTo(int index) {
    if (BeforeScroll) BeforeScroll(*this);
    cur_ = index;
    bof_ = view_.empty() || index == 0;
    // Landing on the last row does not set the end flag; Last() sets it, and so does a MoveBy that
    // goes past the end.
    eof_ = view_.empty();
    calculate();
    notify(TDataEvent::DataSetScroll);
    if (AfterScroll) AfterScroll(*this);
}

void TDataSet::First() {
    checkActive();
    checkBrowse();
    if (BeforeScroll) BeforeScroll(*this);
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    calculate();
    notify(TDataEvent::DataSetScroll);
    if (AfterScroll) AfterScroll(*this);
}

void TDataSet::Last() {
    checkActive();
    checkBrowse();
    if (BeforeScroll) BeforeScroll(*this);
    // The cast comes before the subtraction, so an empty view gives -1, the same "no row" that
    // First() sets.
    cur_ = static_cast<int>(view_.size()) - 1;
    eof_ = true;
    bof_ = view_.empty();
    calculate();
    notify(TDataEvent::DataSetScroll);
    if (AfterScroll) AfterScroll(*this);
}

// Returns the rows really moved, negative when going back. From index 3 of 5 rows, a distance of 4
// aims at 7, stops at 4, sets the end flag and returns 1. Next() on the last row moves 0 but still
// sets the flag, which is what ends a loop over the rows. A further call returns 0 without firing
// events.
int TDataSet::MoveBy(int distance) {
    checkActive();
    checkBrowse();
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
    if (BeforeScroll) BeforeScroll(*this);
    bof_ = eof_ = false;
    int moved = 0;
    const int size = static_cast<int>(view_.size());
    if (size == 0) {
        bof_ = eof_ = true;
    } else {
        int target = cur_ + distance;
        if (target >= size) {
            target = size - 1;
            eof_ = true;
        } else if (target < 0) {
            target = 0;
            bof_ = true;
        }
        moved = target - cur_;
        cur_ = target;
    }
    calculate();
    notify(TDataEvent::DataSetScroll);
    if (AfterScroll) AfterScroll(*this);
    return moved;
}

void TDataSet::Next() {
    MoveBy(1);
}
void TDataSet::Prior() {
    MoveBy(-1);
}

// ---------------------------------------------------------------- search and bookmarks

bool TDataSet::Locate(const std::string& keyFields, const rtl::Variant& values, TLocateOptions options) {
    checkActive();
    checkBrowse();
    std::vector<TField*> keys;
    size_t start = 0;
    // Names are trimmed and empty pieces skipped: "A; B;" gives A and B.
    while (start <= keyFields.size()) {
        size_t end = keyFields.find(';', start);
        if (end == std::string::npos) end = keyFields.size();
        std::string name = rtl::Trim(keyFields.substr(start, end - start));
        if (!name.empty()) keys.push_back(&FieldByName(name));
        start = end + 1;
    }
    if (keys.empty()) return false;
    std::vector<rtl::Variant> wanted;
    if (values.IsArray()) {
        for (const auto& v : values.Items())
            wanted.push_back(v);
    } else {
        wanted.push_back(values);
    }
    if (wanted.size() != keys.size())
        databaseError("Locate: " + std::to_string(keys.size()) + " campos y " +
                      std::to_string(wanted.size()) + " valores");
    // Keys converted once to the kinds of their fields.
    std::vector<std::string> textKeys(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        if (wanted[k].IsEmptyOrNull()) continue;
        if (IsStringType(keys[k]->DataType) || !IsNumericType(keys[k]->DataType)) {
            if (IsStringType(keys[k]->DataType) || wanted[k].IsString()) {
                textKeys[k] = wanted[k].AsString();
                if (options.CaseInsensitive) textKeys[k] = rtl::AnsiUpperCase(textKeys[k]);
            }
        }
        // With the key in the kind of its field, the loop below can compare variants directly and
        // need not convert per row.
        if (!IsStringType(keys[k]->DataType)) wanted[k] = ConvertToFieldType(wanted[k], keys[k]->DataType);
    }
    for (size_t vi = 0; vi < view_.size(); ++vi) {
        const Row& row = rows_[view_[vi]];
        bool all = true;
        for (size_t k = 0; k < keys.size() && all; ++k) {
            const rtl::Variant v = rowValue(row, keys[k]->Index());
            // A null key matches only null values, and a null value matches no other key.
            if (wanted[k].IsEmptyOrNull()) {
                all = v.IsEmptyOrNull();
            } else if (v.IsEmptyOrNull()) {
                all = false;
            } else if (IsStringType(keys[k]->DataType)) {
                std::string s = v.AsString();
                if (options.CaseInsensitive) s = rtl::AnsiUpperCase(s);
                // A partial key matches the start of the text: "AB" finds "ABC", but "ABC" does
                // not find "AB". It applies to text fields only; others must be equal.
                all = options.PartialKey ? s.compare(0, textKeys[k].size(), textKeys[k]) == 0
                                         : s == textKeys[k];
            } else {
                all = v == wanted[k];
            }
        }
        if (all) {
            scrollTo(static_cast<int>(vi));
            return true;
        }
    }
    return false;
}

TBookmark TDataSet::GetBookmark() const {
    const Row* row = currentRow();
    // The bookmark holds the row's id and not its position, so it still finds the row after the
    // view has been rebuilt.
    return row ? TBookmark{row->id} : TBookmark{};
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
    if (!bookmark.Valid()) return false;
    // Only rows in the view count: the bookmark of a row that the filter hides is not valid.
    for (size_t i : view_)
        if (rows_[i].id == bookmark.id) return true;
    return false;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    checkActive();
    checkBrowse();
    // A bookmark is mostly of the current row or one beside it (a report steps back a row and on).
    const int size = static_cast<int>(view_.size());
    // The range check also covers cur_ being -1. Even a bookmark of the current row goes through
    // scrollTo and fires the scroll events.
    for (int vi : {cur_, cur_ - 1, cur_ + 1})
        if (vi >= 0 && vi < size && rows_[view_[static_cast<size_t>(vi)]].id == bookmark.id) {
            scrollTo(vi);
            return;
        }
    for (size_t vi = 0; vi < view_.size(); ++vi)
        if (rows_[view_[vi]].id == bookmark.id) {
            scrollTo(static_cast<int>(vi));
            return;
        }
    databaseError("No se encontró el registro");
}

} // namespace data
