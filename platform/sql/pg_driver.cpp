// PostgreSQL driver (libpq). Parameters are sent as $n with their types (strings as untyped
// literals, so that the server reads them in their context as it reads a quoted literal); results are
// read as text and typed from the column types; fixed-width character values are right-trimmed.
#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/sql/connection.h"
#include "platform/sql/statement_cache.h"

namespace sql {

namespace {

// Type OIDs of the PostgreSQL catalogue.
constexpr Oid kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
              kOid = 26, kFloat4 = 700, kFloat8 = 701, kMoney = 790, kBpchar = 1042, kVarchar = 1043,
              kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestamptz = 1184, kNumeric = 1700;

std::string trimMessage(const char* msg) {
    std::string s = msg ? msg : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

std::string doubleText(double d) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

struct Result {
    PGresult* r = nullptr;
    ~Result() { PQclear(r); }
};

void silentNotices(void*, const char*) {}

class PgDriver : public Driver {
    struct Bound;

public:
    ~PgDriver() override { Disconnect(); }

    std::string Name() const override { return "PG"; }

    void Connect(const ConnectionSettings& settings) override {
        Disconnect();
        std::vector<const char*> keys{"dbname", "client_encoding"};
        std::vector<const char*> values{settings.database.c_str(), "UTF8"};
        if (!settings.user.empty()) {
            keys.push_back("user");
            values.push_back(settings.user.c_str());
        }
        if (!settings.password.empty()) {
            keys.push_back("password");
            values.push_back(settings.password.c_str());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        adopt(PQconnectdbParams(keys.data(), values.data(), 1));
    }

    std::unique_ptr<Driver> ConnectAnother(int /*busyTimeoutMs*/) const override {
        PQconninfoOption* options = PQconninfo(conn());
        if (!options) throw rtl::EDatabaseError("No se pudo conectar con PostgreSQL: sin memoria");
        std::vector<const char*> keys, values;
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (o->val && *o->val) {
                keys.push_back(o->keyword);
                values.push_back(o->val);
            }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        PGconn* c = PQconnectdbParams(keys.data(), values.data(), 0);
        PQconninfoFree(options);
        auto other = std::make_unique<PgDriver>();
        other->adopt(c);
        return other;
    }

    void Disconnect() override {
        if (cancel_) PQfreeCancel(cancel_);
        cancel_ = nullptr;
        if (conn_) PQfinish(conn_);
        conn_ = nullptr;
        prepared_.Forget(); // the server's statements went with the connection
        seen_.Clear();
        stale_.clear();
    }

    void Interrupt() override {
        char error[256];
        if (cancel_) PQcancel(cancel_, error, sizeof error); // a failure leaves the statement to its time
    }

    bool Connected() const override { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

    // A statement runs unnamed the first time its text (with its parameters' types) is seen; from
    // the second time on it runs as a statement prepared on this connection, parsed and planned once.
    int64_t Execute(const std::string& sql, const data::TParams& params) override {
        const Bound b(sql, params);
        PGconn* c = conn();
        dropStale();
        Result res;
        const std::string* name = prepared_.Find(b.key);
        std::string made;
        if (!name && seen(b.key)) {
            made = nextName();
            Result prep;
            prep.r = PQprepare(c, made.c_str(), b.sql.c_str(), b.count(), b.types.data());
            check(prep.r);
            prepared_.Put(b.key, made);
            name = &made;
        }
        if (name)
            res.r = PQexecPrepared(c, name->c_str(), b.count(), b.values.data(), b.lengths.data(), b.formats.data(), 0);
        else
            res.r = PQexecParams(c, b.sql.c_str(), b.count(), b.types.data(), b.values.data(), b.lengths.data(),
                                 b.formats.data(), 0);
        const ExecStatusType st = res.r ? PQresultStatus(res.r) : PGRES_FATAL_ERROR;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY) fail(b, errorText(res.r));
        const char* tuples = PQcmdTuples(res.r);
        return tuples && *tuples ? std::atoll(tuples) : 0;
    }

    data::DataPacket Query(const std::string& sql, const data::TParams& params) override {
        return QueryBetween({}, sql, params, {});
    }

    data::DataPacket QueryBetween(const std::vector<std::string>& before, const std::string& sql,
                                  const data::TParams& params, const std::vector<std::string>& after) override {
        Gather gather;
        gather.packet.fields = QueryStream(before, sql, params, after, gather);
        return std::move(gather.packet);
    }

    std::vector<data::FieldDef> QueryStream(const std::vector<std::string>& before, const std::string& sql,
                                            const data::TParams& params, const std::vector<std::string>& after,
                                            RowReceiver& receiver) override {
        const Bound b(sql, params);
        PGconn* c = conn();
        dropStale();
        if (!before.empty() || !after.empty()) return pipelined(before, b, after, receiver);
        if (const std::string* name = prepared_.Find(b.key)) {
            if (PQsendQueryPrepared(c, name->c_str(), b.count(), b.values.data(), b.lengths.data(),
                                    b.formats.data(), 0) != 1)
                throw rtl::EDatabaseError(errorText(nullptr));
        } else if (seen(b.key)) {
            return pipelined({}, b, {}, receiver); // prepared and run in one round trip
        } else if (PQsendQueryParams(c, b.sql.c_str(), b.count(), b.types.data(), b.values.data(),
                                     b.lengths.data(), b.formats.data(), 0) != 1) {
            throw rtl::EDatabaseError(errorText(nullptr));
        }
        PQsetSingleRowMode(c);
        std::vector<data::FieldDef> fields;
        const std::string error = readRows(c, receiver, fields);
        if (!error.empty()) fail(b, error);
        return fields;
    }

    // Gathers the rows into a packet.
    struct Gather : RowReceiver {
        data::DataPacket packet;
        void Fields(const std::vector<data::FieldDef>&) override {}
        bool Row(const std::vector<rtl::Variant>& row) override {
            packet.rows.push_back(row);
            return true;
        }
    };

    // In pipeline mode: every statement is sent, then one sync, then the results are read in order;
    // after a failure the server skips the rest up to the sync (PGRES_PIPELINE_ABORTED). The query
    // runs as its prepared statement, prepared first in the same pipeline when its text is seen again.
    std::vector<data::FieldDef> pipelined(const std::vector<std::string>& before, const Bound& b,
                                          const std::vector<std::string>& after, RowReceiver& receiver) {
        PGconn* c = conn();
        if (PQenterPipelineMode(c) != 1) throw rtl::EDatabaseError(errorText(nullptr));
        auto sendPlain = [&](const std::string& s) {
            return PQsendQueryParams(c, s.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        };
        const std::string* name = prepared_.Find(b.key);
        std::string made;
        if (!name && seen(b.key)) made = nextName();
        bool sent = true;
        for (const std::string& s : before)
            sent = sent && sendPlain(s);
        if (!made.empty()) sent = sent && PQsendPrepare(c, made.c_str(), b.sql.c_str(), b.count(), b.types.data()) == 1;
        const std::string& run = made.empty() ? (name ? *name : std::string()) : made;
        if (!run.empty())
            sent = sent && PQsendQueryPrepared(c, run.c_str(), b.count(), b.values.data(), b.lengths.data(),
                                               b.formats.data(), 0) == 1;
        else
            sent = sent && PQsendQueryParams(c, b.sql.c_str(), b.count(), b.types.data(), b.values.data(),
                                             b.lengths.data(), b.formats.data(), 0) == 1;
        for (const std::string& s : after)
            sent = sent && sendPlain(s);
        sent = sent && PQpipelineSync(c) == 1;
        std::string error = sent ? "" : trimMessage(PQerrorMessage(c));
        std::vector<data::FieldDef> fields;
        if (sent) {
            Gather ignored; // what the statements before and after return
            std::vector<data::FieldDef> ignoredFields;
            for (size_t i = 0; i < before.size(); ++i) {
                const std::string failed = readRows(c, ignored, ignoredFields);
                if (error.empty()) error = failed;
            }
            if (!made.empty()) {
                bool done = false;
                const std::string failed = readPrepare(c, done);
                if (error.empty()) error = failed;
                if (done) prepared_.Put(b.key, made);
            }
            // Single-row mode holds for the statement whose results come next.
            PQsetSingleRowMode(c);
            {
                const std::string failed = readRows(c, receiver, fields);
                if (error.empty()) error = failed;
            }
            for (size_t i = 0; i < after.size(); ++i) {
                const std::string failed = readRows(c, ignored, ignoredFields);
                if (error.empty()) error = failed;
            }
            // The sync's own result; a lost connection ends the wait.
            for (;;) {
                PGresult* r = PQgetResult(c);
                if (!r) {
                    if (PQstatus(c) != CONNECTION_OK) break;
                    continue;
                }
                const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
                PQclear(r);
                if (sync) break;
            }
        }
        if (PQexitPipelineMode(c) != 1 && error.empty()) error = trimMessage(PQerrorMessage(c));
        if (!error.empty()) fail(b, error);
        return fields;
    }

    // Raises the failure of a statement. A prepared statement whose tables changed their columns
    // under it is dropped, so that its next run prepares it again.
    [[noreturn]] void fail(const Bound& b, const std::string& error) {
        if (error.find("cached plan must not change result type") != std::string::npos)
            if (std::optional<std::string> name = prepared_.Take(b.key)) stale_.push_back(*name);
        throw rtl::EDatabaseError(error);
    }

    // Reads the results of the statement whose results come next, in single-row mode: each row is
    // converted and handed to `receiver` as it arrives, so libpq holds one row and not the whole
    // result. A receiver that stops the rows cancels the statement. Returns the text of a failure;
    // every result is read either way, so the connection is ready for the next statement.
    std::string readRows(PGconn* c, RowReceiver& receiver, std::vector<data::FieldDef>& fields) const {
        std::string error;
        std::exception_ptr raised;
        std::vector<Oid> oids;
        std::vector<rtl::Variant> row;
        bool described = false, any = false, stopped = false;
        while (PGresult* r = PQgetResult(c)) {
            Result res;
            res.r = r;
            any = true;
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK) {
                if (raised || stopped || !error.empty()) continue;
                try {
                    if (!described) {
                        describe(r, fields, oids);
                        receiver.Fields(fields);
                    }
                    described = true;
                    if (!handRows(r, fields, oids, row, receiver)) {
                        stopped = true;
                        cancel(c);
                    }
                } catch (...) {
                    raised = std::current_exception();
                }
            } else if (st != PGRES_COMMAND_OK && st != PGRES_EMPTY_QUERY && st != PGRES_PIPELINE_ABORTED) {
                // A statement stopped by its receiver ends with the cancel's error: not a failure.
                if (error.empty() && !stopped) error = errorText(r);
            }
        }
        if (!any) error = errorText(nullptr);
        if (!error.empty()) return error;
        if (raised) std::rethrow_exception(raised);
        return error;
    }

    // Asks the server to stop the statement in progress.
    static void cancel(PGconn* c) {
        if (PGcancel* request = PQgetCancel(c)) {
            char why[256];
            PQcancel(request, why, sizeof why);
            PQfreeCancel(request);
        }
    }

    // Reads the result of a statement's preparation: `done` when the server prepared it.
    std::string readPrepare(PGconn* c, bool& done) const {
        std::string error;
        done = false;
        bool any = false;
        while (PGresult* r = PQgetResult(c)) {
            Result res;
            res.r = r;
            any = true;
            const ExecStatusType st = PQresultStatus(r);
            if (st == PGRES_COMMAND_OK)
                done = true;
            else if (st != PGRES_PIPELINE_ABORTED && error.empty())
                error = errorText(r);
        }
        if (!any) error = errorText(nullptr);
        return error;
    }

    // The fields of a query's result, and the type of each column.
    static void describe(PGresult* result, std::vector<data::FieldDef>& fields, std::vector<Oid>& oids) {
        const int n = PQnfields(result);
        oids.assign(static_cast<size_t>(n), 0);
        fields.clear();
        for (int i = 0; i < n; ++i) {
            Oid oid = PQftype(result, i);
            oids[static_cast<size_t>(i)] = oid;
            int size = 0;
            data::TFieldType type = fieldType(oid, PQfmod(result, i), size);
            fields.push_back({PQfname(result, i), type, size, false});
        }
    }

    // Hands the rows of a result to the receiver (`row` is room for one row's values); false when it
    // stopped them.
    static bool handRows(PGresult* result, const std::vector<data::FieldDef>& fields, const std::vector<Oid>& oids,
                         std::vector<rtl::Variant>& row, RowReceiver& receiver) {
        const int n = static_cast<int>(oids.size());
        const int rows = PQntuples(result);
        row.resize(oids.size());
        for (int r = 0; r < rows; ++r) {
            for (int i = 0; i < n; ++i) {
                const auto k = static_cast<size_t>(i);
                row[k] = PQgetisnull(result, r, i)
                             ? rtl::Variant::Null()
                             : readValue(oids[k], fields[k].type, PQgetvalue(result, r, i),
                                         PQgetlength(result, r, i));
            }
            if (!receiver.Row(row)) return false;
        }
        return true;
    }

    void ExecScript(const std::string& script) override {
        Result res;
        res.r = PQexec(conn(), script.c_str());
        check(res.r);
    }

    void SetReadOnly(bool readOnly) override {
        ExecScript(readOnly ? "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"
                            : "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE");
    }

    std::unique_ptr<BulkWriter> OpenBulkWriter(const std::string& table,
                                               const std::vector<std::string>& columns) override;

    // Sends one COPY of the gathered text rows.
    void copy(const std::string& statement, const std::string& rows) {
        {
            Result start;
            start.r = PQexec(conn(), statement.c_str());
            if (PQresultStatus(start.r) != PGRES_COPY_IN) check(start.r);
        }
        std::string failure;
        for (size_t at = 0; at < rows.size() && failure.empty(); at += kCopyChunk) {
            const size_t n = std::min(kCopyChunk, rows.size() - at);
            if (PQputCopyData(conn_, rows.data() + at, static_cast<int>(n)) != 1)
                failure = trimMessage(PQerrorMessage(conn_));
        }
        if (PQputCopyEnd(conn_, failure.empty() ? nullptr : failure.c_str()) != 1 && failure.empty())
            failure = trimMessage(PQerrorMessage(conn_));
        // The COPY's own result, then the end of the command.
        std::string error;
        while (PGresult* r = PQgetResult(conn_)) {
            Result res;
            res.r = r;
            if (error.empty() && PQresultStatus(r) != PGRES_COMMAND_OK) {
                try {
                    check(r);
                } catch (const std::exception& e) {
                    error = e.what();
                }
            }
        }
        if (!failure.empty()) throw rtl::EDatabaseError(failure);
        if (!error.empty()) throw rtl::EDatabaseError(error);
    }

    void* NativeHandle() const override { return conn_; }

private:
    friend class PgBulkWriter;
    PGconn* conn_ = nullptr;
    PGcancel* cancel_ = nullptr; // made at the connection's start, as PQcancel may run on another thread
    // The statements prepared on this connection by their bound text and types; a statement dropped
    // from the cache is deallocated on the server before the next statement.
    StatementCache<std::string> prepared_{kPreparedStatements,
                                          [this](std::string& name) { stale_.push_back(name); }};
    // The texts run once, unnamed: the next run of one of them prepares it.
    StatementCache<bool> seen_{4 * kPreparedStatements, [](bool&) {}};
    std::vector<std::string> stale_;
    unsigned long long named_ = 0;

    // Whether the text was run before; records it otherwise.
    bool seen(const std::string& key) {
        if (seen_.Find(key)) return true;
        seen_.Put(key, true);
        return false;
    }

    std::string nextName() { return "tolvex_" + std::to_string(++named_); }

    // Deallocates the statements dropped from the cache. A failure leaves them on the server, where
    // they only take room until the connection ends.
    void dropStale() {
        if (stale_.empty()) return;
        std::string script;
        for (const std::string& name : stale_)
            script += "DEALLOCATE " + name + ";";
        stale_.clear();
        Result res;
        res.r = PQexec(conn_, script.c_str());
    }
    static constexpr size_t kCopyChunk = 1 << 16;

    // A value in COPY's text format: backslash, tab, newline and carriage return escaped.
    static void appendCopyText(std::string& out, const std::string& text) {
        for (char c : text) {
            switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
            }
        }
    }

    // Bytes as bytea's hex input (\x followed by two digits a byte), its backslash escaped for COPY.
    static void appendByteaHex(std::string& out, const std::string& bytes) {
        static const char digits[] = "0123456789abcdef";
        out += "\\\\x";
        for (unsigned char b : bytes) {
            out += digits[b >> 4];
            out += digits[b & 15];
        }
    }

    // Takes a new connection (refused ones raise) and sets the session up.
    void adopt(PGconn* c) {
        if (!c || PQstatus(c) != CONNECTION_OK) {
            std::string msg = c ? trimMessage(PQerrorMessage(c)) : "sin memoria";
            PQfinish(c);
            throw rtl::EDatabaseError("No se pudo conectar con PostgreSQL: " + msg);
        }
        conn_ = c;
        cancel_ = PQgetCancel(conn_);
        PQsetNoticeProcessor(conn_, silentNotices, nullptr);
        ExecScript("SET DateStyle TO ISO, YMD");
    }

    PGconn* conn() const {
        if (!conn_) throw rtl::EDatabaseError("No hay conexión con la base de datos");
        return conn_;
    }

    void check(PGresult* r) const {
        ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY) return;
        throw rtl::EDatabaseError(errorText(r));
    }

    // The message of a failed result (or of the connection when there is none), without its "ERROR:".
    std::string errorText(PGresult* r) const {
        std::string msg = trimMessage(r ? PQresultErrorMessage(r) : PQerrorMessage(conn_));
        if (msg.rfind("ERROR:  ", 0) == 0) msg = msg.substr(8);
        return msg;
    }

    // A statement's ":NAME" markers as $n with the values' types and texts, ready for libpq; `key`
    // names the statement with its parameters' types in the cache of prepared statements.
    struct Bound {
        std::string sql, key;
        std::vector<Oid> types;
        std::vector<std::string> texts;
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        Bound(const std::string& statement, const data::TParams& params) {
            data::BoundStatement bound = params.Bind(statement, data::PlaceholderStyle::Dollar);
            sql = std::move(bound.sql);
            const size_t n = bound.values.size();
            types.resize(n);
            texts.resize(n);
            values.resize(n);
            lengths.resize(n);
            formats.resize(n);
            for (size_t i = 0; i < n; ++i) {
                bool isNull = false;
                encode(bound.values[i].DataType(), bound.values[i].Value(), types[i], texts[i], formats[i], isNull);
                values[i] = isNull ? nullptr : texts[i].data();
                lengths[i] = static_cast<int>(texts[i].size());
            }
            key = sql;
            key += '\0';
            for (size_t i = 0; i < n; ++i)
                key += std::to_string(types[i]) + ",";
        }
        int count() const { return static_cast<int>(values.size()); }
    };

    // The parameter's type, its text (or bytes, format 1) and whether it is null; a value of type
    // Unknown or Variant is sent in its own kind.
    static void encode(data::TFieldType type, const rtl::Variant& v, Oid& oid, std::string& text, int& format,
                       bool& isNull) {
        using T = data::TFieldType;
        if (type == T::Unknown || type == T::Variant) type = data::FieldTypeOfVariant(v);
        format = 0;
        switch (type) {
        case T::SmallInt:
            oid = kInt2;
            break;
        case T::Integer:
        case T::Word:
        case T::AutoInc:
            oid = kInt4;
            break;
        case T::LargeInt:
            oid = kInt8;
            break;
        case T::Boolean:
            oid = kBool;
            break;
        case T::Float:
        case T::BCD:
            oid = kFloat8;
            break;
        case T::Currency:
            oid = kNumeric;
            break;
        case T::Date:
        case T::DateTime:
            oid = kTimestamp;
            break;
        case T::Time:
            oid = kTime;
            break;
        case T::Bytes:
        case T::VarBytes:
        case T::Blob:
        case T::Graphic:
            oid = kBytea;
            format = 1;
            break;
        default:
            oid = 0;
            break; // strings: typed by the server from their context
        }
        isNull = v.IsEmptyOrNull();
        if (isNull) return;
        switch (type) {
        case T::SmallInt:
        case T::Integer:
        case T::Word:
        case T::AutoInc:
        case T::LargeInt:
            text = std::to_string(v.AsInt64());
            break;
        case T::Boolean:
            text = v.AsBoolean() ? "true" : "false";
            break;
        case T::Float:
        case T::BCD:
        case T::Currency:
            text = doubleText(v.AsDouble());
            break;
        case T::Date:
        case T::DateTime:
            text = data::IsoDateTimeText(data::ConvertToFieldType(v, T::DateTime).AsDateTime());
            break;
        case T::Time:
            text = data::IsoDateTimeText(data::ConvertToFieldType(v, T::DateTime).AsDateTime()).substr(11);
            break;
        case T::Bytes:
        case T::VarBytes:
        case T::Blob:
        case T::Graphic:
            text = v.AsBlob();
            break;
        default:
            text = v.Type() == rtl::VarType::Date ? data::IsoDateTimeText(v.AsDateTime()) : v.AsString();
            break;
        }
    }

    static data::TFieldType fieldType(Oid oid, int mod, int& size) {
        using T = data::TFieldType;
        size = 0;
        switch (oid) {
        case kBool:
            return T::Boolean;
        case kBytea:
            return T::Blob;
        case kChar:
            size = 1;
            return T::FixedChar;
        case kInt8:
        case kOid:
            return T::LargeInt;
        case kInt2:
            return T::SmallInt;
        case kInt4:
            return T::Integer;
        case kFloat4:
        case kFloat8:
        case kNumeric:
        case kMoney:
            return T::Float;
        case kBpchar:
            size = mod > 4 ? mod - 4 : 1;
            return T::FixedChar;
        case kVarchar:
            size = mod > 4 ? mod - 4 : 0;
            return T::String;
        case kDate:
        case kTimestamp:
        case kTimestamptz:
            return T::DateTime;
        case kTime:
            return T::Time;
        case kName:
        case kText:
        default:
            return T::String;
        }
    }

    static rtl::Variant readValue(Oid oid, data::TFieldType type, const char* value, int length) {
        using T = data::TFieldType;
        std::string_view text(value, static_cast<size_t>(length));
        switch (type) {
        case T::Boolean:
            return rtl::Variant(text == "t" || text == "true");
        case T::SmallInt:
        case T::Integer:
        case T::LargeInt: {
            long long v = 0;
            std::from_chars(text.data(), text.data() + text.size(), v);
            if (type == T::SmallInt) return rtl::Variant(static_cast<int16_t>(v));
            if (type == T::Integer) return rtl::Variant(static_cast<int>(v));
            return rtl::Variant(v);
        }
        case T::Float: {
            if (oid == kMoney) return rtl::Variant(std::string(text));
            double d = 0;
            std::from_chars(text.data(), text.data() + text.size(), d);
            return rtl::Variant(d);
        }
        case T::FixedChar: {
            size_t end = text.find_last_not_of(' ');
            return rtl::Variant(
                std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1)));
        }
        case T::DateTime: {
            // "YYYY-MM-DD HH:MM:SS[.ffffff][+TZ]": the zone of timestamptz is dropped.
            std::string_view t = text;
            if (t.size() > 19) {
                size_t zone = t.find_first_of("+-", 19);
                if (zone != std::string_view::npos) t = t.substr(0, zone);
            }
            rtl::TDateTime dt;
            if (data::TryParseIsoDateTime(t, dt)) return rtl::Variant::FromDateTime(dt);
            return rtl::Variant(std::string(text));
        }
        case T::Time: {
            rtl::TDateTime dt;
            if (data::TryParseIsoDateTime("1899-12-30 " + std::string(text), dt))
                return rtl::Variant::FromDateTime(dt);
            return rtl::Variant(std::string(text));
        }
        case T::Blob: {
            size_t len = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &len);
            std::string out(reinterpret_cast<const char*>(bytes), len);
            PQfreemem(bytes);
            return rtl::Variant::FromBlob(std::move(out));
        }
        default:
            return rtl::Variant(std::string(text));
        }
    }
};

// Rows gathered for COPY and sent as one COPY for every few megabytes. When every column is of a
// type listed in binaryType, the rows go in COPY's binary format, each value converted to its
// column's type as the server reads the text that an untyped parameter of the value carries (the
// server then parses no text); otherwise as COPY text, each value that text, escaped for COPY.
class PgBulkWriter : public BulkWriter {
public:
    PgBulkWriter(PgDriver& driver, const std::string& table, const std::vector<std::string>& columns)
        : driver_(driver), table_(table), columns_(columns.size()) {
        statement_ = "COPY " + table + " (";
        for (size_t i = 0; i < columns.size(); ++i)
            statement_ += (i ? ", " : "") + columns[i];
        statement_ += ") FROM STDIN";
        types_ = binaryColumnTypes(columns);
        if (!types_.empty()) statement_ += " (FORMAT binary)";
    }

    void Add(const std::vector<rtl::Variant>& row) override {
        if (row.size() != columns_)
            throw rtl::EDatabaseError("La fila no tiene tantos valores como columnas la tabla " + table_);
        if (types_.empty())
            addText(row);
        else
            addBinary(row);
        ++gathered_;
        if (rows_.size() >= kSendAt) send();
    }

    int64_t Finish() override {
        send();
        return written_;
    }

private:
    static constexpr size_t kSendAt = 4 << 20;

    static bool binaryType(Oid oid) {
        switch (oid) {
        case kInt2:
        case kInt4:
        case kInt8:
        case kFloat8:
        case kText:
        case kVarchar:
        case kBpchar:
        case kTimestamp:
        case kBytea:
            return true;
        default:
            return false;
        }
    }

    // The type of every column when all of them go in binary; empty otherwise.
    std::vector<Oid> binaryColumnTypes(const std::vector<std::string>& columns) {
        const std::string sql =
            "SELECT attname, CAST(atttypid AS INTEGER) FROM pg_attribute "
            "WHERE attrelid = CAST(:TABLE_NAME AS regclass) AND attnum > 0 AND NOT attisdropped";
        data::TParams params;
        params.ParseSQL(sql);
        params[0].SetAsString(table_);
        const data::DataPacket found = driver_.Query(sql, params);
        std::vector<Oid> types;
        for (const std::string& column : columns) {
            Oid oid = 0;
            for (const auto& r : found.rows)
                if (rtl::SameText(r.at(0).AsString(), column)) oid = static_cast<Oid>(r.at(1).AsInt64());
            if (!binaryType(oid)) return {};
            types.push_back(oid);
        }
        return types;
    }

    void addText(const std::vector<rtl::Variant>& row) {
        line_.clear(); // a row is gathered whole or not at all
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) line_ += '\t';
            Oid oid = 0;
            int format = 0;
            bool isNull = false;
            text_.clear();
            PgDriver::encode(data::TFieldType::Unknown, row[i], oid, text_, format, isNull);
            if (isNull)
                line_ += "\\N";
            else if (format == 1)
                PgDriver::appendByteaHex(line_, text_);
            else
                PgDriver::appendCopyText(line_, text_);
        }
        line_ += '\n';
        rows_ += line_;
    }

    void addBinary(const std::vector<rtl::Variant>& row) {
        static const char header[] = "PGCOPY\n\377\r\n\0\0\0\0\0\0\0\0\0"; // signature, flags, extension
        if (rows_.empty()) rows_.append(header, sizeof header - 1);
        const size_t start = rows_.size(); // a row is gathered whole or not at all
        try {
            put(static_cast<uint16_t>(columns_));
            for (size_t i = 0; i < row.size(); ++i)
                addValue(i, types_[i], row[i]);
        } catch (...) {
            rows_.resize(start);
            throw;
        }
    }

    template <typename U> void put(U v) {
        char bytes[sizeof(U)];
        for (size_t i = 0; i < sizeof(U); ++i)
            bytes[i] = static_cast<char>(v >> (8 * (sizeof(U) - 1 - i)));
        rows_.append(bytes, sizeof(U));
    }
    void putBytes(const char* data, size_t n) {
        if (n > INT32_MAX) throw rtl::EDatabaseError("Valor demasiado largo para la columna de " + table_);
        put(static_cast<uint32_t>(n));
        rows_.append(data, n);
    }

    // The text that the parameter of the value carries, as the text format sends it.
    const std::string& parameterText(const rtl::Variant& v) {
        Oid oid = 0;
        int format = 0;
        bool isNull = false;
        text_.clear();
        PgDriver::encode(data::TFieldType::Unknown, v, oid, text_, format, isNull);
        if (format == 1) { // bytes, in bytea's hex text
            std::string hex;
            PgDriver::appendByteaHex(hex, text_);
            text_ = hex.substr(1); // the COPY escape of the backslash is not part of the value
        }
        return text_;
    }

    [[noreturn]] void refuse(const char* type, const std::string& text) const {
        throw rtl::EDatabaseError("Valor no válido para el tipo " + std::string(type) + " en la tabla " +
                                  table_ + ": \"" + text + "\"");
    }

    template <typename N> N parsed(const rtl::Variant& v, const char* type) {
        const std::string& text = parameterText(v);
        const size_t first = text.find_first_not_of(" \t\n\r");
        const size_t last = text.find_last_not_of(" \t\n\r");
        N n{};
        if (first == std::string::npos) refuse(type, text);
        const char* end = text.data() + last + 1;
        auto r = std::from_chars(text.data() + first, end, n);
        if (r.ec != std::errc() || r.ptr != end) refuse(type, text);
        return n;
    }

    int64_t integer(const rtl::Variant& v, int64_t lo, int64_t hi, const char* type) {
        const int64_t n = v.IsOrdinal() ? v.AsInt64() : parsed<int64_t>(v, type);
        if (n < lo || n > hi) refuse(type, std::to_string(n));
        return n;
    }

    void addValue(size_t column, Oid oid, const rtl::Variant& v) {
        if (v.IsEmptyOrNull()) {
            put(static_cast<uint32_t>(0xFFFFFFFF));
            return;
        }
        switch (oid) {
        case kInt2:
            put(static_cast<uint32_t>(2));
            put(static_cast<uint16_t>(integer(v, INT16_MIN, INT16_MAX, "smallint")));
            return;
        case kInt4:
            put(static_cast<uint32_t>(4));
            put(static_cast<uint32_t>(integer(v, INT32_MIN, INT32_MAX, "integer")));
            return;
        case kInt8:
            put(static_cast<uint32_t>(8));
            put(static_cast<uint64_t>(integer(v, INT64_MIN, INT64_MAX, "bigint")));
            return;
        case kFloat8: {
            const double d = v.IsNumeric() ? v.AsDouble() : parsed<double>(v, "double precision");
            uint64_t bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            put(static_cast<uint32_t>(8));
            put(bits);
            return;
        }
        case kTimestamp: {
            // A date-time goes as its canonical text would (whole seconds); a text keeps its fraction.
            // Rows in turn often repeat a column's date: the column's last conversion is kept.
            put(static_cast<uint32_t>(8));
            if (v.Type() == rtl::VarType::Date) {
                LastTime& last = lastTimes_[column];
                const rtl::TDateTime dt = v.AsDateTime();
                if (!last.valid || last.value != dt) last = {true, dt, timestampMicroseconds(dt, false)};
                put(static_cast<uint64_t>(last.microseconds));
                return;
            }
            rtl::TDateTime dt = 0;
            if (!data::TryParseIsoDateTime(parameterText(v), dt)) refuse("timestamp", text_);
            put(static_cast<uint64_t>(timestampMicroseconds(dt, true)));
            return;
        }
        case kBytea:
            if (v.Type() == rtl::VarType::Blob) {
                const std::string& bytes = v.AsBlob();
                putBytes(bytes.data(), bytes.size());
            } else {
                byteaOfText(v.IsString() ? v.AsString() : parameterText(v));
            }
            return;
        default: { // texts
            const std::string& text = v.IsString() ? v.AsBlob() : parameterText(v);
            putBytes(text.data(), text.size());
            return;
        }
        }
    }

    // The date-time in microseconds from 2000-01-01, to the second or to the millisecond.
    static int64_t timestampMicroseconds(rtl::TDateTime dt, bool milliseconds) {
        int y, m, d, h, mi, s, ms;
        rtl::DecodeDateTime(dt, y, m, d, h, mi, s, ms);
        constexpr int64_t k2000 = 36526; // 2000-01-01 among the days from 1899-12-30
        const int64_t days = static_cast<int64_t>(rtl::EncodeDate(y, m, d)) - k2000;
        return ((days * 24 + h) * 60 + mi) * 60 * 1000000LL + static_cast<int64_t>(s) * 1000000LL +
               (milliseconds ? static_cast<int64_t>(ms) * 1000 : 0);
    }

    // A text read as bytea's input reads it: "\x" and hex digits, or bytes with "\\" and "\ooo" escapes.
    void byteaOfText(const std::string& text) {
        std::string bytes;
        auto hexDigit = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
        };
        if (text.rfind("\\x", 0) == 0) {
            for (size_t i = 2; i < text.size();) {
                if (std::isspace(static_cast<unsigned char>(text[i]))) {
                    ++i;
                    continue;
                }
                const int hi = hexDigit(text[i]), lo = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
                if (hi < 0 || lo < 0) refuse("bytea", text);
                bytes += static_cast<char>(hi * 16 + lo);
                i += 2;
            }
        } else {
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] != '\\') {
                    bytes += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == '\\') {
                    bytes += '\\';
                    ++i;
                } else if (i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' &&
                           text[i + 2] >= '0' && text[i + 2] <= '7' && text[i + 3] >= '0' &&
                           text[i + 3] <= '7') {
                    bytes += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                               (text[i + 3] - '0'));
                    i += 3;
                } else {
                    refuse("bytea", text);
                }
            }
        }
        putBytes(bytes.data(), bytes.size());
    }

    void send() {
        if (gathered_ == 0) return;
        if (!types_.empty()) put(static_cast<uint16_t>(0xFFFF)); // the end of the rows
        std::string rows;
        rows.swap(rows_);
        rows_.reserve(rows.size() + rows.size() / 8); // a table that fills one block fills more
        const int64_t n = gathered_;
        gathered_ = 0;
        driver_.copy(statement_, rows);
        written_ += n;
    }

    PgDriver& driver_;
    std::string table_, statement_, rows_, line_, text_;
    size_t columns_;
    std::vector<Oid> types_; // empty: text format
    struct LastTime {
        bool valid = false;
        rtl::TDateTime value = 0;
        int64_t microseconds = 0;
    };
    std::vector<LastTime> lastTimes_ = std::vector<LastTime>(columns_);
    int64_t gathered_ = 0, written_ = 0;
};

std::unique_ptr<BulkWriter> PgDriver::OpenBulkWriter(const std::string& table,
                                                     const std::vector<std::string>& columns) {
    return std::make_unique<PgBulkWriter>(*this, table, columns);
}

} // namespace

std::unique_ptr<Driver> CreatePgDriver() {
    return std::make_unique<PgDriver>();
}

} // namespace sql
