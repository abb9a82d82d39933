#include "platform/vcl/buttons.h"

namespace vcl {

void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    if (kind == TBitBtnKind::bkCustom) return;
    Default = kind == TBitBtnKind::bkOK || kind == TBitBtnKind::bkYes;
    Cancel = kind == TBitBtnKind::bkCancel || kind == TBitBtnKind::bkNo;
    switch (kind) {
    case TBitBtnKind::bkOK:
        ModalResult = mrOk;
        break;
    case TBitBtnKind::bkCancel:
        ModalResult = mrCancel;
        break;
    case TBitBtnKind::bkYes:
        ModalResult = mrYes;
        break;
    case TBitBtnKind::bkNo:
        ModalResult = mrNo;
        break;
    case TBitBtnKind::bkAbort:
        ModalResult = mrAbort;
        break;
    case TBitBtnKind::bkRetry:
        ModalResult = mrRetry;
        break;
    case TBitBtnKind::bkIgnore:
        ModalResult = mrIgnore;
        break;
    case TBitBtnKind::bkAll:
        ModalResult = mrAll;
        break;
    default:
        ModalResult = mrNone;
        break;
    }
}

void TBitBtn::Click() {
    if (kind_ == TBitBtnKind::bkClose) {
        if (TCustomForm* form = GetParentForm(this)) {
            form->Close();
            return;
        }
    }
    if (kind_ == TBitBtnKind::bkHelp) {
        Application().HelpContext(HelpContext);
        return;
    }
    TButton::Click();
}

} // namespace vcl
