#pragma once
// Datasets in the client-dataset model: everything is fetched at Open and kept in memory, the rows'
// values encoded compactly (see ValueBuffer) and made into rtl::Variant for the current record only;
// navigation, editing, filtering and Locate work on those rows.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/data_packet.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/variant.h"

namespace data {

enum class TDataSetState { Inactive, Browse, Edit, Insert, CalcFields, Filter, Opening };

struct TLocateOptions {
    bool CaseInsensitive = false;
    bool PartialKey = false; // a string key matches a value that starts with it
};

// A position in the rows that survives moves, filters and the editing of other rows.
struct TBookmark {
    int64_t id = -1;
    bool Valid() const { return id >= 0; }
    bool operator==(const TBookmark&) const = default;
};

enum class TUpdateKind { Modify, Insert, Delete };
enum class TUpdateStatus { Unmodified, Modified, Inserted };
enum class TReconcileAction { Skip, Abort, Merge, Correct, Cancel, Refresh };

// What data-aware controls are told (see AddDataLink).
enum class TDataEvent { ActiveChange, DataSetChange, DataSetScroll, RecordChange, StateChange };

// Raises EDatabaseError with the message, prefixed "Name: " when the component has a name.
[[noreturn]] void DatabaseError(const std::string& message, const std::string& componentName = {});

class FilterExpression; // parsed Filter text

class TDataSet {
public:
    explicit TDataSet(std::string name = {});
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    std::string Name; // component name, used in error messages

    // ---- opening
    void Open();
    void Close();
    bool Active() const { return state_ != TDataSetState::Inactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    TDataSetState State() const { return state_; }

    // ---- navigation (over the rows that pass the filter)
    void First();
    void Next();
    void Prior();
    void Last();
    int MoveBy(int distance); // returns the distance moved
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const; // 1-based; 0 without a current row
    void SetRecNo(int recNo);

    // ---- fields
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField& Fields(int index) const; // out of range raises EListError
    // Names compare without case. FieldByName raises EDatabaseError "NAME: Field 'X' not found" (or
    // without "NAME: " when the dataset has no name).
    TField& FieldByName(const std::string& name) const;
    TField* FindField(const std::string& name) const;
    // Definitions of the data columns: those of the last packet, or set before CreateDataSet.
    std::vector<FieldDef>& FieldDefs() { return fieldDefs_; }
    const std::vector<FieldDef>& FieldDefs() const { return fieldDefs_; }
    // Persistent fields declared by the program (while inactive). With any declared field the dataset
    // shows exactly the declared fields; a declared data field must be in the packet. Without declared
    // fields, fields are created from the packet at each open and destroyed at close.
    TField& AddField(const std::string& name, TFieldType type, int size = 0,
                     const std::string& displayLabel = {}, const std::string& displayFormat = {},
                     TFieldKind kind = TFieldKind::Data);
    void ClearFields(); // removes the declared fields (while inactive)

    // ---- search
    // keyFields "A;B"; values: one value, or a variant array with one value per key field. Moves to the
    // first matching row (filter respected) and returns true; leaves the cursor when none matches.
    bool Locate(const std::string& keyFields, const rtl::Variant& values, TLocateOptions options = {});

    // ---- bookmarks
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& bookmark); // raises EDatabaseError "Record not found"
    bool BookmarkValid(const TBookmark& bookmark) const;
    void FreeBookmark(TBookmark& bookmark) { bookmark = TBookmark{}; }

    // ---- controls
    void DisableControls() { ++disableCount_; }
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }
    // A data-aware control's listener; returns an id for RemoveDataLink. Not called while controls
    // are disabled; EnableControls sends one DataSetChange.
    int AddDataLink(std::function<void(TDataSet&, TDataEvent)> listener);
    void RemoveDataLink(int id);

    // ---- editing
    void Edit();
    void Insert(); // a new row before the current one
    void Append(); // a new row at the end
    void Post();   // refuses a null Required field: "Field 'X' must have a value"
    void Cancel();
    void Delete();
    void EmptyDataSet(); // removes every row

    // ---- client-side filter: comparisons (= <> < <= > >=) between fields, quoted strings and
    // numbers, IS [NOT] NULL, AND, OR, NOT and parentheses. A date field compares with a quoted date
    // in the short date format or in ISO form. Null compares false (except IS NULL).
    const std::string& Filter() const { return filterText_; }
    void SetFilter(const std::string& filter); // a bad expression raises EDatabaseError
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool filtered);

    // The data fields and every row (filter ignored).
    DataPacket ToPacket() const;

    // ---- events
    std::function<void(TDataSet&)> BeforeOpen;
    std::function<void(TDataSet&)> AfterOpen;
    std::function<void(TDataSet&)> AfterClose;
    std::function<void(TDataSet&)> BeforeScroll;
    std::function<void(TDataSet&)> AfterScroll;
    // Runs for each row as it becomes current (and after Post), with State() == CalcFields; calculated
    // fields start null. Only runs when the dataset has calculated fields.
    std::function<void(TDataSet&)> OnCalcFields;
    // OnCalcFields runs when a calculated field of the current row is first read rather than at every
    // move: for a handler that only sets the calculated fields, a pass over the rows that reads none
    // of them does none of its work. Off by default.
    bool CalcFieldsWhenRead = false;
    // An update that failed while applying cached updates; Action starts as Skip.
    std::function<void(TDataSet&, const rtl::Exception&, TUpdateKind, TReconcileAction&)> OnReconcileError;

    // Internal: the value of a field in the current row / a row (used by TField).
    const rtl::Variant& fieldValue(int fieldIndex) const;
    void setFieldValue(TField& field, const rtl::Variant& value);

protected:
    // Fetches the packet at Open (called between BeforeOpen and AfterOpen).
    virtual DataPacket fetchPacket() = 0;
    // Called before a row is changed (Edit, Insert/Append, Delete); may refuse by raising.
    virtual void checkModify(TUpdateKind /*kind*/) {}
    // Opens on the given packet without calling fetchPacket (BeforeOpen and AfterOpen still run).
    void openWithPacket(const DataPacket& packet);
    // Rows marked Inserted since the last clearUpdateStatus, in order; one value per field (FieldCount()).
    // A row is identified by its bookmark.
    std::vector<std::pair<TBookmark, std::vector<rtl::Variant>>> insertedRows() const;
    int updateCount() const;
    void clearUpdateStatus();
    void dropInsertedRows();
    // The update status of the current row (Inserted while a new row is being edited).
    TUpdateStatus currentUpdateStatus() const;
    [[noreturn]] void databaseError(const std::string& message) const; // prefixes "Name: "
    void notify(TDataEvent event);

private:
    struct Row {
        int64_t id = 0;
        uint64_t at = 0; // where its values are in values_
        TUpdateStatus status = TUpdateStatus::Unmodified;
    };
    // The row being edited or inserted, one value per field (calculated fields included).
    struct EditRow {
        int64_t id = 0;
        std::vector<rtl::Variant> values;
        TUpdateStatus status = TUpdateStatus::Unmodified;
    };

    std::vector<std::unique_ptr<TField>> fields_;
    bool persistentFields_ = false;
    // The current row's calculated fields wait for their first read (CalcFieldsWhenRead).
    bool calcPending_ = false;
    std::vector<size_t> calculated_; // the calculated fields of this open
    void runCalcFields();
    std::vector<FieldDef> fieldDefs_;
    // The rows' values, one per column of the packet they came from; a calculated field has none.
    ValueBuffer values_;
    size_t columns_ = 0;
    std::vector<int> column_; // the column of each field in values_, -1 for a calculated field
    size_t garbage_ = 0;      // bytes of values_ that no row uses any more
    std::vector<Row> rows_;
    std::vector<size_t> view_; // indices into rows_ that pass the filter
    int cur_ = -1;             // index into view_
    bool bof_ = true;
    bool eof_ = true;
    int64_t nextId_ = 1;
    TDataSetState state_ = TDataSetState::Inactive;
    std::optional<EditRow> editRow_;
    int insertAt_ = -1; // position in view_ for an inserted row (-1: at the end)
    // The current row's values, one per field, each decoded when first asked for (calculated fields
    // are set by OnCalcFields); currentRead_ marks the fields current_ holds, currentPos_ is where
    // the row's first columns start (found as far as the reads went), currentId_ and currentAt_ are
    // the row they belong to and where its values are.
    mutable std::vector<rtl::Variant> current_;
    mutable std::vector<uint8_t> currentRead_;
    mutable std::vector<size_t> currentPos_;
    mutable int64_t currentId_ = -1;
    mutable uint64_t currentAt_ = 0;
    int disableCount_ = 0;
    std::vector<std::pair<int, std::function<void(TDataSet&, TDataEvent)>>> links_;
    int nextLinkId_ = 1;
    std::string filterText_;
    bool filtered_ = false;
    std::shared_ptr<FilterExpression> filterExpr_;
    bool modified_ = false;

    void openImpl(const std::function<DataPacket()>& fetch);
    void loadPacket(DataPacket&& packet);
    void clearRows();
    void rebuildView();
    bool rowPasses(const Row& row, std::vector<rtl::Variant>& scratch) const;
    // A row's values, one per field (Null for calculated fields), and one of them.
    void rowValues(const Row& row, std::vector<rtl::Variant>& out) const;
    rtl::Variant rowValue(const Row& row, int field) const;
    // Writes a row's field values into values_ (keeping the other columns of the row it replaces);
    // returns where they are.
    uint64_t storeRow(const std::vector<rtl::Variant>& fieldValues, const Row* replacing);
    void dropRowValues(const Row& row); // its values are no longer used
    void compactValues();               // when most of values_ is unused
    const std::vector<rtl::Variant>& currentValues() const; // every field of the current row
    const rtl::Variant& currentValue(size_t field) const;    // one, with a current row
    const rtl::Variant& currentValue(size_t field, const Row* row) const; // `row` is the current one
    // current_ belongs to the row (the current one; nothing read when it changes).
    bool holds(const Row* row) const; // the values held are those of `row`
    void holdCurrent(const Row* row) const;
    void holdCurrent() const { holdCurrent(currentRow()); }
    void forgetCurrent() const { currentId_ = -1; }
    void scrollTo(int index); // BeforeScroll, move, AfterScroll
    void calculate();
    void checkActive() const;
    void checkBrowse();
    const Row* currentRow() const;
    Row* currentRowMutable();
    EditRow newRow() const;
    void finishEditing();
    friend class FilterExpression;
};

} // namespace data
