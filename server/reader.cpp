#include "server/reader.h"

#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/rtl/exceptions.h"
#include "platform/runtime/yprovider.h"
#include "platform/rtl/sysutils.h"
#include "platform/sql/connection.h"

namespace server {

namespace {

const char* const kCallerGone = "La consulta se detuvo: el cliente dejó de esperar su respuesta";
const char* const kRefused = "El servidor de aplicaciones no permite esta sentencia: los proveedores solo "
                             "leen los datos de la empresa de la sesión";

bool same(const char* a, const char* b) {
    return a && b && rtl::SameText(a, b);
}

std::string timedOut(int seconds) {
    return "La consulta superó el tiempo máximo de " + std::to_string(seconds) +
           " segundos en el servidor de aplicaciones y se canceló";
}

std::string randomHex(size_t bytes) {
    if (sodium_init() < 0) throw rtl::EOutOfResources("No se pudo iniciar la biblioteca criptográfica");
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    hex.pop_back();
    return hex;
}

} // namespace

std::string DatabaseDownText(const std::string& detail) {
    return std::string(kDatabaseDown) + " (" + rtl::Trim(detail) + ")";
}

bool IsCompanyTable(const TableDef& table) {
    return !rtl::SameText(table.name, kSessionsTable) && table.findColumn("COD_EMPR") != nullptr;
}

class ProviderReader::Impl {
public:
    virtual ~Impl() = default;
    virtual bool connected() const = 0;
    virtual data::DataPacket query(const std::string& digest, int company, const std::string& statement,
                                   const data::TParams& params, const std::string& validAt) = 0;
    virtual std::vector<data::FieldDef> stream(const std::string& digest, int company, const std::string& statement,
                                               const data::TParams& params, const std::string& validAt,
                                               sql::RowReceiver& receiver) = 0;

    // Stops the running statement, from another thread: it raises kCallerGone.
    void interrupt() {
        interrupted_ = true;
        connection_.Interrupt();
    }
    // The connection may serve another call: it was not interrupted, or an interruption leaves
    // nothing behind (SQLite's does not outlive the statement; PostgreSQL's may reach the next one).
    virtual bool reusable() const { return !interrupted_; }

protected:
    explicit Impl(const char* name) : connection_(name) {}
    // The statement's failure in the server's words when it was interrupted; else as it came.
    void raiseInterrupted(const rtl::EDatabaseError& e) const {
        if (interrupted_) throw rtl::EDatabaseError(std::string(kCallerGone) + " (" + e.Message() + ")");
    }

    sql::TConnection connection_;
    std::atomic<bool> interrupted_{false};

public:

    // The database's refusal in the server's words (the database's own text follows).
    [[noreturn]] static void refused(const rtl::Exception& e) {
        throw rtl::EDatabaseError(std::string(kRefused) + " (" + e.Message() + ")");
    }
};

namespace {

// --- SQLite ----------------------------------------------------------------------------------------

class SqliteReader : public ProviderReader::Impl {
public:
    explicit SqliteReader(const ServerSettings& settings)
        : Impl("LectorProveedores"), timeoutSeconds_(settings.statementTimeoutSeconds) {
        connection_.Connect(DatabaseConnectionSettings(settings));
        db_ = static_cast<sqlite3*>(connection_.driver().NativeHandle());
        // No full-text tokenizer can be read or registered through fts3_tokenizer().
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
        for (const TableDef& t : SchemaTables())
            if (IsCompanyTable(t)) companyTables_.push_back(rtl::UpperCase(t.name));
        // The call's company, as the views read it.
        sqlite3_create_function(db_, "EMPRESA_SESION", 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC, this,
                                &SqliteReader::companyFunction, nullptr, nullptr);
        for (const std::string& t : companyTables_)
            connection_.ExecScript("CREATE TEMP VIEW " + t + " AS SELECT * FROM main." + t +
                                   " WHERE COD_EMPR = EMPRESA_SESION()");
        sqlite3_set_authorizer(db_, &SqliteReader::authorize, this);
        // A statement past its time is interrupted.
        sqlite3_progress_handler(db_, 1000, &SqliteReader::progress, this);
    }
    ~SqliteReader() override {
        if (db_) {
            sqlite3_set_authorizer(db_, nullptr, nullptr);
            sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        }
    }

    bool connected() const override { return connection_.Connected(); }
    bool reusable() const override { return true; }

    data::DataPacket query(const std::string&, int company, const std::string& statement,
                           const data::TParams& params, const std::string&) override {
        return guarded(company, [&] { return runtime::TimedQuery(connection_, statement, params); });
    }

    std::vector<data::FieldDef> stream(const std::string&, int company, const std::string& statement,
                                       const data::TParams& params, const std::string&,
                                       sql::RowReceiver& receiver) override {
        return guarded(company, [&] { return connection_.QueryStream({}, statement, params, {}, receiver); });
    }

private:
    // Runs a statement for the company within its time, with the refusals in the server's words.
    template <typename Run> auto guarded(int company, Run&& run) -> decltype(run()) {
        company_ = company;
        interrupted_ = false;
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds_);
        try {
            return run();
        } catch (const rtl::EDatabaseError& e) {
            raiseInterrupted(e);
            if (sqlite3_extended_errcode(db_) == SQLITE_AUTH) refused(e);
            if (sqlite3_extended_errcode(db_) == SQLITE_INTERRUPT ||
                e.Message().find("interrupted") != std::string::npos)
                throw rtl::EDatabaseError(timedOut(timeoutSeconds_));
            throw;
        }
    }

    static void companyFunction(sqlite3_context* context, int, sqlite3_value**) {
        auto* self = static_cast<SqliteReader*>(sqlite3_user_data(context));
        if (self->company_ == 0)
            sqlite3_result_null(context);
        else
            sqlite3_result_int(context, self->company_);
    }

    static int progress(void* data) {
        auto* self = static_cast<SqliteReader*>(data);
        return std::chrono::steady_clock::now() > self->deadline_ ? 1 : 0;
    }

    // The SQL functions that the program's statements use (and the views' company function): no
    // other is called, so none that reaches outside the statement (fts3_tokenizer, load_extension)
    // or makes a value of any size (randomblob, zeroblob).
    static bool allowedFunction(const char* name) {
        static const char* const allowed[] = {"EMPRESA_SESION", "COUNT", "SUM", "MAX", "MIN", "UPPER", "TRIM",
                                              "RTRIM", "LTRIM", "SUBSTR", "LENGTH", "LIKE", "CHR"};
        for (const char* a : allowed)
            if (same(name, a)) return true;
        return false;
    }

    bool isCompanyTable(const char* table) const {
        for (const std::string& t : companyTables_)
            if (same(table, t.c_str())) return true;
        return false;
    }

    // Reading only; secrets and sessions never; a company table only through its view.
    static int authorize(void* data, int action, const char* a, const char* b, const char* database,
                         const char* view) {
        auto* self = static_cast<SqliteReader*>(data);
        switch (action) {
        case SQLITE_SELECT:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_FUNCTION:
            return allowedFunction(b) ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_READ:
            if (same(a, kSessionsTable)) return SQLITE_DENY;
            if (same(a, "GN_USUAR") && same(b, "HAS_CLAV")) return SQLITE_DENY;
            if (same(database, "main") && !view && self->isCompanyTable(a)) return SQLITE_DENY;
            return SQLITE_OK;
        default:
            return SQLITE_DENY;
        }
    }

    sqlite3* db_ = nullptr;
    std::vector<std::string> companyTables_;
    int company_ = 0;
    int timeoutSeconds_;
    std::chrono::steady_clock::time_point deadline_;
};

// --- PostgreSQL ------------------------------------------------------------------------------------

class PgReader : public ProviderReader::Impl {
public:
    // A connection as the role of least privilege that Prepare made.
    PgReader(const ServerSettings& settings, const std::string& role, const std::string& password)
        : Impl("LectorProveedores"), timeoutSeconds_(settings.statementTimeoutSeconds) {
        sql::ConnectionSettings s = DatabaseConnectionSettings(settings);
        s.user = role;
        s.password = password;
        connection_.Connect(s);
    }

    // Makes (or refreshes) the role with this password, its grants and policies; returns its name.
    // Waits at most `waitSeconds` for another server's preparation (or for a statement that reads a
    // table the preparation changes), and never less than it takes PostgreSQL to stop an autovacuum
    // that holds a table's lock: it does so once a wait for that lock reaches deadlock_timeout.
    static std::string Prepare(sql::TConnection& owner, const std::string& password, int waitSeconds) {
        waitSeconds = std::max(
            waitSeconds,
            static_cast<int>(owner
                                 .Query("SELECT CAST(CEIL(2 * EXTRACT(EPOCH FROM CAST(current_setting("
                                        "'deadlock_timeout') AS INTERVAL))) AS INTEGER) + 1")
                                 .rows.at(0)
                                 .at(0)
                                 .AsInteger()));
        // The table changes can meet the database's own maintenance (a deadlock with a vacuum that
        // updates the same catalog rows); the whole preparation is then tried again.
        for (int attempt = 1;; ++attempt) {
            try {
                return prepare(owner, password, waitSeconds);
            } catch (const rtl::EDatabaseError& e) {
                if (rtl::LowerCase(e.Message()).find("lock timeout") != std::string::npos)
                    throw rtl::EDatabaseError("Otro servidor de aplicaciones está preparando la base de datos y no "
                                              "terminó en " +
                                              std::to_string(waitSeconds) +
                                              " segundos: inténtelo de nuevo en unos minutos");
                if (attempt >= 5 || e.Message().find("deadlock") == std::string::npos) throw;
            }
        }
    }

    bool connected() const override { return connection_.Connected(); }

    data::DataPacket query(const std::string& digest, int, const std::string& statement,
                           const data::TParams& params, const std::string& validAt) override {
        return guarded(digest, validAt,
                       [&](const std::vector<std::string>& before, const std::vector<std::string>& after) {
                           return runtime::TimedQuery(connection_, statement, params, before, after);
                       });
    }

    std::vector<data::FieldDef> stream(const std::string& digest, int, const std::string& statement,
                                       const data::TParams& params, const std::string& validAt,
                                       sql::RowReceiver& receiver) override {
        // Rows stopped by the receiver end the statement with the cancel's error, which leaves the
        // transaction open (the statements after it were skipped): it is ended apart.
        struct Watched : sql::RowReceiver {
            sql::RowReceiver& to;
            bool stopped = false;
            explicit Watched(sql::RowReceiver& r) : to(r) {}
            void Fields(const std::vector<data::FieldDef>& f) override { to.Fields(f); }
            bool Row(const std::vector<rtl::Variant>& row) override { return !(stopped = !to.Row(row)); }
        } watched(receiver);
        std::vector<data::FieldDef> fields =
            guarded(digest, validAt, [&](const std::vector<std::string>& before, const std::vector<std::string>& after) {
                return connection_.QueryStream(before, statement, params, after, watched);
            });
        if (watched.stopped) rollback();
        return fields;
    }

private:
    static constexpr const char* kReleaseLocks = "SELECT pg_advisory_unlock_all()";

    void rollback() {
        try {
            connection_.ExecScript(std::string("ROLLBACK; ") + kReleaseLocks);
        } catch (...) {
        }
    }

    template <typename Run>
    auto guarded(const std::string& digest, const std::string& validAt, Run&& run)
        -> decltype(run(std::vector<std::string>{}, {})) {
        // The read-only transaction, the call's session and its time limit, the statement and the
        // end of the transaction go in one round trip: the digest is hexadecimal and the limit a
        // number, so both stand in the text as literals. After a failure the transaction is ended
        // apart.
        // The session's check, when asked, stands there too: the time is digits and separators.
        if (digest.empty() || digest.find_first_not_of("0123456789abcdef") != std::string::npos ||
            validAt.find_first_not_of("0123456789-: .") != std::string::npos)
            throw rtl::EDatabaseError(kRefused);
        const std::vector<std::string> before = {
            "BEGIN READ ONLY",
            "SELECT set_config('tolvex.sesion', '" + digest + "', true), set_config('statement_timeout', '" +
                std::to_string(timeoutSeconds_ * 1000) + "', true)" +
                (validAt.empty() ? std::string() : ", SESION_VIGENTE('" + digest + "', '" + validAt + "')")};
        // The session-level advisory locks that the statement took (the transaction's own end with
        // it) are released, so the connection goes back to the pool as it came.
        try {
            return run(before, {"ROLLBACK", kReleaseLocks});
        } catch (const rtl::EDatabaseError& e) {
            rollback();
            raiseInterrupted(e);
            const std::string m = rtl::LowerCase(e.Message());
            if (m.find(kSessionNotInForce) != std::string::npos) throw rtl::EDatabaseError(kSessionNotInForce);
            if (m.find("permission denied") != std::string::npos ||
                m.find("read-only transaction") != std::string::npos)
                refused(e);
            if (m.find("statement timeout") != std::string::npos)
                throw rtl::EDatabaseError(timedOut(timeoutSeconds_));
            throw;
        } catch (...) {
            rollback();
            throw;
        }
    }

    // What the schema's preparation covers: the tables and their columns. Kept on the function, so a
    // server that finds it unchanged leaves the tables alone.
    static std::string layoutMark() {
        uint64_t h = 1469598103934665603ULL;
        auto mix = [&](const std::string& text) {
            for (unsigned char c : text) {
                h ^= c;
                h *= 1099511628211ULL;
            }
        };
        mix("lector-2");
        for (const TableDef& t : SchemaTables()) {
            mix(t.name);
            for (const ColumnDef& c : t.columns)
                mix("." + c.name);
        }
        char out[32];
        std::snprintf(out, sizeof out, "tolvex %016llx", static_cast<unsigned long long>(h));
        return out;
    }

    // Makes (or refreshes) the role and, when the schema's mark differs, its grants and policies, in
    // one transaction; returns the role's name.
    static std::string prepare(sql::TConnection& owner, const std::string& password, int waitSeconds) {
        std::string role;
        owner.StartTransaction();
        try {
            // One server at a time prepares the schema: the lock is one of the sessions table, which
            // the providers' role cannot take (it has no right on that table); an advisory lock's key
            // any statement could take.
            owner.ExecScript("SET LOCAL lock_timeout = " + std::to_string(std::max(1, waitSeconds) * 1000));
            owner.ExecScript(std::string("LOCK TABLE ") + kSessionsTable + " IN SHARE UPDATE EXCLUSIVE MODE");
            const auto names = owner.Query(
                std::string("SELECT ") + kReaderRoleNameSql +
                ", quote_ident(current_schema()), (SELECT obj_description(p.oid, 'pg_proc') FROM pg_proc p "
                "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = current_schema() AND "
                "p.proname = 'empresa_sesion')");
            role = rtl::VarToStr(names.rows.at(0).at(0));
            const std::string schema = rtl::VarToStr(names.rows.at(0).at(1));
            const std::string mark = layoutMark();
            data::TParams p;
            p.CreateParam(data::TFieldType::String, "R").SetAsString(role);
            const bool exists = !owner.Query("SELECT 1 FROM pg_roles WHERE rolname = :R", p).rows.empty();
            // The role name and the password are made of letters and hexadecimal digits only.
            owner.ExecScript(std::string(exists ? "ALTER" : "CREATE") + " ROLE " + role +
                             " LOGIN NOINHERIT NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION "
                             "NOBYPASSRLS PASSWORD '" +
                             password + "'");
            if (!exists || rtl::VarToStr(names.rows.at(0).at(2)) != mark) {
                owner.ExecScript("GRANT USAGE ON SCHEMA " + schema + " TO " + role);
                owner.ExecScript("REVOKE ALL ON ALL TABLES IN SCHEMA " + schema + " FROM " + role);
                owner.ExecScript(
                    "CREATE OR REPLACE FUNCTION EMPRESA_SESION() RETURNS SMALLINT LANGUAGE sql STABLE "
                    "SECURITY DEFINER SET search_path = " +
                    schema + " AS $$ SELECT COD_EMPR FROM " + kSessionsTable +
                    " WHERE HAS_SESI = current_setting('tolvex.sesion', true) $$");
                owner.ExecScript("REVOKE ALL ON FUNCTION EMPRESA_SESION() FROM PUBLIC");
                owner.ExecScript("GRANT EXECUTE ON FUNCTION EMPRESA_SESION() TO " + role);
                // Whether a session is in force at a time, with the program's permission: a call
                // checks it in the round trip of its statement.
                owner.ExecScript(
                    "CREATE OR REPLACE FUNCTION SESION_VIGENTE(DIGESTO TEXT, AHORA TIMESTAMP) RETURNS BOOLEAN "
                    "LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = " +
                    schema + " AS $$ BEGIN IF NOT EXISTS (SELECT 1 FROM " + kSessionsTable +
                    " WHERE HAS_SESI = DIGESTO AND FEC_VENC > AHORA AND IND_PERM = 'S') THEN RAISE EXCEPTION '" +
                    kSessionNotInForce + "'; END IF; RETURN TRUE; END $$");
                owner.ExecScript("REVOKE ALL ON FUNCTION SESION_VIGENTE(TEXT, TIMESTAMP) FROM PUBLIC");
                owner.ExecScript("GRANT EXECUTE ON FUNCTION SESION_VIGENTE(TEXT, TIMESTAMP) TO " + role);
                for (const TableDef& t : SchemaTables()) {
                    if (rtl::SameText(t.name, kSessionsTable)) continue;
                    if (rtl::SameText(t.name, "GN_USUAR")) {
                        std::string columns;
                        for (const ColumnDef& c : t.columns)
                            if (!rtl::SameText(c.name, "HAS_CLAV")) columns += (columns.empty() ? "" : ", ") + c.name;
                        owner.ExecScript("GRANT SELECT (" + columns + ") ON " + t.name + " TO " + role);
                    } else {
                        owner.ExecScript("GRANT SELECT ON " + t.name + " TO " + role);
                    }
                    if (IsCompanyTable(t)) {
                        owner.ExecScript("ALTER TABLE " + t.name + " ENABLE ROW LEVEL SECURITY");
                        owner.ExecScript("DROP POLICY IF EXISTS EMPRESA_SESION ON " + t.name);
                        owner.ExecScript("CREATE POLICY EMPRESA_SESION ON " + t.name + " FOR SELECT TO " + role +
                                         " USING (COD_EMPR = (SELECT EMPRESA_SESION()))");
                    }
                }
                owner.ExecScript("COMMENT ON FUNCTION EMPRESA_SESION() IS '" + mark + "'");
            }
            owner.Commit();
        } catch (...) {
            try {
                owner.Rollback();
            } catch (...) {
            }
            throw;
        }
        return role;
    }

    int timeoutSeconds_;
};

} // namespace

ProviderReader::ProviderReader(ServerSettings settings, int connections)
    : settings_(std::move(settings)), size_(std::max(1, connections)) {}

ProviderReader::~ProviderReader() {
    {
        std::lock_guard lock(watchMutex_);
        stopping_ = true;
    }
    watchWake_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

void ProviderReader::Connect(sql::TConnection& owner) {
    std::lock_guard lock(mutex_);
    if (pool_) return;
    pg_ = owner.DriverName() == "PG";
    if (pg_) {
        password_ = randomHex(24);
        role_ = PgReader::Prepare(owner, password_, settings_.statementTimeoutSeconds);
    }
    using Verdict = Pool<Impl>::Verdict;
    auto pool = std::make_unique<Pool<Impl>>(
        size_, kReaderConnectionsPerSession,
        [this] {
            try {
                return make();
            } catch (const rtl::EDatabaseError& e) {
                throw rtl::EDatabaseError(DatabaseDownText(e.Message()));
            }
        },
        [](Impl& reader) {
            return !reader.connected() ? Verdict::Lost : reader.reusable() ? Verdict::Keep : Verdict::Drop;
        });
    pool->Acquire(); // the first connection, made now: a database that cannot be reached fails here
    pool_ = std::move(pool);
    watcher_ = std::thread([this] { watch(); });
}

bool ProviderReader::Connected() const {
    std::lock_guard lock(mutex_);
    return pool_ != nullptr;
}

std::unique_ptr<ProviderReader::Impl> ProviderReader::make() const {
    if (pg_) return std::make_unique<PgReader>(settings_, role_, password_);
    return std::make_unique<SqliteReader>(settings_);
}

Pool<ProviderReader::Impl>& ProviderReader::pool() const {
    std::lock_guard lock(mutex_);
    if (!pool_) throw rtl::EDatabaseError("El servidor de aplicaciones no está conectado a la base de datos");
    return *pool_;
}

// A statement watched while it runs: its connection is interrupted when its caller is gone. The
// watch ends before the connection goes back to the pool.
class ProviderReader::Watch {
public:
    Watch(ProviderReader& reader, const CallerGone& gone, Impl& connection) : reader_(reader) {
        if (!gone) return;
        std::lock_guard lock(reader_.watchMutex_);
        id_ = ++reader_.nextWatch_;
        reader_.watched_[id_] = {&gone, &connection};
    }
    ~Watch() {
        if (id_ == 0) return;
        std::lock_guard lock(reader_.watchMutex_);
        reader_.watched_.erase(id_);
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

private:
    ProviderReader& reader_;
    uint64_t id_ = 0;
};

void ProviderReader::watch() {
    std::unique_lock lock(watchMutex_);
    while (!stopping_) {
        watchWake_.wait_for(lock, std::chrono::milliseconds(50));
        for (auto it = watched_.begin(); it != watched_.end();) {
            if ((*it->second.first)()) {
                it->second.second->interrupt();
                it = watched_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

std::vector<data::FieldDef> ProviderReader::Stream(const std::string& sessionDigest, int company,
                                                  const std::string& statement, const data::TParams& params,
                                                  sql::RowReceiver& receiver, const std::string& validAt,
                                                  const CallerGone& gone) {
    // Counts what reached the receiver: a connection lost before the first row is tried once more.
    struct Counted : sql::RowReceiver {
        sql::RowReceiver& to;
        bool any = false;
        explicit Counted(sql::RowReceiver& r) : to(r) {}
        void Fields(const std::vector<data::FieldDef>& f) override { to.Fields(f); }
        bool Row(const std::vector<rtl::Variant>& row) override {
            any = true;
            return to.Row(row);
        }
    } counted(receiver);
    for (int attempt = 1;; ++attempt) {
        Pool<Impl>::Lease reader = pool().Acquire(sessionDigest);
        if (gone && gone()) throw rtl::EDatabaseError(kCallerGone);
        try {
            Watch watching(*this, gone, *reader);
            return reader->stream(sessionDigest, company, statement, params, validAt, counted);
        } catch (const rtl::EDatabaseError& e) {
            if (reader->connected()) throw;
            if (attempt == 2 || counted.any) throw rtl::EDatabaseError(DatabaseDownText(e.Message()));
        }
    }
}

data::DataPacket ProviderReader::Query(const std::string& sessionDigest, int company,
                                       const std::string& statement, const data::TParams& params,
                                       const std::string& validAt, const CallerGone& gone) {
    // A connection lost while idle (the database restarted) is found at its next statement, which
    // only reads: it runs once more on a new connection.
    for (int attempt = 1;; ++attempt) {
        Pool<Impl>::Lease reader = pool().Acquire(sessionDigest);
        // A caller that went away while its statement waited for a connection runs nothing.
        if (gone && gone()) throw rtl::EDatabaseError(kCallerGone);
        try {
            Watch watching(*this, gone, *reader);
            return reader->query(sessionDigest, company, statement, params, validAt);
        } catch (const rtl::EDatabaseError& e) {
            if (reader->connected()) throw;
            if (attempt == 2) throw rtl::EDatabaseError(DatabaseDownText(e.Message()));
        }
    }
}

} // namespace server
