/*
 * Runs a query's statement through its connection and writes cached new rows back as INSERTs.
 * Opening and executing both pass the current text and parameters to the connection, which must be
 * set first or an exception is raised. ApplyUpdates builds one INSERT from the field list and runs
 * it for the pending rows, but leaves them pending. CommitUpdates then clears their status, while
 * CancelUpdates drops them.
 */
#include "platform/sql/query.h"

#include "platform/rtl/exceptions.h"
#include "platform/sql/sql_text.h"

namespace sql {

TConnection& TQuery::connection() const {
    if (!Connection) databaseError("Falta la conexión de la consulta");
    return *Connection;
}

data::DataPacket TQuery::fetchPacket() {
    return connection().Query(Text(), Params());
}

void TQuery::ExecSQL() {
    rowsAffected_ = connection().ExecSQL(Text(), Params());
}

void TQuery::checkModify(data::TUpdateKind kind) {
    if (!CachedUpdates || kind == data::TUpdateKind::Insert) return;
    if (currentUpdateStatus() != data::TUpdateStatus::Inserted)
        databaseError("Las actualizaciones en caché solo admiten registros nuevos");
}

std::string TQuery::updateTable() const {
    std::string table = UpdateTableName.empty() ? FirstFromTable(Text()) : UpdateTableName;
    if (table.empty()) databaseError("No se encuentra la tabla que se actualiza");
    return table;
}

int TQuery::ApplyUpdates(int maxErrors) {
    // Posts a row still being edited, so that it is among the pending rows read next.
    if (Active() && (State() == data::TDataSetState::Edit || State() == data::TDataSetState::Insert)) Post();
    auto pending = insertedRows();
    if (pending.empty()) return 0;
    TConnection& conn = connection();
    const std::string table = updateTable();

    // The columns: every data field but the auto-increment ones, which the database numbers.
    std::vector<int> columns;
    std::string names, markers;
    for (int i = 0; i < FieldCount(); ++i) {
        const data::TField& f = Fields(i);
        if (f.IsCalculated() || f.DataType == data::TFieldType::AutoInc) continue;
        if (!columns.empty()) {
            names += ", ";
            markers += ", ";
        }
        names += f.FieldName;
        // Numbered before the push, so markers start at V1 and match the parameters created below:
        // fields ID (auto-increment), NAME, QTY give columns {1, 2} and "(NAME, QTY) VALUES (:V1,
        // :V2)".
        markers += ":V" + std::to_string(columns.size() + 1);
        columns.push_back(i);
    }
    const std::string statement = "INSERT INTO " + table + " (" + names + ") VALUES (" + markers + ")";

    int errors = 0;
    bool abort = false;
    conn.StartTransaction();
    try {
        for (auto& [bookmark, values] : pending) {
            data::TParams params;
            for (size_t c = 0; c < columns.size(); ++c) {
                const data::TField& f = Fields(columns[c]);
                auto& p = params.CreateParam(f.DataType, "V" + std::to_string(c + 1));
                p.SetValue(values[static_cast<size_t>(columns[c])]);
            }
            // A nested level per row: a failed INSERT undoes just itself, and the rows before it
            // stay in the outer transaction.
            conn.StartTransaction();
            try {
                conn.ExecSQL(statement, params);
                conn.Commit();
            } catch (const rtl::Exception& e) {
                conn.Rollback();
                ++errors;
                data::TReconcileAction action = data::TReconcileAction::Skip;
                if (OnReconcileError) {
                    // Moves to the failed row first, so the handler finds it as the current
                    // record.
                    if (BookmarkValid(bookmark)) GotoBookmark(bookmark);
                    OnReconcileError(*this, e, data::TUpdateKind::Insert, action);
                }
                if (action == data::TReconcileAction::Abort) abort = true;
            }
            // With maxErrors 0 the first failure ends the loop, with 2 the third does; a negative
            // value sets no limit.
            if (abort || (maxErrors >= 0 && errors > maxErrors)) break;
        }
    } catch (...) {
        // Reached also when the handler itself throws; the row's level is already closed by then,
        // so this ends the outer one.
        conn.Rollback();
        throw;
    }
    if (abort || (maxErrors >= 0 && errors > maxErrors))
        conn.Rollback();
    else
        conn.Commit();
    return errors;
}

void TQuery::CommitUpdates() {
    clearUpdateStatus();
}

void TQuery::CancelUpdates() {
    if (Active()) dropInsertedRows();
}

} // namespace sql
