#pragma once
// Runs each test on SQLite (a private in-memory database) and, when TOLVEX_PG_DSN is set, on
// PostgreSQL in a schema of its own that is dropped afterwards. Both get the same small payroll
// fixture: three employees of company 1, their contracts, concepts, pre-payroll rows, provisions and
// an empty error log table.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sql/connection.h"
#include "platform/sql/query.h"

class EngineTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override;
    void TearDown() override;

    bool isPg() const { return GetParam() == "PG"; }
    // Opens a query on the fixture connection with the statement given.
    std::unique_ptr<sql::TQuery> query(const std::string& sql, const std::string& name = "Qry");
    static rtl::TDateTime date(int y, int m, int d) { return rtl::EncodeDate(y, m, d); }

    sql::TConnection conn{"DBPrueba"};
    sql::ConnectionSettings settings;
    std::string schema;
};

std::string engineName(const ::testing::TestParamInfo<std::string>& info);
