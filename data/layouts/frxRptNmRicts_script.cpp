// CTS detailed: the data module titles the semester at every page header and fills each row.
#include "data/layouts/layout_script.h"

namespace qelvan_layouts {
namespace {

class FrxRptNmRictsScript : public LayoutScript {
public:
    FrxRptNmRictsScript() {
        on("PageHeader1OnBeforePrint",
           [this](report::ReportComponent&) { callFunction("BeforePageHeaderRptNmRicts"); });
        on("MasterData1OnBeforePrint",
           [this](report::ReportComponent&) { callFunction("BeforeMasterData1RptNmRicts"); });
    }
};

} // namespace

std::unique_ptr<report::Script> makeRictsScript() {
    return std::make_unique<FrxRptNmRictsScript>();
}

} // namespace qelvan_layouts
