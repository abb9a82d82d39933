/*
 * Keeps the variables and handlers of a layout's script, and a program-wide registry that builds
 * scripts by layout name. A subclass declares handlers through on(), and handler() finds them by
 * name. The data helpers all go through report(), which throws while no report is attached, so
 * they cannot be used before that.
 */
#include "platform/report/script.h"

#include <mutex>

#include "platform/report/report.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace report {

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    return rtl::CompareText(a, b) < 0;
}

void Script::setVar(const std::string& name, rtl::Variant value) {
    vars_[name] = std::move(value);
}

rtl::Variant Script::var(const std::string& name) const {
    auto it = vars_.find(name);
    return it == vars_.end() ? rtl::Variant() : it->second;
}

bool Script::getVariable(const std::string& name, rtl::Variant& out) const {
    auto it = vars_.find(name);
    // Returning false leaves `out` untouched and tells an unset variable from one holding an empty
    // value, which var() cannot do.
    if (it == vars_.end()) return false;
    out = it->second;
    return true;
}

const Script::Handler* Script::handler(const std::string& name) const {
    auto it = handlers_.find(name);
    // Points into the map: it stays valid while other handlers are added, and declaring the same
    // name again replaces the function behind it.
    return it == handlers_.end() ? nullptr : &it->second;
}

Report& Script::report() const {
    if (!report_) throw rtl::Exception("El guion no pertenece a ningún reporte");
    return *report_;
}

void Script::on(const std::string& name, Handler handler) {
    handlers_[name] = std::move(handler);
}

rtl::Variant Script::callFunction(const std::string& name) const {
    return report().callFunction(name);
}
ReportObject* Script::findObject(const std::string& name) const {
    return report().findObject(name);
}
Memo* Script::findMemo(const std::string& name) const {
    return report().findMemo(name);
}

DataLink& Script::link(const std::string& name) const {
    DataLink* l = report().dataLink(name);
    if (!l) throw rtl::Exception("El reporte no tiene enlazado el conjunto de datos '" + name + "'");
    return *l;
}

rtl::Variant Script::field(const std::string& l, const std::string& f) const {
    return link(l).fieldValue(f);
}
std::string Script::fieldText(const std::string& l, const std::string& f) const {
    return link(l).fieldDisplayText(f);
}
rtl::Variant Script::reportVariable(const std::string& name) const {
    return report().variable(name);
}

namespace {
struct Scripts {
    std::mutex mutex;
    std::map<std::string, ScriptFactory, CaseInsensitiveLess> factories;
};
Scripts& scripts() {
    // Built on first use, so registerScript works even from the initialisers of static objects
    // elsewhere.
    static Scripts s;
    return s;
}
} // namespace

void registerScript(const std::string& layoutName, ScriptFactory factory) {
    auto& s = scripts();
    std::lock_guard lock(s.mutex);
    // Registering a name again replaces its factory.
    s.factories[layoutName] = std::move(factory);
}

std::unique_ptr<Script> createScript(const std::string& layoutName) {
    ScriptFactory f;
    {
        auto& s = scripts();
        std::lock_guard lock(s.mutex);
        auto it = s.factories.find(layoutName);
        if (it == s.factories.end()) return nullptr;
        // Copied so that the factory runs after the lock is released; one that itself used the
        // registry would otherwise deadlock on the mutex.
        f = it->second;
    }
    return f();
}

} // namespace report
