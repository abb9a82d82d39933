// Country-6 comparative of two intervals by concept type: a line per concept, a total per type and the
// net to pay (incomes minus deductions) of both intervals.
#include "data/layouts/layout_script.h"
#include "data/layouts/layouts.h"
#include "platform/rtl/sysutils.h"

namespace qelvan_layouts {
namespace {

// The dataset name under which this script looks up the fields of the current row.
const char* const kLink = "QryNmRpren";

std::string amount(double v) {
    return rtl::FormatFloat(" #,##0.00", v);
}

std::string monthName(const rtl::Variant& date) {
    return rtl::AnsiUpperCase(rtl::FormatDateTime("mmmm", date.AsDateTime()));
}

// Adds each row to the sums of its concept, its type and the whole report, then prints and clears
// each level when its footer comes. The dataset must therefore be ordered by type and, within it,
// by concept. The sums live in the layout's variables; only the interval dates are kept in
// members.
class FrxRptNmRcompScript : public LayoutScript {
public:
    FrxRptNmRcompScript() {
        on("Page1OnBeforePrint", [this](report::ReportComponent&) { pageStart(); });
        on("GroupHeader1OnBeforePrint", [this](report::ReportComponent&) { typeTitle(); });
        on("MasterData1OnBeforePrint", [this](report::ReportComponent&) { sumRow(); });
        on("GroupFooter2OnBeforePrint", [this](report::ReportComponent&) { conceptLine(); });
        on("GroupFooter1OnBeforePrint", [this](report::ReportComponent&) { typeTotal(); });
        on("ReportSummary1OnBeforePrint", [this](report::ReportComponent&) { summary(); });
    }

protected:
    void reset() override {
        setZero({"gDoToVa1xC", "gDoToVa2xC", "gDoValor", "gDoValor2", "gDoSumValTotal", "gDoPorValor",
                 "gDoSumValor", "gDoSumValor2", "gDoVarValo", "gDoTotal1", "gDoTotal2"});
        // Makes the next run read its dates again, since its intervals may differ.
        datesRead_ = false;
    }

private:
    void readDates() {
        // The dates hold for the whole run, so they are asked for at the first row and not again
        // for the rest.
        if (datesRead_) return;
        ini1_ = reportVariable("gDtFecIni1").AsDateTime();
        fin1_ = reportVariable("gDtFecFin1").AsDateTime();
        ini2_ = reportVariable("gDtFecIni2").AsDateTime();
        fin2_ = reportVariable("gDtFecFin2").AsDateTime();
        datesRead_ = true;
    }

    void pageStart() {
        setMemoText("QRLblDescripcion", rtl::VarToStr(reportVariable("gStDescTitulo")));
        setMemoText("QRLblPrimerIntervalo", monthName(reportVariable("gDtFecIni1")));
        // The second heading names the month in which interval 2 ends.
        setMemoText("QRLblSegundoIntervalo", monthName(reportVariable("gDtFecFin2")));
    }

    void typeTitle() {
        std::string tip = fieldString(kLink, "TIP_CONC");
        // typeTotal reads this title back for its "TOTAL" line, so it has to be set before the
        // type's footer prints.
        setMemoText("QRLtitulo", tip == "I" ? "INGRESOS" : tip == "A" ? "APORTES" : "DESCUENTOS");
    }

    void sumRow() {
        readDates();
        rtl::Variant fecha = field(kLink, "fec_acum");
        double val = fieldNumber(kLink, "val_acum");
        double val1 = 0, val2 = 0;
        if (!fecha.IsEmptyOrNull()) {
            double f = fecha.AsDateTime();
            // The two tests are independent: where the intervals overlap, a row counts in both,
            // and a row outside both adds zero. Both ends of each interval are included.
            if (ini1_ <= f && f <= fin1_) val1 = val;
            if (ini2_ <= f && f <= fin2_) val2 = val;
        }
        // The concept's sums are kept twice, one pair for the printed amounts and one for the
        // percentage. The third pair runs on until the type's footer.
        add("gDoToVa1xC", val1);
        add("gDoToVa2xC", val2);
        add("gDoValor", val1);
        add("gDoValor2", val2);
        add("gDoSumValor", val1);
        add("gDoSumValor2", val2);
        // Contributions take no part in the net to pay.
        std::string tip = fieldString(kLink, "TIP_CONC");
        // Incomes of 3000 and deductions of 400 in interval 1 leave 2600 in gDoTotal1.
        if (tip == "I") {
            add("gDoTotal1", val1);
            add("gDoTotal2", val2);
        } else if (tip == "E") {
            add("gDoTotal1", -val1);
            add("gDoTotal2", -val2);
        }
    }

    // The concept's line: its sums in both intervals, their variation and percentage.
    void conceptLine() {
        setMemoText("QRLVal1", amount(num("gDoToVa1xC")));
        setMemoText("QRLVal2", amount(num("gDoToVa2xC")));
        // The variation is the second interval minus the first, so 200 followed by 250 gives 50
        // and a drop comes out negative.
        setVar("gDoSumValTotal", num("gDoToVa2xC") - num("gDoToVa1xC"));
        setMemoText("QRLTotaValo", amount(num("gDoSumValTotal")));
        setVar("gDoPorValor", PorcentajeVariacion(num("gDoValor"), num("gDoValor2")));
        setMemoText("QRLPorValo", rtl::FormatFloat("0.0%", num("gDoPorValor")));
        // Both pairs are cleared only after the line is written, so the next concept starts at
        // zero while the type's sums stay.
        setZero({"gDoValor", "gDoValor2", "gDoToVa1xC", "gDoToVa2xC"});
    }

    // The type's total line, then the type's sums start again for the next type.
    void typeTotal() {
        setMemoText("QRLPrueValor", amount(num("gDoSumValor")));
        setMemoText("QRLPrueValor2", amount(num("gDoSumValor2")));
        setVar("gDoVarValo", num("gDoSumValor2") - num("gDoSumValor"));
        setMemoText("QRLVarValo", amount(num("gDoVarValo")));
        setMemoText("QRLPorValor",
                    rtl::FormatFloat("0.0%", PorcentajeVariacion(num("gDoSumValor"), num("gDoSumValor2"))));
        setMemoText("QRLNomConcep", "TOTAL " + memoText("QRLtitulo"));
        setZero({"gDoSumValor", "gDoSumValor2", "gDoVarValo"});
    }

    void summary() {
        // The module's function runs first, so the four totals written below stand even if it
        // touches the same memos.
        callFunction("BeforeSumaryNmRcomp");
        double t1 = num("gDoTotal1"), t2 = num("gDoTotal2");
        setMemoText("QRLTotal", amount(t1));
        setMemoText("QRLTotal2", amount(t2));
        // With 2600 to pay in the first interval and 2900 in the second, the difference shown is
        // 300.
        setMemoText("QRLTotal3", amount(t2 - t1));
        setMemoText("QRLTotal4", rtl::FormatFloat(" 0.0%", PorcentajeVariacion(t1, t2)));
    }

    bool datesRead_ = false;
    // Valid only while datesRead_ is true. They are kept as plain numbers so that a row's date
    // compares with them directly.
    double ini1_ = 0, fin1_ = 0, ini2_ = 0, fin2_ = 0;
};

} // namespace

std::unique_ptr<report::Script> makeRcompScript() {
    return std::make_unique<FrxRptNmRcompScript>();
}

} // namespace qelvan_layouts
