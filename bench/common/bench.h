#pragma once
// What the benchmarks share: the clock, medians, the command line, the benchmark database (a SQLite
// file in a folder of its own, or a fresh schema in the PostgreSQL server of TOLVEX_PG_DSN) and the
// process's peak memory.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sql/connection.h"
#include "server/demo_data.h"
#include "server/init_database.h"

namespace bench {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

inline double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

template <typename F> double timed(F&& f) {
    const auto a = Clock::now();
    f();
    return seconds(a, Clock::now());
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Peak resident memory of the process so far, in bytes.
inline double peakMemoryBytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) * 1024.0;
}

struct Options {
    std::string engine = "sqlite"; // sqlite or pg
    int employees = 500;           // per company (two companies)
    int months = 24;
    int concepts = 40;
    int runs = 5;
    fs::path keep; // a folder whose database is kept and reused
};

// Reads --engine, --employees, --months, --concepts, --runs and --keep; unknown options are refused.
inline Options parseOptions(int argc, char** argv, Options o = {}) {
    for (int i = 1; i < argc; ++i) {
        auto value = [&](const char* name) -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(std::string("falta el valor de ") + name);
            return argv[++i];
        };
        const std::string a = argv[i];
        if (a == "--engine")
            o.engine = value("--engine");
        else if (a == "--employees")
            o.employees = std::stoi(value("--employees"));
        else if (a == "--months")
            o.months = std::stoi(value("--months"));
        else if (a == "--concepts")
            o.concepts = std::stoi(value("--concepts"));
        else if (a == "--runs")
            o.runs = std::max(1, std::stoi(value("--runs")));
        else if (a == "--keep")
            o.keep = value("--keep");
        else
            throw std::invalid_argument("opción desconocida: " + a);
    }
    if (o.engine != "sqlite" && o.engine != "pg") throw std::invalid_argument("--engine sqlite|pg");
    return o;
}

inline server::DemoOptions demoOptions(const Options& o) {
    server::DemoOptions d;
    d.companies = 2;
    d.employeesPerCompany = o.employees;
    d.months = o.months;
    d.concepts = o.concepts;
    d.secret = "demo";
    return d;
}

// Raised when the benchmark cannot run here; main exits with kSkipped.
struct Skip : std::runtime_error {
    using std::runtime_error::runtime_error;
};
inline constexpr int kSkipped = 77;

// Runs a benchmark's body: a Skip exits with kSkipped, any other failure with 2.
inline int run(const std::function<int()>& body) {
    try {
        return body();
    } catch (const Skip& e) {
        std::cout << "skipped: " << e.what() << "\n";
        return kSkipped;
    } catch (const std::exception& e) {
        std::cout << "failed: " << e.what() << "\n";
        return 2;
    }
}

// A benchmark database and its server settings, removed at the end unless kept.
class Database {
public:
    // Creates the folder (and for pg the schema); `create` then fills it through InitDatabase.
    Database(const Options& o, const std::string& tag) : options_(o) {
        keep_ = !o.keep.empty();
        if (o.engine == "pg") {
            const char* dsn = std::getenv("TOLVEX_PG_DSN");
            if (!dsn || !*dsn) throw Skip("--engine pg necesita TOLVEX_PG_DSN");
            baseDsn_ = dsn;
            // A run that does not keep its database names it apart from a kept one, so that dropping
            // its own at the end never drops the kept one of the same benchmark and size.
            schema_ = "bench_" + tag + "_" + std::to_string(o.employees) + "_" + std::to_string(o.months) +
                      (keep_ ? "" : "_tmp");
            for (char& c : schema_)
                if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        dir_ = keep_ ? o.keep : fs::temp_directory_path() / (tag + "-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    ~Database() {
        if (keep_) return;
        if (!schema_.empty()) {
            try {
                admin().ExecSQL("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
            } catch (...) {
            }
        }
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const fs::path& dir() const { return dir_; }
    fs::path settingsPath() const { return dir_ / "server.json"; }

    // True when a kept database of an earlier run is there to reuse (for pg, its schema too).
    bool reusable() {
        if (!keep_ || !fs::exists(settingsPath())) return false;
        if (schema_.empty()) return true;
        data::TParams p;
        p.CreateParam(data::TFieldType::String, "S").SetAsString(schema_);
        return !admin().Query("SELECT 1 FROM pg_namespace WHERE nspname = lower(:S)", p).rows.empty();
    }

    // Removes what an earlier run left and creates the database afresh: InitDatabase.
    server::ServerSettings create() {
        server::InitOptions init;
        init.settingsPath = settingsPath().string();
        init.demo = demoOptions(options_);
        if (options_.engine == "pg") {
            admin().ExecSQL("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
            admin().ExecSQL("CREATE SCHEMA " + schema_);
            init.engine = "pg";
            init.dsn = baseDsn_ + " options='-csearch_path=" + schema_ + "'";
        } else {
            init.engine = "sqlite";
            init.database = (dir_ / "bench.db").string();
            std::error_code ec;
            for (const char* suffix : {"", "-journal", "-wal", "-shm"})
                fs::remove(init.database + suffix, ec);
        }
        fs::remove(settingsPath());
        return server::InitDatabase(init);
    }

    server::ServerSettings open() { return reusable() ? server::ReadServerSettings(settingsPath().string()) : create(); }

private:
    sql::TConnection& admin() {
        if (!admin_.Connected()) {
            sql::ConnectionSettings s;
            s.driver = "PG";
            s.database = baseDsn_;
            admin_.Connect(s);
        }
        return admin_;
    }

    Options options_;
    bool keep_ = false;
    fs::path dir_;
    std::string baseDsn_, schema_;
    sql::TConnection admin_;
};

// Prints a verdict line and gives the exit status: 0 when every target was met.
inline int verdict(bool ok) {
    std::cout << (ok ? "result: every target met\n" : "result: TARGET MISSED\n");
    return ok ? 0 : 1;
}

} // namespace bench
