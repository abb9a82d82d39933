/*
 * Finds keywords and names in SQL text by scanning characters, without building a parse tree. The
 * scans for keywords and dots let SkipNonCode step over quotes and comments first.
 * FindFinalOrderBy and FirstFromTable start from the position FindTopLevelKeyword gives and read
 * on from there.
 */
#include "platform/sql/sql_text.h"

#include <cctype>

#include "platform/rtl/sysutils.h"

namespace sql {

namespace {
bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

// Both neighbours are checked, so FROM is not found in "FROMAGE" or "A_FROM".
bool matchesWord(std::string_view s, size_t i, std::string_view word) {
    if (i + word.size() > s.size()) return false;
    if (i > 0 && isWordChar(s[i - 1])) return false;
    if (!rtl::SameText(s.substr(i, word.size()), word)) return false;
    size_t after = i + word.size();
    return after >= s.size() || !isWordChar(s[after]);
}
} // namespace

size_t FindTopLevelKeyword(std::string_view sql, std::string_view keyword, size_t from, bool last) {
    size_t found = std::string_view::npos;
    int depth = 0;
    size_t i = 0;
    while (i < sql.size()) {
        if (SkipNonCode(sql, i)) continue;
        char c = sql[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // An unmatched ")" leaves the depth at 0, so later keywords still count as top level.
            if (depth > 0) --depth;
        } else if (depth == 0 && i >= from && matchesWord(sql, i, keyword)) {
            found = i;
            if (!last) return found;
        }
        ++i;
    }
    return found;
}

size_t FindFinalOrderBy(std::string_view sql) {
    // An ORDER BY inside OVER (...) or a subquery lies at depth 1 and is passed over.
    size_t pos = FindTopLevelKeyword(sql, "ORDER", 0, true);
    if (pos == std::string_view::npos) return pos;
    size_t j = pos + 5;
    while (j < sql.size() && std::isspace(static_cast<unsigned char>(sql[j])))
        ++j;
    return matchesWord(sql, j, "BY") ? pos : std::string_view::npos;
}

std::string FirstFromTable(std::string_view sql) {
    size_t pos = FindTopLevelKeyword(sql, "FROM");
    if (pos == std::string_view::npos) return {};
    size_t i = pos + 4;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i])))
        ++i;
    size_t start = i;
    // A quoted name keeps its quotes, ready to be put back into a statement.
    if (i < sql.size() && sql[i] == '"') {
        auto end = sql.find('"', i + 1);
        return std::string(
            sql.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start + 1));
    }
    // A subquery after FROM starts with "(", which ends the name at once and gives "".
    while (i < sql.size() && (isWordChar(sql[i]) || sql[i] == '.'))
        ++i;
    return std::string(sql.substr(start, i - start));
}

bool HasQualifiedName(std::string_view sql) {
    size_t i = 0;
    while (i < sql.size()) {
        if (SkipNonCode(sql, i)) continue;
        // The quote test covers "T".A, where the skipped name leaves its closing quote just before
        // the dot.
        if (sql[i] == '.' && i > 0 &&
            (std::isalpha(static_cast<unsigned char>(sql[i - 1])) || sql[i - 1] == '_' || sql[i - 1] == '"'))
            return true;
        ++i;
    }
    return false;
}

} // namespace sql
