#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <sqlite3.h>

#include "engine_fixture.h"
#include "platform/sql/statement_cache.h"

using data::TFieldType;

namespace {
int count(sql::TConnection& conn, const std::string& where = "1=1") {
    auto p = conn.Query("SELECT COUNT(*) AS N FROM bi_emple WHERE " + where);
    return p.rows.at(0).at(0).AsInteger();
}
} // namespace

TEST_P(EngineTest, TransactionsAndSavepoints) {
    conn.StartTransaction();
    EXPECT_TRUE(conn.InTransaction());
    conn.ExecSQL("INSERT INTO bi_emple VALUES (1, 201, 'A', 'B')");
    conn.StartTransaction(); // a savepoint
    EXPECT_EQ(conn.TransactionLevel(), 2);
    conn.ExecSQL("INSERT INTO bi_emple VALUES (1, 202, 'A', 'B')");
    conn.Rollback(); // back to the savepoint
    EXPECT_EQ(count(conn, "cod_empl >= 200"), 1);
    conn.StartTransaction();
    conn.ExecSQL("INSERT INTO bi_emple VALUES (1, 203, 'A', 'B')");
    conn.Commit(); // releases the savepoint
    conn.Commit();
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(count(conn, "cod_empl >= 200"), 2);

    conn.StartTransaction();
    conn.ExecSQL("DELETE FROM bi_emple WHERE cod_empl >= 200");
    conn.Rollback();
    EXPECT_EQ(count(conn, "cod_empl >= 200"), 2);
    conn.Commit(); // nothing open: nothing happens
}

TEST_P(EngineTest, ExecSqlBindsByTypeAndCountsRows) {
    data::TParams p;
    p.ParseSQL("UPDATE nm_preno SET act_hora = :HORA, act_usua = :USUA WHERE cod_empl = :EMPL");
    p.ParamByName("HORA").SetAsDateTime(rtl::EncodeDateTime(2026, 4, 5, 6, 7, 8, 0));
    p.ParamByName("USUA").SetAsString("Muñoz");
    p.ParamByName("EMPL").SetAsInteger(101);
    EXPECT_EQ(
        conn.ExecSQL("UPDATE nm_preno SET act_hora = :HORA, act_usua = :USUA WHERE cod_empl = :EMPL", p), 3);
    auto r = conn.Query("SELECT act_hora, act_usua FROM nm_preno WHERE cod_empl = 101 ORDER BY fec_acum");
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.fields[0].type, TFieldType::DateTime);
    EXPECT_EQ(r.rows[0][0].AsDateTime(), rtl::EncodeDateTime(2026, 4, 5, 6, 7, 8, 0));
    EXPECT_EQ(r.rows[0][1].AsString(), "Muñoz");
    // A text stays a text: LIKE compares with case on both engines.
    EXPECT_EQ(count(conn, "nom_empl LIKE 'an%'"), 0);
    EXPECT_EQ(count(conn, "nom_empl LIKE 'AN%'"), 1);
    EXPECT_EQ(count(conn, "UPPER(RTRIM(nom_empl)) = UPPER('ana')"), 1);
}

TEST_P(EngineTest, BooleanValuesBindAlikeTypedOrNot) {
    conn.ExecSQL("CREATE TABLE t_flags (id INTEGER, flag BOOLEAN)");
    data::TParams ins;
    ins.ParseSQL("INSERT INTO t_flags VALUES (1, :F)");
    ins.ParamByName("F").SetDataType(TFieldType::Variant);
    ins.ParamByName("F").SetValue(rtl::Variant(true));
    conn.ExecSQL("INSERT INTO t_flags VALUES (1, :F)", ins);
    data::TParams sel;
    sel.ParseSQL("SELECT COUNT(*) AS N FROM t_flags WHERE flag = :F");
    sel.ParamByName("F").SetValue(rtl::Variant(true)); // typed Boolean from its value
    EXPECT_EQ(
        conn.Query("SELECT COUNT(*) AS N FROM t_flags WHERE flag = :F", sel).rows.at(0).at(0).AsInteger(), 1);
    conn.ExecSQL("DROP TABLE t_flags");
}

TEST_P(EngineTest, BulkInsertStoresWhatBoundParametersStore) {
    const std::string cols = isPg() ? "(id INTEGER NOT NULL, txt VARCHAR(40), amount DOUBLE PRECISION, day "
                                      "TIMESTAMP, code SMALLINT, bytes BYTEA)"
                                    : "(id INTEGER NOT NULL, txt VARCHAR(40), amount FLOAT, day TIMESTAMP, code "
                                      "SMALLINT, bytes BLOB)";
    conn.ExecSQL("CREATE TABLE t_bulk " + cols);
    conn.ExecSQL("CREATE TABLE t_bound " + cols);
    const std::vector<std::string> names{"id", "txt", "amount", "day", "code", "bytes"};
    const std::vector<std::vector<rtl::Variant>> rows{
        {rtl::Variant(1), rtl::Variant("tab\there\nline\\slash\rend"), rtl::Variant(1234.56),
         rtl::Variant::FromDateTime(rtl::EncodeDateTime(2024, 2, 29, 23, 59, 58, 0)),
         rtl::Variant(static_cast<int16_t>(-7)), rtl::Variant::FromBlob(std::string("\0\x01\\N\xff", 5))},
        {rtl::Variant(2), rtl::Variant("\\N"), rtl::Variant(0.1 + 0.2), rtl::Variant::Null(),
         rtl::Variant::Null(), rtl::Variant::Null()},
        {rtl::Variant(3), rtl::Variant("Muñoz"), rtl::Variant(-1e-300), rtl::Variant::FromDateTime(
                                                                           rtl::EncodeDate(1900, 1, 1)),
         rtl::Variant(static_cast<int16_t>(32767)), rtl::Variant::FromBlob("")},
    };
    EXPECT_EQ(conn.BulkInsert("t_bulk", names, rows), 3);
    for (const auto& row : rows) {
        data::TParams p;
        const std::string sql = "INSERT INTO t_bound VALUES (:A, :B, :C, :D, :E, :F)";
        p.ParseSQL(sql);
        for (int i = 0; i < p.Count(); ++i)
            p[i].SetValue(row[static_cast<size_t>(i)]);
        conn.ExecSQL(sql, p);
    }
    const auto bulk = conn.Query("SELECT * FROM t_bulk ORDER BY id");
    const auto bound = conn.Query("SELECT * FROM t_bound ORDER BY id");
    ASSERT_EQ(bulk.rows.size(), 3u);
    for (size_t r = 0; r < bulk.rows.size(); ++r)
        for (size_t c = 0; c < names.size(); ++c) {
            SCOPED_TRACE("row " + std::to_string(r) + " column " + names[c]);
            EXPECT_EQ(bulk.rows[r][c].IsNull(), bound.rows[r][c].IsNull());
            EXPECT_EQ(rtl::VarToStr(bulk.rows[r][c]), rtl::VarToStr(bound.rows[r][c]));
        }
    EXPECT_EQ(bulk.rows[0][1].AsString(), "tab\there\nline\\slash\rend");
    EXPECT_EQ(bulk.rows[0][5].AsBlob(), std::string("\0\x01\\N\xff", 5));
    EXPECT_EQ(bulk.rows[1][1].AsString(), "\\N");
    EXPECT_TRUE(bulk.rows[1][3].IsNull());

    // A refused row raises and the connection goes on working; nothing of the failed load stays.
    conn.StartTransaction();
    EXPECT_THROW(conn.BulkInsert("t_bulk", names, {{rtl::Variant(4), rtl::Variant("x"), rtl::Variant(1.0),
                                                    rtl::Variant::Null(), rtl::Variant::Null(),
                                                    rtl::Variant::Null()},
                                                   {rtl::Variant::Null(), rtl::Variant("y"), rtl::Variant(2.0),
                                                    rtl::Variant::Null(), rtl::Variant::Null(),
                                                    rtl::Variant::Null()}}),
                 rtl::EDatabaseError);
    conn.Rollback();
    EXPECT_THROW(conn.BulkInsert("t_bulk", names, {{rtl::Variant(5)}}), rtl::EDatabaseError);
    EXPECT_EQ(conn.Query("SELECT COUNT(*) AS N FROM t_bulk").rows.at(0).at(0).AsInteger(), 3);
    conn.ExecSQL("DROP TABLE t_bulk");
    conn.ExecSQL("DROP TABLE t_bound");
}

// Values of another kind than their column's are converted as the server converts the bound
// parameter (PostgreSQL loads its rows in binary, each value converted by the writer).
TEST_P(EngineTest, BulkInsertConvertsOtherKindsAsBoundParametersDo) {
    const std::string cols =
        std::string("(s SMALLINT, n INTEGER, f ") + (isPg() ? "DOUBLE PRECISION" : "FLOAT") +
        ", t VARCHAR(30), d TIMESTAMP, c CHAR(3), b " + (isPg() ? "BYTEA" : "BLOB") + ")";
    conn.ExecSQL("CREATE TABLE t_bulk " + cols);
    conn.ExecSQL("CREATE TABLE t_bound " + cols);
    const std::vector<std::string> names{"s", "n", "f", "t", "d", "c", "b"};
    const rtl::Variant day = rtl::Variant::FromDateTime(rtl::EncodeDateTime(2024, 2, 29, 23, 59, 58, 0));
    const std::vector<std::vector<rtl::Variant>> rows{
        {rtl::Variant(5), rtl::Variant(3.0), rtl::Variant(7), rtl::Variant(1.5),
         rtl::Variant("2024-03-01 10:20:30"), rtl::Variant(12), rtl::Variant("plain")},
        {rtl::Variant(" 42 "), rtl::Variant("-8"), rtl::Variant("2.5"), day, day, rtl::Variant("ab"),
         rtl::Variant("\\x41")},
        {rtl::Variant(static_cast<long long>(-32768)), rtl::Variant(static_cast<int16_t>(9)),
         rtl::Variant(static_cast<long long>(1) << 40), rtl::Variant(static_cast<int16_t>(4)),
         rtl::Variant("2024-01-02"), rtl::Variant(static_cast<int16_t>(7)), rtl::Variant("a\\\\b\\101")},
    };
    EXPECT_EQ(conn.BulkInsert("t_bulk", names, rows), 3);
    for (const auto& row : rows) {
        data::TParams p;
        const std::string sql = "INSERT INTO t_bound VALUES (:A, :B, :C, :D, :E, :F, :G)";
        p.ParseSQL(sql);
        for (int i = 0; i < p.Count(); ++i)
            p[i].SetValue(row[static_cast<size_t>(i)]);
        conn.ExecSQL(sql, p);
    }
    const auto bulk = conn.Query("SELECT * FROM t_bulk ORDER BY s");
    const auto bound = conn.Query("SELECT * FROM t_bound ORDER BY s");
    ASSERT_EQ(bulk.rows.size(), 3u);
    for (size_t r = 0; r < bulk.rows.size(); ++r)
        for (size_t c = 0; c < names.size(); ++c) {
            SCOPED_TRACE("row " + std::to_string(r) + " column " + names[c]);
            EXPECT_EQ(rtl::VarToStr(bulk.rows[r][c]), rtl::VarToStr(bound.rows[r][c]));
        }
    if (isPg()) {
        // What the server refuses for a bound parameter is refused here too, and nothing is stored.
        for (const auto& bad : std::vector<std::vector<rtl::Variant>>{
                 {rtl::Variant(40000), rtl::Variant(1), rtl::Variant(1.0), rtl::Variant(), rtl::Variant(),
                  rtl::Variant(), rtl::Variant()},
                 {rtl::Variant(1), rtl::Variant("12x"), rtl::Variant(1.0), rtl::Variant(), rtl::Variant(),
                  rtl::Variant(), rtl::Variant()},
                 {rtl::Variant(1), rtl::Variant(1), rtl::Variant(1.0), rtl::Variant(), rtl::Variant("mañana"),
                  rtl::Variant(), rtl::Variant()},
                 {rtl::Variant(1), rtl::Variant(1), rtl::Variant(1.0), rtl::Variant(), rtl::Variant(),
                  rtl::Variant("abcd"), rtl::Variant()},
             }) {
            EXPECT_THROW(conn.BulkInsert("t_bulk", names, {bad}), rtl::EDatabaseError);
        }
        EXPECT_EQ(conn.Query("SELECT COUNT(*) FROM t_bulk").rows.at(0).at(0).AsInteger(), 3);
    }
    conn.ExecSQL("DROP TABLE t_bulk");
    conn.ExecSQL("DROP TABLE t_bound");
}

TEST_P(EngineTest, ReadOnlyModeRefusesWrites) {
    conn.SetReadOnly(true);
    EXPECT_TRUE(conn.ReadOnly());
    EXPECT_EQ(count(conn), 3);
    EXPECT_THROW(conn.ExecSQL("DELETE FROM bi_emple"), rtl::EDatabaseError);
    conn.SetReadOnly(false);
    EXPECT_EQ(conn.ExecSQL("DELETE FROM bi_emple WHERE cod_empl = 103"), 1);
}

TEST_P(EngineTest, DatabaseErrorsComeBackAsDatabaseErrors) {
    EXPECT_THROW(conn.Query("SELECT no_such_column FROM bi_emple"), rtl::EDatabaseError);
    EXPECT_THROW(conn.ExecSQL("INSERT INTO bi_emple (cod_empr) VALUES (1)"), rtl::EDatabaseError);
    EXPECT_THROW(conn.ExecSQL("DELETE FROM nm_preno; DELETE FROM bi_emple"), rtl::EDatabaseError);
    EXPECT_EQ(conn.ExecSQL("DELETE FROM nm_bepro WHERE cod_prov = 8;"), 1);
    // The connection is still usable afterwards.
    EXPECT_EQ(count(conn), 3);
}

// The statements around the query run in order (on PostgreSQL in one round trip); a failure raises,
// skips what follows it and leaves the connection usable.
TEST_P(EngineTest, QueryBetweenRunsTheStatementsAroundTheQuery) {
    data::TParams p;
    p.ParseSQL("SELECT COUNT(*) AS N FROM bi_emple WHERE cod_empl >= :DESDE");
    p.ParamByName("DESDE").SetAsInteger(102);
    const auto r = conn.QueryBetween({"DELETE FROM bi_emple WHERE cod_empl = 103"},
                                     "SELECT COUNT(*) AS N FROM bi_emple WHERE cod_empl >= :DESDE", p,
                                     {"INSERT INTO bi_emple VALUES (1, 301, 'A', 'B')"});
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].AsInteger(), 1);
    EXPECT_EQ(count(conn, "cod_empl = 301"), 1);

    EXPECT_THROW(conn.QueryBetween({"UPDATE bi_emple SET nom_empl = 'X' WHERE cod_empl = 0"},
                                   "SELECT no_such_column FROM bi_emple",
                                   {}, {"INSERT INTO bi_emple VALUES (1, 302, 'A', 'B')"}),
                 rtl::EDatabaseError);
    EXPECT_EQ(count(conn, "cod_empl = 302"), 0);
    EXPECT_THROW(conn.QueryBetween({"DELETE FROM no_such_table"}, "SELECT 1", {}, {}), rtl::EDatabaseError);
    EXPECT_EQ(count(conn, "cod_empl >= 101"), 3);
    EXPECT_FALSE(conn.InTransaction());
}

// A query's rows arrive whole and in order however many they are (PostgreSQL hands them over one by
// one); a statement that fails after its first rows raises, returns none of them and leaves the
// connection usable, alone and between other statements.
TEST_P(EngineTest, QueryRowsArriveWholeAndAFailureAfterTheFirstRowsLeavesTheConnectionUsable) {
    const auto many = conn.Query("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 5000) "
                                 "SELECT n, 'x' || n AS t FROM s ORDER BY n");
    ASSERT_EQ(many.rows.size(), 5000u);
    ASSERT_EQ(many.fields.size(), 2u);
    EXPECT_EQ(many.rows[0][1].AsString(), "x1");
    EXPECT_EQ(many.rows[4999][0].AsInteger(), 5000);
    EXPECT_EQ(many.rows[4999][1].AsString(), "x5000");

    // The third row fails: division by zero on PostgreSQL, an integer overflow on SQLite.
    const std::string failing =
        isPg() ? "SELECT cod_empl, 10 / (103 - cod_empl) AS q FROM bi_emple ORDER BY cod_empl"
               : "SELECT cod_empl, CASE WHEN cod_empl = 103 THEN abs(-9223372036854775807 - 1) END AS q "
                 "FROM bi_emple ORDER BY cod_empl";
    EXPECT_THROW(conn.Query(failing), rtl::EDatabaseError);
    EXPECT_EQ(count(conn), 3);
    EXPECT_THROW(conn.QueryBetween({"DELETE FROM bi_emple WHERE cod_empl = 999"}, failing, {},
                                   {"INSERT INTO bi_emple VALUES (1, 303, 'A', 'B')"}),
                 rtl::EDatabaseError);
    EXPECT_EQ(count(conn, "cod_empl = 303"), 0);
    EXPECT_EQ(conn.Query("SELECT nom_empl FROM bi_emple ORDER BY cod_empl").rows.size(), 3u);
    EXPECT_FALSE(conn.InTransaction());
}

TEST_P(EngineTest, AfterConnectRunsOnEveryConnect) {
    sql::TConnection other("DBGnLibre");
    std::vector<std::string> seen;
    other.AfterConnect = [&](sql::TConnection& c) { seen.push_back(c.DriverName()); };
    sql::ConnectionSettings s = settings;
    if (!isPg()) s.database = ":memory:";
    other.Connect(s);
    other.Connect(s);
    EXPECT_EQ(seen, (std::vector<std::string>{GetParam(), GetParam()}));
    other.Disconnect();
    EXPECT_FALSE(other.Connected());
    EXPECT_THROW(other.ExecSQL("SELECT 1"), rtl::EDatabaseError);
}

// The batched error log: a query that returns no rows gives the fields, rows are appended and then
// inserted in one transaction, with the auto-increment column numbered by the database.
TEST_P(EngineTest, InsertOnlyCachedUpdates) {
    auto q = query(
        "SELECT ACT_USUA, ACT_HORA, ACT_ESTA,\nCOD_EMPR, RMT_LOGP, COD_USUA,\nCOD_PROG, FEC_PROC, RMT_ERRO,\n"
        "RMT_THRD, TXT_ERRO\nFROM GN_DLOGE\nWHERE 1 = 0\n",
        "QryInsGnDlogeCache");
    struct F {
        const char* name;
        TFieldType type;
        int size;
    } fields[] = {{"ACT_USUA", TFieldType::String, 8},    {"ACT_HORA", TFieldType::DateTime, 0},
                  {"ACT_ESTA", TFieldType::FixedChar, 1}, {"COD_EMPR", TFieldType::SmallInt, 0},
                  {"RMT_LOGP", TFieldType::Integer, 0},   {"COD_USUA", TFieldType::FixedChar, 8},
                  {"COD_PROG", TFieldType::FixedChar, 8}, {"FEC_PROC", TFieldType::DateTime, 0},
                  {"RMT_ERRO", TFieldType::AutoInc, 0},   {"RMT_THRD", TFieldType::Integer, 0},
                  {"TXT_ERRO", TFieldType::Memo, 0}};
    for (const auto& f : fields)
        q->AddField(f.name, f.type, f.size).Required = f.type == TFieldType::DateTime;
    q->CachedUpdates = true;
    q->Open();
    EXPECT_TRUE(q->IsEmpty());
    auto add = [&](const char* user, const std::string& text) {
        q->Append();
        q->FieldByName("ACT_USUA").SetAsString(user);
        q->FieldByName("ACT_HORA").SetAsDateTime(rtl::EncodeDateTime(2026, 1, 2, 3, 4, 5, 0));
        q->FieldByName("ACT_ESTA").SetAsString("A");
        q->FieldByName("COD_EMPR").SetAsInteger(1);
        q->FieldByName("RMT_LOGP").SetAsInteger(77);
        q->FieldByName("COD_USUA").SetAsString(user);
        q->FieldByName("COD_PROG").SetAsString("VQelvan");
        q->FieldByName("FEC_PROC").SetAsDateTime(rtl::EncodeDate(2026, 1, 2));
        q->FieldByName("RMT_THRD").SetAsInteger(1);
        q->FieldByName("TXT_ERRO").SetAsString(text);
        q->Post();
    };
    add("ADM", "<b>7:</b>  fallo");
    add("ADM", "<b>E01:</b>  otro");
    EXPECT_EQ(q->ChangeCount(), 2);
    EXPECT_EQ(q->ApplyUpdates(-1), 0);
    q->CommitUpdates();
    EXPECT_EQ(q->ChangeCount(), 0);
    auto rows = conn.Query("SELECT RMT_ERRO, TXT_ERRO FROM GN_DLOGE ORDER BY RMT_ERRO");
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[0][0].AsInteger(), 1);
    EXPECT_EQ(rows.rows[1][0].AsInteger(), 2);
    EXPECT_EQ(rows.rows[1][1].AsString(), "<b>E01:</b>  otro");
    // Fetched rows cannot be changed in insert-only mode.
    EXPECT_THROW(q->Edit(), rtl::EDatabaseError);

    // A failing row: with no errors allowed nothing of the batch is written and the rows stay pending;
    // with no limit the good rows go in. Either way the rows stay pending until CommitUpdates.
    add("ADM", "bueno");
    add("ADM", "malo");
    q->Edit();                          // a pending row may still be changed
    q->FieldByName("RMT_THRD").Clear(); // NOT NULL in the table only
    q->Post();
    std::vector<std::string> reconciled;
    q->OnReconcileError = [&](data::TDataSet& ds, const rtl::Exception& e, data::TUpdateKind kind,
                              data::TReconcileAction&) {
        EXPECT_EQ(kind, data::TUpdateKind::Insert);
        EXPECT_FALSE(std::string(e.what()).empty());
        reconciled.push_back(ds.FieldByName("TXT_ERRO").AsString());
    };
    EXPECT_EQ(q->ApplyUpdates(0), 1);
    EXPECT_EQ(reconciled, (std::vector<std::string>{"malo"}));
    EXPECT_EQ(q->ChangeCount(), 2);
    EXPECT_EQ(conn.Query("SELECT COUNT(*) FROM GN_DLOGE").rows[0][0].AsInteger(), 2);

    conn.StartTransaction(); // the caller's own transaction: the batch nests in it
    EXPECT_EQ(q->ApplyUpdates(-1), 1);
    EXPECT_EQ(conn.TransactionLevel(), 1);
    conn.Rollback();
    EXPECT_EQ(conn.Query("SELECT COUNT(*) FROM GN_DLOGE").rows[0][0].AsInteger(), 2);
    EXPECT_EQ(q->ApplyUpdates(-1), 1);
    EXPECT_EQ(conn.Query("SELECT COUNT(*) FROM GN_DLOGE").rows[0][0].AsInteger(), 3);
    q->CancelUpdates();
    EXPECT_EQ(q->ChangeCount(), 0);

    // The log's append statement of the engines other than SQL Server.
    data::TParams p;
    const std::string append =
        " UPDATE GN_DLOGE SET \n TXT_ERRO = TXT_ERRO || CHR(13)||CHR(10) || :PST_TXT_ERRO \n"
        " WHERE COD_EMPR = :PSM_COD_EMPR \n   AND RMT_LOGP = :PIN_RMT_LOGP \n"
        "   AND UPPER(RTRIM(COD_USUA)) = UPPER(:PST_COD_USUA) \n"
        "   AND UPPER(RTRIM(COD_PROG)) = UPPER(:PST_COD_PROG) \n   AND RMT_ERRO = 1 \n";
    p.ParseSQL(append);
    p.ParamByName("PST_TXT_ERRO").SetAsString("segunda");
    p.ParamByName("PSM_COD_EMPR").SetAsSmallInt(1);
    p.ParamByName("PIN_RMT_LOGP").SetAsInteger(77);
    p.ParamByName("PST_COD_USUA").SetAsString("adm");
    p.ParamByName("PST_COD_PROG").SetAsString("VQELVAN");
    EXPECT_EQ(conn.ExecSQL(append, p), 1);
    EXPECT_EQ(conn.Query("SELECT TXT_ERRO FROM GN_DLOGE WHERE RMT_ERRO = 1").rows[0][0].AsString(),
              "<b>7:</b>  fallo\r\nsegunda");
}

namespace {
// The statements the connection holds prepared: on the server (PostgreSQL) or in the connection
// (SQLite).
int preparedCount(sql::TConnection& conn, bool pg) {
    if (pg) return conn.Query("SELECT COUNT(*) FROM pg_prepared_statements").rows.at(0).at(0).AsInteger();
    int n = 0;
    auto* db = static_cast<sqlite3*>(conn.driver().NativeHandle());
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        ++n;
    return n;
}
} // namespace

// A statement run again runs prepared: its results are those of its first run, whatever values it is
// given; a failure while it runs leaves it usable; a table whose columns change under it is read
// with its new columns; and the connection never holds more statements than its cache.
TEST_P(EngineTest, RepeatedStatementsRunPreparedWithTheSameResults) {
    const std::string byEmployee = "SELECT nom_empl, cod_empl FROM bi_emple WHERE cod_empl >= :DESDE ORDER BY cod_empl";
    for (int round = 0; round < 4; ++round)
        for (int desde : {101, 102, 103, 104}) {
            data::TParams p;
            p.ParseSQL(byEmployee);
            p.ParamByName("DESDE").SetAsInteger(desde);
            const auto r = conn.Query(byEmployee, p);
            ASSERT_EQ(r.rows.size(), static_cast<size_t>(104 - desde)) << desde;
            if (!r.rows.empty()) {
                EXPECT_EQ(r.rows[0][1].AsInteger(), desde);
            }
        }
    // The same text with a value of another type is a statement of its own.
    data::TParams t;
    t.ParseSQL(byEmployee);
    t.ParamByName("DESDE").SetAsFloat(102.5);
    EXPECT_EQ(conn.Query(byEmployee, t).rows.size(), 1u);

    const std::string dividing = "SELECT cod_empl, 10 / (:D - cod_empl) AS q FROM bi_emple ORDER BY cod_empl";
    for (int round = 0; round < 3; ++round) {
        data::TParams p;
        p.ParseSQL(dividing);
        p.ParamByName("D").SetAsInteger(200);
        EXPECT_EQ(conn.Query(dividing, p).rows.size(), 3u);
        if (isPg()) {
            p.ParamByName("D").SetAsInteger(102);
            EXPECT_THROW(conn.Query(dividing, p), rtl::EDatabaseError);
        }
    }

    const std::string update = "UPDATE bi_emple SET ape_empl = :APE WHERE cod_empl = :EMPL";
    for (int empl : {101, 102, 103, 101}) {
        data::TParams p;
        p.ParseSQL(update);
        p.ParamByName("APE").SetAsString("X" + std::to_string(empl));
        p.ParamByName("EMPL").SetAsInteger(empl);
        EXPECT_EQ(conn.ExecSQL(update, p), 1);
    }
    EXPECT_EQ(count(conn, "ape_empl = 'X101'"), 1);

    const std::string all = "SELECT * FROM nm_bepro ORDER BY cod_prov";
    EXPECT_EQ(conn.Query(all).fields.size(), 3u);
    EXPECT_EQ(conn.Query(all).fields.size(), 3u);
    conn.ExecScript("ALTER TABLE nm_bepro ADD COLUMN extra INTEGER");
    // PostgreSQL refuses to run the prepared statement once, then prepares it again.
    if (isPg()) {
        EXPECT_THROW(conn.Query(all), rtl::EDatabaseError);
    }
    EXPECT_EQ(conn.Query(all).fields.size(), 4u);

    for (int i = 0; i < static_cast<int>(sql::kPreparedStatements) + 40; ++i)
        for (int twice = 0; twice < 2; ++twice)
            EXPECT_EQ(conn.Query("SELECT " + std::to_string(i) + " AS n FROM bi_emple WHERE cod_empl = 101")
                          .rows.at(0)
                          .at(0)
                          .AsInteger(),
                      i);
    EXPECT_LE(preparedCount(conn, isPg()), static_cast<int>(sql::kPreparedStatements) + 1);
    EXPECT_GT(preparedCount(conn, isPg()), 10);
}

// A SQLite database in write-ahead-log mode on media that cannot be written is still read. The media
// is a file system of a mount namespace of a child process (a tmpfs mounted there and made read-only);
// where namespaces cannot be made, the test is skipped.
TEST(SqliteReadOnlyMedia, AWriteAheadLogDatabaseIsRead) {
    char dir[] = "/tmp/tolvex-romedia-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 77: no namespace here; 1: the database was not read; 0: read.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tolvex", dir, "tmpfs", 0, nullptr) != 0)
            std::_Exit(77);
        const std::string file = std::string(dir) + "/ro.db";
        try {
            sql::ConnectionSettings s;
            s.driver = "SQLITE";
            s.database = file;
            {
                sql::TConnection c;
                c.Connect(s);
                c.Query("PRAGMA journal_mode = WAL");
                c.ExecScript("CREATE TABLE T (N INTEGER); INSERT INTO T VALUES (7)");
            }
            if (::mount(nullptr, dir, nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) std::_Exit(77);
            s.createMissing = false;
            sql::TConnection c;
            c.Connect(s);
            std::_Exit(c.Query("SELECT N FROM T").rows.at(0).at(0).AsInteger() == 7 ? 0 : 1);
        } catch (...) {
            std::_Exit(1);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::rmdir(dir);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no se pudo montar un sistema de archivos de prueba";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

namespace {
struct SqliteFile {
    std::string dir, file;
    SqliteFile() {
        char d[] = "/tmp/tolvex-sqlitewal-XXXXXX";
        dir = ::mkdtemp(d);
        file = dir + "/w.db";
    }
    ~SqliteFile() { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::unique_ptr<sql::TConnection> Connect(int busyTimeoutMs) const {
        sql::ConnectionSettings s;
        s.driver = "SQLITE";
        s.database = file;
        s.busyTimeoutMs = busyTimeoutMs;
        auto c = std::make_unique<sql::TConnection>();
        c->Connect(s);
        return c;
    }
};
} // namespace

// A writer that finds the write lock taken waits for it: it goes on once the other connection
// commits, and fails with the lock's message when the wait passes the busy timeout.
TEST(SqliteWriters, AWriterWaitsForTheLockUpToItsBusyTimeout) {
    SqliteFile f;
    auto first = f.Connect(10000);
    first->Query("PRAGMA journal_mode = WAL");
    first->ExecScript("CREATE TABLE T (N INTEGER)");
    auto second = f.Connect(10000);

    first->StartWriteTransaction();
    first->ExecSQL("INSERT INTO T VALUES (1)");
    std::atomic<bool> inserted{false};
    std::thread waiting([&] {
        second->ExecSQL("INSERT INTO T VALUES (2)");
        inserted = true;
    });
    ::usleep(100 * 1000);
    EXPECT_FALSE(inserted); // still waiting for the lock
    first->Commit();
    waiting.join();
    EXPECT_EQ(first->Query("SELECT COUNT(*) FROM T").rows.at(0).at(0).AsInteger(), 2);

    auto impatient = f.Connect(200);
    first->StartWriteTransaction();
    const auto started = std::chrono::steady_clock::now();
    try {
        impatient->ExecSQL("INSERT INTO T VALUES (3)");
        ADD_FAILURE() << "the write did not wait for the lock";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_NE(e.Message().find(sql::kDatabaseLocked), std::string::npos) << e.Message();
    }
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
    first->Rollback();
}

// The write-ahead log is checkpointed as it grows, so that its file stays bounded.
TEST(SqliteWriters, TheWriteAheadLogIsCheckpointedAsItGrows) {
    SqliteFile f;
    auto c = f.Connect(1000);
    c->Query("PRAGMA journal_mode = WAL");
    c->ExecScript("CREATE TABLE T (B BLOB)");
    data::TParams p;
    p.ParseSQL("INSERT INTO T VALUES (:B)");
    p.ParamByName("B").SetAsString(std::string(64 * 1024, 'x'));
    for (int i = 0; i < 400; ++i) // some 6,400 pages, 25 MB, in 400 commits
        c->ExecSQL("INSERT INTO T VALUES (:B)", p);
    struct stat wal {};
    ASSERT_EQ(::stat((f.file + "-wal").c_str(), &wal), 0);
    EXPECT_LT(wal.st_size, 8 * 1024 * 1024);
}
