// The schema on SQLite through the engine's own library: every table is created, every statement of the
// program prepares against it, the demo rows satisfy its keys and constraints, and the read statements
// find rows in the demo data.
#include "server/schema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <set>

#include "platform/rtl/datetime.h"
#include "recording_sink.h"
#include "report_statements.h"

using namespace server;

namespace {

// Owns one private in-memory database, which starts empty and vanishes when the connection closes,
// so the tests share no tables or rows.
class Db {
public:
    Db() {
        sqlite3_open(":memory:", &db_);
        // The program's SQLite connections have a CHR function of their driver (see
        // platform/sql/sqlite_driver.cpp), which the library's log update uses; its statements are
        // only prepared here.
        sqlite3_create_function(
            db_, "CHR", 1, SQLITE_UTF8, nullptr,
            [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); }, nullptr, nullptr);
    }
    ~Db() { sqlite3_close(db_); }
    sqlite3* get() const { return db_; }
    // Returns an empty string on success and the error text otherwise, which lets a test compare
    // with "" and print the reason. SQLite allocates the message, so it is copied before being
    // freed.
    std::string exec(const std::string& sql) {
        char* err = nullptr;
        std::string out;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            out = err ? err : "error";
            sqlite3_free(err);
        }
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// Fixed-width fields from year down to second make text order equal time order, and the limits in
// bindByName use the same shape. Milliseconds are dropped: 08:05:09.750 becomes 08:05:09.
std::string canonical(rtl::TDateTime dt) {
    int y, m, d, h, mi, s, ms;
    rtl::DecodeDateTime(dt, y, m, d, h, mi, s, ms);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, mi, s);
    return buf;
}

// Writes the demo rows straight into SQLite, dates in the canonical text form.
void load(Db& db, const server_test::RecordingSink& rows, std::vector<std::string>& errors) {
    db.exec("BEGIN");
    for (const auto& r : rows.rows) {
        // Table and column names cannot be bound as parameters, so they are joined into the text
        // and only the values get marks. Columns A and B give "(A,B) VALUES (?,?)".
        std::string sql = "INSERT INTO " + r.table + " (";
        std::string marks;
        for (size_t i = 0; i < r.columns->size(); ++i) {
            sql += (i ? "," : "") + (*r.columns)[i];
            marks += i ? ",?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            // A failed prepare leaves st null, so there is nothing to finalize before going on
            // with the next row.
            errors.push_back(sql + ": " + sqlite3_errmsg(db.get()));
            continue;
        }
        for (size_t i = 0; i < r.values.size(); ++i) {
            const rtl::Variant& v = r.values[i];
            // SQLite numbers parameters from 1, while the values are indexed from 0.
            int at = static_cast<int>(i) + 1;
            switch (v.Type()) {
            case rtl::VarType::Null:
            case rtl::VarType::Empty:
                sqlite3_bind_null(st, at);
                break;
            case rtl::VarType::SmallInt:
            case rtl::VarType::Integer:
            case rtl::VarType::Int64:
                sqlite3_bind_int64(st, at, v.AsInt64());
                break;
            case rtl::VarType::Double:
                sqlite3_bind_double(st, at, v.AsDouble());
                break;
            case rtl::VarType::Date:
                // The text is a temporary that dies at the end of this statement, so
                // SQLITE_TRANSIENT makes SQLite take its own copy before the step.
                sqlite3_bind_text(st, at, canonical(v.AsDateTime()).c_str(), -1, SQLITE_TRANSIENT);
                break;
            case rtl::VarType::Blob:
                sqlite3_bind_blob(st, at, v.AsBlob().data(), static_cast<int>(v.AsBlob().size()),
                                  SQLITE_TRANSIENT);
                break;
            default:
                sqlite3_bind_text(st, at, v.AsString().c_str(), -1, SQLITE_TRANSIENT);
            }
        }
        // An INSERT yields no rows, so success is SQLITE_DONE. Once 20 errors are held, further
        // step failures are not added, which keeps one broken constraint from flooding the output.
        // The message is read before finalizing, as later calls can replace it.
        if (sqlite3_step(st) != SQLITE_DONE && errors.size() < 20)
            errors.push_back(r.table + ": " + sqlite3_errmsg(db.get()));
        sqlite3_finalize(st);
    }
    db.exec("COMMIT");
}

// Binds every parameter by its name: date limits wide enough for the whole demo range, codes of the
// first employee contract of company 1, texts that match the demo log.
void bindByName(sqlite3_stmt* st) {
    // Relies on named parameters, since SQLite has no name to return for a plain question mark.
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
        std::string name = sqlite3_bind_parameter_name(st, i);
        for (auto& ch : name)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // The first matching branch wins, so the date fragments take precedence over the code
        // fragments. The name is in upper case by now: ":fec_inic" becomes ":FEC_INIC" and gets
        // the 1900 limit, while a name that matches no fragment gets the text X.
        if (name.find("INIC") != std::string::npos)
            sqlite3_bind_text(st, i, "1900-01-01 00:00:00", -1, SQLITE_STATIC);
        else if (name.find("FINA") != std::string::npos || name.find("HAST") != std::string::npos ||
                 name.find("LIQU") != std::string::npos)
            sqlite3_bind_text(st, i, "2999-12-31 00:00:00", -1, SQLITE_STATIC);
        else if (name.find("COD_PROT") != std::string::npos || name.find("COD_PROV") != std::string::npos ||
                 name.find("EMPR") != std::string::npos || name.find("THRD") != std::string::npos)
            sqlite3_bind_int(st, i, 1);
        else
            sqlite3_bind_text(st, i, "X", -1, SQLITE_STATIC);
    }
}

} // namespace

// Compares the declared tables with what SQLite lists in its own catalogue, so a table without a
// working CREATE statement shows up by name.
TEST(Schema, CreatesEveryTableOnSqlite) {
    Db db;
    for (const auto& s : SchemaStatements(Dialect::Sqlite))
        ASSERT_EQ(db.exec(s), "") << s;
    // Names are stored in upper case and looked up as SchemaTables spells them, so those must be
    // upper case too.
    std::set<std::string> created;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.get(), "SELECT upper(name) FROM sqlite_master WHERE type = 'table'", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        created.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const auto& t : SchemaTables()) {
        EXPECT_TRUE(created.count(t.name)) << t.name;
    }
    // GN_CORMT is written without a column list: its column order is part of the format.
    const TableDef* cormt = FindTable("gn_cormt");
    // These two checks stop the test, because the lines after them dereference the pointer and
    // index three columns.
    ASSERT_NE(cormt, nullptr);
    ASSERT_EQ(cormt->columns.size(), 3u);
    EXPECT_EQ(cormt->columns[0].name + cormt->columns[1].name + cormt->columns[2].name,
              "COD_EMPRNOM_TABLRMT_MAXI");
}

// Checks only the generated text, so it needs no PostgreSQL server.
TEST(Schema, PostgresDialectTypes) {
    const TableDef* empre = FindTable("GN_EMPRE");
    ASSERT_NE(empre, nullptr);
    const std::string pg = CreateTableSql(*empre, Dialect::Postgres);
    EXPECT_NE(pg.find("BMP_REPO BYTEA"), std::string::npos) << pg;
    EXPECT_NE(pg.find("NIT_EMPR DOUBLE PRECISION NOT NULL"), std::string::npos) << pg;
    EXPECT_NE(pg.find("COD_EMPR SMALLINT NOT NULL"), std::string::npos) << pg;
    const std::string log = CreateTableSql(*FindTable("GN_DLOGE"), Dialect::Postgres);
    // BY DEFAULT lets an INSERT supply its own key value, which GENERATED ALWAYS would refuse
    // without an override.
    EXPECT_NE(log.find("RMT_ERRO INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"), std::string::npos)
        << log;
}

// Preparing resolves tables, columns and functions without executing anything, so the statements
// that change data can be checked on empty tables and with no parameters bound.
TEST(Schema, EveryProgramStatementPreparesOnSqlite) {
    Db db;
    for (const auto& s : SchemaStatements(Dialect::Sqlite))
        ASSERT_EQ(db.exec(s), "");
    auto all = server_test::reportStatements();
    for (auto& w : server_test::writeStatements())
        all.push_back(w);
    for (const auto& s : all) {
        sqlite3_stmt* st = nullptr;
        // EXPECT lets the loop go on, so one run reports each statement that fails. On failure st
        // stays null, and finalizing null does nothing.
        EXPECT_EQ(sqlite3_prepare_v2(db.get(), s.sql.c_str(), -1, &st, nullptr), SQLITE_OK)
            << s.name << ": " << sqlite3_errmsg(db.get());
        sqlite3_finalize(st);
    }
}

TEST(Schema, DemoDataLoadsAndFeedsTheReportStatements) {
    Db db;
    for (const auto& s : SchemaStatements(Dialect::Sqlite))
        ASSERT_EQ(db.exec(s), "");
    server_test::RecordingSink rows;
    // The recorded rows keep pointers to the generator's column lists, and load reads them after
    // this call has returned, so those lists must still exist then.
    GenerateDemoData(rows, server_test::smallOptions());
    std::vector<std::string> errors;
    load(db, rows, errors);
    for (const auto& e : errors)
        ADD_FAILURE() << e;
    for (const auto& s : server_test::reportStatements()) {
        // Only statements that promise rows whatever the parameters are run: 0 expects none, and 2
        // needs parameters that name a demo contract, which bindByName does not supply.
        if (s.rowsOnDemo != 1) continue;
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.get(), s.sql.c_str(), -1, &st, nullptr), SQLITE_OK) << s.name;
        bindByName(st);
        // One step is enough, as the test asks only whether a first row exists.
        int rc = sqlite3_step(st);
        EXPECT_EQ(rc, SQLITE_ROW) << s.name << ": " << sqlite3_errmsg(db.get());
        // Aggregates over no rows still give one row: require a value in its first column.
        if (rc == SQLITE_ROW) {
            // For example, MAX over an empty table returns SQLITE_ROW with a null, which the check
            // on rc alone would accept.
            EXPECT_NE(sqlite3_column_type(st, 0), SQLITE_NULL) << s.name;
        }
        sqlite3_finalize(st);
    }
}
