#pragma once
// Standard controls: edit, combo box, button, check box, radio button, group box, label.
#include <string>

#include "platform/rtl/classes.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"

namespace vcl {

// The entry of `list` whose text is `item`: exact first, then ignoring case and "&"; -1 when none.
int FindItemByCaption(const rtl::TStringList& list, const std::string& item);

class TCustomEdit : public TWinControl {
    VCL_CLASS(TCustomEdit, TWinControl)
    explicit TCustomEdit(TComponent* AOwner);
    // Setting the text raises OnChange when it changes, from code as from typing.
    void SetText(const std::string& s) override;
    bool ReadOnly = false;
    int MaxLength = 0; // 0: no limit; limits what a person types
    TNotifyEvent OnChange;
    virtual void Change();
    // Typing by a person: refused when hidden, disabled or read-only; takes the focus, replaces the
    // text (cut to MaxLength characters) and raises OnChange.
    void UserSetText(const std::string& text);
};

class TEdit : public TCustomEdit {
    VCL_CLASS(TEdit, TCustomEdit)
    explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TCustomComboBox : public TWinControl {
    VCL_CLASS(TCustomComboBox, TWinControl)
    explicit TCustomComboBox(TComponent* AOwner);
    rtl::TStringList& Items() { return items_; }
    const rtl::TStringList& Items() const { return items_; }
    // -1 when nothing is selected (or the selected entry no longer exists).
    int ItemIndex() const;
    // Selects an entry from code (its text becomes the text); raises no event.
    virtual void SetItemIndex(int index);
    TComboBoxStyle Style = TComboBoxStyle::csDropDown;
    int DropDownCount = 8;
    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    virtual void Change();
    // A person picks the entry whose text is `item` (exact, else ignoring case and "&"): the entry is
    // selected, then OnClick, then OnSelect (or OnChange when there is no OnSelect), as a screen does.
    void UserChoose(const std::string& item);
    // Typing into the edit part (not for drop-down lists): the text changes, then OnChange.
    void UserSetText(const std::string& text);

protected:
    rtl::TStringList items_;
    int itemIndex_ = -1;
};

class TComboBox : public TCustomComboBox {
    VCL_CLASS(TComboBox, TCustomComboBox)
    explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};

class TButtonControl : public TWinControl {
    VCL_CLASS(TButtonControl, TWinControl)
    explicit TButtonControl(TComponent* AOwner);
};

class TButton : public TButtonControl {
    VCL_CLASS(TButton, TButtonControl)
    explicit TButton(TComponent* AOwner) : TButtonControl(AOwner) {}
    TModalResult ModalResult = mrNone;
    bool Default = false;
    bool Cancel = false;
    // Sets the parent form's ModalResult to this button's, then OnClick.
    void Click() override;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TButtonControl {
    VCL_CLASS(TCheckBox, TButtonControl)
    explicit TCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {}
    bool Checked() const { return state_ == TCheckBoxState::cbChecked; }
    // Setting the state from code raises OnClick when it changes.
    void SetChecked(bool checked) {
        SetState(checked ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked);
    }
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState state);
    bool AllowGrayed = false;
    // A person checks or unchecks the box; nothing happens when it already is so.
    void UserCheck(bool checked);
    // A click by a person toggles the box.
    void UserClick() override;

private:
    TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
};

class TRadioButton : public TButtonControl {
    VCL_CLASS(TRadioButton, TButtonControl)
    explicit TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) { TabStop = false; }
    bool Checked() const { return checked_; }
    // Checking unchecks the other radio buttons of the same parent and raises OnClick; unchecking
    // raises nothing.
    void SetChecked(bool checked);
    // A click by a person checks the button.
    void UserClick() override;

private:
    bool checked_ = false;
};

class TGroupBox : public TWinControl {
    VCL_CLASS(TGroupBox, TWinControl)
    explicit TGroupBox(TComponent* AOwner) : TWinControl(AOwner) {}
};

class TCustomLabel : public TGraphicControl {
    VCL_CLASS(TCustomLabel, TGraphicControl)
    explicit TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {}
    bool Transparent = false;
    bool AutoSize = true;
    bool WordWrap = false;
    TWinControl* FocusControl = nullptr;
};

class TLabel : public TCustomLabel {
    VCL_CLASS(TLabel, TCustomLabel)
    explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

} // namespace vcl
