/*
 * Connects late-bound callers to the shared Service: each AppServer keeps the token of one session
 * and hands it over with its calls, while the Service holds the sessions and does the work. The
 * token is set by a login or by Resume, and the destructor ends the session unless Release has
 * cleared it. The lower half keeps a table, guarded by a mutex, of the Service registered under
 * each identity, next to the factories given to the runtime.
 */
#include "server/app_server.h"

#include <map>
#include <mutex>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace server {

using rtl::Variant;

AppServer::AppServer(std::shared_ptr<Service> service, runtime::AppServerContext context, bool connectNow)
    : service_(std::move(service)), context_(std::move(context)) {
    // A database that cannot be reached fails the connection itself.
    if (connectNow) service_->Connect();
    // The number is the count of arguments that the lambda takes out of the call, so both must
    // change together. Methods without a result return an empty Variant.
    DefineMethod("ProgramLogin", 3,
                 [this](const runtime::CallArgs& a) { return Variant(ProgramLogin(*a[0], *a[1], *a[2])); });
    DefineMethod("Set_Appserver", 2, [this](const runtime::CallArgs& a) {
        Set_Appserver(*a[0], *a[1]);
        return Variant();
    });
    DefineMethod("AsignaEmpresa", 1, [this](const runtime::CallArgs& a) {
        AsignaEmpresa(*a[0]);
        return Variant();
    });
    DefineMethod("ActualizarSalidas", 1, [this](const runtime::CallArgs& a) {
        ActualizarSalidas(*a[0]);
        return Variant();
    });
    DefineMethod("EjecutarSQL", 3,
                 [this](const runtime::CallArgs& a) { return Variant(EjecutarSQL(*a[0], *a[1], *a[2])); });
    DefineMethod("DiviPol", 3,
                 [this](const runtime::CallArgs& a) { return Variant(DiviPol(*a[0], *a[1], *a[2])); });
}

AppServer::~AppServer() {
    if (token_.empty()) return;
    try {
        // An exception that left a destructor would end the program, so a failure to close the
        // session is dropped.
        service_->EndSession(token_);
    } catch (...) {
        // The session ends on its own when its time is up.
    }
}

std::string AppServer::UserCode() const {
    auto s = service_->FindSession(token_);
    return s ? s->user : std::string();
}

int AppServer::Company() const {
    auto s = service_->FindSession(token_);
    return s ? s->company : 0;
}

int AppServer::ProgramLogin(const Variant& request, Variant& answer, Variant& errorText) {
    // The earlier session is ended and its token cleared before the new login is tried, so a login
    // that throws leaves the object logged out.
    if (!token_.empty()) service_->EndSession(token_);
    token_.clear();
    Service::LoginResult r = service_->Login(request, address_, context_.launchPermissions);
    token_ = r.token;
    // After a failed login the caller's answer keeps its old value; the error text is written in
    // every case.
    if (r.code != kLoginFailed) answer = r.answer;
    errorText = Variant(r.error);
    return r.code;
}

void AppServer::Set_Appserver(const Variant& protocol, const Variant& host) {
    protocol_ = rtl::VarToStr(protocol);
    host_ = rtl::VarToStr(host);
}

void AppServer::AsignaEmpresa(const Variant& company) {
    service_->AsignaEmpresa(token_, company, &user_);
}

void AppServer::ActualizarSalidas(const Variant& programCode) {
    service_->ActualizarSalidas(token_, programCode, &user_);
}

int AppServer::EjecutarSQL(const Variant& request, Variant& answer, Variant& errorText) {
    return service_->EjecutarSQL(token_, request, answer, errorText, &user_);
}

int AppServer::DiviPol(const Variant& codes, Variant& names, Variant& errorText) {
    return service_->DiviPol(token_, codes, names, errorText, &user_);
}

data::DataPacket AppServer::GetProviderData(const runtime::ProviderRequest& request) {
    return service_->ProviderData(token_, request, &user_);
}

// --- Registration ----------------------------------------------------------------------------------

namespace {

std::vector<std::string> identitiesOf(const ServerSettings& settings) {
    // The remote data module's identity must stay first: InProcessService looks up the front of
    // this list.
    std::vector<std::string> ids = {kRemoteDataModuleId, kLocalBridgeId};
    for (const std::string& guid : settings.classGuids)
        ids.push_back(rtl::Trim(guid));
    return ids;
}

struct Registrations {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Service>> services; // key: identity in capitals
};

Registrations& registrations() {
    // Built at the first call, which C++ makes thread-safe, so it does not depend on the order in
    // which other static objects are set up.
    static Registrations r;
    return r;
}

} // namespace

void RegisterInProcessServer(const ServerSettings& settings) {
    // Settings that do not pass throw here, before any identity is registered.
    ValidateServerSettings(settings);
    // The embedded server is the only one over its database: its sessions stay in this process.
    auto service = std::make_shared<Service>(settings, LoginThrottle::Limits{}, SessionStore::Process);
    // The factory holds a shared pointer, and so does each connection it makes; the service
    // therefore lives on after an unregistration until the last of them is gone.
    runtime::AppServerFactory factory = [service](const runtime::AppServerContext& context) {
        return std::make_unique<AppServer>(service, context);
    };
    Registrations& r = registrations();
    std::lock_guard lock(r.mutex);
    for (const std::string& id : identitiesOf(settings)) {
        runtime::RegisterAppServerFactory(id, factory);
        r.services[rtl::UpperCase(id)] = service;
    }
}

void UnregisterInProcessServer(const ServerSettings& settings) {
    Registrations& r = registrations();
    std::lock_guard lock(r.mutex);
    // The identities are worked out again from the settings, so the class GUIDs must be the same
    // as at registration or the others stay registered.
    for (const std::string& id : identitiesOf(settings)) {
        runtime::UnregisterAppServerFactory(id);
        r.services.erase(rtl::UpperCase(id));
    }
}

std::shared_ptr<Service> InProcessService(const ServerSettings& settings) {
    Registrations& r = registrations();
    std::lock_guard lock(r.mutex);
    auto it = r.services.find(rtl::UpperCase(identitiesOf(settings).front()));
    return it == r.services.end() ? nullptr : it->second;
}

} // namespace server
