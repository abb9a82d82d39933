#pragma once
// Main and pop-up menus with items and shortcuts.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/controls.h"

namespace vcl {

using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
// Key (a virtual-key code such as 'Q') with Shift/Ctrl/Alt.
TShortCut ShortCut(uint16_t key, TShiftState shift);
// "Ctrl+Q", "Alt+Q", "Shift+Ctrl+F5"; "" for 0.
std::string ShortCutToText(TShortCut shortCut);
// The reverse of ShortCutToText; 0 when the text is not a shortcut.
TShortCut TextToShortCut(const std::string& text);

class TMenu;

class TMenuItem : public TComponent {
    VCL_CLASS(TMenuItem, TComponent)
    explicit TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}
    ~TMenuItem() override;

    std::string Caption;
    TShortCut ShortCut = 0;
    bool Enabled = true;
    bool Visible = true;
    bool Checked = false;
    std::string Hint;
    TNotifyEvent OnClick;

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;
    // Adds `item` as the last child (taking it from its previous parent item).
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    int IndexOf(const TMenuItem* item) const;
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }
    // The child whose caption (without "&") is `caption`, ignoring case; nullptr when none.
    TMenuItem* Find(const std::string& caption) const;
    // The menu the item belongs to, or nullptr.
    TMenu* GetParentMenu() const;

    virtual void Click();
    // A click by a person: refused when the item or a parent item is disabled or hidden, or the form
    // of its menu cannot be reached.
    void UserClick();

protected:
    void DestroyChildren() override;
    void Unlink() override;

private:
    friend class TMenu;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr; // set on the root item
    std::vector<TMenuItem*> items_;
};

class TMenu : public TComponent {
    VCL_CLASS(TMenu, TComponent)
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    // The invisible root item whose children are the menu's top-level items.
    TMenuItem* Items() const { return items_; }
    // The enabled item (at any depth) with that shortcut, or nullptr.
    TMenuItem* FindItem(TShortCut shortCut) const;

protected:
    void DestroyChildren() override;

private:
    TMenuItem* items_;
};

class TMainMenu : public TMenu {
    VCL_CLASS(TMainMenu, TMenu)
    explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
};

class TPopupMenu : public TMenu {
    VCL_CLASS(TPopupMenu, TMenu)
    explicit TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
    TNotifyEvent OnPopup;
    TComponent* PopupComponent = nullptr;
    void Popup(int x, int y);
};

} // namespace vcl
