// Comparative of two intervals by concept: per-row sums into the concept's and the report's variables.
#include "data/layouts/layout_script.h"
#include "data/layouts/layouts.h"

namespace qelvan_layouts {
namespace {

const char* const kLink = "QryNmRpren";

class FrxRptQelvanScript : public LayoutScript {
public:
    FrxRptQelvanScript() {
        on("MasterData1OnBeforePrint", [this](report::ReportComponent&) { sumRow(); });
        on("GroupFooter1OnAfterPrint", [this](report::ReportComponent&) { resetConcept(); });
    }

protected:
    void reset() override {
        resetConcept();
        setZero({"gDoSumCantidad", "gDoSumValor", "gDoSumCantidad2", "gDoSumValor2", "gDoVarCant",
                 "gDoVarValo", "gDoPorCant", "gDoPorValo"});
        datesRead_ = false;
    }

private:
    void resetConcept() {
        setZero({"gDoToCan1xC", "gDoToCan2xC", "gDoToVa1xC", "gDoToVa2xC", "gDoCanTotal", "gDoSumValTot",
                 "gDoCantidad", "gDoCantidad2", "gDoPorCantidad", "gDoValor", "gDoValor2", "gDoPorValor"});
    }

    // The interval limits come from the value handler the first time a row needs them.
    void readDates() {
        if (datesRead_) return;
        ini1_ = reportVariable("gDtFecIni1").AsDateTime();
        fin1_ = reportVariable("gDtFecFin1").AsDateTime();
        ini2_ = reportVariable("gDtFecIni2").AsDateTime();
        fin2_ = reportVariable("gDtFecFin2").AsDateTime();
        datesRead_ = true;
    }

    void sumRow() {
        readDates();
        rtl::Variant fecha = field(kLink, "fec_acum");
        double can = fieldNumber(kLink, "can_acum");
        double val = fieldNumber(kLink, "val_acum");
        double qty1 = 0, val1 = 0, qty2 = 0, val2 = 0;
        if (!fecha.IsEmptyOrNull()) {
            double f = fecha.AsDateTime();
            if (ini1_ <= f && f <= fin1_) {
                qty1 = can;
                val1 = val;
            }
            if (ini2_ <= f && f <= fin2_) {
                qty2 = can;
                val2 = val;
            }
        }

        add("gDoToCan1xC", qty1);
        add("gDoToCan2xC", qty2);
        add("gDoToVa1xC", val1);
        add("gDoToVa2xC", val2);
        setVar("gDoCanTotal", num("gDoToCan2xC") - num("gDoToCan1xC"));
        setVar("gDoSumValTot", num("gDoToVa2xC") - num("gDoToVa1xC"));
        add("gDoCantidad", qty1);
        add("gDoValor", val1);
        add("gDoCantidad2", qty2);
        add("gDoValor2", val2);
        setVar("gDoPorCantidad", PorcentajeVariacion(num("gDoCantidad"), num("gDoCantidad2")));
        setVar("gDoPorValor", PorcentajeVariacion(num("gDoValor"), num("gDoValor2")));

        // Incomes add to the report's totals; deductions and every other type subtract.
        double s = fieldString(kLink, "TIP_CONC") == "I" ? 1 : -1;
        add("gDoSumCantidad", s * qty1);
        add("gDoSumValor", s * val1);
        add("gDoSumCantidad2", s * qty2);
        add("gDoSumValor2", s * val2);
        setVar("gDoVarCant", num("gDoSumCantidad2") - num("gDoSumCantidad"));
        setVar("gDoVarValo", num("gDoSumValor2") - num("gDoSumValor"));
        setVar("gDoPorCant", PorcentajeVariacion(num("gDoSumCantidad"), num("gDoSumCantidad2")));
        setVar("gDoPorValo", PorcentajeVariacion(num("gDoSumValor"), num("gDoSumValor2")));
    }

    bool datesRead_ = false;
    double ini1_ = 0, fin1_ = 0, ini2_ = 0, fin2_ = 0;
};

} // namespace

std::unique_ptr<report::Script> makeQelvanScript() {
    return std::make_unique<FrxRptQelvanScript>();
}

} // namespace qelvan_layouts
