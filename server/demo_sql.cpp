// The demo data written through a database connection: rows are gathered per table and appended in
// bulk (a prepared INSERT bound by position on SQLite, COPY on PostgreSQL), all inside one transaction.
#include <functional>
#include <map>
#include <memory>

#include "platform/sql/connection.h"
#include "server/demo_data.h"
#include "server/schema.h"

namespace server {
namespace {

class SqlDemoSink : public DemoSink {
public:
    explicit SqlDemoSink(sql::TConnection& connection) : connection_(connection) {}

    void insert(const std::string& table, const std::vector<std::string>& columns,
                const std::vector<rtl::Variant>& values) override {
        Writer& w = writers_[table];
        if (w.columns != &columns) {
            if (w.writer) w.writer->Finish();
            w.writer = connection_.OpenBulkWriter(table, columns);
            w.columns = &columns;
        }
        w.writer->Add(values);
    }

    void finish() {
        for (auto& [table, w] : writers_)
            if (w.writer) w.writer->Finish();
        writers_.clear();
    }

private:
    struct Writer {
        const std::vector<std::string>* columns = nullptr;
        std::unique_ptr<sql::BulkWriter> writer;
    };

    sql::TConnection& connection_;
    std::map<std::string, Writer> writers_;
};

} // namespace

namespace {

// Runs `steps` in one transaction with the connection set for a bulk load, then gathers the
// planner statistics (SQLite: ANALYZE before the commit; PostgreSQL: VacuumAnalyze after it): without
// them SQLite answers the per-employee statements through the date index and scans the whole month
// for every employee.
void bulkLoad(sql::TConnection& connection, const std::function<void()>& steps) {
    // SQLite keeps the pages of the load in memory (up to 256 MB) rather than spilling them to the file
    // while the transaction is open; the connection's own size comes back afterwards.
    const bool sqlite = connection.DriverName() == "SQLITE";
    int64_t cacheSize = 0;
    if (sqlite) {
        cacheSize = connection.Query("PRAGMA cache_size").rows.at(0).at(0).AsInt64();
        connection.ExecScript("PRAGMA cache_size = -262144");
    }
    struct RestoreCache {
        sql::TConnection& c;
        bool sqlite;
        int64_t size;
        ~RestoreCache() {
            if (!sqlite) return;
            try {
                c.ExecScript("PRAGMA cache_size = " + std::to_string(size));
            } catch (...) {
            }
        }
    } restore{connection, sqlite, cacheSize};
    connection.StartTransaction();
    try {
        steps();
        if (sqlite) connection.ExecScript("ANALYZE");
        connection.Commit();
    } catch (...) {
        connection.Rollback();
        throw;
    }
    // A load inside a caller's transaction leaves VACUUM to the caller (InitDatabase), after its commit.
    if (!connection.InTransaction()) VacuumAnalyze(connection);
}

void fill(sql::TConnection& connection, const DemoOptions& options) {
    SqlDemoSink sink(connection);
    GenerateDemoData(sink, options);
    sink.finish();
}

} // namespace

void VacuumAnalyze(sql::TConnection& connection) {
    if (connection.DriverName() == "SQLITE") return; // ANALYZE ran inside the load's transaction
    // VACUUM (ANALYZE): the statistics, and the visibility map without which every index-only scan of
    // the new rows reads their heap pages too, until autovacuum comes by at a moment of its own. A
    // bare VACUUM would visit every table of the database, other schemas' too; the program's own
    // tables are named.
    std::string vacuum = "VACUUM (ANALYZE)";
    const char* sep = " ";
    for (const TableDef& t : SchemaTables()) {
        vacuum += sep + t.name;
        sep = ", ";
    }
    connection.ExecScript(vacuum);
}

void GenerateDemoData(sql::TConnection& connection, const DemoOptions& options) {
    bulkLoad(connection, [&] { fill(connection, options); });
}

void createDemoDatabase(sql::TConnection& connection, const DemoOptions& options) {
    // The tables, their rows, then the secondary indexes: one sort of the loaded rows costs less than
    // keeping the index in order through every insert. PostgreSQL builds the primary keys that way
    // too; SQLite keeps them in the tables.
    const Dialect dialect = DialectOfDriver(connection.DriverName());
    const bool keysLater = dialect == Dialect::Postgres;
    bulkLoad(connection, [&] {
        for (const auto& statement : TableStatements(dialect, !keysLater))
            connection.ExecSQL(statement);
        fill(connection, options);
        if (keysLater)
            for (const auto& statement : PrimaryKeyStatements())
                connection.ExecSQL(statement);
        for (const auto& statement : IndexStatements())
            connection.ExecSQL(statement);
    });
}

} // namespace server
