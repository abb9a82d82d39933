#pragma once
// A report layout as a component of a data module: the report, the hook the base report form sets on
// its preview, and the export of the shown preview.
#include <string>

#include "platform/report/report.h"
#include "platform/vcl/forms.h"

class TfrxReport : public vcl::TComponent {
    VCL_CLASS(TfrxReport, vcl::TComponent)
    explicit TfrxReport(vcl::TComponent* AOwner);
    ~TfrxReport() override;
    report::Report Report;
    // The preview hook: raised when the report's preview window is about to be shown.
    vcl::TNotifyEvent OnPreview;
    // Writes the shown preview as "pdf", "rtf" or "bmp" into the output folder and hands the files over.
    void ExportarVista(const std::string& kind);
};
