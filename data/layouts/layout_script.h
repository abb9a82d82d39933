#pragma once
// What every layout script shares: the page footer's branding lines and small helpers over the
// script's variables, the layout's memos and the linked datasets.
#include <memory>
#include <string>

#include "platform/report/report.h"
#include "platform/report/script.h"

namespace qelvan_layouts {

class LayoutScript : public report::Script {
public:
    // Fills the branding lines, then resets the layout's own variables.
    void start() final;

protected:
    // The script's main block: set its variables to their start values.
    virtual void reset() {}

    // A script variable as a number (0 when unset) and additions to it.
    double num(const std::string& name) const;
    void add(const std::string& name, double amount);
    void setZero(std::initializer_list<const char*> names);

    // Memo text and object visibility by name; an object the layout lacks is skipped.
    void setMemoText(const std::string& memo, const std::string& text) const;
    std::string memoText(const std::string& memo) const;
    void setObjectVisible(const std::string& object, bool visible) const;

    // A field of the current record: as a number (Null is 0) and as trimmed text (Null is "").
    double fieldNumber(const std::string& link, const std::string& field) const;
    std::string fieldString(const std::string& link, const std::string& field) const;
};

std::unique_ptr<report::Script> makeQelvanScript();
std::unique_ptr<report::Script> makeAbonoScript();
std::unique_ptr<report::Script> makeConplScript();
std::unique_ptr<report::Script> makeRcompScript();
std::unique_ptr<report::Script> makeRresuScript();
std::unique_ptr<report::Script> makeRictsScript();
std::unique_ptr<report::Script> makeMectsScript();

} // namespace qelvan_layouts
