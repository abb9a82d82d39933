#pragma once
// A query on a TConnection: statement lines with ":NAME" parameters, Open (rows fetched into memory),
// ExecSQL, and insert-only cached updates.
#include <cstdint>
#include <string>

#include "platform/data/dataset.h"
#include "platform/data/statement_text.h"
#include "platform/sql/connection.h"

namespace sql {

class TQuery : public data::TDataSet {
public:
    explicit TQuery(std::string name = {}) : data::TDataSet(std::move(name)) {}

    TConnection* Connection = nullptr;

    // The statement as lines and as one text; any change re-parses the parameters (see StatementText).
    rtl::TStringList& SQL() { return statement_.Lines(); }
    std::string Text() const { return statement_.Text(); }
    void SetText(const std::string& text) { statement_.SetText(text); }
    data::TParams& Params() { return statement_.Params(); }
    data::TParamGroup ParamByName(const std::string& name) { return Params().ParamByName(name); }

    // Runs a statement that returns no rows.
    void ExecSQL();
    int64_t RowsAffected() const { return rowsAffected_; }

    // ---- cached updates, insert-only. With CachedUpdates on, appended rows are kept until
    // ApplyUpdates; editing or deleting a fetched row is refused.
    bool CachedUpdates = false;
    // Target table of ApplyUpdates; empty: the first table after FROM in the statement.
    std::string UpdateTableName;
    int ChangeCount() const { return updateCount(); }
    // Inserts the pending rows in one transaction (a savepoint inside an open one), leaving out
    // calculated and auto-increment fields. A failed row counts as an error and is passed to
    // OnReconcileError (Abort stops). With maxErrors >= 0 and more errors than that, everything is
    // rolled back; otherwise the rows that went in are committed. Returns the number of errors. The
    // rows stay pending until CommitUpdates.
    int ApplyUpdates(int maxErrors = -1);
    void CommitUpdates();
    void CancelUpdates(); // drops the pending rows

protected:
    data::DataPacket fetchPacket() override;
    void checkModify(data::TUpdateKind kind) override;

private:
    data::StatementText statement_;
    int64_t rowsAffected_ = 0;
    TConnection& connection() const;
    std::string updateTable() const;
};

} // namespace sql
