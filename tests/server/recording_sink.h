/*
 * Captures generated rows in memory so that tests can load, look up or compare them without a
 * database. Each Row borrows its column list from the caller and owns its values. canonicalValue
 * turns one value into text, a form that Digest can fold into a fingerprint, while smallOptions
 * fixes the seed and size of the data.
 */
#pragma once
// A demo-data sink that keeps every row in memory, for the tests.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/data/field.h"
#include "server/demo_data.h"

namespace server_test {

struct Row {
    std::string table;
    // Borrowed, not copied: the vector passed to insert must outlive the recorded rows.
    const std::vector<std::string>* columns;
    std::vector<rtl::Variant> values;

    // Takes the first exact match; an unknown name gives a default Variant instead of failing, so
    // a misspelt column reads like a missing value.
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
    // The pointers aim into rows, so a later insert can reallocate the vector and leave them
    // dangling.
    std::vector<const Row*> of(const std::string& table) const {
        std::vector<const Row*> out;
        for (const auto& r : rows)
            if (r.table == table) out.push_back(&r);
        return out;
    }
    std::vector<Row> rows;
};

// A value as canonical text: its kind's letter and the value, exact for numbers, "N" for null.
inline std::string canonicalValue(const rtl::Variant& v) {
    char buf[40];
    // The letter keeps kinds apart: a double 5 gives F5, an integer 5 gives I5.
    switch (v.Type()) {
    case rtl::VarType::Empty:
    case rtl::VarType::Null:
        return "N";
    case rtl::VarType::Double:
        std::snprintf(buf, sizeof buf, "F%.17g", v.AsDouble());
        return buf;
    case rtl::VarType::Date:
        return "D" + data::IsoDateTimeText(v.AsDateTime());
    case rtl::VarType::String:
        return "S" + v.AsString();
    case rtl::VarType::Blob: {
        static const char digits[] = "0123456789abcdef";
        std::string out = "B";
        for (unsigned char b : v.AsBlob()) {
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        return out;
    }
    default:
        return "I" + std::to_string(v.AsInt64());
    }
}

// 64-bit FNV-1a of a text, as 16 hex digits: a digest that is the same on every platform.
class Digest {
public:
    // Pieces run together: adding "ab" and then "c" gives the digest of "abc", so boundaries count
    // only if the caller adds a separator.
    void add(const std::string& text) {
        for (unsigned char c : text) {
            h_ ^= c;
            h_ *= 0x100000001B3ULL;
        }
    }
    std::string hex() const {
        char buf[17];
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h_));
        return buf;
    }

private:
    uint64_t h_ = 0xCBF29CE484222325ULL;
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
