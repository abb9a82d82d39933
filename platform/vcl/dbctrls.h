#pragma once
// Data-aware label and the navigator with its buttons.
#include <array>
#include <functional>
#include <string>

#include "platform/rtl/classes.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/db.h"
#include "platform/vcl/stdctrls.h"

namespace vcl {

// A label that shows a field of its data source; the text is set by whoever reads the dataset.
class TDBText : public TCustomLabel {
    VCL_CLASS(TDBText, TCustomLabel)
    explicit TDBText(TComponent* AOwner) : TCustomLabel(AOwner) {}
    TDataSource* DataSource = nullptr;
    std::string DataField;
};

enum class TNavigateBtn {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh,
    nbApplyUpdates,
    nbCancelUpdates
};
constexpr int NavigatorButtonCount = 12;
using TNavButtonSet = unsigned; // bit i: TNavigateBtn i
constexpr TNavButtonSet NavButtonBit(TNavigateBtn b) {
    return 1u << static_cast<unsigned>(b);
}

class TNavButton : public TSpeedButton {
    VCL_CLASS(TNavButton, TSpeedButton)
    TNavButton(TComponent* AOwner, TNavigateBtn index) : TSpeedButton(AOwner), Index(index) {}
    const TNavigateBtn Index;
};

using TNavClick = std::function<void(TObject* Sender, TNavigateBtn Button)>;

// The navigator: one child button per action. Hints, when set, give each button's hint in order; the
// dataset action itself is ExecuteAction, which a data-aware subclass implements.
class TDBNavigator : public TWinControl {
    VCL_CLASS(TDBNavigator, TWinControl)
    explicit TDBNavigator(TComponent* AOwner);
    TDataSource* DataSource = nullptr;
    TNavButtonSet VisibleButtons() const { return visibleButtons_; }
    void SetVisibleButtons(TNavButtonSet buttons);
    rtl::TStringList& Hints() { return hints_; }
    // Applies Hints (or the default hints) to the buttons.
    void UpdateHints();
    bool Flat = false;
    TNavButton* Buttons(TNavigateBtn b) const { return buttons_[static_cast<size_t>(b)]; }
    TNavClick BeforeAction;
    TNavClick OnClick;
    // What a press of `button` does: BeforeAction, ExecuteAction, OnClick.
    void BtnClick(TNavigateBtn button);
    // The visible buttons share the navigator's width, side by side.
    void SetBounds(int left, int top, int width, int height) override;

protected:
    virtual void ExecuteAction(TNavigateBtn) {}

private:
    void layoutButtons();
    std::array<TNavButton*, NavigatorButtonCount> buttons_{};
    TNavButtonSet visibleButtons_ = 0x3FF; // first to refresh
    rtl::TStringList hints_;
};

} // namespace vcl
