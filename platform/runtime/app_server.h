#pragma once
// The boundary between the program and its application server. A server implementation registers a
// factory under its identities (program ID and class GUID); a connection asks the registry for a new
// server object of the identity it names, keeps it for as long as it stays connected (one server
// object per connection, so per-session state such as the chosen company lives in that object) and
// sends it late-bound method calls and provider requests.
//
// Everything that crosses the boundary is a plain value (variants, texts, data packets), so that a
// transport between processes can later stand where the in-process call stands now.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/data_packet.h"
#include "platform/data/params.h"
#include "platform/rtl/variant.h"

namespace runtime {

// Arguments of a late-bound call, every one passed by reference: the method may replace any of them
// (an answer array, an error text). Arrays are variant arrays indexed from 0.
using CallArgs = std::vector<rtl::Variant*>;

// A statement parameter as it travels to a provider.
struct ProviderParam {
    std::string name;
    data::TFieldType dataType = data::TFieldType::Unknown;
    data::TParamType paramType = data::TParamType::Input;
    rtl::Variant value = rtl::Variant::Null();
};

// What a client dataset asks of a provider: the provider's name, the dataset's command text and its
// parameters in list order (one entry per marker).
struct ProviderRequest {
    std::string provider;
    std::string commandText;
    std::vector<ProviderParam> params;

    static ProviderRequest From(const std::string& provider, const std::string& commandText,
                                const data::TParams& params);
    // The parameters as a list again, entry by entry (for binding on the server side).
    data::TParams ToParams() const;
};

class IAppServer {
public:
    virtual ~IAppServer() = default;
    // Runs the named method. An unknown method, or a call the method cannot take, is a transport
    // failure and raises rtl::EOleException (see AppServerBase).
    virtual rtl::Variant Call(const std::string& method, const CallArgs& args) = 0;
    // The rows of a provider for a request. An unknown provider raises rtl::EDatabaseError.
    virtual data::DataPacket GetProviderData(const ProviderRequest& request) = 0;
};

// What the factory is told about the connection that asks for a server object.
struct AppServerContext {
    std::string identity;     // the registered identity that matched (as registered)
    std::string computerName; // the host the connection names ("" for this machine)
    std::string classGUID;
    std::string progId;
    std::string token;      // the bridge's public token ("" for the remote data module)
    uint64_t sessionId = 0; // unique per connect within the process
    // The permission text the host launched the program with (its argument 7), "" when unknown.
    std::string launchPermissions;
};

// The host's launch permission text, handed to the factory of every connection that opens after.
void SetLaunchPermissions(const std::string& permissions);
std::string LaunchPermissions();

using AppServerFactory = std::function<std::unique_ptr<IAppServer>(const AppServerContext&)>;

// Opens server objects on another machine ("HOST:PORT" in the context's computer name). A host that
// reaches a network server sets it; a connection that names a computer uses it when it is set.
void SetRemoteAppServerFactory(AppServerFactory factory);
AppServerFactory RemoteAppServerFactory();

// Identities compare without regard to letter case (program IDs and GUIDs are case-insensitive).
// Registering an identity again replaces its factory.
void RegisterAppServerFactory(const std::string& identity, AppServerFactory factory);
void UnregisterAppServerFactory(const std::string& identity);
bool IsAppServerRegistered(const std::string& identity);

// A new server object for the first of `identities` that is registered (empty entries are skipped).
// `context.identity` is set to the identity that matched before the factory sees the context. None
// registered raises rtl::EOleException "Clase no registrada: ...".
std::unique_ptr<IAppServer> CreateAppServer(const std::vector<std::string>& identities,
                                            AppServerContext& context);

// A convenient base for server objects: methods are defined by name (case ignored, as late binding
// does) with the number of arguments they take.
class AppServerBase : public IAppServer {
public:
    using Method = std::function<rtl::Variant(const CallArgs& args)>;

    rtl::Variant Call(const std::string& method, const CallArgs& args) override;

protected:
    // arity < 0: any number of arguments.
    void DefineMethod(const std::string& name, int arity, Method method);

private:
    struct Entry {
        int arity = -1;
        Method method;
    };
    std::map<std::string, Entry> methods_; // key: name in capitals
};

// The transport failure for a method the server does not have.
[[noreturn]] void RaiseUnknownMethod(const std::string& method);

} // namespace runtime
