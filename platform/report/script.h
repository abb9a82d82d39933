#pragma once
// A layout's script: a C++ class per layout with a start block run once per run and band handlers
// that the layout names. Handlers may read and write the script's variables, find the layout's objects,
// read the linked datasets and call the functions the program registered for the layout.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/layout.h"
#include "platform/rtl/variant.h"

namespace report {

class Report;
class DataLink;

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class Script {
public:
    using Handler = std::function<void(ReportComponent& sender)>;

    virtual ~Script() = default;

    // The main block: runs once at the start of every run, before any event. Reset variables here.
    virtual void start() {}

    // Script variables, names ignoring case. A memo's [name] finds these first.
    void setVar(const std::string& name, rtl::Variant value);
    rtl::Variant var(const std::string& name) const; // Empty when unset
    // Answers a variable for a memo; override to answer from members.
    virtual bool getVariable(const std::string& name, rtl::Variant& out) const;

    const Handler* handler(const std::string& name) const;
    Report& report() const;

protected:
    // Declares the handler that the layout names `name`.
    void on(const std::string& name, Handler handler);

    // Helpers for handlers.
    rtl::Variant callFunction(const std::string& name) const;
    ReportObject* findObject(const std::string& name) const;
    Memo* findMemo(const std::string& name) const;
    DataLink& link(const std::string& name) const;
    rtl::Variant field(const std::string& link, const std::string& field) const;
    std::string fieldText(const std::string& link, const std::string& field) const;
    // A report variable as a memo would see it (script, declared list, value handler).
    rtl::Variant reportVariable(const std::string& name) const;

private:
    friend class Report;
    Report* report_ = nullptr;
    std::map<std::string, Handler, CaseInsensitiveLess> handlers_;
    std::map<std::string, rtl::Variant, CaseInsensitiveLess> vars_;
};

using ScriptFactory = std::function<std::unique_ptr<Script>()>;
// The program registers each layout's script class under the layout's name.
void registerScript(const std::string& layoutName, ScriptFactory factory);
std::unique_ptr<Script> createScript(const std::string& layoutName); // nullptr when none is registered

} // namespace report
