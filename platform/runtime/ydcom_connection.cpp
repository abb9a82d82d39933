/*
 * Opens and closes a connection's server object and carries late-bound calls and provider requests
 * to it. SetConnected makes every state change, and AppServer and GetProviderData call it first,
 * so they connect on demand. The calls then reach the object through server(), which raises when
 * there is none, and throughTransport, which turns foreign exceptions into rtl::EOleException.
 */
#include "platform/runtime/ydcom_connection.h"

#include <atomic>
#include <exception>

#include "platform/rtl/exceptions.h"

namespace runtime {

namespace {

// Starts at 1 because a session id of 0 marks a closed connection; atomic, so that connections
// opened on different threads never share a number.
std::atomic<uint64_t> nextSessionId{1};

// A failure inside the server that is not one of the runtime's exceptions reaches the caller as the
// transport's exception, with the server's message.
template <class F> auto throughTransport(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const rtl::Exception&) {
        throw;
    } catch (const std::exception& e) {
        throw rtl::EOleException(e.what());
    } catch (...) {
        throw rtl::EOleException("Error desconocido en el servidor de aplicaciones");
    }
}

} // namespace

rtl::Variant AppServerDispatch::Call(const std::string& method, const CallArgs& args) const {
    // Checked before the connection, so a null argument is reported even when the connection is
    // closed. Positions count from 1: a null in args[0] reads "Argumento 1".
    for (size_t i = 0; i < args.size(); ++i)
        if (!args[i])
            throw rtl::EOleException("Argumento " + std::to_string(i + 1) + " nulo en la llamada a '" +
                                     method + "'");
    IAppServer& server = connection_->server();
    return throughTransport([&] { return server.Call(method, args); });
}

YDCOMConnection::YDCOMConnection(std::string name) : Name(std::move(name)) {}

YDCOMConnection::~YDCOMConnection() {
    server_.reset();
}

void YDCOMConnection::SetConnected(bool connected) {
    if (connected == Connected()) return;
    if (!connected) {
        server_.reset();
        // The state is cleared before AfterDisconnect, so the handler already sees a closed
        // connection with session id 0.
        sessionId_ = 0;
        identity_.clear();
        if (AfterDisconnect) AfterDisconnect(*this);
        return;
    }
    AppServerContext context;
    context.computerName = ComputerName;
    context.classGUID = SetServerGUID.empty() ? ServerGUID : SetServerGUID;
    context.progId = SetServerName.empty() ? ServerName : SetServerName;
    context.token = PublicToken;
    // The number is taken before the server exists; a failed attempt uses it up, and the next
    // attempt gets another.
    context.sessionId = nextSessionId++;
    context.launchPermissions = LaunchPermissions();
    // The package's own identity first, then the platform's; a GUID before a program ID.
    std::vector<std::string> identities{SetServerGUID, SetServerName, ServerGUID, ServerName};
    std::unique_ptr<IAppServer> server;
    try {
        // A computer named while a remote factory is set: the server on that machine.
        const AppServerFactory remote = RemoteAppServerFactory();
        if (remote && !context.computerName.empty())
            server = throughTransport([&] {
                // The remote factory is given one identity, the program ID, and not the list of
                // candidates that the local registry gets.
                context.identity = context.progId;
                return remote(context);
            });
        else
            server = throughTransport([&] { return CreateAppServer(identities, context); });
    } catch (rtl::Exception& e) {
        if (!Name.empty()) e.SetMessage(Name + ": " + e.Message());
        throw;
    }
    // Members change only once the server has been created, so a failure above leaves the
    // connection closed.
    identity_ = context.identity;
    server_ = std::move(server);
    sessionId_ = context.sessionId;
    if (AfterConnect) AfterConnect(*this);
}

IAppServer& YDCOMConnection::server() const {
    if (!server_)
        throw rtl::EOleException((Name.empty() ? "" : Name + ": ") +
                                 std::string("La conexión con el servidor de aplicaciones está cerrada"));
    return *server_;
}

AppServerDispatch YDCOMConnection::AppServer() {
    SetConnected(true);
    // The result points to this connection and must not outlive it.
    return AppServerDispatch(*this);
}

data::DataPacket YDCOMConnection::GetProviderData(const std::string& provider, const std::string& commandText,
                                                  const data::TParams& params) {
    SetConnected(true);
    ProviderRequest request = ProviderRequest::From(provider, commandText, params);
    IAppServer& s = server();
    return throughTransport([&] { return s.GetProviderData(request); });
}

} // namespace runtime
