// Control Planilla: the data module lays out the concept columns when the page starts, fills each
// employee's cells before the block prints and the column totals before the summary.
#include "data/layouts/layout_script.h"

namespace qelvan_layouts {
namespace {

class FrxRptNmConplScript : public LayoutScript {
public:
    FrxRptNmConplScript() {
        on("Page1OnBeforePrint",
           [this](report::ReportComponent&) { callFunction("BeforePrintfrxRptNmConpl"); });
        on("GroupHeader1OnBeforePrint",
           [this](report::ReportComponent&) { callFunction("BeforePrintGrppHeadNmConpl"); });
        on("ReportSummary1OnBeforePrint",
           [this](report::ReportComponent&) { callFunction("BeforeSumaryNmConpl"); });
    }
};

} // namespace

std::unique_ptr<report::Script> makeConplScript() {
    return std::make_unique<FrxRptNmConplScript>();
}

} // namespace qelvan_layouts
