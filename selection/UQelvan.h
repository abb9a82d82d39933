#pragma once
// The parameters form of the report. For now it carries only what the session start-up needs from it:
// its name, the report title and the program code set before the base form's start-up runs; the
// report's own controls and commands come with the parameters form.
#include "shell/UPARAREP.h"

class TFrmQelvan : public TfrmFormaReporte {
    VCL_CLASS(TFrmQelvan, TfrmFormaReporte)
    explicit TFrmQelvan(vcl::TComponent* AOwner);

    // The show handler: sets the program code, then runs the base form's start-up.
    void FormCreate(vcl::TObject* Sender) override;
};

extern TFrmQelvan* FrmQelvan;
