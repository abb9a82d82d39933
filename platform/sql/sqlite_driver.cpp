// SQLite driver. Values are bound by type; date-times are stored and bound as the canonical text
// "YYYY-MM-DD HH:MM:SS". Result columns are typed from their declared types; an expression column
// (no declared type) takes the kind of its values: all integers give Integer (LargeInt beyond 32
// bits), any real gives Float, any text gives String (a text that looks like a date stays a string),
// blobs give Blob, and a column with only nulls gives Float.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/sql/connection.h"
#include "platform/sql/sql_text.h"
#include "platform/sql/statement_cache.h"

namespace sql {

namespace {

int sizeIn(const std::string& decl) {
    auto open = decl.find('(');
    if (open == std::string::npos) return 0;
    return std::atoi(decl.c_str() + open + 1);
}

bool starts(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// Field type of a declared column type; Unknown when the declaration says nothing we know.
data::TFieldType declaredType(const char* decl, int& size) {
    size = 0;
    if (!decl || !*decl) return data::TFieldType::Unknown;
    std::string u = rtl::UpperCase(rtl::Trim(decl));
    using T = data::TFieldType;
    if (starts(u, "SMALLINT") || starts(u, "INT2") || starts(u, "TINYINT")) return T::SmallInt;
    if (starts(u, "BIGINT") || starts(u, "INT8")) return T::LargeInt;
    if (u.find("INT") != std::string::npos) return T::Integer;
    if (starts(u, "BOOL")) return T::Boolean;
    if (starts(u, "TIMESTAMP") || starts(u, "DATETIME") || starts(u, "DATE")) return T::DateTime;
    if (starts(u, "TIME")) return T::Time;
    if (starts(u, "VARCHAR") || starts(u, "NVARCHAR") || starts(u, "VARCHAR2") ||
        starts(u, "CHARACTER VARYING")) {
        size = sizeIn(u);
        return T::String;
    }
    if (starts(u, "CHAR") || starts(u, "NCHAR") || starts(u, "CHARACTER") || starts(u, "BPCHAR")) {
        size = sizeIn(u);
        if (size == 0) size = 1;
        return T::FixedChar;
    }
    if (starts(u, "TEXT") || starts(u, "CLOB")) return T::String;
    if (starts(u, "BLOB") || starts(u, "BYTEA")) return T::Blob;
    if (starts(u, "FLOAT") || starts(u, "DOUBLE") || starts(u, "REAL") || starts(u, "NUMERIC") ||
        starts(u, "DECIMAL") || starts(u, "MONEY"))
        return T::Float;
    return T::Unknown;
}

// CHR(n): the character of code point n, as in PostgreSQL.
void chrFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    sqlite3_int64 cp = sqlite3_value_int64(argv[0]);
    if (cp <= 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return sqlite3_result_error(ctx, "CHR: código de carácter fuera de rango", -1);
    std::string out;
    auto c = static_cast<uint32_t>(cp);
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }
    sqlite3_stmt*& ref() { return stmt_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// A database file that does not exist yet is created empty for its owner alone (mode 0600): it holds
// the payroll and the users' hashes. SQLite gives its journal files the mode of the database file.
void createPrivately(const std::string& database) {
    if (database.empty() || database == ":memory:" || database.rfind("file:", 0) == 0) return;
    int fd = ::open(database.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

// The connection's last error; a lock that outlasted the busy timeout is said in Spanish.
std::string errorText(sqlite3* db, int busyTimeoutMs) {
    if ((sqlite3_errcode(db) & 0xFF) != SQLITE_BUSY) return sqlite3_errmsg(db);
    return std::string(kDatabaseLocked) + ": se esperaron " + std::to_string((busyTimeoutMs + 999) / 1000) +
           " s sin que la liberara; vuelva a intentarlo cuando termine (" + sqlite3_errmsg(db) + ")";
}

// The connections of this process to one database file. A connection that finds the write lock
// taken waits here, and a commit of another of them (the engine's write-ahead-log hook, which runs
// once the lock is released) wakes it at once, where the engine's own busy handler sleeps for
// growing times (up to 100 ms) whoever holds the lock. A lock held by another process is polled.
class WriterGate {
public:
    static constexpr std::chrono::milliseconds kPoll{2};

    static std::shared_ptr<WriterGate> Of(const std::string& file) {
        static std::mutex registryMutex;
        static std::map<std::string, std::weak_ptr<WriterGate>> registry;
        std::lock_guard lock(registryMutex);
        std::erase_if(registry, [](const auto& e) { return e.second.expired(); });
        std::shared_ptr<WriterGate> gate = file.empty() ? nullptr : registry[file].lock();
        if (!gate) {
            gate = std::make_shared<WriterGate>();
            if (!file.empty()) registry[file] = gate;
        }
        return gate;
    }

    void Committed() {
        {
            std::lock_guard lock(mutex_);
            ++commits_;
        }
        committed_.notify_all();
    }

    // Waits for a commit of another connection, at most `most`.
    void Wait(std::chrono::steady_clock::duration most) {
        std::unique_lock lock(mutex_);
        const uint64_t seen = commits_;
        committed_.wait_for(lock, most, [&] { return commits_ != seen; });
    }

private:
    std::mutex mutex_;
    std::condition_variable committed_;
    uint64_t commits_ = 0;
};

// The engine's automatic checkpoint, which a write-ahead-log hook of our own replaces.
constexpr int kAutoCheckpointPages = 1000;

// True when the file's header names a write-ahead log (its read and write versions are 2).
bool writeAheadLogFile(const std::string& database) {
    unsigned char header[20] = {};
    const int fd = ::open(database.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool read = ::read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header);
    ::close(fd);
    return read && header[18] == 2 && header[19] == 2;
}

// The file as a URI that opens it without its shared-memory file ("immutable"), for a database in
// write-ahead-log mode on media that cannot be written, which SQLite cannot open otherwise.
std::string immutableUri(const std::string& database) {
    std::string uri = "file:";
    for (unsigned char c : database) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?immutable=1";
}

class SqliteDriver : public Driver {
public:
    ~SqliteDriver() override { Disconnect(); }

    std::string Name() const override { return "SQLITE"; }

    void Connect(const ConnectionSettings& settings) override {
        Disconnect();
        // Multi-thread mode: SQLite takes no lock of the connection's own. A connection and its
        // statements are used by one thread at a time: the application server's own connection only
        // under its service mutex, each providers' connection only by the call that took it from the
        // reader's pool, every other connection by the thread that opened it.
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
        if (settings.createMissing) {
            flags |= SQLITE_OPEN_CREATE;
            createPrivately(settings.database);
        }
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(settings.database.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK && !settings.createMissing && (rc & 0xFF) == SQLITE_CANTOPEN &&
            ::access(settings.database.c_str(), F_OK) != 0 && errno == ENOENT) {
            sqlite3_close(db);
            throw rtl::EDatabaseError("No se encontró la base de datos '" + settings.database + "'");
        }
        if (rc != SQLITE_OK) {
            std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close(db);
            throw rtl::EDatabaseError("No se pudo abrir la base de datos '" + settings.database +
                                      "': " + msg);
        }
        // A database that can only be read (read-only media) and keeps a write-ahead log is read as
        // it is: nothing can change it there.
        if (sqlite3_db_readonly(db, "main") == 1 && settings.database.rfind("file:", 0) != 0 &&
            writeAheadLogFile(settings.database)) {
            sqlite3_close(db);
            db = nullptr;
            rc = sqlite3_open_v2(immutableUri(settings.database).c_str(), &db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
            if (rc != SQLITE_OK) {
                std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
                sqlite3_close(db);
                throw rtl::EDatabaseError("No se pudo abrir la base de datos '" + settings.database +
                                          "': " + msg);
            }
        }
        db_ = db;
        busyTimeoutMs_ = settings.busyTimeoutMs;
        const char* file = sqlite3_db_filename(db_, "main");
        gate_ = WriterGate::Of(file ? file : "");
        if (busyTimeoutMs_ > 0) sqlite3_busy_handler(db_, waitForWriter, this);
        sqlite3_wal_hook(db_, committed, this);
        sqlite3_extended_result_codes(db_, 1);
        // LIKE compares with case, as in PostgreSQL.
        ExecScript("PRAGMA case_sensitive_like = ON");
        sqlite3_create_function(db_, "CHR", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, chrFunction,
                                nullptr, nullptr);
    }

    std::string BeginWriteStatement() const override { return "BEGIN IMMEDIATE"; }

    std::unique_ptr<Driver> ConnectAnother(int busyTimeoutMs) const override {
        const char* file = sqlite3_db_filename(db(), "main");
        if (!file || !*file)
            throw rtl::EDatabaseError("Una base de datos en memoria no admite una segunda conexión");
        ConnectionSettings settings;
        settings.driver = "SQLITE";
        settings.database = file;
        settings.busyTimeoutMs = busyTimeoutMs >= 0 ? busyTimeoutMs : busyTimeoutMs_;
        auto other = std::make_unique<SqliteDriver>();
        other->Connect(settings);
        return other;
    }

    void Disconnect() override {
        cache_.Clear();
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    bool Connected() const override { return db_ != nullptr; }

    void Interrupt() override {
        if (db_) sqlite3_interrupt(db_);
    }

    int64_t Execute(const std::string& sql, const data::TParams& params) override {
        Prepared st(*this);
        prepareBound(sql, params, st);
        const sqlite3_int64 before = sqlite3_total_changes64(db_);
        for (;;) {
            int rc = sqlite3_step(st.get());
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) fail(sql);
        }
        return sqlite3_total_changes64(db_) - before;
    }

    data::DataPacket Query(const std::string& sql, const data::TParams& params) override {
        struct Gather : RowReceiver {
            data::DataPacket packet;
            void Fields(const std::vector<data::FieldDef>& fields) override { packet.fields = fields; }
            bool Row(const std::vector<rtl::Variant>& row) override {
                packet.rows.push_back(row);
                return true;
            }
        } gather;
        const std::vector<data::FieldDef> fields = QueryStream({}, sql, params, {}, gather);
        // A column of undeclared type takes the kind of its values (see the top of this file).
        for (size_t i = 0; i < fields.size(); ++i) {
            if (gather.packet.fields[i].type != data::TFieldType::Unknown) continue;
            const data::TFieldType type = fields[i].type;
            gather.packet.fields[i].type = type;
            gather.packet.rows.updateColumn(i, [type](rtl::Variant& v) { ValueKinds::Convert(v, type); });
        }
        return std::move(gather.packet);
    }

    std::vector<data::FieldDef> QueryStream(const std::vector<std::string>& before, const std::string& sql,
                                            const data::TParams& params, const std::vector<std::string>& after,
                                            RowReceiver& receiver) override {
        for (const std::string& b : before)
            ExecScript(b);
        std::vector<data::FieldDef> fields;
        {
            Prepared st(*this);
            prepareBound(sql, params, st);
            sqlite3_stmt* s = st.get();
            size_t n = 0;
            std::vector<ValueKinds> kinds;
            std::vector<rtl::Variant> row;
            for (bool first = true;; first = false) {
                const int rc = sqlite3_step(s);
                if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail(sql);
                // The columns are read after the first step: a kept statement is prepared again there
                // when the schema changed since, and its columns may then be others.
                if (first) {
                    n = static_cast<size_t>(sqlite3_column_count(s));
                    for (size_t i = 0; i < n; ++i) {
                        int size = 0;
                        const data::TFieldType type =
                            declaredType(sqlite3_column_decltype(s, static_cast<int>(i)), size);
                        fields.push_back({sqlite3_column_name(s, static_cast<int>(i)), type, size, false});
                    }
                    kinds.resize(n);
                    row.resize(n);
                    receiver.Fields(fields);
                }
                if (rc == SQLITE_DONE) break;
                for (size_t i = 0; i < n; ++i) {
                    row[i] = readColumn(s, static_cast<int>(i), fields[i].type);
                    if (fields[i].type == data::TFieldType::Unknown) kinds[i].See(row[i]);
                }
                if (!receiver.Row(row)) break;
            }
            for (size_t i = 0; i < n; ++i)
                if (fields[i].type == data::TFieldType::Unknown) fields[i].type = kinds[i].Type();
        }
        for (const std::string& a : after)
            ExecScript(a);
        return fields;
    }

    void ExecScript(const std::string& script) override {
        char* err = nullptr;
        if (sqlite3_exec(db(), script.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err && (sqlite3_errcode(db_) & 0xFF) != SQLITE_BUSY ? err : errorText(db_, busyTimeoutMs_);
            sqlite3_free(err);
            throw rtl::EDatabaseError(msg);
        }
    }

    void SetReadOnly(bool readOnly) override {
        ExecScript(readOnly ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0");
    }

    std::unique_ptr<BulkWriter> OpenBulkWriter(const std::string& table,
                                               const std::vector<std::string>& columns) override;

    void* NativeHandle() const override { return db_; }

private:
    friend class SqliteBulkWriter;
    sqlite3* db_ = nullptr;
    int busyTimeoutMs_ = 0;
    std::shared_ptr<WriterGate> gate_;
    std::chrono::steady_clock::time_point busySince_;

    // The busy handler: waits for the lock up to the busy timeout.
    static int waitForWriter(void* self, int attempt) {
        auto* d = static_cast<SqliteDriver*>(self);
        const auto now = std::chrono::steady_clock::now();
        if (attempt == 0) d->busySince_ = now;
        const auto left = d->busySince_ + std::chrono::milliseconds(d->busyTimeoutMs_) - now;
        if (left <= std::chrono::steady_clock::duration::zero()) return 0;
        d->gate_->Wait(std::min<std::chrono::steady_clock::duration>(left, WriterGate::kPoll));
        return 1;
    }

    // After a commit in write-ahead-log mode, the write lock released: wakes the waiting
    // connections, and checkpoints as the engine's own hook would.
    static int committed(void* self, sqlite3* db, const char* name, int pages) {
        static_cast<SqliteDriver*>(self)->gate_->Committed();
        if (pages >= kAutoCheckpointPages) sqlite3_wal_checkpoint(db, name);
        return SQLITE_OK;
    }
    // Statements by their bound text, kept reset and without bindings between uses. A statement is
    // taken out of the cache while it runs.
    StatementCache<sqlite3_stmt*> cache_{kPreparedStatements, [](sqlite3_stmt*& s) { sqlite3_finalize(s); }};

    // A statement of the cache, or prepared now, for one run; given back to the cache reset.
    class Prepared {
    public:
        explicit Prepared(SqliteDriver& driver) : driver_(driver) {}
        Prepared(const Prepared&) = delete;
        Prepared& operator=(const Prepared&) = delete;
        ~Prepared() {
            sqlite3_stmt* s = st_.get();
            if (!s || key_.empty()) return;
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
            st_.ref() = nullptr;
            driver_.cache_.Put(key_, s);
        }
        sqlite3_stmt* get() const { return st_.get(); }
        Statement& statement() { return st_; }
        std::string key_; // the bound text once the statement is prepared

    private:
        SqliteDriver& driver_;
        Statement st_;
    };

    sqlite3* db() const {
        if (!db_) throw rtl::EDatabaseError("No hay conexión con la base de datos");
        return db_;
    }

    [[noreturn]] void fail(const std::string&) const { throw rtl::EDatabaseError(errorText(db_, busyTimeoutMs_)); }

    bool prepare(const std::string& sql, Statement& st, std::string& error) {
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db(), sql.c_str(), static_cast<int>(sql.size()), &st.ref(), &tail);
        if (rc != SQLITE_OK) {
            error = errorText(db_, busyTimeoutMs_);
            return false;
        }
        if (!st.get()) {
            error = "La sentencia está vacía";
            return false;
        }
        // One statement only, as on PostgreSQL: a second one would otherwise be silently ignored.
        std::string rest = rtl::Trim(tail ? std::string(tail) : std::string());
        if (!rest.empty() && rest.rfind("--", 0) != 0 && rest.rfind("/*", 0) != 0) {
            error = "La sentencia contiene más de una instrucción";
            sqlite3_finalize(st.ref());
            st.ref() = nullptr;
            return false;
        }
        return true;
    }

    // Prepares the statement; an ORDER BY that SQLite refuses because it names output columns the
    // way PostgreSQL allows (an unqualified name that is ambiguous in the FROM tables, or that is not
    // a column of a compound select) is run as SELECT * FROM (statement) ORDER BY ...
    void prepareStatement(const std::string& sql, Statement& st) {
        std::string error;
        if (prepare(sql, st, error)) return;
        size_t order = FindFinalOrderBy(sql);
        bool orderError = error.find("ambiguous column name") != std::string::npos ||
                          error.find("ORDER BY term does not match") != std::string::npos ||
                          error.find("no such column") != std::string::npos;
        if (order != std::string::npos && orderError &&
            !HasQualifiedName(std::string_view(sql).substr(order))) {
            std::string wrapped = "SELECT * FROM (" + sql.substr(0, order) + ") " + sql.substr(order);
            Statement retry;
            std::string ignored;
            if (prepare(wrapped, retry, ignored)) {
                std::swap(st.ref(), retry.ref());
                return;
            }
        }
        throw rtl::EDatabaseError(error);
    }

    void prepareBound(const std::string& sql, const data::TParams& params, Prepared& st) {
        data::BoundStatement bound = params.Bind(sql, data::PlaceholderStyle::Question);
        if (std::optional<sqlite3_stmt*> kept = cache_.Take(bound.sql))
            st.statement().ref() = *kept;
        else
            prepareStatement(bound.sql, st.statement());
        st.key_ = std::move(bound.sql);
        const int expected = sqlite3_bind_parameter_count(st.get());
        for (int i = 0; i < expected && i < static_cast<int>(bound.values.size()); ++i)
            bind(st.get(), i + 1, bound.values[static_cast<size_t>(i)]);
    }

    void bind(sqlite3_stmt* s, int index, const data::TParam& p) { bindValue(s, index, p.DataType(), p.Value()); }

    // Binds a value as a parameter of that declared type (Unknown or Variant: the value's own kind).
    void bindValue(sqlite3_stmt* s, int index, data::TFieldType type, const rtl::Variant& v) {
        int rc = SQLITE_OK;
        if (v.IsEmptyOrNull()) {
            rc = sqlite3_bind_null(s, index);
        } else {
            using T = data::TFieldType;
            const bool untyped = type == T::Unknown || type == T::Variant;
            if (untyped) type = data::FieldTypeOfVariant(v);
            if (data::IsIntegerType(type) || type == T::Boolean) {
                // A Boolean binds 1 or 0 (as PostgreSQL's true/false compare), typed or not.
                const bool flag = type == T::Boolean;
                rc = sqlite3_bind_int64(s, index, flag ? (v.AsBoolean() ? 1 : 0) : v.AsInt64());
            } else if (data::IsFloatType(type)) {
                rc = sqlite3_bind_double(s, index, v.AsDouble());
            } else if (data::IsDateTimeType(type)) {
                std::string text = data::IsoDateTimeText(
                    v.Type() == rtl::VarType::Date ? v.AsDateTime()
                                                   : data::ConvertToFieldType(v, T::DateTime).AsDateTime());
                rc = sqlite3_bind_text(s, index, text.c_str(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT);
            } else if (data::IsBlobType(type)) {
                const std::string& bytes = v.AsBlob();
                rc = sqlite3_bind_blob(s, index, bytes.data(), static_cast<int>(bytes.size()),
                                       SQLITE_TRANSIENT);
            } else if (v.IsString()) {
                const std::string& text = v.AsBlob(); // the text itself, not a copy
                rc = sqlite3_bind_text(s, index, text.c_str(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT);
            } else {
                std::string text =
                    v.Type() == rtl::VarType::Date ? data::IsoDateTimeText(v.AsDateTime()) : v.AsString();
                rc = sqlite3_bind_text(s, index, text.c_str(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT);
            }
        }
        if (rc != SQLITE_OK) throw rtl::EDatabaseError(sqlite3_errmsg(db_));
    }

    static std::string text(sqlite3_stmt* s, int i) {
        const unsigned char* t = sqlite3_column_text(s, i);
        return t ? std::string(reinterpret_cast<const char*>(t),
                               static_cast<size_t>(sqlite3_column_bytes(s, i)))
                 : std::string();
    }

    // A value in the kind of its declared column type, or (undeclared) of its storage class.
    static rtl::Variant readColumn(sqlite3_stmt* s, int i, data::TFieldType type) {
        using T = data::TFieldType;
        const int storage = sqlite3_column_type(s, i);
        if (storage == SQLITE_NULL) return rtl::Variant::Null();
        switch (type) {
        case T::SmallInt:
        case T::Integer:
        case T::LargeInt:
            if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
                sqlite3_int64 v = storage == SQLITE_INTEGER
                                      ? sqlite3_column_int64(s, i)
                                      : static_cast<sqlite3_int64>(sqlite3_column_double(s, i));
                if (type == T::SmallInt) return rtl::Variant(static_cast<int16_t>(v));
                if (type == T::Integer && v >= INT_MIN && v <= INT_MAX)
                    return rtl::Variant(static_cast<int>(v));
                return rtl::Variant(static_cast<long long>(v));
            }
            return rtl::Variant(text(s, i));
        case T::Float:
            if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
                return rtl::Variant(sqlite3_column_double(s, i));
            return rtl::Variant(text(s, i));
        case T::Boolean:
            if (storage == SQLITE_INTEGER) return rtl::Variant(sqlite3_column_int64(s, i) != 0);
            return rtl::Variant(text(s, i));
        case T::DateTime:
        case T::Time:
            if (storage == SQLITE_TEXT) {
                std::string t = text(s, i);
                rtl::TDateTime dt;
                if (data::TryParseIsoDateTime(t, dt)) return rtl::Variant::FromDateTime(dt);
                return rtl::Variant(t);
            }
            if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
                return rtl::Variant::FromDateTime(sqlite3_column_double(s, i));
            return rtl::Variant(text(s, i));
        case T::Blob: {
            const void* b = sqlite3_column_blob(s, i);
            int len = sqlite3_column_bytes(s, i);
            return rtl::Variant::FromBlob(
                b ? std::string(static_cast<const char*>(b), static_cast<size_t>(len)) : std::string());
        }
        case T::Unknown:
            switch (storage) {
            case SQLITE_INTEGER:
                return rtl::Variant(static_cast<long long>(sqlite3_column_int64(s, i)));
            case SQLITE_FLOAT:
                return rtl::Variant(sqlite3_column_double(s, i));
            case SQLITE_BLOB: {
                const void* b = sqlite3_column_blob(s, i);
                int len = sqlite3_column_bytes(s, i);
                return rtl::Variant::FromBlob(
                    std::string(static_cast<const char*>(b), static_cast<size_t>(len)));
            }
            default:
                return rtl::Variant(text(s, i));
            }
        default:
            return rtl::Variant(text(s, i));
        }
    }
};

// One prepared INSERT, bound by position and stepped for every row.
class SqliteBulkWriter : public BulkWriter {
public:
    SqliteBulkWriter(SqliteDriver& driver, const std::string& table, const std::vector<std::string>& columns)
        : driver_(driver), table_(table), columns_(columns.size()) {
        std::string sql = "INSERT INTO " + table + " (";
        for (size_t i = 0; i < columns.size(); ++i)
            sql += (i ? ", " : "") + columns[i];
        sql += ") VALUES (";
        for (size_t i = 0; i < columns.size(); ++i)
            sql += i ? ", ?" : "?";
        sql += ")";
        std::string error;
        if (!driver_.prepare(sql, st_, error)) throw rtl::EDatabaseError(error);
    }

    void Add(const std::vector<rtl::Variant>& row) override {
        if (row.size() != columns_)
            throw rtl::EDatabaseError("La fila no tiene tantos valores como columnas la tabla " + table_);
        sqlite3_stmt* s = st_.get();
        for (size_t i = 0; i < row.size(); ++i)
            bind(s, i, row[i]);
        if (sqlite3_step(s) != SQLITE_DONE) {
            const std::string error = sqlite3_errmsg(driver_.db_);
            sqlite3_reset(s);
            throw rtl::EDatabaseError(error);
        }
        sqlite3_reset(s);
        ++rows_;
    }

    int64_t Finish() override { return rows_; }

private:
    // As SqliteDriver::bindValue binds an untyped value, without copying the texts: they live in the
    // row (or in dates_) until the row is stepped.
    void bind(sqlite3_stmt* s, size_t column, const rtl::Variant& v) {
        const int index = static_cast<int>(column) + 1;
        int rc = SQLITE_OK;
        switch (v.Type()) {
        case rtl::VarType::Empty:
        case rtl::VarType::Null:
            rc = sqlite3_bind_null(s, index);
            break;
        case rtl::VarType::Boolean:
            rc = sqlite3_bind_int64(s, index, v.AsBoolean() ? 1 : 0);
            break;
        case rtl::VarType::SmallInt:
        case rtl::VarType::Integer:
        case rtl::VarType::Int64:
            rc = sqlite3_bind_int64(s, index, v.AsInt64());
            break;
        case rtl::VarType::Double:
            rc = sqlite3_bind_double(s, index, v.AsDouble());
            break;
        case rtl::VarType::Date: {
            std::string& text = dates_[column];
            text = data::IsoDateTimeText(v.AsDateTime());
            rc = sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            break;
        }
        case rtl::VarType::String: {
            const std::string& text = v.AsBlob();
            rc = sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            break;
        }
        default:
            driver_.bindValue(s, index, data::TFieldType::Unknown, v);
            return;
        }
        if (rc != SQLITE_OK) throw rtl::EDatabaseError(sqlite3_errmsg(driver_.db_));
    }

    SqliteDriver& driver_;
    std::string table_;
    size_t columns_;
    Statement st_;
    std::vector<std::string> dates_ = std::vector<std::string>(columns_);
    int64_t rows_ = 0;
};

std::unique_ptr<BulkWriter> SqliteDriver::OpenBulkWriter(const std::string& table,
                                                         const std::vector<std::string>& columns) {
    return std::make_unique<SqliteBulkWriter>(*this, table, columns);
}

} // namespace

std::unique_ptr<Driver> CreateSqliteDriver() {
    return std::make_unique<SqliteDriver>();
}

} // namespace sql
