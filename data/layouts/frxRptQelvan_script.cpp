// Comparative of two intervals by concept: per-row sums into the concept's and the report's variables.
#include <array>

#include "data/layouts/layout_script.h"
#include "data/layouts/layouts.h"
#include "platform/report/data_link.h"
#include "platform/rtl/sysutils.h"

namespace qelvan_layouts {
namespace {

const char* const kLink = "QryNmRpren";

// The 20 sums live in members, so the per-row work touches no variable table; memos read them
// through getVariable.
class FrxRptQelvanScript : public LayoutScript {
public:
    FrxRptQelvanScript() {
        on("MasterData1OnBeforePrint", [this](report::ReportComponent&) { sumRow(); });
        on("GroupFooter1OnAfterPrint", [this](report::ReportComponent&) { resetConcept(); });
    }

    bool getVariable(const std::string& name, rtl::Variant& out) const override {
        settle();
        for (const Sum& s : sums())
            if (rtl::SameText(name, s.name)) {
                out = rtl::Variant(this->*s.member);
                return true;
            }
        return LayoutScript::getVariable(name, out);
    }

protected:
    void reset() override {
        for (const Sum& s : sums())
            this->*s.member = 0;
        pending_ = false;
        datesRead_ = false;
        link_ = nullptr;
    }

private:
    struct Sum {
        const char* name;
        double FrxRptQelvanScript::*member;
        bool perConcept;
    };
    static const std::array<Sum, 20>& sums() {
        static const std::array<Sum, 20> table = {{
            {"gDoToCan1xC", &FrxRptQelvanScript::toCan1_, true},
            {"gDoToCan2xC", &FrxRptQelvanScript::toCan2_, true},
            {"gDoToVa1xC", &FrxRptQelvanScript::toVa1_, true},
            {"gDoToVa2xC", &FrxRptQelvanScript::toVa2_, true},
            {"gDoCanTotal", &FrxRptQelvanScript::canTotal_, true},
            {"gDoSumValTot", &FrxRptQelvanScript::sumValTot_, true},
            {"gDoCantidad", &FrxRptQelvanScript::cantidad_, true},
            {"gDoCantidad2", &FrxRptQelvanScript::cantidad2_, true},
            {"gDoPorCantidad", &FrxRptQelvanScript::porCantidad_, true},
            {"gDoValor", &FrxRptQelvanScript::valor_, true},
            {"gDoValor2", &FrxRptQelvanScript::valor2_, true},
            {"gDoPorValor", &FrxRptQelvanScript::porValor_, true},
            {"gDoSumCantidad", &FrxRptQelvanScript::sumCantidad_, false},
            {"gDoSumValor", &FrxRptQelvanScript::sumValor_, false},
            {"gDoSumCantidad2", &FrxRptQelvanScript::sumCantidad2_, false},
            {"gDoSumValor2", &FrxRptQelvanScript::sumValor2_, false},
            {"gDoVarCant", &FrxRptQelvanScript::varCant_, false},
            {"gDoVarValo", &FrxRptQelvanScript::varValo_, false},
            {"gDoPorCant", &FrxRptQelvanScript::porCant_, false},
            {"gDoPorValo", &FrxRptQelvanScript::porValo_, false},
        }};
        return table;
    }

    void resetConcept() {
        settle();
        for (const Sum& s : sums())
            if (s.perConcept) this->*s.member = 0;
    }

    // The interval limits come from the value handler the first time a row needs them; the link's
    // fields are found once per run.
    void prepare() {
        if (datesRead_) return;
        ini1_ = reportVariable("gDtFecIni1").AsDateTime();
        fin1_ = reportVariable("gDtFecFin1").AsDateTime();
        ini2_ = reportVariable("gDtFecIni2").AsDateTime();
        fin2_ = reportVariable("gDtFecFin2").AsDateTime();
        link_ = &link(kLink);
        fecha_ = link_->requireField("fec_acum");
        can_ = link_->requireField("can_acum");
        val_ = link_->requireField("val_acum");
        tip_ = link_->requireField("TIP_CONC");
        datesRead_ = true;
    }

    static double number(const rtl::Variant& v) { return v.IsEmptyOrNull() ? 0.0 : v.AsDouble(); }

    // Whether the concept's type, trimmed, is "I" (an income); a text is looked at in place.
    static bool isIncome(const rtl::Variant& v) {
        if (!v.IsString() && v.Type() != rtl::VarType::Blob) return rtl::Trim(rtl::VarToStr(v)) == "I";
        return rtl::Trim(v.AsBlob()) == "I";
    }

    void sumRow() {
        prepare();
        // The row's values where the link holds them (copied into scratch_ otherwise).
        rtl::Variant* copias = scratch_;
        const rtl::Variant& fecha = link_->fieldValueRef(fecha_, copias[0]);
        const double can = number(link_->fieldValueRef(can_, copias[1]));
        const double val = number(link_->fieldValueRef(val_, copias[2]));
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

        toCan1_ += qty1;
        toCan2_ += qty2;
        toVa1_ += val1;
        toVa2_ += val2;
        cantidad_ += qty1;
        valor_ += val1;
        cantidad2_ += qty2;
        valor2_ += val2;

        // Incomes add to the report's totals; deductions and every other type subtract.
        const double s = isIncome(link_->fieldValueRef(tip_, copias[3])) ? 1 : -1;
        sumCantidad_ += s * qty1;
        sumValor_ += s * val1;
        sumCantidad2_ += s * qty2;
        sumValor2_ += s * val2;
        pending_ = true;
    }

    // The differences and percentages follow from the sums: made when a memo reads them (or the
    // concept's sums start anew), not at every row.
    void settle() const {
        if (!pending_) return;
        canTotal_ = toCan2_ - toCan1_;
        sumValTot_ = toVa2_ - toVa1_;
        porCantidad_ = PorcentajeVariacion(cantidad_, cantidad2_);
        porValor_ = PorcentajeVariacion(valor_, valor2_);
        varCant_ = sumCantidad2_ - sumCantidad_;
        varValo_ = sumValor2_ - sumValor_;
        porCant_ = PorcentajeVariacion(sumCantidad_, sumCantidad2_);
        porValo_ = PorcentajeVariacion(sumValor_, sumValor2_);
        pending_ = false;
    }

    double toCan1_ = 0, toCan2_ = 0, toVa1_ = 0, toVa2_ = 0, cantidad_ = 0, cantidad2_ = 0, valor_ = 0,
           valor2_ = 0;
    double sumCantidad_ = 0, sumValor_ = 0, sumCantidad2_ = 0, sumValor2_ = 0;
    // Made by settle() from the sums; pending_ while rows were summed since.
    mutable double canTotal_ = 0, sumValTot_ = 0, porCantidad_ = 0, porValor_ = 0, varCant_ = 0, varValo_ = 0,
                   porCant_ = 0, porValo_ = 0;
    mutable bool pending_ = false;
    bool datesRead_ = false;
    double ini1_ = 0, fin1_ = 0, ini2_ = 0, fin2_ = 0;
    report::DataLink* link_ = nullptr;
    int fecha_ = -1, can_ = -1, val_ = -1, tip_ = -1;
    rtl::Variant scratch_[4];
};

} // namespace

std::unique_ptr<report::Script> makeQelvanScript() {
    return std::make_unique<FrxRptQelvanScript>();
}

} // namespace qelvan_layouts
