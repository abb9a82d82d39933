#pragma once
// Tests on both engines that start `tolvex server` processes over the demo database, each with its
// settings in a folder under the test's temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "demo_server.h"
#include "server/settings.h"
#include "server_process.h"

namespace server_test {

class DemoServerProcessTest : public ::testing::TestWithParam<std::string> {
protected:
    // `schemaPrefix` keeps the demo database's PostgreSQL schema apart from other test programs'.
    explicit DemoServerProcessTest(std::string schemaPrefix) : schemaPrefix_(std::move(schemaPrefix)) {}
    void SetUp() override {
        if (GetParam() == "PG" && !std::getenv("TOLVEX_PG_DSN")) GTEST_SKIP() << "TOLVEX_PG_DSN no está definido";
        demo_ = &demoServer(GetParam(), schemaPrefix_);
        dir_ = makeTempDir();
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

    // A server process with these settings, written with its files in `folder`.
    std::unique_ptr<ServerProcess> startServer(const server::ServerSettings& settings,
                                               const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        const std::filesystem::path path = folder / "server.json";
        server::WriteServerSettings(settings, path.string());
        return std::make_unique<ServerProcess>(TolvexCommand(), path, folder);
    }

    DemoServer* demo_ = nullptr;
    std::string dir_;

private:
    std::string schemaPrefix_;
};

} // namespace server_test
