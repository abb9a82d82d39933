/*
 * Implements edits, combo boxes, buttons, check boxes and radio buttons, with separate paths for
 * program code and for user input. The User methods first check that the action is allowed and
 * throw if not, then pass the change to dispatchUserAction as a lambda. Inside it focus moves
 * first, then the value changes and the events fire. Setters called from code skip those checks,
 * yet some of them still raise events.
 */
#include "platform/vcl/stdctrls.h"

#include "platform/rtl/sysutils.h"

namespace vcl {

namespace {

// Drops single "&" marks and turns a doubled one into a literal: "Save && &Exit" becomes "Save &
// Exit".
std::string withoutAccel(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') out += s[++i];
            continue;
        }
        out += s[i];
    }
    return out;
}

// Typed text must be valid UTF-8: what is not would fail later, far from where it was typed.
void refuseInvalidText(const std::string& name, const std::string& text) {
    if (!rtl::IsValidUtf8(text))
        throw EUserActionRefused("No se puede escribir en \"" + name +
                                 "\": el texto tiene caracteres no válidos (no es UTF-8).");
}

void focusForUser(TWinControl* c) {
    if (c->CanFocus()) c->SetFocus();
}

} // namespace

// Finds the entry of `list` whose text is `item`: exact first, then ignoring case and accelerators.
int FindItemByCaption(const rtl::TStringList& list, const std::string& item) {
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] == item) return i;
    // A second pass is needed so that an exact match wins even when it comes later: with "&Open"
    // and "Open", asking for "Open" gives 1.
    const std::string wanted = rtl::AnsiUpperCase(withoutAccel(item));
    for (int i = 0; i < list.Count(); ++i)
        if (rtl::AnsiUpperCase(withoutAccel(list[i])) == wanted) return i;
    return -1;
}

// ---- TCustomEdit

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    TabStop = true;
    SetColor(clWindow);
}

void TCustomEdit::SetText(const std::string& s) {
    // Unchanged text raises no event, which also ends the recursion when an OnChange handler sets
    // the same text again.
    if (s == Text()) return;
    TWinControl::SetText(s);
    Change();
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

void TCustomEdit::UserSetText(const std::string& text) {
    CheckUserAction("escribir en");
    if (ReadOnly)
        throw EUserActionRefused("No se puede escribir en \"" + Name() + "\": el campo es de solo lectura.");
    refuseInvalidText(Name(), text);
    // Text that is too long is cut, not refused, and a MaxLength of 0 means no limit. SetText does
    // not apply this limit to text set by code.
    std::string t = MaxLength > 0 ? rtl::Utf8Left(text, MaxLength) : text;
    dispatchUserAction([this, t] {
        focusForUser(this);
        SetText(t);
    });
}

// ---- TCustomComboBox

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner) {
    TabStop = true;
    SetColor(clWindow);
}

int TCustomComboBox::ItemIndex() const {
    // Checked on reading because the list can shrink after a choice: a stored 4 with three items
    // left reads as -1.
    return itemIndex_ < items_.Count() ? itemIndex_ : -1;
}

void TCustomComboBox::SetItemIndex(int index) {
    // An index out of range clears both selection and text. Neither Click nor Change is called
    // here; UserChoose adds them.
    if (index < -1 || index >= items_.Count()) index = -1;
    itemIndex_ = index;
    TWinControl::SetText(index >= 0 ? items_[index] : std::string());
    PeerChanged(TPeerChange::State);
}

void TCustomComboBox::Change() {
    if (OnChange) OnChange(this);
}

void TCustomComboBox::UserChoose(const std::string& item) {
    CheckUserAction("elegir en");
    int index = FindItemByCaption(items_, item);
    if (index < 0) throw EUserActionRefused("\"" + Name() + "\" no tiene el elemento \"" + item + "\".");
    dispatchUserAction([this, index] {
        focusForUser(this);
        SetItemIndex(index);
        Click();
        // OnSelect takes the place of Change, so OnChange fires here only when no OnSelect is
        // assigned.
        if (OnSelect)
            OnSelect(this);
        else
            Change();
    });
}

void TCustomComboBox::UserSetText(const std::string& text) {
    CheckUserAction("escribir en");
    if (Style == TComboBoxStyle::csDropDownList)
        throw EUserActionRefused("No se puede escribir en \"" + Name() +
                                 "\": es una lista; elija uno de sus elementos.");
    refuseInvalidText(Name(), text);
    dispatchUserAction([this, text] {
        focusForUser(this);
        TWinControl::SetText(text);
        // Keeps the index in step with the typed text before Change runs, so a handler sees both
        // agree: with "Red" and "Green", typing "Green" selects 1.
        itemIndex_ = items_.IndexOf(text);
        Change();
    });
}

// ---- buttons

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
    TabStop = true;
}

void TButton::Click() {
    // The form's result is set before the base Click, so code run by that click can still replace
    // it.
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(ModalResult);
    TButtonControl::Click();
}

void TCheckBox::SetState(TCheckBoxState state) {
    if (state == state_) return;
    state_ = state;
    PeerChanged(TPeerChange::State);
    // Click follows a change made by code too, but not a repeat of the current state.
    Click();
}

void TCheckBox::UserCheck(bool checked) {
    CheckUserAction(checked ? "marcar" : "desmarcar");
    // Comes after the permission check, so a refused box throws even when it already has the
    // wanted state.
    if (checked == Checked()) return;
    dispatchUserAction([this, checked] {
        focusForUser(this);
        SetChecked(checked);
    });
}

void TCheckBox::UserClick() {
    CheckUserAction("hacer clic en");
    dispatchUserAction([this] {
        focusForUser(this);
        // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it the
        // grayed step is left out.
        switch (state_) {
        case TCheckBoxState::cbUnchecked:
            SetState(AllowGrayed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked);
            break;
        case TCheckBoxState::cbGrayed:
            SetState(TCheckBoxState::cbChecked);
            break;
        case TCheckBoxState::cbChecked:
            SetState(TCheckBoxState::cbUnchecked);
            break;
        }
    });
}

void TRadioButton::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    // Tab stops only at the checked button of a group.
    TabStop = checked;
    PeerChanged(TPeerChange::State);
    // Ends the calls made for siblings below: they are cleared without a Click and do not loop
    // over the group again.
    if (!checked) return;
    if (TWinControl* parent = Parent())
        for (TControl* c : std::vector<TControl*>(parent->ControlList()))
            if (auto* other = dynamic_cast<TRadioButton*>(c); other && other != this)
                other->SetChecked(false);
    // Runs last, when the siblings are already cleared, so a handler sees a single checked button.
    Click();
}

void TRadioButton::UserClick() {
    CheckUserAction("hacer clic en");
    dispatchUserAction([this] {
        if (CanFocus()) SetFocus();
        SetChecked(true);
    });
}

} // namespace vcl
