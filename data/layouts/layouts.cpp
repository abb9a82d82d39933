/*
 * Supplies the footer texts, the variation percentage and the table that ties each layout name to
 * its script factory. The names are the keys given to the report engine, so they must match the
 * layouts' own.
 */
#include "data/layouts/layouts.h"

#include "data/layouts/layout_script.h"
#include "platform/report/script.h"

namespace {
// The product and maker lines printed at the foot of every page.
constexpr const char* kProductLine = "TolveX HCM - Nómina";
constexpr const char* kMakerLine = "TolveX Software";
} // namespace

const char* QelvanProductLine() {
    return kProductLine;
}
const char* QelvanMakerLine() {
    return kMakerLine;
}

double PorcentajeVariacion(double base, double otro) {
    if (base == 0) {
        if (otro == 0) return 0;
        return otro > 0 ? 100 : -100;
    }
    // The general formula would give -100 here: from -50 to 0, (0 + 50) * 100 / -50.
    if (base < 0 && otro == 0) return 100;
    // base is not 0 at this point, so the division is defined; 200 to 250 gives 25.
    return (otro - base) * 100 / base;
}

void RegisterQelvanLayouts() {
    using namespace qelvan_layouts;
    report::registerScript("frxRptQelvan", makeQelvanScript);
    report::registerScript("frxRptNmAbono", makeAbonoScript);
    report::registerScript("frxRptNmConpl", makeConplScript);
    report::registerScript("frxRptNmRcomp", makeRcompScript);
    report::registerScript("frxRptNmRresu", makeRresuScript);
    report::registerScript("frxRptNmRicts", makeRictsScript);
    report::registerScript("frxRptNmMects", makeMectsScript);
}
