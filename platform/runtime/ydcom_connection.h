#pragma once
// YDCOMConnection: the connection to the application server. Its identity is a program ID and a
// class GUID, either the platform's (ServerName, ServerGUID) or the package's own (SetServerName,
// SetServerGUID, which take precedence when set, as the local bridge uses them). Connecting asks the
// server registry (app_server.h) for a new server object of that identity; the object lives until
// the connection closes, so it carries the session.
//
// Without a remote factory (app_server.h) the servers are in this process: every computer name
// reaches the same registered server, and the name is handed to the server's factory. With one, a
// connection that names a computer ("HOST:PORT") opens its server object there.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/data/data_packet.h"
#include "platform/data/params.h"
#include "platform/runtime/app_server.h"

namespace runtime {

class YDCOMConnection;

// The connection's server object as the program sees it: late-bound calls by name.
class AppServerDispatch {
public:
    explicit AppServerDispatch(YDCOMConnection& connection) : connection_(&connection) {}
    // Every argument is passed by reference; a null pointer is refused. A method the server does not
    // have, or a closed connection, raises rtl::EOleException.
    rtl::Variant Call(const std::string& method, const CallArgs& args = {}) const;

private:
    YDCOMConnection* connection_;
};

class YDCOMConnection {
public:
    explicit YDCOMConnection(std::string name = {});
    ~YDCOMConnection();
    YDCOMConnection(const YDCOMConnection&) = delete;
    YDCOMConnection& operator=(const YDCOMConnection&) = delete;

    std::string Name;
    std::string ComputerName; // "" for this machine
    std::string ServerGUID;
    std::string ServerName; // program ID
    std::string SetServerGUID;
    std::string SetServerName;
    std::string PublicToken; // the local bridge's public token

    bool Connected() const { return server_ != nullptr; }
    // True connects (nothing when already connected); false closes. A failure raises
    // rtl::EOleException (unknown identity) or what the server's factory raised, and leaves the
    // connection closed.
    void SetConnected(bool connected);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    std::function<void(YDCOMConnection&)> AfterConnect;
    std::function<void(YDCOMConnection&)> AfterDisconnect;

    // The server object for late-bound calls; connects first when closed.
    AppServerDispatch AppServer();
    // A provider's rows for a client dataset's statement; connects first when closed.
    data::DataPacket GetProviderData(const std::string& provider, const std::string& commandText,
                                     const data::TParams& params);

    // Identifies this connection's session in the process (0 while closed).
    uint64_t SessionId() const { return sessionId_; }
    // The identity that was connected, as registered ("" while closed).
    const std::string& ConnectedIdentity() const { return identity_; }

    // Internal: the server object; raises rtl::EOleException when closed.
    IAppServer& server() const;

private:
    std::unique_ptr<IAppServer> server_;
    uint64_t sessionId_ = 0;
    std::string identity_;
};

} // namespace runtime

using runtime::YDCOMConnection;
