#pragma once
// Schemas of their own in the PostgreSQL server of TOLVEX_PG_DSN, for the tests that build a demo
// database there: created fresh (a former run's is dropped first) and dropped afterwards.
#include <cstdlib>
#include <string>

#include "platform/sql/connection.h"

namespace server_test {

// A connection to the PostgreSQL server of TOLVEX_PG_DSN.
inline void ConnectPg(sql::TConnection& connection) {
    sql::ConnectionSettings s;
    s.driver = "PG";
    s.database = std::getenv("TOLVEX_PG_DSN");
    connection.Connect(s);
}

// Creates the schema afresh and returns the connection string whose search path is that schema.
inline std::string FreshPgSchema(const std::string& schema) {
    sql::TConnection admin;
    ConnectPg(admin);
    admin.ExecSQL("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
    admin.ExecSQL("CREATE SCHEMA " + schema);
    return std::string(std::getenv("TOLVEX_PG_DSN")) + " options='-csearch_path=" + schema + "'";
}

// Drops the schema with what it holds; a failure is ignored, as at the end of a run nothing is left
// to report it to.
inline void DropPgSchema(const std::string& schema) {
    try {
        sql::TConnection admin;
        ConnectPg(admin);
        admin.ExecSQL("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
    } catch (...) {
    }
}

} // namespace server_test
