/*
 * Changes a radio group's choice, with a person's pick going through the same SetItemIndex as
 * code.
 */
#include "platform/vcl/extctrls.h"

#include "platform/vcl/stdctrls.h"

namespace vcl {

void TCustomRadioGroup::SetItemIndex(int index) {
    if (index < -1) index = -1;
    // With 3 items, 7 becomes 2; with no items, 0 becomes -1, meaning no choice.
    if (index >= items_.Count()) index = items_.Count() - 1;
    if (index == ItemIndex()) return;
    itemIndex_ = index;
    PeerChanged(TPeerChange::State);
    if (index >= 0) Click();
}

void TCustomRadioGroup::UserChoose(const std::string& item) {
    CheckUserAction("elegir en");
    int index = FindItemByCaption(items_, item);
    if (index < 0) throw EUserActionRefused("\"" + Name() + "\" no tiene el elemento \"" + item + "\".");
    dispatchUserAction([this, index] {
        if (CanFocus()) SetFocus();
        SetItemIndex(index);
    });
}

} // namespace vcl
