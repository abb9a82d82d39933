#pragma once
// A demo-data sink that keeps every row in memory, for the tests.
#include <map>
#include <string>
#include <vector>

#include "server/demo_data.h"

namespace server_test {

struct Row {
    std::string table;
    const std::vector<std::string>* columns;
    std::vector<rtl::Variant> values;

    const rtl::Variant& operator[](const std::string& column) const {
        for (size_t i = 0; i < columns->size(); ++i)
            if ((*columns)[i] == column) return values[i];
        static const rtl::Variant missing;
        return missing;
    }
};

class RecordingSink : public server::DemoSink {
public:
    void insert(const std::string& table, const std::vector<std::string>& columns,
                const std::vector<rtl::Variant>& values) override {
        rows.push_back({table, &columns, values});
    }
    std::vector<const Row*> of(const std::string& table) const {
        std::vector<const Row*> out;
        for (const auto& r : rows)
            if (r.table == table) out.push_back(&r);
        return out;
    }
    std::vector<Row> rows;
};

inline server::DemoOptions smallOptions(uint64_t seed = 7) {
    server::DemoOptions o;
    o.seed = seed;
    o.companies = 2;
    o.employeesPerCompany = 12;
    o.months = 24;
    o.concepts = server::DemoCoreConceptCount() + 2;
    o.secret = "demo";
    return o;
}

} // namespace server_test
