/*
 * Builds a small dialog in code: a header panel with an image, a two-way choice, and accept and
 * cancel buttons carrying modal results. The constructor creates the controls and hooks OnShow,
 * whose handler puts the choice back on its first entry.
 */
#include "selection/UNmRMenu.h"

TFrmMenu* FrmMenu = nullptr;

TFrmMenu::TFrmMenu(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
    SetName("FrmMenu");
    SetCaption("Reportes CTS");
    BorderIcons = 0;
    BorderStyle = vcl::TFormBorderStyle::bsSingle;
    Position = vcl::TPosition::poScreenCenter;

    PnlTolveX = new vcl::TPanel(this);
    PnlTolveX->SetName("PnlTolveX");
    PnlTolveX->SetParent(this);
    PnlTolveX->SetCaption("");
    ImgTolveX = new vcl::TImage(this);
    ImgTolveX->SetName("ImgTolveX");
    // The panel is the parent, so the image's bounds below count from the panel's corner, not the
    // form's.
    ImgTolveX->SetParent(PnlTolveX);

    RdGrpOpciones = new vcl::TRadioGroup(this);
    RdGrpOpciones->SetName("RdGrpOpciones");
    RdGrpOpciones->SetParent(this);
    RdGrpOpciones->SetCaption("  Opciones de Reportes  ");
    RdGrpOpciones->Items().Add("Detallado");
    RdGrpOpciones->Items().Add("Resumen por Metas");
    RdGrpOpciones->SetItemIndex(0);

    BitBtnAceptar = new vcl::TBitBtn(this);
    BitBtnAceptar->SetName("BitBtnAceptar");
    BitBtnAceptar->SetParent(this);
    BitBtnAceptar->SetCaption("Aceptar");
    BitBtnAceptar->ModalResult = vcl::mrOk;

    BitBtn2 = new vcl::TBitBtn(this);
    BitBtn2->SetName("BitBtn2");
    BitBtn2->SetParent(this);
    BitBtn2->SetKind(vcl::TBitBtnKind::bkCancel);
    BitBtn2->ModalResult = vcl::mrCancel;

    // Positions and sizes as designed.
    SetClientWidth(300);
    SetClientHeight(172);
    PnlTolveX->SetBounds(0, 0, 300, 48);
    ImgTolveX->SetBounds(8, 4, 120, 40);
    RdGrpOpciones->SetBounds(8, 56, 284, 70);
    // The buttons cover 60 to 144 and 156 to 240, leaving 60 free on both sides of the 300 width.
    BitBtnAceptar->SetBounds(60, 136, 84, 28);
    BitBtn2->SetBounds(156, 136, 84, 28);

    OnShow = [this](vcl::TObject* Sender) { FormShow(Sender); };
}

TFrmMenu::~TFrmMenu() {
    // Clears the global only while it still points here, so destroying another instance leaves it
    // alone.
    if (FrmMenu == this) FrmMenu = nullptr;
}

// Runs at each showing, so the choice must be read before the form is shown again.
void TFrmMenu::FormShow(vcl::TObject* /*Sender*/) {
    RdGrpOpciones->SetItemIndex(0);
}
