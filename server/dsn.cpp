/*
 * Splits a PostgreSQL connection string into keyword and value pairs without opening a connection.
 * ParseDsn picks one of two parsers by the string's prefix, and both give the same shape of
 * result: pairs in order of appearance, with lower-case keywords. DsnValue and DsnHasPassword
 * parse the string afresh at each call and scan those pairs, so nothing is kept between calls.
 */
#include "server/dsn.h"

#include <cctype>

#include "platform/rtl/sysutils.h"

namespace server {
namespace {

bool isUri(const std::string& dsn) {
    const std::string l = rtl::LowerCase(dsn.substr(0, 13));
    return l.rfind("postgresql://", 0) == 0 || l.rfind("postgres://", 0) == 0;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "my%20db" gives "my db"; a % that is not followed by two hex digits is kept as it stands.
std::string percentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> parseUri(const std::string& dsn) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string rest = dsn.substr(dsn.find("://") + 3);
    std::string query;
    // The query is cut off first, so that the slash of a value such as host=/tmp is not taken for
    // the start of the path.
    if (size_t q = rest.find('?'); q != std::string::npos) {
        query = rest.substr(q + 1);
        rest.erase(q);
    }
    std::string path;
    if (size_t slash = rest.find('/'); slash != std::string::npos) {
        path = rest.substr(slash + 1);
        rest.erase(slash);
    }
    // The last @ ends the user part, so an earlier one stays inside the password.
    if (size_t at = rest.rfind('@'); at != std::string::npos) {
        const std::string userinfo = rest.substr(0, at);
        rest.erase(0, at + 1);
        const size_t colon = userinfo.find(':');
        // Split before decoding, so that an encoded colon (%3A) in the name is not taken for the
        // separator. Without a colon, substr takes the whole text.
        out.emplace_back("user", percentDecode(userinfo.substr(0, colon)));
        if (colon != std::string::npos)
            out.emplace_back("password", percentDecode(userinfo.substr(colon + 1)));
    }
    // host[:port], a bracketed IPv6 address allowed.
    std::string host = rest, port;
    if (!host.empty() && host[0] == '[') {
        const size_t close = host.find(']');
        if (close != std::string::npos) {
            if (close + 1 < host.size() && host[close + 1] == ':') port = host.substr(close + 2);
            host = host.substr(1, close - 1);
        }
    } else if (size_t colon = host.rfind(':'); colon != std::string::npos) {
        port = host.substr(colon + 1);
        host.erase(colon);
    }
    if (!host.empty()) out.emplace_back("host", percentDecode(host));
    if (!port.empty()) out.emplace_back("port", port);
    if (!path.empty()) out.emplace_back("dbname", percentDecode(path));
    size_t start = 0;
    while (start < query.size()) {
        size_t amp = query.find('&', start);
        if (amp == std::string::npos) amp = query.size();
        const std::string item = query.substr(start, amp - start);
        const size_t eq = item.find('=');
        if (eq != std::string::npos)
            out.emplace_back(rtl::LowerCase(percentDecode(item.substr(0, eq))),
                             percentDecode(item.substr(eq + 1)));
        start = amp + 1;
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> parseKeywords(const std::string& dsn) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t i = 0;
    const size_t n = dsn.size();
    auto skipBlanks = [&] {
        while (i < n && std::isspace(static_cast<unsigned char>(dsn[i])))
            ++i;
    };
    while (true) {
        skipBlanks();
        if (i >= n) break;
        std::string key;
        while (i < n && dsn[i] != '=' && !std::isspace(static_cast<unsigned char>(dsn[i])))
            key += dsn[i++];
        skipBlanks();
        // A word with no = after it ends the parse.
        if (i >= n || dsn[i] != '=') break;
        ++i;
        skipBlanks();
        std::string value;
        if (i < n && dsn[i] == '\'') {
            ++i;
            while (i < n && dsn[i] != '\'') {
                // A backslash makes the next character literal, so 'it\'s' gives it's.
                if (dsn[i] == '\\' && i + 1 < n) ++i;
                value += dsn[i++];
            }
            // Steps over the closing quote; a value still open at the end of the string is kept.
            if (i < n) ++i;
        } else {
            while (i < n && !std::isspace(static_cast<unsigned char>(dsn[i]))) {
                if (dsn[i] == '\\' && i + 1 < n) ++i;
                value += dsn[i++];
            }
        }
        out.emplace_back(rtl::LowerCase(key), value);
    }
    return out;
}

} // namespace

std::vector<std::pair<std::string, std::string>> ParseDsn(const std::string& dsn) {
    return isUri(dsn) ? parseUri(dsn) : parseKeywords(dsn);
}

std::string DsnValue(const std::string& dsn, const std::string& keyword) {
    std::string value;
    const std::string k = rtl::LowerCase(keyword);
    // No early exit: a later pair overwrites an earlier one.
    for (const auto& [key, v] : ParseDsn(dsn))
        if (key == k) value = v;
    return value;
}

// The keyword's presence decides, so an empty password counts too.
bool DsnHasPassword(const std::string& dsn) {
    for (const auto& [key, v] : ParseDsn(dsn))
        if (key == "password") return true;
    return false;
}

} // namespace server
