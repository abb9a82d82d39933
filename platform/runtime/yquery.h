#pragma once
// YQuery: the package's query over sql::TQuery (statement lines with ":NAME" parameters, Open,
// ExecSQL, insert-only cached updates) with the package's settings.
#include <string>

#include "platform/sql/query.h"

namespace runtime {

class YQuery : public sql::TQuery {
public:
    explicit YQuery(std::string name = {}) : sql::TQuery(std::move(name)) {}

    // The package's settings; this system has them at their defaults (no company filter, no debug
    // trace, no statement log).
    int Company = 0;
    bool YDebug = false;
    bool YLogSQL = false;

    int ParamCount() { return Params().Count(); }
};

} // namespace runtime

using runtime::YQuery;
