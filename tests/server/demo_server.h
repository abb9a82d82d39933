#pragma once
// One demo database per engine for a whole test run (SQLite in a temporary folder, PostgreSQL in a
// schema of its own when TOLVEX_PG_DSN is set), removed when the run ends.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "pg_schema.h"
#include "recording_sink.h"
#include "server/init_database.h"

namespace server_test {

struct DemoServer {
    server::ServerSettings settings;
    std::string dir;
    std::string pgSchema;
};

inline std::map<std::string, std::unique_ptr<DemoServer>>& demoServers() {
    static std::map<std::string, std::unique_ptr<DemoServer>> servers;
    return servers;
}

inline std::string makeTempDir() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/tolvex-srv-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    return pattern;
}

class DropDemoServers : public ::testing::Environment {
public:
    void TearDown() override {
        for (auto& [engine, s] : demoServers()) {
            if (!s->pgSchema.empty()) DropPgSchema(s->pgSchema);
            std::error_code ec;
            std::filesystem::remove_all(s->dir, ec);
        }
    }
};

[[maybe_unused]] inline ::testing::Environment* const dropDemoServers =
    ::testing::AddGlobalTestEnvironment(new DropDemoServers);

// The run's demo database of an engine ("SQLITE" or "PG"); `schemaPrefix` names the PostgreSQL
// schema (the process number follows), distinct per test program.
inline DemoServer& demoServer(const std::string& engine, const std::string& schemaPrefix) {
    auto& servers = demoServers();
    auto it = servers.find(engine);
    if (it != servers.end()) return *it->second;
    auto s = std::make_unique<DemoServer>();
    s->dir = makeTempDir();
    server::InitOptions o;
    o.engine = engine == "PG" ? "pg" : "sqlite";
    o.demo = smallOptions();
    o.settingsPath = s->dir + "/server.json";
    if (engine == "PG") {
        s->pgSchema = schemaPrefix + "_" + std::to_string(::getpid());
        o.dsn = FreshPgSchema(s->pgSchema);
    } else {
        o.database = s->dir + "/demo.db";
    }
    s->settings = server::InitDatabase(o);
    return *servers.emplace(engine, std::move(s)).first->second;
}

} // namespace server_test
