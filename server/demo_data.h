#pragma once
// Deterministic demo data for every table the reports read. The same options give the same rows on
// every engine and every machine: the generator uses its own PRNG and integer arithmetic for amounts.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/variant.h"

namespace sql {
class TConnection;
}

namespace server {

struct DemoOptions {
    uint64_t seed = 1;
    int companies = 2;            // at least 2: odd codes are country 6, even codes country 1
    int employeesPerCompany = 20; // at least 1
    int months = 24;              // payroll months, from firstYear/firstMonth on (1 to 600)
    int concepts = 20;            // payroll concepts per company, at least DemoCoreConceptCount()
    int firstYear = 2023;
    int firstMonth = 1;
    // Secret of the demo users. It has no default here: the caller passes the one it was given.
    std::string secret;
};

// Receives the generated rows, one call per row. `columns` is the same object for every row of a table.
class DemoSink {
public:
    virtual ~DemoSink() = default;
    virtual void insert(const std::string& table, const std::vector<std::string>& columns,
                        const std::vector<rtl::Variant>& values) = 0;
};

// The number of payroll months from the options' first month through `lastMonth` ("YYYY-MM"), which
// replaces `months`; raises rtl::EConvertError with a Spanish message for a text that is not such a
// month or a month before the first one.
int DemoMonthsThrough(const DemoOptions& options, const std::string& lastMonth);

// Fills the sink; raises rtl::EConvertError with a Spanish message when an option is out of range.
void GenerateDemoData(DemoSink& sink, const DemoOptions& options);

// The number of concepts every demo company has before the extra ones that `concepts` asks for.
int DemoCoreConceptCount();

// The company's report logo: a small 24-bit BMP, different per company.
std::string DemoLogoBitmap(int companyCode);

// Demo users, their types and what each one exercises at login.
struct DemoUser {
    const char* code;
    const char* name;
    char type;         // "A", "C" or "D"
    const char* flags; // the permission flags that follow the type letter; the fifth is the access flag
    bool blocked;
    const char* blockMessage;
    enum Companies { All, First, None } companies;
};
const std::vector<DemoUser>& DemoUsers();

// Country code of the companies that get the country-6 variant (provisions, CTS).
inline constexpr int kCountryWithProvisions = 6;

// After a load, on PostgreSQL: VACUUM (ANALYZE) of the schema's tables, outside a transaction (on
// SQLite nothing: the load's ANALYZE ran inside its transaction).
void VacuumAnalyze(sql::TConnection& connection);
// Fills the demo data through the connection, in one transaction, appended in bulk, then gathers the
// planner statistics (ANALYZE; on PostgreSQL VacuumAnalyze, left to the caller when the connection
// is inside a transaction of the caller's).
void GenerateDemoData(sql::TConnection& connection, const DemoOptions& options);
// The schema's tables, the demo data and then the indexes, in one transaction, then the statistics.
void createDemoDatabase(sql::TConnection& connection, const DemoOptions& options);

} // namespace server
