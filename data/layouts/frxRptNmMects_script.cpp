// CTS by goals: the data module titles the semester, sums each employee into the cost centre, prints
// each cost centre's total and the grand total.
#include "data/layouts/layout_script.h"

namespace qelvan_layouts {
namespace {

class FrxRptNmMectsScript : public LayoutScript {
public:
    FrxRptNmMectsScript() {
        on("PageHeader1OnBeforePrint",
           [this](report::ReportComponent&) { callFunction("BeforePageHeaderRptNmMects"); });
        on("MasterData1OnBeforePrint",
           [this](report::ReportComponent&) { callFunction("BeforeMasterData1RptNmMects"); });
        on("GroupFooter1OnBeforePrint",
           [this](report::ReportComponent&) { callFunction("BeforerGrpFooterRptNmMects"); });
        on("ReportSummary1OnBeforePrint",
           [this](report::ReportComponent&) { callFunction("BeforeSumaryRptNmMects"); });
    }
};

} // namespace

std::unique_ptr<report::Script> makeMectsScript() {
    return std::make_unique<FrxRptNmMectsScript>();
}

} // namespace qelvan_layouts
