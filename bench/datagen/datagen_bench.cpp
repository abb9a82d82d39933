// The demo data written to the database: the generator alone (rows counted in memory), then the whole
// of InitDatabase (schema, rows in one transaction, statistics), as `tolvex init` runs it. Checks that
// the database holds every generated row, prints the medians and the rows per second, and exits with
// 1 below 150,000 rows/s or when a check fails (a table short of rows, no planner statistics).
//
//   datagen_bench [--engine sqlite|pg] [--employees N] [--months N] [--concepts N] [--runs N]
#include <iomanip>
#include <map>

#include "bench/common/bench.h"
#include "server/schema.h"

namespace {

class CountingSink : public server::DemoSink {
public:
    void insert(const std::string& table, const std::vector<std::string>&,
                const std::vector<rtl::Variant>&) override {
        ++rows[table];
        ++total;
    }
    std::map<std::string, int64_t> rows;
    int64_t total = 0;
};

int benchmark(const bench::Options& o) {
    constexpr double kTarget = 150000;
    bench::Database db(o, "datagen");
    std::vector<double> generate, init;
    CountingSink expected;
    bool ok = true;
    for (int r = 0; r < o.runs; ++r) {
        CountingSink sink;
        generate.push_back(bench::timed([&] { server::GenerateDemoData(sink, bench::demoOptions(o)); }));
        expected = sink;
        server::ServerSettings settings;
        init.push_back(bench::timed([&] { settings = db.create(); }));
        // Every generated row is in the database.
        sql::TConnection c;
        c.Connect(server::DatabaseConnectionSettings(settings));
        int64_t stored = 0;
        for (const auto& [table, n] : sink.rows) {
            const int64_t have = c.Query("SELECT COUNT(*) FROM " + table).rows.at(0).at(0).AsInt64();
            if (have != n) {
                std::cout << "check failed: " << table << " holds " << have << " rows, " << n << " generated\n";
                ok = false;
            }
            stored += have;
        }
        if (stored != sink.total) ok = false;
        // The planner has the statistics of the payroll table.
        const std::string stats = o.engine == "pg"
                                      ? "SELECT COUNT(*) FROM pg_stats WHERE schemaname = current_schema() AND "
                                        "tablename = 'nm_acumu'"
                                      : "SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl = 'NM_ACUMU'";
        if (c.Query(stats).rows.at(0).at(0).AsInt64() == 0) {
            std::cout << "check failed: no planner statistics for NM_ACUMU\n";
            ok = false;
        }
    }
    if (!ok) return bench::verdict(false);
    const double tg = bench::median(generate), ti = bench::median(init);
    const double rate = static_cast<double>(expected.total) / ti;
    std::cout << std::fixed << std::setprecision(3);
    std::cout << "engine: " << o.engine << ", " << o.employees << " employees per company, " << o.months
              << " months, " << o.concepts << " concepts\n";
    std::cout << "rows: " << expected.total << " (payroll rows " << expected.rows["NM_ACUMU"] << " + "
              << expected.rows["NM_PRENO"] << ")\n";
    std::cout << "generator alone: " << tg << " s (median of " << o.runs << ")\n";
    std::cout << "init, schema to statistics: " << ti << " s (median of " << o.runs << ")\n";
    std::cout << std::setprecision(0) << "rows per second: " << rate << " (target at least " << kTarget << ")\n";
    return bench::verdict(rate >= kTarget);
}

} // namespace

int main(int argc, char** argv) {
    return bench::run([&] { return benchmark(bench::parseOptions(argc, argv)); });
}
