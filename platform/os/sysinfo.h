#pragma once
// The user, the computer and the host's addresses.
#include <string>
#include <vector>

namespace os {

// The login name of the process's user; "" when it cannot be found.
std::string UserName();
// The computer's name: the host name up to its first "."; "" when it cannot be read.
std::string ComputerName();
// The host name as the system gives it; "" when it cannot be read.
std::string HostName();
// The IPv4 addresses of `host`, dotted, in the resolver's order without repeats; empty when it does
// not resolve.
std::vector<std::string> HostIPv4Addresses(const std::string& host);

} // namespace os
