// Resumen: the data module computes the concept lines, the type totals and the summary; the script
// calls it at each band and titles each concept-type group.
#include "data/layouts/layout_script.h"

namespace qelvan_layouts {
namespace {

class FrxRptNmRresuScript : public LayoutScript {
public:
    FrxRptNmRresuScript() {
        on("Page1OnBeforePrint",
           [this](report::ReportComponent&) { callFunction("BeforePrintfrxRptNmRresu"); });
        on("MasterData1OnBeforePrint",
           [this](report::ReportComponent&) { callFunction("BeforeMasterData1RptNmRresu"); });
        on("GroupHeader1OnBeforePrint", [this](report::ReportComponent&) {
            std::string tip = fieldString("QryNmRpren", "TIP_CONC");
            setMemoText("QRLTituloGp", tip == "I" ? "INGRESOS" : tip == "A" ? "APORTES" : "DESCUENTOS");
        });
        on("GroupHeader1OnAfterPrint", [](report::ReportComponent&) {});
        on("GroupFooter1OnBeforePrint",
           [this](report::ReportComponent&) { callFunction("GrpBeforeRptNmRresuPrint"); });
        on("ReportSummary1OnBeforePrint",
           [this](report::ReportComponent&) { callFunction("BeforeSumaryRresu"); });
    }
};

} // namespace

std::unique_ptr<report::Script> makeRresuScript() {
    return std::make_unique<FrxRptNmRresuScript>();
}

} // namespace qelvan_layouts
