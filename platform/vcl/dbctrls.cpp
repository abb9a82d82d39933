/*
 * Builds the navigator's row of buttons and routes their clicks to one action method. Each
 * button's handler passes its index to BtnClick, which wraps ExecuteAction in the two events.
 * Changes of size or of the visible set end in layoutButtons, which shares out the width again.
 */
#include "platform/vcl/dbctrls.h"

namespace vcl {

namespace {

const char* const kDefaultHints[NavigatorButtonCount] = {
    "Primer registro",   "Registro anterior", "Registro siguiente", "Último registro",
    "Insertar registro", "Borrar registro",   "Editar registro",    "Grabar cambios",
    "Cancelar cambios",  "Refrescar datos",   "Aplicar cambios",    "Descartar cambios",
};

} // namespace

TDBNavigator::TDBNavigator(TComponent* AOwner) : TWinControl(AOwner) {
    for (int i = 0; i < NavigatorButtonCount; ++i) {
        auto index = static_cast<TNavigateBtn>(i);
        auto* b = new TNavButton(this, index);
        b->SetParent(this);
        b->SetVisible((visibleButtons_ & NavButtonBit(index)) != 0);
        b->OnClick = [this, index](TObject*) { BtnClick(index); };
        buttons_[static_cast<size_t>(i)] = b;
    }
    UpdateHints();
}

void TDBNavigator::SetVisibleButtons(TNavButtonSet buttons) {
    visibleButtons_ = buttons;
    for (int i = 0; i < NavigatorButtonCount; ++i)
        buttons_[static_cast<size_t>(i)]->SetVisible((buttons & NavButtonBit(static_cast<TNavigateBtn>(i))) !=
                                                     0);
    // Hiding a button leaves a gap until the rest are laid out again.
    layoutButtons();
}

void TDBNavigator::SetBounds(int left, int top, int width, int height) {
    // The base call comes first because the layout reads the size left after the constraints.
    TWinControl::SetBounds(left, top, width, height);
    layoutButtons();
}

void TDBNavigator::layoutButtons() {
    int shown = 0;
    for (TNavButton* b : buttons_)
        if (b && b->Visible()) ++shown;
    if (shown == 0) return;
    // Whole pixels only: 250 wide with 12 buttons gives 20 each and leaves 10 unused at the right.
    const int w = Width() / shown;
    int x = 0;
    for (TNavButton* b : buttons_) {
        if (!b || !b->Visible()) continue;
        b->SetBounds(x, 0, w, Height());
        x += w;
    }
}

void TDBNavigator::UpdateHints() {
    for (int i = 0; i < NavigatorButtonCount; ++i)
        buttons_[static_cast<size_t>(i)]->Hint = i < hints_.Count() ? hints_[i] : kDefaultHints[i];
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
    // An exception thrown here cancels both the action and OnClick.
    if (BeforeAction) BeforeAction(this, button);
    ExecuteAction(button);
    if (OnClick) OnClick(this, button);
}

} // namespace vcl
