/*
 * Resolves each configurable identity by trying its sources in order until one passes its form
 * check; nothing is cached, so a later call sees changed settings.
 */
#include "program/server_identity.h"

#include <cctype>
#include <cstdlib>

#include "platform/os/inifiles.h"
#include "platform/os/paths.h"

namespace program {

namespace {

bool isHex(char c) {
    // A plain char may be negative, and isxdigit has undefined behaviour for such values, hence
    // the cast.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// An absent key reads as an empty string, which both checks refuse, so the default follows. The
// default itself is returned unchecked.
std::string pick(const char* envName, const os::TIniFile& ini, const char* key, const char* def,
                 bool (*valid)(const std::string&)) {
    if (const char* env = std::getenv(envName); env && valid(env)) return env;
    std::string fromFile = ini.ReadString("SERVIDOR", key, "");
    if (valid(fromFile)) return fromFile;
    return def;
}

} // namespace

bool IsGuidText(const std::string& text) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    // Indexes 1 to 36 hold 32 digits and 4 dashes: the first group fills 1 to 8, so its dash is at
    // 9.
    for (size_t i = 1; i < 37; ++i) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != '-' : !isHex(text[i])) return false;
    }
    return true;
}

bool IsTokenText(const std::string& text) {
    if (text.size() != 16) return false;
    for (char c : text)
        if (!isHex(c)) return false;
    return true;
}

ServerIdentity ReadServerIdentity() {
    const os::TIniFile ini(os::VersionFile("cqelvan.ini"));
    ServerIdentity id;
    id.guidDcom = pick("TOLVEX_GUID_DCOM", ini, "GuidDcom", kDefaultGuidDcom, IsGuidText);
    id.guidNet = pick("TOLVEX_GUID_NET", ini, "GuidNet", kDefaultGuidNet, IsGuidText);
    id.tokenNet = pick("TOLVEX_TOKEN_NET", ini, "TokenNet", kDefaultTokenNet, IsTokenText);
    return id;
}

} // namespace program
