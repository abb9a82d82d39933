#pragma once
// The application server of the report program, in process.
//
// RegisterInProcessServer(settings) registers it with the runtime's server registry under the remote
// data module's program ID "VQelvan.VQelvanDmr", the local bridge's "VQelvanBD.VQelvan" and every
// class GUID of the settings. Each connection that opens gets its own AppServer object, which holds
// the token of the session that its login opened (see service.h); all connections of one
// registration share one Service.
//
// Login values (the request of ProgramLogin):
//   element 0  the session value that the host menu obtained for this launch; empty means no valid
//              session (result 2, answered in full once the user and secret are right)
//   element 1  the user code (GN_USUAR.COD_USUA, letter case ignored)
//   element 2  the user's secret, checked against the salted hash GN_USUAR.HAS_CLAV
//   elements 3..7  user type, company, program, address and protocol, as the program sends them
// Until a login succeeds for a user who is not blocked, the session answers no other method and no
// provider; providers also need the program's permission.
//
// Providers: "DtsGnEmpre", "DtsPGnDloge" and "DtsPGnUempr" run statements of their own (a company
// parameter left unset means the session's company); every other "DtsP..." name runs the client's
// statement with its parameters when it is a single SELECT or WITH query. All of them run on the
// providers' reader (reader.h): read-only, the session's company only, never the secrets.
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/app_server.h"
#include "server/service.h"
#include "server/settings.h"

namespace server {

inline constexpr const char* kRemoteDataModuleId = "VQelvan.VQelvanDmr";
inline constexpr const char* kLocalBridgeId = "VQelvanBD.VQelvan";

class AppServer : public runtime::AppServerBase {
public:
    // Connects the service to the database at once unless `connectNow` is false (a transport that
    // makes one object per call: the service connects at the call's first statement).
    AppServer(std::shared_ptr<Service> service, runtime::AppServerContext context, bool connectNow = true);
    ~AppServer() override; // ends the session

    data::DataPacket GetProviderData(const runtime::ProviderRequest& request) override;

    // The methods, as the late-bound calls reach them (every argument by reference).
    int ProgramLogin(const rtl::Variant& request, rtl::Variant& answer, rtl::Variant& errorText);
    void Set_Appserver(const rtl::Variant& protocol, const rtl::Variant& host);
    void AsignaEmpresa(const rtl::Variant& company);
    void ActualizarSalidas(const rtl::Variant& programCode);
    int EjecutarSQL(const rtl::Variant& request, rtl::Variant& answer, rtl::Variant& errorText);
    int DiviPol(const rtl::Variant& codes, rtl::Variant& names, rtl::Variant& errorText);

    // Session state, for the host and for tests.
    bool LoggedIn() const { return !token_.empty(); }
    std::string UserCode() const;
    int Company() const; // 0 until a company is chosen
    const std::string& Protocol() const { return protocol_; }
    const std::string& ServerHost() const { return host_; }
    // The session token; tests use it to send calls straight to the service.
    const std::string& Token() const { return token_; }
    // For a transport that makes one object per call: the session the call carries and the client's
    // address; Release() forgets the session, so that the object's end does not end it.
    void Resume(const std::string& token, const std::string& clientAddress) {
        token_ = token;
        address_ = clientAddress;
    }
    void Release() { token_.clear(); }
    // The user of the session that the last call found ("" when none), for the transport's log.
    const std::string& CallUser() const { return user_; }

private:
    std::shared_ptr<Service> service_;
    runtime::AppServerContext context_;
    std::string token_;
    std::string user_;
    std::string address_;
    std::string protocol_;
    std::string host_;
};

// Registers the server under both program IDs and the settings' class GUIDs (replacing an earlier
// registration of the same identities). Nothing connects to the database until a session opens.
void RegisterInProcessServer(const ServerSettings& settings);
// Removes the identities that RegisterInProcessServer registered for these settings.
void UnregisterInProcessServer(const ServerSettings& settings);
// The service of the last registration of these settings' identities (nullptr when none), for
// tests that send calls straight to it.
std::shared_ptr<Service> InProcessService(const ServerSettings& settings);

} // namespace server
