/*
 * Asks the system for the user, the host name and a host's addresses, turning failures into empty
 * results instead of exceptions.
 */
#include "platform/os/sysinfo.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <netdb.h>
#include <pwd.h>
#include <unistd.h>

namespace os {

std::string UserName() {
    // The effective user's account entry wins; $USER is just the fallback.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return pw->pw_name;
    if (const char* u = std::getenv("USER"); u && *u) return u;
    return "";
}

std::string HostName() {
    // The zeroed buffer and the byte held back keep the text terminated even if a long name is
    // cut.
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0) return "";
    return buf;
}

std::string ComputerName() {
    std::string h = HostName();
    // Without a "." find() gives npos and the whole name is kept; "pc1.lan" gives "pc1".
    return h.substr(0, h.find('.'));
}

std::vector<std::string> HostIPv4Addresses(const std::string& host) {
    std::vector<std::string> out;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Asking for one socket type avoids an entry per type for each address.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0) return out;
    for (addrinfo* p = res; p; p = p->ai_next) {
        if (p->ai_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        auto* sin = reinterpret_cast<sockaddr_in*>(p->ai_addr);
        if (inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text) &&
            std::find(out.begin(), out.end(), text) == out.end())
            out.emplace_back(text);
    }
    freeaddrinfo(res);
    return out;
}

} // namespace os
