#pragma once
// Database connections. A TConnection runs statements through a driver chosen by name: "SQLITE"
// (libsqlite3, the embedded default) or "PG" (libpq). Statements carry ":NAME" markers bound from a
// data::TParams and may hold conditional text "{IF NAME}...{fi}", kept only for the driver NAME.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/data_packet.h"
#include "platform/data/params.h"

namespace sql {

// The start of the message of a statement that waited the whole busy timeout for another process's
// lock on a SQLite database.
inline constexpr const char* kDatabaseLocked = "La base de datos está bloqueada por otro proceso";

struct ConnectionSettings {
    std::string driver;   // "SQLITE" or "PG" (any letter case)
    std::string database; // SQLite: file path (":memory:" for a private in-memory database); PG: a
                          // libpq connection string ("host=... dbname=...")
    std::string user;     // PG: overrides the user of the connection string when set
    std::string password; // PG: never logged or shown
    int busyTimeoutMs = 30000; // SQLite: how long a statement waits for another writer before failing
    bool readOnly = false;
    bool createMissing = true; // SQLite: create the file when it does not exist (else "not found")
};

// Appends rows to one table in bulk, each value stored as an untyped parameter of that value would
// be: SQLite steps one prepared INSERT bound by position for every row; PostgreSQL gathers the rows
// for COPY (binary when every column's type allows, each value converted to it; else text) and sends
// them with COPY FROM STDIN whenever a good amount is gathered and at Finish. A
// writer is finished (or dropped, losing what it gathered) before its connection closes; table and
// column names are the program's own, never outside input.
class BulkWriter {
public:
    virtual ~BulkWriter() = default;
    // Raises EDatabaseError for a row of the wrong length or one the database refuses (on
    // PostgreSQL possibly at a later Add or at Finish).
    virtual void Add(const std::vector<rtl::Variant>& row) = 0;
    // Writes what is gathered; returns the rows written by this writer.
    virtual int64_t Finish() = 0;
};

// Receives a query's rows one by one, as the engine produces them.
class RowReceiver {
public:
    virtual ~RowReceiver() = default;
    // The columns, before the first row. A column whose type the engine does not declare (SQLite: an
    // expression) comes as TFieldType::Unknown and its values as read: the fields that the query
    // returns at its end give its type, which ValueKinds::Convert gives the values.
    virtual void Fields(const std::vector<data::FieldDef>& fields) = 0;
    // One row; false stops the statement (nothing more is read).
    virtual bool Row(const std::vector<rtl::Variant>& row) = 0;
};

// The type that a column of undeclared type takes from its values: text when any is text, else
// binary, else Float when any is real, else Integer (LargeInt when one passes 32 bits); Float when
// none has a value.
class ValueKinds {
public:
    void See(const rtl::Variant& v);
    data::TFieldType Type() const;
    // A value as a column of that type holds it.
    static void Convert(rtl::Variant& v, data::TFieldType type);

private:
    bool text_ = false, blob_ = false, real_ = false, integer_ = false, wide_ = false;
};

// What a driver implements. Statements reach it with the conditional text already applied.
class Driver {
public:
    virtual ~Driver() = default;
    virtual std::string Name() const = 0;
    virtual void Connect(const ConnectionSettings& settings) = 0;
    virtual void Disconnect() = 0;
    virtual bool Connected() const = 0;
    // Runs one statement; returns the rows affected.
    virtual int64_t Execute(const std::string& sql, const data::TParams& params) = 0;
    // Runs one statement and returns its typed columns and rows.
    virtual data::DataPacket Query(const std::string& sql, const data::TParams& params) = 0;
    // Runs the statements of `before` (one statement each, without parameters), the query and those
    // of `after`, and returns the query's rows; the first failure raises, and what follows it is not
    // run. This default runs them one by one; PostgreSQL sends them together (one round trip), as one
    // implicit transaction unless they open their own, so a failure there also undoes what ran before.
    virtual data::DataPacket QueryBetween(const std::vector<std::string>& before, const std::string& sql,
                                          const data::TParams& params, const std::vector<std::string>& after);
    // The same, handing the rows to `receiver` as they come instead of gathering them (a receiver
    // that stops the rows stops the statement); returns the fields with the types of their values
    // (see RowReceiver). This default gathers them first; SQLite and PostgreSQL hand them on as they
    // are read, so that the memory held is that of a row.
    virtual std::vector<data::FieldDef> QueryStream(const std::vector<std::string>& before, const std::string& sql,
                                                    const data::TParams& params,
                                                    const std::vector<std::string>& after, RowReceiver& receiver);
    // Runs statements separated by ";" without parameters (schema scripts, transaction control).
    virtual void ExecScript(const std::string& script) = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    // The statement that starts a transaction which writes: it takes the engine's write lock at once
    // where the engine would otherwise take it only at the first write (SQLite "BEGIN IMMEDIATE").
    virtual std::string BeginWriteStatement() const { return "BEGIN"; }
    // A new connection to the same database with the same connection settings; busyTimeoutMs >= 0
    // replaces the wait for another writer (SQLite). Raises EDatabaseError when the database cannot
    // be reached twice (a private in-memory SQLite database).
    virtual std::unique_ptr<Driver> ConnectAnother(int busyTimeoutMs) const = 0;
    // Opens a writer that appends rows to a table (see BulkWriter).
    virtual std::unique_ptr<BulkWriter> OpenBulkWriter(const std::string& table,
                                                       const std::vector<std::string>& columns) = 0;
    // The engine's own handle (sqlite3* or PGconn*), for callers that install engine hooks.
    virtual void* NativeHandle() const = 0;
    // Asks the statement that runs on this connection to stop, from another thread: it then fails
    // (SQLite: sqlite3_interrupt, which does nothing when no statement runs; PostgreSQL: a cancel
    // request, which the server may also apply to the statement that follows when it arrives late).
    virtual void Interrupt() {}
};

// Creates the driver of a name; raises EDatabaseError for an unknown one.
std::unique_ptr<Driver> CreateDriver(const std::string& driverName);

// Keeps "{IF NAME}text{fi}" as "text" when NAME is the driver name (letter case ignored) and removes
// it otherwise. Quoted literals are not searched.
std::string ApplyConditionalText(const std::string& sql, const std::string& driverName);

class TConnection {
public:
    explicit TConnection(std::string name = {});
    ~TConnection();
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    std::string Name;

    // "SQLITE" or "PG" once connected; before that the driver of the last settings, in capitals.
    std::string DriverName() const;
    void SetDriverName(const std::string& driverName); // names the driver before connecting
    // Connects (after closing an earlier connection), applies read-only mode when asked, then runs
    // AfterConnect. Failures raise EDatabaseError with the driver's message.
    void Connect(const ConnectionSettings& settings);
    void Disconnect();
    bool Connected() const;
    std::function<void(TConnection&)> AfterConnect;

    int64_t ExecSQL(const std::string& sql, const data::TParams& params = {});
    data::DataPacket Query(const std::string& sql, const data::TParams& params = {});
    // The query between statements that need no transaction bookkeeping here (see Driver::QueryBetween);
    // a transaction they start and end is not counted by TransactionLevel.
    data::DataPacket QueryBetween(const std::vector<std::string>& before, const std::string& sql,
                                  const data::TParams& params, const std::vector<std::string>& after);
    std::vector<data::FieldDef> QueryStream(const std::vector<std::string>& before, const std::string& sql,
                                            const data::TParams& params, const std::vector<std::string>& after,
                                            RowReceiver& receiver);
    void ExecScript(const std::string& script);
    // A bulk writer for the table (see BulkWriter), and the same for a list of rows at once.
    std::unique_ptr<BulkWriter> OpenBulkWriter(const std::string& table, const std::vector<std::string>& columns);
    int64_t BulkInsert(const std::string& table, const std::vector<std::string>& columns,
                       const std::vector<std::vector<rtl::Variant>>& rows);

    // Transactions; a start inside a transaction opens a savepoint, and Commit/Rollback end the
    // innermost level. Commit or Rollback without a transaction do nothing.
    void StartTransaction();
    void Commit();
    void Rollback();
    // A transaction that holds the write lock from its start, so that what it reads stays unchanged
    // until it commits; on SQLite it waits for another writer up to the busy timeout. Inside a
    // transaction it opens a savepoint, as StartTransaction.
    void StartWriteTransaction();
    bool InTransaction() const { return level_ > 0; }
    int TransactionLevel() const { return level_; }

    // Read-only mode: SQLite PRAGMA query_only; PostgreSQL read-only session transactions.
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return readOnly_; }

    Driver& driver() const; // raises EDatabaseError when not connected
    // Driver::Interrupt, from a thread other than the one running the statement; nothing when not
    // connected.
    void Interrupt();

    // A second connection to the same database, with the same settings, read-only mode and
    // AfterConnect (which runs on it): work on it commits or rolls back apart from this one.
    // busyTimeoutMs >= 0 replaces the wait for another writer of the settings.
    std::unique_ptr<TConnection> OpenAnother(int busyTimeoutMs = -1) const;

private:
    std::unique_ptr<Driver> driver_;
    std::string driverName_;
    int level_ = 0;
    bool readOnly_ = false;
};

} // namespace sql
