#pragma once
// Panels, radio groups and images.
#include <string>

#include "platform/rtl/classes.h"
#include "platform/vcl/controls.h"

namespace vcl {

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TCustomPanel : public TWinControl {
    VCL_CLASS(TCustomPanel, TWinControl)
    explicit TCustomPanel(TComponent* AOwner) : TWinControl(AOwner) { Alignment = TAlignment::Center; }
    TBevelCut BevelOuter = TBevelCut::bvRaised;
    TBevelCut BevelInner = TBevelCut::bvNone;
};

class TPanel : public TCustomPanel {
    VCL_CLASS(TPanel, TCustomPanel)
    explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

// A group of exclusive choices; ItemIndex is the chosen one (-1 none).
class TCustomRadioGroup : public TWinControl {
    VCL_CLASS(TCustomRadioGroup, TWinControl)
    explicit TCustomRadioGroup(TComponent* AOwner) : TWinControl(AOwner) { TabStop = true; }
    rtl::TStringList& Items() { return items_; }
    const rtl::TStringList& Items() const { return items_; }
    int ItemIndex() const { return itemIndex_ < items_.Count() ? itemIndex_ : -1; }
    // Choosing another entry, from code or by a person, raises OnClick, as the runtime's radio
    // group does; clearing the choice (-1) raises nothing.
    void SetItemIndex(int index);
    int Columns = 1;
    // A person picks the entry whose text is `item`.
    void UserChoose(const std::string& item);

private:
    rtl::TStringList items_;
    int itemIndex_ = -1;
};

class TRadioGroup : public TCustomRadioGroup {
    VCL_CLASS(TRadioGroup, TCustomRadioGroup)
    explicit TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}
};

class TImage : public TGraphicControl {
    VCL_CLASS(TImage, TGraphicControl)
    explicit TImage(TComponent* AOwner) : TGraphicControl(AOwner) {}
    TBitmap& Picture() { return picture_; }
    bool Stretch = false;
    bool Center = false;
    bool Transparent = false;

private:
    TBitmap picture_;
};

} // namespace vcl
