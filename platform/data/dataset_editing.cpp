// Changing a dataset's rows (edit, insert, append, post, cancel, delete, empty) and what the updates
// keep: the status of each row, the inserted rows, the whole dataset as a data packet.
#include <algorithm>

#include "platform/data/dataset.h"
#include "platform/rtl/exceptions.h"

namespace data {

// ---------------------------------------------------------------- editing

TDataSet::EditRow TDataSet::newRow() const {
    // The id stays 0 until Post assigns a real one, so a cancelled insert uses up none.
    EditRow row;
    row.values.resize(fields_.size(), rtl::Variant::Null());
    row.status = TUpdateStatus::Inserted;
    return row;
}

// Works on a copy of the current row, so rows_ is unchanged until Post. An edit already under way
// is left as it is, and with no visible rows it starts an insert instead.
void TDataSet::Edit() {
    checkActive();
    if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) return;
    if (view_.empty()) return Insert();
    checkModify(TUpdateKind::Modify);
    // Must run before the values are copied, or the calculated fields would enter the edit row as
    // Null.
    if (calcPending_) runCalcFields();
    const Row& current = *currentRow();
    editRow_ = EditRow{current.id, currentValues(), current.status};
    modified_ = false;
    state_ = TDataSetState::Edit;
    notify(TDataEvent::StateChange);
}

void TDataSet::Insert() {
    checkActive();
    checkBrowse();
    // Comes before any edit state is set, so a refusal leaves no half-started insert behind.
    checkModify(TUpdateKind::Insert);
    editRow_ = newRow();
    // A position in view_, not in rows_. On an empty view it is 0, which Post finds out of range
    // and turns into an append.
    insertAt_ = cur_ < 0 ? 0 : cur_;
    modified_ = false;
    state_ = TDataSetState::Insert;
    notify(TDataEvent::StateChange);
}

void TDataSet::Append() {
    checkActive();
    checkBrowse();
    checkModify(TUpdateKind::Insert);
    editRow_ = newRow();
    insertAt_ = -1;
    modified_ = false;
    state_ = TDataSetState::Insert;
    notify(TDataEvent::StateChange);
}

// The required fields are checked while the edit row is still in place, so after that error the
// user is still editing and can correct the value.
void TDataSet::Post() {
    checkActive();
    if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const TField& f = *fields_[i];
        // AutoInc is excused because its fields are read-only and the program could not fill them.
        if (f.Required && !f.IsCalculated() && f.DataType != TFieldType::AutoInc &&
            editRow_->values[i].IsEmptyOrNull())
            throw rtl::EDatabaseError("El campo '" + f.DisplayLabel() + "' debe tener un valor");
    }
    EditRow edited = std::move(*editRow_);
    // The edit row must be gone before calculate(), because fieldValue prefers it over the stored
    // row.
    editRow_.reset();
    int64_t id;
    forgetCurrent();
    if (state_ == TDataSetState::Edit) {
        Row* target = currentRowMutable();
        target->at = storeRow(edited.values, target);
        // An inserted row that is edited again stays Inserted, so insertedRows still reports it.
        if (target->status == TUpdateStatus::Unmodified) target->status = TUpdateStatus::Modified;
        id = target->id;
        compactValues();
        rebuildView();
    } else {
        Row row{nextId_++, storeRow(edited.values, nullptr), edited.status};
        id = row.id;
        // The view position is translated to rows_ before the insertion shifts the indices: with
        // view_ {0, 3, 5} and insertAt_ 1, the new row goes in at rows_ index 3, before the row
        // that was current.
        if (insertAt_ >= 0 && insertAt_ < static_cast<int>(view_.size()))
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(view_[static_cast<size_t>(insertAt_)]), row);
        else
            rows_.push_back(row);
        rebuildView();
    }
    state_ = TDataSetState::Browse;
    // The rebuilt view may place the row elsewhere or leave it out, so it is found again by id.
    cur_ = -1;
    for (size_t vi = 0; vi < view_.size(); ++vi)
        if (rows_[view_[vi]].id == id) cur_ = static_cast<int>(vi);
    if (cur_ < 0 && !view_.empty()) cur_ = 0; // the row left the filter
    bof_ = eof_ = view_.empty();
    calculate();
    notify(TDataEvent::DataSetChange);
}

// Dropping the copy is enough: neither rows_ nor the cursor changed during the edit.
void TDataSet::Cancel() {
    if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
    editRow_.reset();
    state_ = TDataSetState::Browse;
    notify(TDataEvent::DataSetChange);
}

// During an insert it only abandons the new row. During an edit the changes are cancelled first,
// and then the stored row is deleted.
void TDataSet::Delete() {
    checkActive();
    if (state_ == TDataSetState::Insert) return Cancel();
    if (state_ == TDataSetState::Edit) Cancel();
    if (view_.empty()) databaseError("No se puede realizar esta operación con el conjunto de datos vacío");
    checkModify(TUpdateKind::Delete);
    if (BeforeScroll) BeforeScroll(*this);
    const size_t gone = view_[static_cast<size_t>(cur_)];
    // Its size is read through the row's offset, so this has to come before the erase.
    dropRowValues(rows_[gone]);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(gone));
    compactValues();
    rebuildView();
    if (view_.empty()) {
        cur_ = -1;
        bof_ = eof_ = true;
    } else {
        // The cursor keeps its position, so the following row becomes current. Deleting the last
        // of three gives min(2, 1) = 1, the new last row.
        cur_ = std::min(cur_, static_cast<int>(view_.size()) - 1);
        bof_ = eof_ = false;
    }
    calculate();
    notify(TDataEvent::DataSetChange);
    if (AfterScroll) AfterScroll(*this);
}

// Discards any edit in progress but keeps the fields and their columns, so new rows can be
// inserted afterwards.
void TDataSet::EmptyDataSet() {
    checkActive();
    editRow_.reset();
    state_ = TDataSetState::Browse;
    clearRows();
    cur_ = -1;
    bof_ = eof_ = true;
    notify(TDataEvent::DataSetChange);
}

// ---------------------------------------------------------------- packets and updates

DataPacket TDataSet::ToPacket() const {
    // Built from the stored rows: changes not yet posted are absent, and calculated fields are
    // left out of both definitions and rows.
    DataPacket p;
    std::vector<size_t> cols;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const TField& f = *fields_[i];
        if (f.IsCalculated()) continue;
        p.fields.push_back({f.FieldName, f.DataType, f.Size, f.Required});
        cols.push_back(i);
    }
    p.rows.reserve(rows_.size());
    std::vector<rtl::Variant> all, values;
    for (const Row& r : rows_) {
        rowValues(r, all);
        values.clear();
        for (size_t c : cols)
            values.push_back(std::move(all[c]));
        p.rows.push_back(values);
    }
    return p;
}

// Follows the order of rows_, not of posting: a row inserted before another comes first even if it
// was posted later. Calculated fields are Null.
std::vector<std::pair<TBookmark, std::vector<rtl::Variant>>> TDataSet::insertedRows() const {
    std::vector<std::pair<TBookmark, std::vector<rtl::Variant>>> out;
    for (const Row& r : rows_)
        if (r.status == TUpdateStatus::Inserted) {
            std::vector<rtl::Variant> values;
            rowValues(r, values);
            out.emplace_back(TBookmark{r.id}, std::move(values));
        }
    return out;
}

// Deleted rows are not counted, since Delete removes them from rows_ altogether.
int TDataSet::updateCount() const {
    return static_cast<int>(std::count_if(
        rows_.begin(), rows_.end(), [](const Row& r) { return r.status != TUpdateStatus::Unmodified; }));
}

void TDataSet::clearUpdateStatus() {
    for (Row& r : rows_)
        r.status = TUpdateStatus::Unmodified;
}

void TDataSet::dropInsertedRows() {
    checkBrowse();
    // The bytes are counted in a separate pass first, because remove_if overwrites the rows it
    // drops.
    for (const Row& r : rows_)
        if (r.status == TUpdateStatus::Inserted) dropRowValues(r);
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [](const Row& r) { return r.status == TUpdateStatus::Inserted; }),
                rows_.end());
    compactValues();
    rebuildView();
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    calculate();
    notify(TDataEvent::DataSetChange);
}

TUpdateStatus TDataSet::currentUpdateStatus() const {
    // The new row is not in rows_ yet, and currentRow() would answer for the row the cursor was on
    // before.
    if (state_ == TDataSetState::Insert) return TUpdateStatus::Inserted;
    const Row* r = currentRow();
    return r ? r->status : TUpdateStatus::Unmodified;
}

} // namespace data
