#pragma once
// The application server over the network (gRPC, appserver.proto).
//
// NetworkServer serves a Service: every late-bound method (Call), every provider (Provider, rows
// streamed as the database produces them, in batches of at most kRowsPerBatch rows or about
// kBatchBytes bytes, with the transport's flow control: a client that does not read holds the
// statement, not the server's memory; a statement past `statementMaxMegabytes` of the settings is
// cancelled with a message) and the end of a session. It listens in plain text only on a
// loopback address; anywhere else it needs a certificate and key (TLS). It writes one line per call
// to its log: user, method or provider, rows, milliseconds (never a secret nor a statement's values).
//
// RemoteAppServer is the client side: a server object of the runtime (runtime::IAppServer) whose
// methods and providers are sent to a NetworkServer at "HOST:PORT". It holds the session's token and
// no database settings. A failure of the transport raises rtl::EOleException with a Spanish message.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/row_table.h"
#include "platform/runtime/app_server.h"
#include "server/service.h"

namespace server {

inline constexpr int kRowsPerBatch = 2000;
inline constexpr size_t kBatchBytes = 256 * 1024;

struct ListenOptions {
    std::string address = "127.0.0.1:0"; // HOST:PORT; port 0 chooses a free one
    std::string tlsCertificate;           // PEM files; both or neither
    std::string tlsKey;
};

// A list of values in the layout of appserver.proto, and back (a malformed list raises
// rtl::EOleException), for clients that speak to the server directly.
std::string EncodeValues(const std::vector<rtl::Variant>& values);
std::vector<rtl::Variant> DecodeValues(std::string_view bytes);
// Appends the rows of a batch (lists of values one after another) to `rows`.
void DecodeRows(std::string_view bytes, std::vector<std::vector<rtl::Variant>>& rows);
void DecodeRows(std::string_view bytes, data::RowTable& rows);

// True for a loopback host ("localhost", 127.x.x.x, ::1), with or without a port.
bool IsLoopbackAddress(const std::string& hostAndPort);

class NetworkServer {
public:
    // Starts listening; raises rtl::Exception with a Spanish message when it cannot (a non-loopback
    // address without TLS, a port taken, unreadable certificate files).
    NetworkServer(std::shared_ptr<Service> service, const ListenOptions& options, std::ostream& log);
    ~NetworkServer(); // stops at once, ending the calls in progress
    NetworkServer(const NetworkServer&) = delete;
    NetworkServer& operator=(const NetworkServer&) = delete;

    int Port() const;
    // Blocks until Shutdown() is called from another thread (or a signal handler's thread).
    void Wait();
    void Shutdown();

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

struct RemoteOptions {
    std::string address;          // HOST:PORT
    std::string caCertificate;    // PEM file of the server's certificate authority: TLS when set
    int timeoutSeconds = 300;     // the longest one call may take
    int connectSeconds = 10;      // how long connecting may take
    int reconnectSeconds = 3;     // how long a call waits for a lost connection to come back
};

// A server object on the network server at options.address.
std::unique_ptr<runtime::IAppServer> ConnectRemoteAppServer(const RemoteOptions& options);

// Makes this process a client of network servers: a connection that names a computer ("HOST:PORT",
// protocol "DCOM") reaches the server there, and the local bridge's identities (the program ID
// "VQelvanBD.VQelvan" and `classGuids`) answer with a bridge that forwards every call to the server
// that Set_Appserver names. `base` gives the certificate authority and the time limit.
void UseNetworkServers(const RemoteOptions& base, const std::vector<std::string>& bridgeGuids = {});

} // namespace server
