#pragma once
// Reading PostgreSQL connection strings without connecting: the key=value form
// ("host=/tmp port=5432 dbname='my db'") and the URI form ("postgresql://user@host:5432/db?k=v").
#include <string>
#include <utility>
#include <vector>

namespace server {

// The keywords and values of a connection string, in order; keywords in lower case. A string that
// cannot be read gives the pairs read up to that point.
std::vector<std::pair<std::string, std::string>> ParseDsn(const std::string& dsn);

// The value of the last occurrence of the keyword ("" when absent).
std::string DsnValue(const std::string& dsn, const std::string& keyword);

// True when the connection string carries a password (a "password" keyword or a URI's user:password).
bool DsnHasPassword(const std::string& dsn);

} // namespace server
