#pragma once
// The settings of the in-process server for sessions of the fixture program: a small SQLite database
// in `home` (the fixture program never calls the server, but `tolvex run` needs settings that name a
// database).
#include <filesystem>
#include <fstream>

#include "platform/sql/connection.h"

namespace host_test {

inline void writeFixtureSettings(const std::filesystem::path& home) {
    sql::ConnectionSettings fixture;
    fixture.driver = "SQLITE";
    fixture.database = (home / "fixture.db").string();
    sql::TConnection db;
    db.Connect(fixture);
    db.ExecSQL("CREATE TABLE T (X INTEGER)");
    db.Disconnect();
    std::ofstream(home / "server.json") << "{\"engine\": \"SQLITE\", \"database\": \"" << fixture.database << "\"}\n";
}

} // namespace host_test
