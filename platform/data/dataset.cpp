// The dataset itself: its data links, its fields, the values of its rows and of the current row,
// opening from a data packet and closing.
#include "platform/data/dataset.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace data {

namespace {
// Converts the value to the kind the field keeps, then cuts a string to the field's Size. The
// length is counted in UTF-8 characters, not bytes: with Size 3, "año1" is kept as "año" although
// that takes four bytes. Memo fields and fields with Size 0 keep the whole text.
rtl::Variant fitToField(const TField& field, const rtl::Variant& value) {
    rtl::Variant v = ConvertToFieldType(value, field.DataType);
    if (field.Size > 0 && v.IsString() && field.DataType != TFieldType::Memo) {
        const std::string& s = v.AsBlob();
        if (rtl::Utf8Length(s) > field.Size) return rtl::Variant(rtl::Utf8Left(s, field.Size));
    }
    return v;
}
} // namespace

TDataSet::TDataSet(std::string name) : Name(std::move(name)) {}

TDataSet::~TDataSet() = default;

void DatabaseError(const std::string& message, const std::string& componentName) {
    throw rtl::EDatabaseError(componentName.empty() ? message : componentName + ": " + message);
}

void TDataSet::databaseError(const std::string& message) const {
    DatabaseError(message, Name);
}

void TDataSet::checkActive() const {
    if (!Active()) databaseError("No se puede realizar esta operación con el conjunto de datos cerrado");
}

void TDataSet::notify(TDataEvent event) {
    if (disableCount_ > 0) return;
    // The loop runs over a copy because a listener may add or remove links while it is being
    // called, which would invalidate iterators into links_. A link removed during the round is
    // therefore still called for this event.
    auto links = links_;
    for (auto& [id, fn] : links)
        if (fn) fn(*this, event);
}

void TDataSet::EnableControls() {
    // Calls nest: after two DisableControls only the second EnableControls notifies. Events raised
    // in between are not replayed, and a call with the count already at zero does nothing.
    if (disableCount_ > 0 && --disableCount_ == 0) notify(TDataEvent::DataSetChange);
}

int TDataSet::AddDataLink(std::function<void(TDataSet&, TDataEvent)> listener) {
    links_.emplace_back(nextLinkId_, std::move(listener));
    // Ids only grow, so the id of a removed link is never given to another listener.
    return nextLinkId_++;
}

void TDataSet::RemoveDataLink(int id) {
    links_.erase(std::remove_if(links_.begin(), links_.end(), [&](auto& l) { return l.first == id; }),
                 links_.end());
}

// ---------------------------------------------------------------- fields

TField& TDataSet::Fields(int index) const {
    rtl::CheckListIndex(index, FieldCount());
    return *fields_[static_cast<size_t>(index)];
}

TField* TDataSet::FindField(const std::string& name) const {
    for (auto& f : fields_)
        if (rtl::SameText(f->FieldName, name)) return f.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const std::string& name) const {
    TField* f = FindField(name);
    if (!f) databaseError("No se encontró el campo '" + name + "'");
    return *f;
}

TField& TDataSet::AddField(const std::string& name, TFieldType type, int size,
                           const std::string& displayLabel, const std::string& displayFormat,
                           TFieldKind kind) {
    // column_ is built at open with one entry per field, so the list of fields must not change
    // while the dataset is active.
    if (Active()) databaseError("No se puede realizar esta operación con el conjunto de datos abierto");
    if (FindField(name)) databaseError("Nombre de campo repetido '" + name + "'");
    auto f = std::make_unique<TField>(this, name, type, size, kind);
    f->SetDisplayLabel(displayLabel);
    f->DisplayFormat = displayFormat;
    if (type == TFieldType::AutoInc) f->ReadOnly = true;
    f->index_ = static_cast<int>(fields_.size());
    fields_.push_back(std::move(f));
    // From now on loadPacket matches the declared fields to the packet by name instead of creating
    // fields from it, and Close keeps them.
    persistentFields_ = true;
    return *fields_.back();
}

void TDataSet::ClearFields() {
    if (Active()) databaseError("No se puede realizar esta operación con el conjunto de datos abierto");
    fields_.clear();
    persistentFields_ = false;
}

// Goes from cur_ through view_ to rows_: with view_ {0, 4} and cur_ 1 the row is rows_[4]. The
// pointer lasts only until rows_ is changed; null means there is no current row.
const TDataSet::Row* TDataSet::currentRow() const {
    if (cur_ < 0 || cur_ >= static_cast<int>(view_.size())) return nullptr;
    return &rows_[view_[static_cast<size_t>(cur_)]];
}

TDataSet::Row* TDataSet::currentRowMutable() {
    return const_cast<Row*>(currentRow());
}

// ---------------------------------------------------------------- row values

void TDataSet::rowValues(const Row& row, std::vector<rtl::Variant>& out) const {
    // Kept between calls to reuse its memory when many rows are read in turn. Its values are moved
    // out below, so no two fields may share a column.
    thread_local std::vector<rtl::Variant> columns;
    values_.decode(row.at, columns);
    out.assign(fields_.size(), rtl::Variant::Null());
    for (size_t f = 0; f < fields_.size(); ++f) {
        const int c = column_[f];
        // A row may hold fewer columns than the packet defines; the fields beyond its end stay
        // Null, as calculated fields do.
        if (c >= 0 && static_cast<size_t>(c) < columns.size()) out[f] = std::move(columns[static_cast<size_t>(c)]);
    }
}

rtl::Variant TDataSet::rowValue(const Row& row, int field) const {
    const int c = field >= 0 && field < static_cast<int>(column_.size()) ? column_[static_cast<size_t>(field)] : -1;
    return c < 0 ? rtl::Variant::Null() : values_.value(row.at, static_cast<size_t>(c));
}

// Appends the row's values and never overwrites the old ones, so the caller must put the returned
// offset in the row. It starts from the replaced row's columns: with packet columns A, B, C and
// declared fields C and A, column_ is {2, 0} and B passes through an edit unchanged.
uint64_t TDataSet::storeRow(const std::vector<rtl::Variant>& fieldValues, const Row* replacing) {
    std::vector<rtl::Variant> columns;
    if (replacing) values_.decode(replacing->at, columns);
    columns.resize(std::max(columns.size(), columns_), rtl::Variant::Null());
    for (size_t f = 0; f < fields_.size() && f < fieldValues.size(); ++f)
        if (column_[f] >= 0) columns[static_cast<size_t>(column_[f])] = fieldValues[f];
    // The old bytes stay in the buffer and are only counted; compactValues reclaims them later.
    if (replacing) garbage_ += values_.rowSize(replacing->at);
    return values_.append(columns);
}

void TDataSet::dropRowValues(const Row& row) {
    garbage_ += values_.rowSize(row.at);
}

void TDataSet::compactValues() {
    constexpr size_t kSmall = 1 << 20;
    // Copying the buffer has to be worth it: at least 1 MiB must be unused, and at least half of
    // the total. With 8 MiB in use, 3 MiB of garbage is left alone and 4 MiB triggers the copy.
    if (garbage_ < kSmall || garbage_ * 2 < values_.bytes()) return;
    std::vector<uint64_t> at;
    at.reserve(rows_.size());
    for (const Row& r : rows_)
        at.push_back(r.at);
    // The offsets go in by row order and come back as the places in the new buffer, so each one
    // must be written back to the same row before anything reads values_.
    values_ = values_.compacted(at);
    for (size_t i = 0; i < rows_.size(); ++i)
        rows_[i].at = at[i];
    garbage_ = 0;
}

// Both id and offset are compared: an edited row keeps its id but moves to a new offset, and after
// compaction another row may sit at an old offset. No row counts as id 0, which no real row has
// since ids start at 1, and forgetCurrent's -1 matches neither.
bool TDataSet::holds(const Row* row) const {
    return currentId_ == (row ? row->id : 0) && currentAt_ == (row ? row->at : 0) &&
           current_.size() == fields_.size();
}

void TDataSet::holdCurrent(const Row* row) const {
    if (holds(row)) return;
    const int64_t id = row ? row->id : 0;
    const uint64_t at = row ? row->at : 0;
    current_.resize(fields_.size());
    // Clearing the marks is what discards the previous row; the old values may remain in current_
    // but are not returned until they are read again.
    currentRead_.assign(fields_.size(), 0);
    currentPos_.clear();
    currentId_ = id;
    currentAt_ = at;
}

const rtl::Variant& TDataSet::currentValue(size_t field) const {
    return currentValue(field, currentRow());
}

// Decodes a field on its first read and returns the held value after that. The reference points
// into current_, so it must not be kept across a move to another row.
const rtl::Variant& TDataSet::currentValue(size_t field, const Row* row) const {
    holdCurrent(row);
    if (!currentRead_[field]) {
        const int c = column_[field];
        // Column starts are looked up only as far as needed: a first read of column 4 finds
        // columns 0 to 4, and a later read of column 2 uses what is there.
        if (c >= 0 && row && currentPos_.size() <= static_cast<size_t>(c))
            values_.positions(row->at, currentPos_, static_cast<size_t>(c) + 1);
        current_[field] = c >= 0 && row && static_cast<size_t>(c) < currentPos_.size()
                              ? values_.valueAt(row->at, currentPos_[static_cast<size_t>(c)])
                              : rtl::Variant::Null();
        currentRead_[field] = 1;
    }
    return current_[field];
}

const std::vector<rtl::Variant>& TDataSet::currentValues() const {
    for (size_t f = 0; f < fields_.size(); ++f)
        currentValue(f);
    return current_;
}

// Releases the memory as well as the contents. nextId_ is left alone, so a bookmark taken before a
// reopen cannot match a new row, and column_ stays, so rows can still be added after EmptyDataSet.
void TDataSet::clearRows() {
    rows_.clear();
    rows_.shrink_to_fit();
    view_.clear();
    view_.shrink_to_fit();
    values_.clear();
    garbage_ = 0;
    current_.clear();
    currentRead_.clear();
    currentPos_.clear();
    forgetCurrent();
}

const rtl::Variant& TDataSet::fieldValue(int fieldIndex) const {
    static const rtl::Variant null = rtl::Variant::Null();
    if (fieldIndex < 0) return null;
    const auto f = static_cast<size_t>(fieldIndex);
    // While a row is edited or inserted its own copy answers, so reads see values that are not
    // posted yet.
    if (editRow_) return f < editRow_->values.size() ? editRow_->values[f] : null;
    const Row* row = currentRow();
    if (!row || f >= fields_.size()) return null;
    // With calculation on first read, this is where the handler finally runs, which is why a const
    // read has to cast const away.
    if (calcPending_ && fields_[f]->IsCalculated()) const_cast<TDataSet*>(this)->runCalcFields();
    return currentValue(f, row);
}

// The state decides where the value goes: into current_ while OnCalcFields runs, into the edit row
// in Edit and Insert. Stored rows are not touched here; Post writes them. In any other state it
// raises.
void TDataSet::setFieldValue(TField& field, const rtl::Variant& value) {
    int index = field.Index();
    if (index < 0) databaseError("No se encontró el campo '" + field.FieldName + "'");
    std::vector<rtl::Variant>* row = nullptr;
    if (state_ == TDataSetState::CalcFields) {
        if (!field.IsCalculated()) databaseError("El campo '" + field.DisplayLabel() + "' no se puede modificar");
        // Without a current row there is nothing to calculate into, so the assignment is dropped
        // without an error.
        if (!currentRow()) return;
        holdCurrent();
        row = &current_;
    } else if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) {
        if (field.ReadOnly && !field.IsCalculated())
            databaseError("El campo '" + field.DisplayLabel() + "' no se puede modificar");
        row = &editRow_->values;
        modified_ = true;
    } else {
        databaseError("El conjunto de datos no está en edición ni en inserción");
    }
    (*row)[static_cast<size_t>(index)] = fitToField(field, value);
    // A calculated field has no column, so without this mark the next read would replace the value
    // just set with Null.
    if (row == &current_) currentRead_[static_cast<size_t>(index)] = 1;
}

// ---------------------------------------------------------------- open and close

void TDataSet::openImpl(const std::function<DataPacket()>& fetch) {
    if (Active()) return;
    if (BeforeOpen) BeforeOpen(*this);
    // From here Active() is true, so an Open called again during the fetch returns at once and the
    // fields cannot be redeclared.
    state_ = TDataSetState::Opening;
    try {
        loadPacket(fetch());
    } catch (...) {
        // A failed open ends as if closed, and the exception goes on to the caller. Neither
        // listeners nor AfterOpen hear of it.
        state_ = TDataSetState::Inactive;
        clearRows();
        if (!persistentFields_) fields_.clear();
        throw;
    }
    state_ = TDataSetState::Browse;
    rebuildView();
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    // The cursor and the calculated fields are dealt with before listeners and events run, since
    // those may read the current row.
    calculate();
    notify(TDataEvent::ActiveChange);
    if (AfterOpen) AfterOpen(*this);
    if (AfterScroll) AfterScroll(*this);
}

void TDataSet::Open() {
    openImpl([this] { return fetchPacket(); });
}

void TDataSet::openWithPacket(const DataPacket& packet) {
    // Hands over a copy, because loadPacket takes the rows out of the packet it receives; the
    // caller's packet stays whole.
    openImpl([&packet] { return packet; });
}

void TDataSet::loadPacket(DataPacket&& packet) {
    std::vector<int> column; // packet column of each field, -1 for none
    if (!persistentFields_) {
        fields_.clear();
        for (const auto& def : packet.fields) {
            auto f = std::make_unique<TField>(this, def.name, def.type, def.size, TFieldKind::Data);
            f->Required = def.required;
            if (def.type == TFieldType::AutoInc) f->ReadOnly = true;
            f->index_ = static_cast<int>(fields_.size());
            fields_.push_back(std::move(f));
            // Fields made from the packet follow its order, so field i is column i.
            column.push_back(static_cast<int>(column.size()));
        }
    } else {
        for (auto& f : fields_) {
            int col = -1;
            if (!f->IsCalculated()) {
                for (size_t i = 0; i < packet.fields.size(); ++i)
                    if (rtl::SameText(packet.fields[i].name, f->FieldName)) {
                        col = static_cast<int>(i);
                        break;
                    }
                // Raised before the rows and column_ are replaced; openImpl then does the cleaning
                // up.
                if (col < 0) databaseError("No se encontró el campo '" + f->FieldName + "'");
            }
            column.push_back(col);
        }
    }
    calculated_.clear();
    for (size_t f = 0; f < fields_.size(); ++f)
        if (fields_[f]->IsCalculated()) calculated_.push_back(f);
    fieldDefs_ = packet.fields;
    filterExpr_.reset(); // bound to the fields of an earlier open
    // Also forgets the held current row, whose values were read through the old column_.
    clearRows();
    column_ = std::move(column);
    columns_ = packet.fields.size();
    // The packet's values become the dataset's; a row is written anew only when a value needs
    // converting to the kind its field keeps.
    std::vector<uint64_t> offsets;
    values_ = packet.rows.takeBuffer(offsets);
    rows_.reserve(offsets.size());
    // The fields whose column may hold a value of another kind than the one the field keeps (the
    // packet knows its columns' kinds). Rows are looked at only when there is one.
    std::vector<size_t> suspect;
    const std::vector<uint16_t>& columnKinds = values_.columnKinds();
    for (size_t f = 0; f < fields_.size(); ++f) {
        const int c = column_[f];
        if (c < 0) continue;
        if (static_cast<size_t>(c) >= columnKinds.size()) continue;
        uint16_t seen = columnKinds[static_cast<size_t>(c)];
        // Each bit stands for a kind seen in the column, and Null fits any field, so its bit is
        // dropped. If kinds 3 and 5 remain, the mask is 40: the loop tests k = 3, then k = 5
        // unless 3 already made the field suspect, and ends when no bits are left.
        seen &= static_cast<uint16_t>(~(1u << static_cast<unsigned>(rtl::VarType::Null)));
        for (unsigned k = 0; seen; ++k, seen >>= 1)
            if ((seen & 1) && !IsStoredKind(static_cast<rtl::VarType>(k), fields_[f]->DataType)) {
                suspect.push_back(f);
                break;
            }
    }
    std::vector<rtl::VarType> kinds;
    std::vector<rtl::Variant> columns;
    for (uint64_t at : offsets) {
        bool convert = false;
        if (!suspect.empty()) {
            values_.kinds(at, kinds);
            for (size_t i = 0; i < suspect.size() && !convert; ++i) {
                const size_t f = suspect[i];
                const auto c = static_cast<size_t>(column_[f]);
                // A suspect column may still hold fitting values in many rows, so each row's kinds
                // are checked before it is decoded.
                convert = c < kinds.size() && kinds[c] != rtl::VarType::Null &&
                          !IsStoredKind(kinds[c], fields_[f]->DataType);
            }
        }
        if (convert) {
            values_.decode(at, columns);
            bool changed = false;
            for (size_t f = 0; f < fields_.size(); ++f) {
                const int c = column_[f];
                if (c < 0 || static_cast<size_t>(c) >= columns.size()) continue;
                rtl::Variant& v = columns[static_cast<size_t>(c)];
                rtl::Variant converted = ConvertToFieldType(v, fields_[f]->DataType);
                // The kind is compared as well as the value, so a change of kind alone also causes
                // a rewrite.
                if (converted.Type() != v.Type() || converted != v) {
                    v = std::move(converted);
                    changed = true;
                }
            }
            if (changed) {
                // Counted while at still points to the old values; the next line replaces it.
                garbage_ += values_.rowSize(at);
                at = values_.append(columns);
            }
        }
        rows_.push_back({nextId_++, at, TUpdateStatus::Unmodified});
    }
    // Conversion may have left much of the packet's buffer unused.
    compactValues();
}

// Drops an unfinished edit without posting it. Fields created from the packet are destroyed before
// the notification, so a listener must not use a pointer to one of them by then.
void TDataSet::Close() {
    if (!Active()) return;
    calcPending_ = false;
    editRow_.reset();
    state_ = TDataSetState::Inactive;
    clearRows();
    cur_ = -1;
    bof_ = eof_ = true;
    if (!persistentFields_) fields_.clear();
    notify(TDataEvent::ActiveChange);
    if (AfterClose) AfterClose(*this);
}

} // namespace data
