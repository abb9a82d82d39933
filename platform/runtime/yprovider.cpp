/*
 * Runs providers' statements so that their changes are not kept, and measures statement time.
 * YProvider::GetData chooses the client's text or the query's own statement and passes it to
 * QueryReadOnly. TimedQuery is a separate path whose process-wide sums SetStatementTiming resets
 * and StatementTiming reads.
 */
#include "platform/runtime/yprovider.h"

#include <atomic>
#include <chrono>

#include "platform/data/dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace runtime {

namespace {

std::atomic<bool> timing{false};
std::atomic<int64_t> timedStatements{0}, timedNanoseconds{0};

} // namespace

data::DataPacket TimedQuery(sql::TConnection& connection, const std::string& sql, const data::TParams& params,
                            const std::vector<std::string>& before, const std::vector<std::string>& after) {
    if (!timing.load(std::memory_order_relaxed)) return connection.QueryBetween(before, sql, params, after);
    const auto start = std::chrono::steady_clock::now();
    data::DataPacket packet = connection.QueryBetween(before, sql, params, after);
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    // Reached only when the query returns, so a statement that throws is not counted.
    timedStatements.fetch_add(1, std::memory_order_relaxed);
    timedNanoseconds.fetch_add(ns, std::memory_order_relaxed);
    return packet;
}

void SetStatementTiming(bool on) {
    // The sums are cleared on turning off as well, so read StatementTiming before calling this
    // with false.
    timedStatements = 0;
    timedNanoseconds = 0;
    timing = on;
}

StatementTimes StatementTiming() {
    return {timedStatements.load(), static_cast<double>(timedNanoseconds.load()) * 1e-9};
}

data::DataPacket QueryReadOnly(sql::TConnection& connection, const std::string& sql,
                               const data::TParams& params) {
    if (connection.ReadOnly()) return connection.Query(sql, params);
    const bool pg = connection.DriverName() == "PG";
    connection.StartTransaction();
    // True while the connection's read-only setting still has to be undone.
    bool flagged = false;
    try {
        if (pg) {
            // Also inside a savepoint; rolling the savepoint back restores the caller's mode.
            connection.ExecScript("SET TRANSACTION READ ONLY");
        } else {
            connection.SetReadOnly(true);
            flagged = true;
        }
        data::DataPacket packet = connection.Query(sql, params);
        if (flagged) {
            // Cleared before the call, so that if SetReadOnly throws, the handler below does not
            // repeat it.
            flagged = false;
            connection.SetReadOnly(false);
        }
        connection.Rollback();
        return packet;
    } catch (...) {
        // Each clean-up step swallows its own failure, so the rollback is still tried and the
        // caller gets the original exception.
        try {
            if (flagged) connection.SetReadOnly(false);
        } catch (...) {
        }
        try {
            connection.Rollback();
        } catch (...) {
        }
        throw;
    }
}

sql::TConnection& YProvider::connection() const {
    // Connection also serves when DataSet is set but has no connection of its own.
    sql::TConnection* c = DataSet && DataSet->Connection ? DataSet->Connection : Connection;
    if (!c) data::DatabaseError("El proveedor no tiene conexión", Name);
    return *c;
}

data::DataPacket YProvider::GetData(const std::string& commandText, const data::TParams& params) {
    sql::TConnection& conn = connection();
    // A blank command text falls through to the provider's own statement even when command texts
    // are allowed.
    if (AllowCommandText && !rtl::Trim(commandText).empty()) return QueryReadOnly(conn, commandText, params);

    if (!DataSet || rtl::Trim(DataSet->Text()).empty())
        data::DatabaseError("El proveedor no tiene sentencia", Name);
    // The provider's own statement, with the values the client sent for its parameters' names.
    data::TParams own = DataSet->Params();
    // Names the statement lacks are ignored, and parameters the client did not send keep the
    // query's values. With own parameters A and B, a request of B=5 and C=7 changes only B.
    for (int i = 0; i < params.Count(); ++i) {
        const data::TParam& p = params[i];
        if (own.FindParam(p.Name())) {
            data::TParamGroup group = own.ParamByName(p.Name());
            if (p.DataType() != data::TFieldType::Unknown) group.SetDataType(p.DataType());
            group.SetValue(p.Value());
        }
    }
    return QueryReadOnly(conn, DataSet->Text(), own);
}

} // namespace runtime
