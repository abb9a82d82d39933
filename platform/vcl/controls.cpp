/*
 * Keeps the tree of controls and carries size, visibility, focus and user actions through it.
 * SetParent and the destructors go through insertControl and removeControl, which keep parent_,
 * controls_ and tabList_ in step. A new size passes down from SetBounds through anchorControls to
 * the children's SetBounds, while reachability and the parent form are found by walking up
 * parent_. User actions pass CheckUserAction before dispatchUserAction runs them. The handle map
 * and the shift state are shared by the whole process.
 */
#include "platform/vcl/controls.h"

#include <algorithm>
#include <map>

#include "platform/rtl/exceptions.h"
#include "platform/vcl/forms.h"

namespace vcl {

namespace {

std::map<HWND, TWinControl*>& handles() {
    static std::map<HWND, TWinControl*> map;
    return map;
}

HWND nextHandle() {
    // The step comes before the return, so the first handle is 0x00010004; 0 stands for "no handle
    // yet" in handle_.
    static HWND next = 0x00010000u;
    next += 4;
    return next;
}

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

TShiftState& shiftState() {
    static TShiftState state = 0;
    return state;
}

} // namespace

TShiftState KeyboardShiftState() {
    return shiftState();
}

void SetKeyboardShiftState(TShiftState state) {
    shiftState() = state;
}

TWinControl* FindControl(HWND handle) {
    auto it = handles().find(handle);
    return it == handles().end() ? nullptr : it->second;
}

// ---- TSizeConstraints

void TSizeConstraints::SetMaxHeight(int v) {
    // A negative limit is stored as 0, which SetBounds reads as no limit.
    maxHeight_ = v < 0 ? 0 : v;
    control_->ApplyConstraints();
}
void TSizeConstraints::SetMaxWidth(int v) {
    maxWidth_ = v < 0 ? 0 : v;
    control_->ApplyConstraints();
}
void TSizeConstraints::SetMinHeight(int v) {
    minHeight_ = v < 0 ? 0 : v;
    control_->ApplyConstraints();
}
void TSizeConstraints::SetMinWidth(int v) {
    minWidth_ = v < 0 ? 0 : v;
    control_->ApplyConstraints();
}

// ---- TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
    peer_.reset();
    // Still set when the control is deleted without Free(); the parent must drop its pointer
    // before the memory goes.
    if (parent_) parent_->removeControl(this);
}

void TControl::SetPeer(std::unique_ptr<TControlPeer> peer) {
    peer_ = std::move(peer);
}

void TControl::Unlink() {
    SetParent(nullptr);
    TComponent::Unlink();
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    // Thrown before anything is unlinked, so the control keeps its old parent.
    if (parent == this) throw rtl::EInvalidOperation("Un control no puede ser su propio contenedor");
    TWinControl* old = parent_;
    if (parent_) parent_->removeControl(this);
    if (parent) parent->insertControl(this);
    // Peers are told only after both child lists and parent_ are final, so whatever they read back
    // is the new tree.
    PeerChanged(TPeerChange::Parent);
    if (old) old->PeerChanged(TPeerChange::Children);
    if (parent) parent->PeerChanged(TPeerChange::Children);
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    PeerChanged(TPeerChange::Visible);
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    PeerChanged(TPeerChange::Enabled);
}

bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_) return false;
    return true;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    const TSizeConstraints& k = constraints_;
    // The maximum is tested after the minimum and wins a conflict: with minimum 100 and maximum
    // 50, a width of 30 becomes 100 and then 50.
    if (k.MinWidth() > 0 && width < k.MinWidth()) width = k.MinWidth();
    if (k.MaxWidth() > 0 && width > k.MaxWidth()) width = k.MaxWidth();
    if (k.MinHeight() > 0 && height < k.MinHeight()) height = k.MinHeight();
    if (k.MaxHeight() > 0 && height > k.MaxHeight()) height = k.MaxHeight();
    bool resized = width != width_ || height != height_;
    bool moved = left != left_ || top != top_;
    // The old client size must be read before the fields change, as the children move by the
    // difference.
    const int clientWidth = ClientWidth(), clientHeight = ClientHeight();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (resized || moved) PeerChanged(TPeerChange::Bounds);
    if (resized) {
        // Children are placed before Resize(), so an OnResize handler already sees their new
        // bounds.
        if (auto* container = dynamic_cast<TWinControl*>(this))
            container->anchorControls(ClientWidth() - clientWidth, ClientHeight() - clientHeight);
        Resize();
    }
}

void TControl::SetText(const std::string& s) {
    if (s == text_) return;
    text_ = s;
    PeerChanged(TPeerChange::Text);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseEnter() {
    if (OnMouseEnter) OnMouseEnter(this);
}

void TControl::MouseLeave() {
    if (OnMouseLeave) OnMouseLeave(this);
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

// Walks from the control to its root and reports the nearest obstacle; a hidden control in a
// disabled panel is reported as hidden. `why` is written only on refusal.
bool TControl::UserReachable(std::string* why) const {
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    const TControl* top = this;
    for (const TControl* c = this; c; c = c->parent_) {
        top = c;
        const bool self = c == this;
        const std::string who = self ? "el control" : "su contenedor " + quoted(c->Name());
        if (!c->visible_) return fail(who + (self ? " está oculto" : " está oculto"));
        if (!c->enabled_) return fail(who + " está deshabilitado");
    }
    const auto* form = dynamic_cast<const TCustomForm*>(top);
    if (!form) return fail("el control no está en ningún formulario");
    TCustomForm* modal = Screen().TopModalForm();
    // An open modal form blocks controls on other forms, but not its own.
    if (modal && modal != form)
        return fail("hay un formulario modal abierto (" + quoted(modal->Name()) + ")");
    return true;
}

void TControl::CheckUserAction(const std::string& action) const {
    std::string why;
    // Checked outside dispatchUserAction, so a refusal reaches the caller instead of
    // HandleException.
    if (!UserReachable(&why))
        throw EUserActionRefused("No se puede " + action + " " + quoted(Name()) + ": " + why + ".");
}

void TControl::dispatchUserAction(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        Application().HandleException(this);
    }
}

void TControl::UserClick() {
    CheckUserAction("hacer clic en");
    dispatchUserAction([this] {
        // Focus is requested before the click, as at a real screen; if SetFocus throws, Click()
        // does not run.
        if (auto* w = dynamic_cast<TWinControl*>(this); w && w->CanFocus() && w->TabStop) w->SetFocus();
        Click();
    });
}

void TControl::UserDblClick() {
    CheckUserAction("hacer doble clic en");
    dispatchUserAction([this] { DblClick(); });
}

// ---- TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

void TWinControl::anchorControls(int dw, int dh) {
    if (dw == 0 && dh == 0) return;
    // One axis: a control anchored on both sides stretches, on the far side alone it moves.
    auto follow = [](bool nearSide, bool farSide, int& pos, int& size, int delta) {
        // With a delta of 20, a control at 10 and 100 wide becomes 120 wide when anchored on both
        // sides, or moves to 30 when anchored on the far side alone. Without the far anchor it
        // stays put.
        if (nearSide && farSide)
            size = std::max(0, size + delta);
        else if (farSide)
            pos += delta;
    };
    // Iterates over a copy, because SetBounds can run OnResize handlers that add or remove
    // children.
    for (TControl* c : std::vector<TControl*>(controls_)) {
        int left = c->left_, top = c->top_, width = c->width_, height = c->height_;
        follow(c->Anchors & akLeft, c->Anchors & akRight, left, width, dw);
        follow(c->Anchors & akTop, c->Anchors & akBottom, top, height, dh);
        if (left != c->left_ || top != c->top_ || width != c->width_ || height != c->height_)
            c->SetBounds(left, top, width, height);
    }
}

TWinControl::~TWinControl() {
    // Needed for a plain `delete`; after Free() has emptied the list the loop has nothing to do.
    DestroyChildren();
    if (handle_) handles().erase(handle_);
}

void TWinControl::DestroyChildren() {
    while (!controls_.empty()) {
        TControl* last = controls_.back();
        // Unlinking first shortens the list on each pass, so the loop ends, and the child no
        // longer has a parent to leave when it is freed.
        removeControl(last);
        last->Free();
    }
}

TControl* TWinControl::Controls(int index) const {
    rtl::CheckListIndex(index, ControlCount());
    return controls_[static_cast<size_t>(index)];
}

// The walk starts at `control` itself, so a container counts as containing itself; nullptr gives
// false.
bool TWinControl::ContainsControl(const TControl* control) const {
    for (const TControl* c = control; c; c = c->parent_)
        if (c == this) return true;
    return false;
}

void TWinControl::insertControl(TControl* c) {
    controls_.push_back(c);
    c->parent_ = this;
    // Only windowed controls get a tab position, and a new one goes last.
    if (auto* w = dynamic_cast<TWinControl*>(c)) tabList_.push_back(w);
}

void TWinControl::removeControl(TControl* c) {
    // The form hears of it while the control's parent chain still leads there, before the links
    // are cut.
    if (TCustomForm* form = GetParentForm(this)) form->defocusControl(c);
    controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), c), tabList_.end());
    c->parent_ = nullptr;
}

HWND TWinControl::Handle() {
    if (!handle_) {
        handle_ = nextHandle();
        handles()[handle_] = this;
    }
    return handle_;
}

int TWinControl::TabOrder() const {
    if (!Parent()) return -1;
    const auto& list = Parent()->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order) {
    if (!Parent()) return;
    auto& list = Parent()->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    if (order < 0) order = 0;
    // The position counts without this control, which was just taken out: in A, B, C, moving A to
    // 1 gives B, A, C, and any order above 2 puts it last.
    if (order > static_cast<int>(list.size())) order = static_cast<int>(list.size());
    list.insert(list.begin() + order, this);
    Parent()->PeerChanged(TPeerChange::Children);
}

bool TWinControl::CanFocus() const {
    const TControl* c = this;
    for (; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return GetParentForm(this) != nullptr || dynamic_cast<const TCustomForm*>(this) != nullptr;
}

bool TWinControl::Focused() const {
    TCustomForm* form = GetParentForm(this);
    return form && form->ActiveControl() == this;
}

void TWinControl::SetFocus() {
    TCustomForm* form = GetParentForm(this);
    // Outside a form, or on the form itself, this does nothing; only a control within a form can
    // raise the error below.
    if (!form || form == this) return;
    if (!CanFocus()) throw rtl::EInvalidOperation("No se puede enfocar una ventana desactivada o invisible");
    form->SetActiveControl(this);
}

void TWinControl::KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TWinControl* c : tabList_) {
        // Depth first: a panel P holding a and b, followed by a button Q, gives P, a, b, Q. Hidden
        // and disabled controls are listed too; FindNextControl filters them.
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    const int count = static_cast<int>(list.size());
    auto it = std::find(list.begin(), list.end(), current);
    // An unknown or null `current` starts one step before the wanted end, so the first control
    // tried is the first going forward and the last going back.
    int start = it == list.end() ? (goForward ? count - 1 : 0) : static_cast<int>(it - list.begin());
    int i = start;
    do {
        if (goForward) {
            if (++i == count) i = 0;
        } else {
            if (i == 0) i = count;
            --i;
        }
        TWinControl* c = list[static_cast<size_t>(i)];
        // The starting control is tried last, after a full circle, so it can be returned when no
        // other qualifies.
        if (c->CanFocus() && (!checkTabStop || c->TabStop) && (!checkParent || c->Parent() == this)) return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    // Without the tab stop test, the search is limited to direct children of this container.
    TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop);
    if (next) next->SetFocus();
}

TCustomForm* GetParentForm(const TControl* control) {
    const TControl* c = control;
    while (c && c->Parent())
        c = c->Parent();
    // Only the topmost control is tested, so a form without a parent returns itself and a tree not
    // rooted in a form gives nullptr.
    return c ? dynamic_cast<TCustomForm*>(const_cast<TControl*>(c)) : nullptr;
}

} // namespace vcl
