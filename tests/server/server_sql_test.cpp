// The schema and the demo data through the database access layer, on SQLite and (when TOLVEX_PG_DSN is
// set) on PostgreSQL: typed fields as the reports expect them, the same data on both engines, the
// program's statements returning rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unistd.h>

#include "demo_binding.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/sql/connection.h"
#include "recording_sink.h"
#include "report_statements.h"
#include "server/demo_data.h"
#include "server/schema.h"
#include "server/secret_hash.h"

using namespace server;
using data::TFieldType;

namespace {

// A fresh database per test: an in-memory SQLite one, or a schema of its own in the PostgreSQL cluster.
class Engine {
public:
    explicit Engine(const std::string& driver) {
        static int counter = 0;
        sql::ConnectionSettings s;
        s.driver = driver;
        if (driver == "PG") {
            s.database = std::getenv("TOLVEX_PG_DSN");
            connection.Connect(s);
            schema_ = "srv_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
            connection.ExecSQL("CREATE SCHEMA " + schema_);
            connection.ExecSQL("SET search_path TO " + schema_);
        } else {
            s.database = ":memory:";
            connection.Connect(s);
        }
    }
    ~Engine() {
        if (!schema_.empty()) {
            try {
                connection.ExecSQL("SET search_path TO public");
                connection.ExecSQL("DROP SCHEMA " + schema_ + " CASCADE");
            } catch (...) {
            }
        }
    }
    sql::TConnection connection;

private:
    std::string schema_;
};

class ServerDatabase : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "PG" && !std::getenv("TOLVEX_PG_DSN"))
            GTEST_SKIP() << "TOLVEX_PG_DSN no está definido";
        engine = std::make_unique<Engine>(GetParam());
    }
    sql::TConnection& db() { return engine->connection; }
    std::unique_ptr<Engine> engine;
};

TFieldType expectedType(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::SmallInt:
        return TFieldType::SmallInt;
    case ColumnKind::Integer:
    case ColumnKind::Identity:
        return TFieldType::Integer;
    case ColumnKind::Float:
        return TFieldType::Float;
    case ColumnKind::Char:
        return TFieldType::FixedChar;
    case ColumnKind::VarChar:
    case ColumnKind::Text:
        return TFieldType::String;
    case ColumnKind::Timestamp:
        return TFieldType::DateTime;
    case ColumnKind::Blob:
        return TFieldType::Blob;
    }
    return TFieldType::Unknown;
}

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

const server_test::RecordingSink& expectedRows() {
    static const server_test::RecordingSink rows = [] {
        server_test::RecordingSink s;
        GenerateDemoData(s, server_test::smallOptions());
        return s;
    }();
    return rows;
}

} // namespace

TEST_P(ServerDatabase, SchemaGivesTheFieldTypesOfTheReports) {
    CreateSchema(db());
    for (const TableDef& t : SchemaTables()) {
        data::DataPacket p = db().Query("SELECT * FROM " + t.name + " WHERE 1 = 0");
        ASSERT_EQ(p.fields.size(), t.columns.size()) << t.name;
        for (size_t i = 0; i < t.columns.size(); ++i) {
            EXPECT_TRUE(sameName(p.fields[i].name, t.columns[i].name)) << t.name << " " << p.fields[i].name;
            EXPECT_EQ(p.fields[i].type, expectedType(t.columns[i].kind))
                << t.name << "." << t.columns[i].name;
            if (t.columns[i].kind == ColumnKind::Char || t.columns[i].kind == ColumnKind::VarChar) {
                EXPECT_EQ(p.fields[i].size, t.columns[i].size) << t.name << "." << t.columns[i].name;
            }
        }
    }
    // A second creation fails cleanly and leaves the schema as it was.
    EXPECT_THROW(CreateSchema(db()), rtl::EDatabaseError);
    EXPECT_NO_THROW(db().Query("SELECT COUNT(*) FROM NM_PRENO"));
}

TEST_P(ServerDatabase, DemoDataIsTheGeneratorsOnEveryEngine) {
    createDemoDatabase(db(), server_test::smallOptions());
    // Row counts per table and the sums of the amounts are those the generator produced.
    std::map<std::string, size_t> counts;
    double acumu = 0, preno = 0, propa = 0;
    for (const auto& r : expectedRows().rows) {
        ++counts[r.table];
        if (r.table == "NM_ACUMU") acumu += r["VAL_ACUM"].AsDouble();
        if (r.table == "NM_PRENO") preno += r["VAL_ACUM"].AsDouble();
        if (r.table == "NM_PROPA") propa += r["VAL_LIQU"].AsDouble();
    }
    for (const TableDef& t : SchemaTables()) {
        data::DataPacket p = db().Query("SELECT COUNT(*) FROM " + t.name);
        EXPECT_EQ(p.rows.at(0).at(0).AsInt64(), static_cast<int64_t>(counts[t.name])) << t.name;
    }
    auto sum = [&](const std::string& sql) { return db().Query(sql).rows.at(0).at(0).AsDouble(); };
    EXPECT_NEAR(sum("SELECT SUM(VAL_ACUM) FROM NM_ACUMU"), acumu, 1e-6 * std::abs(acumu));
    EXPECT_NEAR(sum("SELECT SUM(VAL_ACUM) FROM NM_PRENO"), preno, 1e-6 * std::abs(preno));
    EXPECT_NEAR(sum("SELECT SUM(VAL_LIQU) FROM NM_PROPA"), propa, 1e-6 * std::abs(propa));

    // Dates, blobs and fixed texts come back as they went in.
    data::DataPacket e = db().Query("SELECT BMP_REPO, INI_EMPR, PAI_EMPR FROM GN_EMPRE WHERE COD_EMPR = 1");
    ASSERT_EQ(e.rows.size(), 1u);
    EXPECT_EQ(e.rows[0][0].AsBlob(), DemoLogoBitmap(1));
    EXPECT_EQ(e.rows[0][1].AsString(), "ANDTEX");
    EXPECT_EQ(e.rows[0][2].AsInteger(), kCountryWithProvisions);
    data::DataPacket first = db().Query("SELECT FEC_ACUM FROM NM_ACUMU ORDER BY FEC_ACUM LIMIT 1");
    data::DataPacket last = db().Query("SELECT FEC_ACUM FROM NM_ACUMU ORDER BY FEC_ACUM DESC LIMIT 1");
    EXPECT_EQ(rtl::YearOf(first.rows.at(0).at(0).AsDateTime()), 2023);
    EXPECT_EQ(rtl::YearOf(last.rows.at(0).at(0).AsDateTime()), 2024);

    // The stored hashes verify the demo secret after the round trip.
    data::DataPacket u = db().Query("SELECT COD_USUA, HAS_CLAV FROM GN_USUAR ORDER BY COD_USUA");
    ASSERT_EQ(u.rows.size(), DemoUsers().size());
    for (const auto& row : u.rows) {
        EXPECT_TRUE(VerifySecret(row[1].AsString(), "demo")) << row[0].AsString();
        EXPECT_FALSE(VerifySecret(row[1].AsString(), "otra")) << row[0].AsString();
    }
}

// Every stored row of a fixed seed and size, read back through the driver as canonical text and
// digested table by table (rows sorted, so the engines' orders do not matter): the same digest on
// every engine, and the recorded one, so that a faster load cannot change the data. The users'
// hashes are salted and left out.
TEST_P(ServerDatabase, StoredDemoDataIsTheRecordedOneOnEveryEngine) {
    createDemoDatabase(db(), server_test::smallOptions());
    server_test::Digest digest;
    size_t stored = 0;
    for (const TableDef& t : SchemaTables()) {
        std::string columns;
        for (const ColumnDef& c : t.columns)
            if (c.name != "HAS_CLAV") columns += (columns.empty() ? "" : ", ") + c.name;
        data::DataPacket p = db().Query("SELECT " + columns + " FROM " + t.name);
        std::vector<std::string> lines;
        for (const auto& row : p.rows) {
            std::string line;
            for (const rtl::Variant& v : row)
                line += server_test::canonicalValue(v) + "\t";
            lines.push_back(line);
        }
        std::sort(lines.begin(), lines.end());
        digest.add(t.name + "\n");
        for (const std::string& line : lines)
            digest.add(line + "\n");
        stored += lines.size();
    }
    EXPECT_EQ(stored, expectedRows().rows.size());
    EXPECT_EQ(digest.hex(), "c9d4187836615407");
}

// The load builds the keys once the rows are in (PostgreSQL): every table's key is there afterwards
// and refuses a second copy of a stored row.
TEST_P(ServerDatabase, EveryPrimaryKeyHoldsAfterTheLoad) {
    createDemoDatabase(db(), server_test::smallOptions());
    for (const TableDef& t : SchemaTables()) {
        if (t.primaryKey.empty()) continue;
        std::vector<std::string> names;
        std::string columns;
        for (const ColumnDef& c : t.columns) {
            names.push_back(c.name);
            columns += (columns.empty() ? "" : ", ") + c.name;
        }
        data::DataPacket p = db().Query("SELECT " + columns + " FROM " + t.name);
        if (p.rows.empty()) continue;
        EXPECT_THROW(db().BulkInsert(t.name, names, {p.rows[0]}), rtl::EDatabaseError) << t.name;
    }
}

TEST_P(ServerDatabase, ProgramStatementsRunOnTheDemoDatabase) {
    createDemoDatabase(db(), server_test::smallOptions());
    // A country-6 contract with a CTS liquidation: the key that the per-employee statements take.
    data::DataPacket k = db().Query(server_test::demoContractQuery());
    ASSERT_FALSE(k.rows.empty());
    const server_test::DemoContract contract{k.rows[0][0], k.rows[0][1], k.rows[0][2]};
    ASSERT_EQ(contract.employee.Type(), rtl::VarType::Double);

    auto bind = [&](const std::string& text) {
        data::TParams params;
        params.ParseSQL(text);
        server_test::bindDemoValues(params, contract);
        return params;
    };
    for (const auto& s : server_test::reportStatements(GetParam())) {
        data::DataPacket p;
        try {
            p = db().Query(s.sql, bind(s.sql));
        } catch (const std::exception& e) {
            ADD_FAILURE() << s.name << ": " << e.what();
            continue;
        }
        if (s.rowsOnDemo == 0) continue;
        ASSERT_FALSE(p.rows.empty()) << s.name;
        EXPECT_FALSE(p.rows[0][0].IsNull()) << s.name;
    }
    // The general library's writes take effect on the rows they name (company 2, number 9, user and
    // program NOMINA): each insert adds its row, the update of the log's text and of the counter and
    // the log delete find it, and the deletes of rows that were never written find none; the
    // rollback takes everything back.
    const std::map<std::string, int64_t> affected = {
        {"flag insert", 1},       {"log insert", 1},
        {"log update", 1},        {"counter insert", 1},
        {"counter update", 1},    {"log detail delete", 1},
        {"log header delete", 0}, {"process register delete", 0},
    };
    auto count = [&](const std::string& sql) { return db().Query(sql).rows.at(0).at(0).AsInteger(); };
    const std::string flags = "SELECT COUNT(*) FROM GN_DLOGF WHERE COD_EMPR = 2 AND RMT_FLAG = 9";
    // The first draw writes 9, the next one raises it to 10.
    const std::string counter = "SELECT COUNT(*) FROM GN_CORMT WHERE COD_EMPR = 2 AND RMT_MAXI = 10";
    ASSERT_EQ(count(flags), 0);
    db().StartTransaction();
    for (const auto& s : server_test::writeStatements(GetParam())) {
        data::TParams params;
        params.ParseSQL(s.sql);
        for (int i = 0; i < params.Count(); ++i) {
            data::TParam& p = params[i];
            const std::string& n = p.Name();
            if (n.find("HORA") != std::string::npos || n.find("FEC") != std::string::npos)
                p.SetAsDateTime(rtl::EncodeDateTime(2024, 12, 31, 18, 0, 0, 0));
            else if (n.find("EMPR") != std::string::npos)
                p.SetAsSmallInt(2);
            else if (n.find("RMT") != std::string::npos || n.find("SECUENCIAL") != std::string::npos)
                p.SetAsInteger(9);
            else
                p.SetAsString(n.find("ESTA") != std::string::npos ? "A" : "NOMINA");
        }
        int64_t rows = -1;
        try {
            rows = db().ExecSQL(s.sql, params);
        } catch (const std::exception& e) {
            ADD_FAILURE() << s.name << ": " << e.what();
        }
        auto expected = affected.find(s.name);
        ASSERT_NE(expected, affected.end()) << s.name;
        EXPECT_EQ(rows, expected->second) << s.name;
    }
    EXPECT_EQ(count(flags), 1);
    EXPECT_EQ(count(counter), 1);
    db().Rollback();
    EXPECT_EQ(count(flags), 0);
    EXPECT_EQ(count(counter), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerDatabase, ::testing::Values("SQLITE", "PG"),
                         [](const auto& info) { return info.param; });
