// Payment summary: a line per bank through which someone was paid, the cheque line and the totals. The
// amounts come from the value handler, which answers them for the current bank.
#include <cmath>

#include "data/layouts/layout_script.h"

namespace qelvan_layouts {
namespace {

rtl::Variant count(double v) {
    return rtl::Variant(static_cast<long long>(std::llround(v)));
}

class FrxRptNmAbonoScript : public LayoutScript {
public:
    FrxRptNmAbonoScript() {
        on("GroupHeader1OnBeforePrint", [this](report::ReportComponent& band) { bankLine(band); });
        on("GroupHeader1OnAfterPrint", [this](report::ReportComponent&) {
            setVar("gDoMonto", 0.0);
            setVar("gNroEmpl", 0);
        });
        on("ReportSummary1OnBeforePrint", [this](report::ReportComponent&) { summary(); });
    }

protected:
    void reset() override {
        setVar("gDoMonto", 0.0);
        setVar("gNroEmpl", 0);
        setVar("gDoTotCheq", 0.0);
        setVar("gInNroEmpl", 0);
        setVar("gTotalMonto", 0.0);
        setVar("gTotalEmpleados", 0);
    }

private:
    static double number(const rtl::Variant& v) { return v.IsEmptyOrNull() ? 0.0 : v.AsDouble(); }

    // A bank through which nobody was paid prints no line.
    void bankLine(report::ReportComponent& band) {
        double total = number(reportVariable("gTotal"));
        if (total == 0) {
            band.setVisible(false);
            return;
        }
        double empleados = number(reportVariable("gNroEmpleados"));
        setVar("gDoMonto", total);
        setVar("gNroEmpl", count(empleados));
        band.setVisible(true);
        add("gTotalMonto", total);
        setVar("gTotalEmpleados", count(num("gTotalEmpleados") + empleados));
    }

    void summary() {
        double cheques = number(reportVariable("gDoTotalCheques"));
        bool any = cheques != 0;
        if (any) {
            double empleados = number(reportVariable("gDoNroEmplCheques"));
            setVar("gDoTotCheq", cheques);
            setVar("gInNroEmpl", count(empleados));
            add("gTotalMonto", cheques);
            setVar("gTotalEmpleados", count(num("gTotalEmpleados") + empleados));
        }
        for (const char* m : {"QRLCheque", "QRLTotCheq", "QRLNroEmplCheq"})
            setObjectVisible(m, any);
    }
};

} // namespace

std::unique_ptr<report::Script> makeAbonoScript() {
    return std::make_unique<FrxRptNmAbonoScript>();
}

} // namespace qelvan_layouts
