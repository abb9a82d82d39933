/*
 * Keeps a process-wide table of server factories and creates server objects from it, trying a list
 * of identities in order. It also copies dataset parameters into plain request values and back,
 * and dispatches late-bound calls by method name. The factory table has its own mutex, while the
 * remote factory and the launch permissions share a second one. Factories are copied out under the
 * lock and run after it is released.
 */
#include "platform/runtime/app_server.h"

#include <algorithm>
#include <mutex>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace runtime {

namespace {

// The mutex guards every access to the map. Each entry pairs the identity as it was registered,
// trimmed, with its factory, so the original spelling can be reported after a lookup in capitals.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::pair<std::string, AppServerFactory>> factories; // key: identity in capitals
};

Registry& registry() {
    // A function-local static is built on first use, with thread-safe initialisation, so
    // registrations made during static initialisation elsewhere find it ready.
    static Registry r;
    return r;
}

// Registration, removal and lookup must all use this form: " Abc.Srv " and "ABC.SRV" give the same
// key.
std::string key(const std::string& identity) {
    return rtl::UpperCase(rtl::Trim(identity));
}

} // namespace

// Copies each parameter in list order without merging equal names, because the position ties a
// value to its marker. ToParams rebuilds the list in the same order.
ProviderRequest ProviderRequest::From(const std::string& provider, const std::string& commandText,
                                      const data::TParams& params) {
    ProviderRequest r;
    r.provider = provider;
    r.commandText = commandText;
    r.params.reserve(static_cast<size_t>(params.Count()));
    for (int i = 0; i < params.Count(); ++i) {
        const data::TParam& p = params[i];
        r.params.push_back({p.Name(), p.DataType(), p.ParamType(), p.Value()});
    }
    return r;
}

data::TParams ProviderRequest::ToParams() const {
    data::TParams list;
    for (const ProviderParam& p : params) {
        data::TParam param(p.name, p.dataType, p.paramType);
        param.SetValue(p.value);
        list.AddParam(std::move(param));
    }
    return list;
}

void RegisterAppServerFactory(const std::string& identity, AppServerFactory factory) {
    // Both arguments are checked before the lock is taken, so a refused registration leaves an
    // existing entry untouched.
    if (key(identity).empty()) throw rtl::EOleException("Identidad de servidor de aplicaciones vacía");
    if (!factory)
        throw rtl::EOleException("Fábrica de servidor de aplicaciones vacía para '" + identity + "'");
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.factories[key(identity)] = {rtl::Trim(identity), std::move(factory)};
}

void UnregisterAppServerFactory(const std::string& identity) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.factories.erase(key(identity));
}

bool IsAppServerRegistered(const std::string& identity) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.factories.count(key(identity)) > 0;
}

std::unique_ptr<IAppServer> CreateAppServer(const std::vector<std::string>& identities,
                                            AppServerContext& context) {
    // The factory is copied out so that it can run after the inner block releases the lock. The
    // mutex isn't recursive, so a factory that used the registry while it was held would deadlock.
    AppServerFactory factory;
    std::string asked;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        std::vector<std::string> seen;
        for (const std::string& identity : identities) {
            const std::string k = key(identity);
            // The package's identity is often the platform's too: each one is tried and named once.
            if (k.empty() || std::find(seen.begin(), seen.end(), k) != seen.end()) continue;
            seen.push_back(k);
            // Collects the identities tried, for the error text: "A.B", "a.b" and "" with no match
            // report only "A.B".
            if (!asked.empty()) asked += " ";
            asked += rtl::Trim(identity);
            auto it = r.factories.find(k);
            if (it != r.factories.end()) {
                context.identity = it->second.first;
                factory = it->second.second;
                break;
            }
        }
    }
    // Nothing collected means that the list was empty or held only blanks, which is reported apart
    // from an unregistered identity.
    if (asked.empty()) throw rtl::EOleException("No se ha indicado el servidor de aplicaciones");
    if (!factory) throw rtl::EOleException("Clase no registrada: " + asked);
    std::unique_ptr<IAppServer> server = factory(context);
    if (!server)
        throw rtl::EOleException("El servidor de aplicaciones '" + context.identity + "' no creó su objeto");
    return server;
}

namespace {

// Settings for connections opened later, kept apart from the registry under their own mutex.
struct Launch {
    std::mutex mutex;
    std::string permissions;
    AppServerFactory remote;
};

Launch& launch() {
    static Launch l;
    return l;
}

} // namespace

void SetRemoteAppServerFactory(AppServerFactory factory) {
    std::lock_guard lock(launch().mutex);
    launch().remote = std::move(factory);
}

// Returns a copy, so the caller can invoke it without holding the lock. It is empty until a
// factory is set, and calling an empty std::function throws, so test it first.
AppServerFactory RemoteAppServerFactory() {
    std::lock_guard lock(launch().mutex);
    return launch().remote;
}

void SetLaunchPermissions(const std::string& permissions) {
    std::lock_guard lock(launch().mutex);
    launch().permissions = permissions;
}

std::string LaunchPermissions() {
    std::lock_guard lock(launch().mutex);
    return launch().permissions;
}

void RaiseUnknownMethod(const std::string& method) {
    throw rtl::EOleException("El servidor de aplicaciones no tiene el método '" + method + "'");
}

void AppServerBase::DefineMethod(const std::string& name, int arity, Method method) {
    // Defining a name again, in any letter case, replaces the earlier method and its arity.
    methods_[rtl::UpperCase(name)] = {arity, std::move(method)};
}

// The argument count is checked before the method runs, so a method defined with arity 2 can index
// both arguments without testing the size. A negative arity skips the check, and such a method
// must test the size itself. Exceptions thrown by the method reach the caller unchanged.
rtl::Variant AppServerBase::Call(const std::string& method, const CallArgs& args) {
    auto it = methods_.find(rtl::UpperCase(method));
    if (it == methods_.end()) RaiseUnknownMethod(method);
    const Entry& entry = it->second;
    if (entry.arity >= 0 && static_cast<int>(args.size()) != entry.arity)
        throw rtl::EOleException("Número de parámetros incorrecto en la llamada a '" + method +
                                 "': se esperaban " + std::to_string(entry.arity) + " y se recibieron " +
                                 std::to_string(args.size()));
    return entry.method(args);
}

} // namespace runtime
