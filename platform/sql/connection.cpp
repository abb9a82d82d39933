/*
 * Runs statements for the program over a driver that is created by name and owned by the
 * connection. SQL given to the connection's query, execute and script methods first passes through
 * the conditional-text filter for the connected driver, then goes to that driver. Transactions are
 * counted in a level shared by the start, commit and rollback methods: level 0 means none, the
 * first start opens a real transaction, and deeper ones are savepoints named after the level.
 * Connect must come before any statement; disconnecting rolls back what is still open. The
 * streaming default and the value-type helper serve drivers and receivers that deal with rows one
 * by one.
 */
#include "platform/sql/connection.h"

#include <climits>

#include "platform/data/dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/sql/sql_text.h"

namespace sql {

std::unique_ptr<Driver> CreateSqliteDriver();
std::unique_ptr<Driver> CreatePgDriver();

std::unique_ptr<Driver> CreateDriver(const std::string& driverName) {
    // Blanks and letter case do not matter: " sqlite " selects SQLITE. The error message shows the
    // name as it was given.
    std::string name = rtl::UpperCase(rtl::Trim(driverName));
    if (name == "SQLITE") return CreateSqliteDriver();
    if (name == "PG") return CreatePgDriver();
    throw rtl::EDatabaseError("Controlador de base de datos desconocido: '" + driverName + "'");
}

// For PG, "SELECT 1{IF PG} FOR UPDATE{fi}" becomes "SELECT 1 FOR UPDATE"; for SQLITE it becomes
// "SELECT 1". Text without a brace is returned unchanged at once.
std::string ApplyConditionalText(const std::string& sql, const std::string& driverName) {
    if (sql.find('{') == std::string::npos) return sql;
    std::string out;
    out.reserve(sql.size());
    size_t i = 0;
    while (i < sql.size()) {
        const size_t start = i;
        // The skip moves i past a whole quoted literal, which is copied untouched, so a "{IF "
        // inside a string value is not taken for a condition.
        if (SkipQuotedLiteral(sql, i)) {
            out.append(sql, start, i - start);
            continue;
        }
        char c = sql[i];
        if (c == '{' && rtl::SameText(std::string_view(sql).substr(i, 4), "{IF ")) {
            size_t close = sql.find('}', i);
            if (close == std::string::npos)
                throw rtl::EDatabaseError("Texto condicional sin cerrar: " + sql.substr(i));
            std::string name = rtl::Trim(sql.substr(i + 4, close - i - 4));
            size_t fi = std::string::npos;
            // The first "{fi}" after the opening ends the block, so blocks do not nest, and the
            // kept text is not searched again.
            for (size_t k = close + 1; k + 4 <= sql.size(); ++k)
                if (rtl::SameText(std::string_view(sql).substr(k, 4), "{FI}")) {
                    fi = k;
                    break;
                }
            if (fi == std::string::npos)
                throw rtl::EDatabaseError("Texto condicional sin {fi}: " + sql.substr(i));
            if (rtl::SameText(name, driverName)) out.append(sql, close + 1, fi - close - 1);
            i = fi + 4;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

TConnection::TConnection(std::string name) : Name(std::move(name)) {}

TConnection::~TConnection() {
    // A destructor must not throw, so a failure while closing is dropped.
    try {
        Disconnect();
    } catch (...) {
    }
}

std::string TConnection::DriverName() const {
    return driver_ ? driver_->Name() : driverName_;
}

void TConnection::SetDriverName(const std::string& driverName) {
    driverName_ = rtl::UpperCase(rtl::Trim(driverName));
}

void TConnection::Connect(const ConnectionSettings& settings) {
    Disconnect();
    driverName_ = rtl::UpperCase(rtl::Trim(settings.driver));
    // The new driver stays local until it has connected: after a failure driver_ is empty and the
    // connection reads as not connected, the earlier one being closed already.
    auto d = CreateDriver(settings.driver);
    d->Connect(settings);
    driver_ = std::move(d);
    level_ = 0;
    readOnly_ = false;
    // Comes before AfterConnect, so the hook already runs in read-only mode.
    if (settings.readOnly) SetReadOnly(true);
    if (AfterConnect) AfterConnect(*this);
}

void TConnection::Disconnect() {
    if (!driver_) return;
    // One ROLLBACK ends the transaction with all its savepoints, whatever the level. Its failure
    // is ignored, since closing the connection follows anyway.
    if (level_ > 0) {
        try {
            driver_->ExecScript("ROLLBACK");
        } catch (...) {
        }
    }
    level_ = 0;
    driver_->Disconnect();
    driver_.reset();
}

bool TConnection::Connected() const {
    return driver_ && driver_->Connected();
}

void TConnection::Interrupt() {
    if (driver_) driver_->Interrupt();
}

Driver& TConnection::driver() const {
    if (!driver_) data::DatabaseError("No hay conexión con la base de datos", Name);
    return *driver_;
}

int64_t TConnection::ExecSQL(const std::string& sql, const data::TParams& params) {
    Driver& d = driver();
    return d.Execute(ApplyConditionalText(sql, d.Name()), params);
}

data::DataPacket TConnection::Query(const std::string& sql, const data::TParams& params) {
    Driver& d = driver();
    return d.Query(ApplyConditionalText(sql, d.Name()), params);
}

data::DataPacket Driver::QueryBetween(const std::vector<std::string>& before, const std::string& sql,
                                      const data::TParams& params, const std::vector<std::string>& after) {
    for (const std::string& s : before)
        ExecScript(s);
    data::DataPacket packet = Query(sql, params);
    for (const std::string& s : after)
        ExecScript(s);
    return packet;
}

std::vector<data::FieldDef> Driver::QueryStream(const std::vector<std::string>& before, const std::string& sql,
                                               const data::TParams& params, const std::vector<std::string>& after,
                                               RowReceiver& receiver) {
    const data::DataPacket packet = QueryBetween(before, sql, params, after);
    receiver.Fields(packet.fields);
    // One vector is reused for all rows, so a receiver must copy what it wants to keep after Row
    // returns.
    std::vector<rtl::Variant> row;
    for (size_t i = 0; i < packet.rows.size(); ++i) {
        packet.rows.buffer().decode(packet.rows.offset(i), row);
        // Here stopping only ends the handing over: the query and the statements of `after` have
        // already run.
        if (!receiver.Row(row)) break;
    }
    return packet.fields;
}

std::vector<data::FieldDef> TConnection::QueryStream(const std::vector<std::string>& before, const std::string& sql,
                                                    const data::TParams& params,
                                                    const std::vector<std::string>& after, RowReceiver& receiver) {
    Driver& d = driver();
    return d.QueryStream(before, ApplyConditionalText(sql, d.Name()), params, after, receiver);
}

void ValueKinds::See(const rtl::Variant& v) {
    switch (v.Type()) {
    case rtl::VarType::String:
        text_ = true;
        break;
    case rtl::VarType::Blob:
        blob_ = true;
        break;
    case rtl::VarType::Double:
        real_ = true;
        break;
    case rtl::VarType::Int64:
        integer_ = true;
        // 3000000000 does not fit in 32 bits and marks the column wide; nulls and other kinds of
        // value leave no mark.
        if (v.AsInt64() < INT_MIN || v.AsInt64() > INT_MAX) wide_ = true;
        break;
    default:
        break;
    }
}

data::TFieldType ValueKinds::Type() const {
    using T = data::TFieldType;
    // The values 1 and 2.5 give Float, 1 and "a" give String, 1 and 3000000000 give LargeInt.
    return text_ ? T::String : blob_ ? T::Blob : real_ ? T::Float : integer_ ? (wide_ ? T::LargeInt : T::Integer) : T::Float;
}

void ValueKinds::Convert(rtl::Variant& v, data::TFieldType type) {
    using T = data::TFieldType;
    if (v.IsEmptyOrNull()) return;
    if (type == T::String && !v.IsString())
        v = rtl::Variant(v.Type() == rtl::VarType::Blob ? v.AsBlob() : v.AsString());
    else if (type == T::Float)
        v = rtl::Variant(v.AsDouble());
    else if (type == T::Integer)
        v = rtl::Variant(static_cast<int>(v.AsInt64()));
}

data::DataPacket TConnection::QueryBetween(const std::vector<std::string>& before, const std::string& sql,
                                           const data::TParams& params, const std::vector<std::string>& after) {
    Driver& d = driver();
    return d.QueryBetween(before, ApplyConditionalText(sql, d.Name()), params, after);
}

void TConnection::ExecScript(const std::string& script) {
    Driver& d = driver();
    d.ExecScript(ApplyConditionalText(script, d.Name()));
}

std::unique_ptr<BulkWriter> TConnection::OpenBulkWriter(const std::string& table,
                                                        const std::vector<std::string>& columns) {
    return driver().OpenBulkWriter(table, columns);
}

int64_t TConnection::BulkInsert(const std::string& table, const std::vector<std::string>& columns,
                                const std::vector<std::vector<rtl::Variant>>& rows) {
    // Returns before asking for a writer, so an empty list works even without a connection.
    if (rows.empty()) return 0;
    auto writer = OpenBulkWriter(table, columns);
    for (const auto& row : rows)
        writer->Add(row);
    // If an Add raises, Finish is not reached and the writer is dropped. No transaction is started
    // here; a caller that wants all or nothing opens one.
    return writer->Finish();
}

void TConnection::StartTransaction() {
    Driver& d = driver();
    if (level_ == 0)
        d.ExecScript("BEGIN");
    else
        d.ExecScript("SAVEPOINT tolvex_sp" + std::to_string(level_));
    // Counted only after the statement succeeded, so a failed start leaves the level right. Three
    // starts in a row run BEGIN, then savepoints 1 and 2, and end at level 3.
    ++level_;
}

void TConnection::StartWriteTransaction() {
    Driver& d = driver();
    // The outer transaction has already settled how it locks, so a nested start is an ordinary
    // savepoint.
    if (level_ > 0) return StartTransaction();
    d.ExecScript(d.BeginWriteStatement());
    ++level_;
}

void TConnection::Commit() {
    if (level_ == 0) return;
    Driver& d = driver();
    // Lowered first so that the number matches the savepoint opened at this level: from level 2 it
    // drops to 1 and releases savepoint 1.
    --level_;
    if (level_ == 0) {
        try {
            d.ExecScript("COMMIT");
        } catch (...) {
            // A failed COMMIT can leave the engine's transaction open while the level already says
            // 0; the ROLLBACK brings both together. Its own failure is swallowed so that the
            // caller gets the COMMIT's error.
            try {
                d.ExecScript("ROLLBACK");
            } catch (...) {
            }
            throw;
        }
    } else {
        d.ExecScript("RELEASE SAVEPOINT tolvex_sp" + std::to_string(level_));
    }
}

void TConnection::Rollback() {
    if (level_ == 0) return;
    Driver& d = driver();
    --level_;
    if (level_ == 0) {
        d.ExecScript("ROLLBACK");
    } else {
        std::string sp = "tolvex_sp" + std::to_string(level_);
        d.ExecScript("ROLLBACK TO SAVEPOINT " + sp);
        // ROLLBACK TO undoes the changes but keeps the savepoint itself, so it must also be
        // released.
        d.ExecScript("RELEASE SAVEPOINT " + sp);
    }
}

std::unique_ptr<TConnection> TConnection::OpenAnother(int busyTimeoutMs) const {
    auto other = std::make_unique<TConnection>(Name);
    // Raises when this connection is not open. The new one starts at level 0: a transaction open
    // here is not carried over.
    other->driver_ = driver().ConnectAnother(busyTimeoutMs);
    other->driverName_ = driverName_;
    if (readOnly_) other->SetReadOnly(true);
    other->AfterConnect = AfterConnect;
    if (other->AfterConnect) other->AfterConnect(*other);
    return other;
}

void TConnection::SetReadOnly(bool readOnly) {
    // The driver goes first, so that readOnly_ keeps its old value if the change fails.
    driver().SetReadOnly(readOnly);
    readOnly_ = readOnly;
}

} // namespace sql
