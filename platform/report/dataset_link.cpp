/*
 * Opens a closed dataset before moving to its first record, and finds fields by name.
 */
#include "platform/report/dataset_link.h"

namespace report {

void DataSetLink::first() {
    if (!ds_.Active()) ds_.Open();
    ds_.First();
}

int DataSetLink::fieldIndex(std::string_view name) const {
    data::TField* f = ds_.FindField(std::string(name));
    return f ? f->Index() : -1;
}

} // namespace report
