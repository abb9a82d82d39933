#pragma once
// The application server of the report program, in process.
//
// RegisterInProcessServer(settings) registers it with the runtime's server registry under the remote
// data module's program ID "VQelvan.VQelvanDmr", the local bridge's "VQelvanBD.VQelvan" and every
// class GUID of the settings. Each connection that opens gets its own AppServer object (the session:
// user, company, protocol); all sessions of one registration share one database connection, opened
// at the first session and used by one call at a time.
//
// Login values (the request of ProgramLogin):
//   element 0  the session value that the host menu obtained for this launch; empty means no valid
//              session (result 2, answered in full once the user and secret are right)
//   element 1  the user code (GN_USUAR.COD_USUA, letter case ignored)
//   element 2  the user's secret, checked against the salted hash GN_USUAR.HAS_CLAV
//   elements 3..7  user type, company, program, address and protocol, as the program sends them
// Until a login succeeds for a user who is not blocked, the session answers no other method and no
// provider.
//
// Providers: "DtsGnEmpre", "DtsPGnDloge" and "DtsPGnUempr" run statements of their own (a company
// parameter left unset means the session's company); every other "DtsP..." name runs the client's
// statement with its parameters, read-only and only when it is a single SELECT or WITH query. The
// statements carry their company conditions themselves (the selection control keeps them to the
// current company); the server does not narrow them further.
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/app_server.h"
#include "server/settings.h"

namespace server {

class SharedDatabase;

inline constexpr const char* kRemoteDataModuleId = "VQelvan.VQelvanDmr";
inline constexpr const char* kLocalBridgeId = "VQelvanBD.VQelvan";
inline constexpr const char* kServerVersion = "1.0.0";

// Result codes of ProgramLogin.
inline constexpr int kLoginOk = 0;
inline constexpr int kLoginFailed = 1;
inline constexpr int kLoginNoSession = 2;

class AppServer : public runtime::AppServerBase {
public:
    AppServer(std::shared_ptr<SharedDatabase> database, runtime::AppServerContext context);
    ~AppServer() override;

    data::DataPacket GetProviderData(const runtime::ProviderRequest& request) override;

    // The methods, as the late-bound calls reach them (every argument by reference).
    int ProgramLogin(const rtl::Variant& request, rtl::Variant& answer, rtl::Variant& errorText);
    void Set_Appserver(const rtl::Variant& protocol, const rtl::Variant& host);
    void AsignaEmpresa(const rtl::Variant& company);
    void ActualizarSalidas(const rtl::Variant& programCode);
    int EjecutarSQL(const rtl::Variant& request, rtl::Variant& answer, rtl::Variant& errorText);
    int DiviPol(const rtl::Variant& codes, rtl::Variant& names, rtl::Variant& errorText);

    // Session state, for the host and for tests.
    bool LoggedIn() const { return loggedIn_; }
    const std::string& UserCode() const { return user_; }
    int Company() const { return company_; } // 0 until AsignaEmpresa
    const std::string& Protocol() const { return protocol_; }
    const std::string& ServerHost() const { return host_; }

private:
    void requireLogin() const;
    bool companyAllowed(int company);

    std::shared_ptr<SharedDatabase> db_;
    runtime::AppServerContext context_;
    bool loggedIn_ = false;
    std::string user_;
    char userType_ = 0;
    std::string program_;
    int company_ = 0;
    std::string protocol_;
    std::string host_;
};

// Registers the server under both program IDs and the settings' class GUIDs (replacing an earlier
// registration of the same identities). Nothing connects to the database until a session opens.
void RegisterInProcessServer(const ServerSettings& settings);
// Removes the identities that RegisterInProcessServer registered for these settings.
void UnregisterInProcessServer(const ServerSettings& settings);

// Statement rules, shared with the tests.
// The text with every run of blanks (spaces, tabs, line ends) made one space, trimmed at both ends.
std::string NormalizeBlanks(const std::string& sql);
// True for one statement that begins with SELECT or WITH (after blanks, comments and opening
// parentheses), with nothing after a ";" outside quotes and comments.
bool IsSingleQuery(const std::string& sql);
// The general library's clean-up statements that EjecutarSQL runs, as it sends them.
const std::vector<std::string>& CleanUpStatements();

} // namespace server
