#pragma once
// Small scanners over statement text shared by the drivers and the query. They skip quoted literals
// ('..' and ".."), comments and parenthesised parts where the caller asks for the top level.
#include <string>
#include <string_view>

#include "platform/data/statement_scan.h"

namespace sql {

// The scanners that step over quoted literals, quoted names and comments (see statement_scan.h):
// QuotedEnd, SkipQuotedLiteral and SkipNonCode.
using data::QuotedEnd;
using data::SkipNonCode;
using data::SkipQuotedLiteral;

// Position of the keyword (a whole word, letter case ignored) at parenthesis depth 0 and outside
// quotes and comments, searching from `from`; npos when absent. `last` finds the last one instead.
size_t FindTopLevelKeyword(std::string_view sql, std::string_view keyword, size_t from = 0,
                           bool last = false);

// The position of the "ORDER" of a final top-level "ORDER BY", npos when none.
size_t FindFinalOrderBy(std::string_view sql);

// The first table named after the top-level FROM of a SELECT ("" when none).
std::string FirstFromTable(std::string_view sql);

// True when text outside quotes holds a "." (a qualified name).
bool HasQualifiedName(std::string_view sql);

} // namespace sql
