#pragma once
// The options dialog of the "CTS" reports: which of the two reports to show.
#include "platform/vcl/buttons.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

class TFrmMenu : public vcl::TForm {
    VCL_CLASS(TFrmMenu, vcl::TForm)
    explicit TFrmMenu(vcl::TComponent* AOwner);
    ~TFrmMenu() override;

    vcl::TPanel* PnlTolveX;
    vcl::TImage* ImgTolveX;
    // Item 0 "Detallado", item 1 "Resumen por Metas".
    vcl::TRadioGroup* RdGrpOpciones;
    vcl::TBitBtn* BitBtnAceptar;
    vcl::TBitBtn* BitBtn2;

    // Every show starts from "Detallado".
    void FormShow(vcl::TObject* Sender);
};

extern TFrmMenu* FrmMenu;
