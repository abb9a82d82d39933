#pragma once
// The report-options dialog. Minimal for now: the class and its constructor, so that the program's
// entries can create and free it; its choices come with the parameters form.
#include "platform/vcl/forms.h"

class TFrmMenu : public vcl::TForm {
    VCL_CLASS(TFrmMenu, vcl::TForm)
    explicit TFrmMenu(vcl::TComponent* AOwner);
};

extern TFrmMenu* FrmMenu;
