#pragma once
// The connection on which the providers run the statements that clients send. What a provider may
// read is decided by the database, not by looking at the statement text:
//
// SQLite: a connection of its own with an authorizer that allows reading only: no write, no schema
// change, no pragma, no attach, no transaction, and only the SQL functions that the program's
// statements use (fts3_tokenizer() is off as well). The users' secrets (GN_USUAR.HAS_CLAV) and the
// sessions table are never readable. Every table with a company column (COD_EMPR) is shadowed by a
// temporary view of this connection that keeps the rows of the call's company; the authorizer
// refuses a read of such a table other than through its view (main.BI_EMPLE, for instance).
//
// Each statement runs on a connection of its own while it runs, from a few the reader keeps, so
// that one session's long statement does not hold the others; one session runs at most
// kReaderConnectionsPerSession statements at once, and its others wait behind its own, never
// another session's. A statement whose caller is gone is stopped at once.
//
// PostgreSQL: a login role of least privilege, made by the server for its schema, with SELECT on
// the schema's tables (on GN_USUAR every column but HAS_CLAV; nothing on the sessions table) and
// row-level security on the company tables: a row is visible only when its company is that of the
// session whose token digest the call sets in "tolvex.sesion" (a function owned by the server
// reads it from the sessions table, which the role cannot read). Each call runs in a read-only
// transaction that is rolled back, and the session-level advisory locks that its statement took are
// released with it, so a connection goes back to the pool as it came. The schema's preparation is
// done by one server at a time, under a lock of the sessions table that the role cannot take, waited
// for as long as a statement may run.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/data/data_packet.h"
#include "platform/data/params.h"
#include "server/pool.h"
#include "server/schema.h"
#include "server/settings.h"

namespace sql {
class TConnection;
class RowReceiver;
}

namespace server {

inline constexpr const char* kSessionsTable = "GN_SESIO";

// PostgreSQL: the name of the providers' role of the connection's schema, as an SQL expression (one
// role per database and schema, its name made of letters and hexadecimal digits).
inline constexpr const char* kReaderRoleNameSql =
    "'tolvex_lector_' || substr(md5(current_database() || '.' || current_schema()), 1, 16)";

// The failure of a call whose connection to the database was lost or cannot be made; the
// database's own words follow in parentheses. The server goes on, and connects again at the next
// call.
inline constexpr const char* kDatabaseDown =
    "No hay comunicación con la base de datos del servidor de aplicaciones: inténtelo de nuevo en unos minutos";
std::string DatabaseDownText(const std::string& detail);

// A table whose rows belong to one company: it has a COD_EMPR column (the sessions table aside).
bool IsCompanyTable(const TableDef& table);

// The failure of a call whose session the database found ended, expired or without permission.
inline constexpr const char* kSessionNotInForce = "tolvex: sesion no vigente";

// How many connections one server's providers run on at most: as many statements at once; and how
// many of them one session's statements take at once.
inline constexpr int kReaderConnections = 8;
inline constexpr int kReaderConnectionsPerSession = 2;

// A call whose caller tells whether it has gone away (its client cancelled it or disconnected).
using CallerGone = std::function<bool()>;

class ProviderReader {
public:
    explicit ProviderReader(ServerSettings settings, int connections = kReaderConnections);
    ~ProviderReader();
    ProviderReader(const ProviderReader&) = delete;
    ProviderReader& operator=(const ProviderReader&) = delete;

    // Prepares the database once (PostgreSQL: the role, its grants, the policies) through the
    // server's own connection and makes the first connection; the others are made as calls need
    // them, up to `connections`.
    void Connect(sql::TConnection& owner);
    bool Connected() const;

    // Runs a client's statement for a session on a connection of its own while it runs:
    // `sessionDigest` names the session, `company` its current company (0: none, so no company row
    // is visible). A statement the database refuses raises rtl::EDatabaseError; so does a lost
    // database, with DatabaseDownText, once a new connection was tried.
    // With `validAt` (PostgreSQL; a date-time as IsoDateTimeText writes it) the database checks in
    // the same round trip, before the statement, that the session is in force at that time with the
    // program's permission; when it is not, the statement does not run and the call raises
    // rtl::EDatabaseError with kSessionNotInForce. When `gone` is given, it is asked every few
    // hundredths of a second while the statement runs, and a statement whose caller is gone is
    // interrupted (and raises).
    data::DataPacket Query(const std::string& sessionDigest, int company, const std::string& statement,
                           const data::TParams& params, const std::string& validAt = {},
                           const CallerGone& gone = {});
    // The same, handing the rows to `receiver` as the database produces them (see sql::RowReceiver);
    // returns the fields with the types of their values.
    std::vector<data::FieldDef> Stream(const std::string& sessionDigest, int company, const std::string& statement,
                                       const data::TParams& params, sql::RowReceiver& receiver,
                                       const std::string& validAt = {}, const CallerGone& gone = {});

    class Impl;

private:
    std::unique_ptr<Impl> make() const;
    Pool<Impl>& pool() const;
    // The statements whose callers may go away, asked by a thread of their own.
    class Watch;
    void watch();

    std::mutex watchMutex_;
    std::condition_variable watchWake_;
    std::map<uint64_t, std::pair<const CallerGone*, Impl*>> watched_;
    uint64_t nextWatch_ = 0;
    bool stopping_ = false;
    std::thread watcher_;

    ServerSettings settings_;
    int size_;
    bool pg_ = false;
    std::string role_, password_; // PostgreSQL: the role of least privilege, in memory only
    mutable std::mutex mutex_;    // the preparation
    std::unique_ptr<Pool<Impl>> pool_;
};

} // namespace server
