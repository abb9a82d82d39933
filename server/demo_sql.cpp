// The demo data written through a database connection: rows are gathered per table and sent as
// multi-row INSERT statements, all inside one transaction.
#include <map>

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
        Batch& b = batches_[table];
        if (b.columns != &columns) {
            flush(table, b);
            b.columns = &columns;
        }
        b.rows.push_back(values);
        // Stay well below the engines' limits on parameters per statement.
        if (b.rows.size() * columns.size() >= kMaxParameters) flush(table, b);
    }

    void flushAll() {
        for (auto& [table, batch] : batches_)
            flush(table, batch);
    }

private:
    static constexpr size_t kMaxParameters = 8000;

    struct Batch {
        const std::vector<std::string>* columns = nullptr;
        std::vector<std::vector<rtl::Variant>> rows;
    };

    void flush(const std::string& table, Batch& b) {
        if (b.rows.empty()) return;
        std::string sql = "INSERT INTO " + table + " (";
        for (size_t i = 0; i < b.columns->size(); ++i)
            sql += (i ? ", " : "") + (*b.columns)[i];
        sql += ") VALUES ";
        data::TParams params;
        size_t n = 0;
        for (size_t r = 0; r < b.rows.size(); ++r) {
            sql += r ? ", (" : "(";
            for (size_t i = 0; i < b.rows[r].size(); ++i) {
                const std::string name = "V" + std::to_string(n++);
                sql += (i ? ", :" : ":") + name;
                params.CreateParam(data::TFieldType::Unknown, name).SetValue(b.rows[r][i]);
            }
            sql += ")";
        }
        connection_.ExecSQL(sql, params);
        b.rows.clear();
    }

    sql::TConnection& connection_;
    std::map<std::string, Batch> batches_;
};

} // namespace

void GenerateDemoData(sql::TConnection& connection, const DemoOptions& options) {
    SqlDemoSink sink(connection);
    connection.StartTransaction();
    try {
        GenerateDemoData(sink, options);
        sink.flushAll();
        connection.Commit();
    } catch (...) {
        connection.Rollback();
        throw;
    }
}

void createDemoDatabase(sql::TConnection& connection, const DemoOptions& options) {
    CreateSchema(connection);
    GenerateDemoData(connection, options);
}

} // namespace server
