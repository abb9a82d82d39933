#pragma once
// Bitmap buttons and speed buttons.
#include "platform/vcl/stdctrls.h"

namespace vcl {

enum class TBitBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};

class TBitBtn : public TButton {
    VCL_CLASS(TBitBtn, TButton)
    explicit TBitBtn(TComponent* AOwner) : TButton(AOwner) {}
    TBitBtnKind Kind() const { return kind_; }
    // A kind other than bkCustom sets ModalResult, Default and Cancel as the runtime does.
    void SetKind(TBitBtnKind kind);
    TBitmap& Glyph() { return glyph_; }
    int NumGlyphs = 1;
    // bkClose closes the form, bkHelp shows the help of HelpContext, the others act as a button.
    void Click() override;

private:
    TBitBtnKind kind_ = TBitBtnKind::bkCustom;
    TBitmap glyph_;
};

class TSpeedButton : public TGraphicControl {
    VCL_CLASS(TSpeedButton, TGraphicControl)
    explicit TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {}
    TBitmap& Glyph() { return glyph_; }
    int NumGlyphs = 1;
    bool Flat = false;
    int GroupIndex = 0;
    bool Down = false;
    bool AllowAllUp = false;

private:
    TBitmap glyph_;
};

} // namespace vcl
