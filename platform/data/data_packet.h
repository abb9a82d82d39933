#pragma once
// A data packet: field definitions and rows as plain values. It is what a provider returns and what a
// client dataset loads, and holds nothing that could not cross a process boundary.
#include <string>
#include <vector>

#include "platform/data/field.h"
#include "platform/data/row_table.h"
#include "platform/rtl/variant.h"

namespace data {

struct FieldDef {
    std::string name;
    TFieldType type = TFieldType::Unknown;
    int size = 0; // characters for string kinds, 0 otherwise (or unbounded)
    bool required = false;
};

struct DataPacket {
    std::vector<FieldDef> fields;
    // One row per record, one value per field definition (Null for a missing value), held compactly.
    RowTable rows;
};

} // namespace data
