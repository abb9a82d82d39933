/*
 * Carries out the name-based helpers that the layout scripts build on. start() writes the two
 * branding memos and then runs the script's own reset(). Since start() is final, reset() is the
 * place for a script's start values. Numeric reads turn empty or Null values into 0, and add()
 * relies on that.
 */
#include "data/layouts/layout_script.h"

#include "data/layouts/layouts.h"
#include "platform/rtl/sysutils.h"

namespace qelvan_layouts {

void LayoutScript::start() {
    setMemoText("QRLProducto", QelvanProductLine());
    setMemoText("QRLFabricante", QelvanMakerLine());
    reset();
}

double LayoutScript::num(const std::string& name) const {
    rtl::Variant v = var(name);
    return v.IsEmptyOrNull() ? 0.0 : v.AsDouble();
}

void LayoutScript::add(const std::string& name, double amount) {
    // Goes through num(), so a variable without a value starts from 0: adding 5 to it stores 5.
    setVar(name, num(name) + amount);
}

void LayoutScript::setZero(std::initializer_list<const char*> names) {
    for (const char* n : names)
        setVar(n, 0.0);
}

void LayoutScript::setMemoText(const std::string& memo, const std::string& text) const {
    // The text is set only when the lookup finds the memo, so scripts can name memos that a layout
    // leaves out.
    if (report::Memo* m = findMemo(memo)) m->setText(text);
}

std::string LayoutScript::memoText(const std::string& memo) const {
    report::Memo* m = findMemo(memo);
    return m ? m->text() : std::string();
}

void LayoutScript::setObjectVisible(const std::string& object, bool visible) const {
    if (report::ReportObject* o = findObject(object)) o->setVisible(visible);
}

double LayoutScript::fieldNumber(const std::string& l, const std::string& f) const {
    rtl::Variant v = field(l, f);
    return v.IsEmptyOrNull() ? 0.0 : v.AsDouble();
}

std::string LayoutScript::fieldString(const std::string& l, const std::string& f) const {
    return rtl::Trim(rtl::VarToStr(field(l, f)));
}

} // namespace qelvan_layouts
