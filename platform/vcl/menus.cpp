/*
 * Implements the menu item tree, the conversion of shortcuts to and from text, and clicks made on
 * behalf of a user. Each TMenu owns a root item, and only that root points back to the menu, so an
 * item finds its menu by climbing its parents. An item's parent pointer and its parent's child
 * list must change together, which Insert and Remove take care of. UserClick checks that the item
 * can be reached and then runs Click, the plain call that just fires the handler.
 */
#include "platform/vcl/menus.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/forms.h"

namespace vcl {

namespace {

// Serves both directions of the shortcut conversion, so a key added here is written and parsed
// alike. An empty result means the key has no text form. F keys are computed: 0x74 gives 0x74 -
// 0x70 + 1 = 5, so "F5".
std::string keyName(uint16_t key) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return std::string(1, static_cast<char>(key));
    if (key >= 0x70 && key <= 0x7B) return "F" + std::to_string(key - 0x70 + 1);
    switch (key) {
    case 0x08:
        return "BkSp";
    case 0x09:
        return "Tab";
    case 0x0D:
        return "Enter";
    case 0x1B:
        return "Esc";
    case 0x20:
        return "Space";
    case 0x2D:
        return "Ins";
    case 0x2E:
        return "Del";
    default:
        return "";
    }
}

std::string plain(const std::string& caption) {
    std::string out;
    for (char c : caption)
        if (c != '&') out += c;
    return out;
}

} // namespace

TShortCut ShortCut(uint16_t key, TShiftState shift) {
    // The modifier flags live in the high byte, so a key reaching into it would be mistaken for
    // modifiers.
    if ((key & 0xFF00) != 0) return 0;
    TShortCut sc = key;
    if (shift & ssShift) sc |= scShift;
    if (shift & ssCtrl) sc |= scCtrl;
    if (shift & ssAlt) sc |= scAlt;
    return sc;
}

std::string ShortCutToText(TShortCut shortCut) {
    std::string name = keyName(shortCut & 0xFF);
    if (name.empty()) return "";
    std::string text;
    if (shortCut & scShift) text += "Shift+";
    if (shortCut & scCtrl) text += "Ctrl+";
    if (shortCut & scAlt) text += "Alt+";
    return text + name;
}

TShortCut TextToShortCut(const std::string& text) {
    std::string rest = text;
    TShortCut mods = 0;
    // Strips prefixes in whatever order they come, ignoring case. "Ctrl+F5" leaves "F5" with mods
    // 0x4000; the search below finds key 0x74 and returns 0x4074.
    for (;;) {
        if (rtl::StartsText("Shift+", rest))
            mods |= scShift, rest = rest.substr(6);
        else if (rtl::StartsText("Ctrl+", rest))
            mods |= scCtrl, rest = rest.substr(5);
        else if (rtl::StartsText("Alt+", rest))
            mods |= scAlt, rest = rest.substr(4);
        else
            break;
    }
    for (uint16_t key = 1; key < 0x100; ++key) {
        std::string name = keyName(key);
        // Keys without a name are skipped, otherwise empty text or a bare "Ctrl+" would match the
        // first of them.
        if (!name.empty() && rtl::SameText(name, rest)) return static_cast<TShortCut>(key | mods);
    }
    return 0;
}

// ---- TMenuItem

TMenuItem::~TMenuItem() {
    DestroyChildren();
    if (parent_) parent_->Remove(this);
}

void TMenuItem::DestroyChildren() {
    while (!items_.empty()) {
        TMenuItem* last = items_.back();
        // Detached before being freed, so the list shrinks on each pass and the child's destructor
        // finds no parent to call back.
        Remove(last);
        last->Free();
    }
}

void TMenuItem::Unlink() {
    if (parent_) parent_->Remove(this);
    TComponent::Unlink();
}

TMenuItem* TMenuItem::Items(int index) const {
    rtl::CheckListIndex(index, Count());
    return items_[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) return;
    if (item == this) throw rtl::EInvalidOperation("Un elemento de menú no se puede insertar en sí mismo");
    if (item->parent_) item->parent_->Remove(item);
    if (index < 0 || index > Count()) throw rtl::EListError("Índice de menú fuera de rango");
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

// Only unlinks: the item is not freed, and an item that is not a child here keeps its parent.
void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenuItem* TMenuItem::Find(const std::string& caption) const {
    // Looks at direct children only and returns the first match.
    for (TMenuItem* i : items_)
        if (rtl::AnsiUpperCase(plain(i->Caption)) == rtl::AnsiUpperCase(plain(caption))) return i;
    return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* i = this;
    while (i->parent_)
        i = i->parent_;
    return i->menu_;
}

void TMenuItem::Click() {
    if (OnClick) OnClick(this);
}

void TMenuItem::UserClick() {
    const std::string head =
        "No se puede hacer clic en \"" + (Name().empty() ? plain(Caption) : Name()) + "\": ";
    // Stops before the root, which has no parent, so the root's own Visible and Enabled are not
    // consulted.
    for (const TMenuItem* i = this; i && i->parent_; i = i->parent_) {
        const std::string who = i == this ? "la opción" : "el menú \"" + plain(i->Caption) + "\"";
        if (!i->Visible) throw EUserActionRefused(head + who + " está oculta.");
        if (!i->Enabled) throw EUserActionRefused(head + who + " está deshabilitada.");
    }
    TMenu* menu = GetParentMenu();
    if (!menu) throw EUserActionRefused(head + "la opción no está en ningún menú.");
    // A menu whose owner is not a control skips the form check.
    if (auto* owner = dynamic_cast<TControl*>(menu->Owner())) {
        std::string why;
        if (!owner->UserReachable(&why)) throw EUserActionRefused(head + "su formulario: " + why + ".");
    }
    // Refusals above reach the caller, but an exception from the handler goes to the application,
    // as with a real click.
    try {
        Click();
    } catch (...) {
        Application().HandleException(this);
    }
}

// ---- TMenu

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(nullptr)) {
    items_->menu_ = this;
}

TMenu::~TMenu() {
    DestroyChildren();
}

void TMenu::DestroyChildren() {
    if (!items_) return;
    TMenuItem* root = items_;
    // Cleared before the root is freed, so a repeated call returns at once and FindItem sees an
    // empty menu meanwhile.
    items_ = nullptr;
    root->Free();
}

TMenuItem* TMenu::FindItem(TShortCut shortCut) const {
    // Items without a shortcut hold 0, so searching for 0 would match them.
    if (!items_ || shortCut == 0) return nullptr;
    std::vector<const TMenuItem*> stack{items_};
    while (!stack.empty()) {
        const TMenuItem* i = stack.back();
        stack.pop_back();
        // Siblings are tested from last to first, all before any deeper level, so the last of two
        // equal shortcuts wins. Pushing in this order makes the first child's submenu the next one
        // searched.
        for (int k = i->Count() - 1; k >= 0; --k) {
            TMenuItem* child = i->Items(k);
            if (child->ShortCut == shortCut && child->Enabled) return child;
            stack.push_back(child);
        }
    }
    return nullptr;
}

void TPopupMenu::Popup(int, int) {
    if (OnPopup) OnPopup(this);
}

} // namespace vcl
