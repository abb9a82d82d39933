#pragma once
// Controls: position and size with size constraints, visibility, enabling, hints, colour, caption,
// font, parent and children, tab order, focus, window handles, and the "user" actions that the host
// performs on behalf of a person at the screen.
//
// Program setters (SetText, SetChecked, Click...) act as the program's own code does and never refuse.
// The User* actions act as a person would: a control that is hidden or disabled (itself or a
// container), or that lies behind a modal form, refuses them with EUserActionRefused; an exception
// raised by the program's handlers during a user action goes to Application().HandleException, as it
// would from the message loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/classes.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/peer.h"

namespace vcl {

class TWinControl;
class TCustomForm;

// A user action that the screen would not allow (hidden, disabled, behind a modal form...).
class EUserActionRefused : public rtl::Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "EUserActionRefused"; }
    bool InheritsFrom(const std::string& className) const override {
        return className == "EUserActionRefused" || Exception::InheritsFrom(className);
    }
};

// Window handles: integers, created on first use, unique while the control lives.
using HWND = uint32_t;
// The control that owns `handle`, or nullptr.
TWinControl* FindControl(HWND handle);

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

enum TShiftStateFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;
// The modifier keys held at the keyboard as the screen last saw them (none without a screen).
TShiftState KeyboardShiftState();
void SetKeyboardShiftState(TShiftState state);

// Key codes used by the program.
constexpr char VK_TAB_CHAR = '\t';
constexpr uint16_t VK_TAB = 0x09;
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_ESCAPE = 0x1B;

using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

enum class TAlignment { LeftJustify, RightJustify, Center };

// The edges of its parent's client area that a control keeps its distance to when the parent changes
// size: anchored left and right it stretches with the parent, right alone it moves with the right
// edge (the same for top and bottom).
enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

class TControl;

class TSizeConstraints {
public:
    explicit TSizeConstraints(TControl* control) : control_(control) {}
    int MaxHeight() const { return maxHeight_; }
    int MaxWidth() const { return maxWidth_; }
    int MinHeight() const { return minHeight_; }
    int MinWidth() const { return minWidth_; }
    // 0 means no limit. A change applies the limits to the control's current size at once.
    void SetMaxHeight(int v);
    void SetMaxWidth(int v);
    void SetMinHeight(int v);
    void SetMinWidth(int v);

private:
    TControl* control_;
    int maxHeight_ = 0, maxWidth_ = 0, minHeight_ = 0, minWidth_ = 0;
};

class TControl : public TComponent {
    VCL_CLASS(TControl, TComponent)
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    // Visible itself and in every container up to the form.
    bool Showing() const;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    // Sets position and size within the size constraints; a change of size raises Resize.
    virtual void SetBounds(int left, int top, int width, int height);
    // The client area: the size less the frame.
    int ClientWidth() const { return width_ - frameWidth(); }
    int ClientHeight() const { return height_ - frameHeight(); }
    void SetClientWidth(int v) { SetWidth(v + frameWidth()); }
    void SetClientHeight(int v) { SetHeight(v + frameHeight()); }
    TSizeConstraints& Constraints() { return constraints_; }
    const TSizeConstraints& Constraints() const { return constraints_; }

    // Caption and Text are the same window text, as in the runtime.
    const std::string& Caption() const { return text_; }
    void SetCaption(const std::string& s) { SetText(s); }
    const std::string& Text() const { return text_; }
    virtual void SetText(const std::string& s);

    TColor Color() const { return color_; }
    void SetColor(TColor c) {
        color_ = c;
        PeerChanged(TPeerChange::Color);
    }
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }

    std::string Hint;
    bool ShowHint = false;
    TCursor Cursor = crDefault;
    int HelpContext = 0;
    TAlignment Alignment = TAlignment::LeftJustify;
    TAnchors Anchors = akLeft | akTop;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;

    // Program-side events.
    virtual void Click();
    virtual void DblClick();
    void MouseEnter();
    void MouseLeave();
    virtual void Resize();

    // Whether a person could act on the control now; `why` gets the reason when not.
    bool UserReachable(std::string* why = nullptr) const;
    // Raises EUserActionRefused naming the action ("hacer clic en") when the control is not reachable.
    void CheckUserAction(const std::string& action) const;
    // A click by a person at the screen.
    virtual void UserClick();
    void UserDblClick();

    void ApplyConstraints() { SetBounds(left_, top_, width_, height_); }

    // The screen's widget for this control, when a widget set gave it one (see peer.h).
    TControlPeer* Peer() const { return peer_.get(); }
    void SetPeer(std::unique_ptr<TControlPeer> peer);
    // Tells the peer, if there is one, what changed.
    void PeerChanged(TPeerChange change) {
        if (peer_) peer_->Changed(change);
    }

protected:
    void Unlink() override;
    virtual int frameWidth() const { return 0; }
    virtual int frameHeight() const { return 0; }
    // Runs `action` as the message loop would: a failure goes to Application().HandleException.
    void dispatchUserAction(const std::function<void()>& action);

private:
    friend class TWinControl;
    TWinControl* parent_ = nullptr;
    bool visible_ = true;
    bool enabled_ = true;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TSizeConstraints constraints_{this};
    std::string text_;
    TColor color_ = clBtnFace;
    TFont font_;
    std::unique_ptr<TControlPeer> peer_;
};

class TWinControl : public TControl {
    VCL_CLASS(TWinControl, TControl)
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const;
    const std::vector<TControl*>& ControlList() const { return controls_; }
    bool ContainsControl(const TControl* control) const; // a descendant by parent

    HWND Handle();
    bool HandleAllocated() const { return handle_ != 0; }

    bool TabStop = false;
    int TabOrder() const;
    void SetTabOrder(int order);

    // Visible and enabled up to the form, and the form visible and enabled.
    bool CanFocus() const;
    bool Focused() const;
    // Raises EInvalidOperation "Cannot focus a disabled or invisible window" when it cannot.
    virtual void SetFocus();

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyPressEvent OnKeyPress;
    virtual void KeyPress(char& key);

    // The focusable descendants in tab order (containers before their children).
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    // The next (or previous) control after `current` in tab order that can take the focus.
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                 bool checkParent) const;
    // Moves the focus to that control; does nothing when there is none.
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

protected:
    void DestroyChildren() override;

private:
    friend class TControl;
    // Moves and stretches the children by their anchors after the client area grew by dw and dh.
    void anchorControls(int dw, int dh);
    void insertControl(TControl* c);
    void removeControl(TControl* c);
    std::vector<TControl*> controls_;
    std::vector<TWinControl*> tabList_;
    HWND handle_ = 0;
};

// Controls without a window of their own (labels, speed buttons, images).
class TGraphicControl : public TControl {
    VCL_CLASS(TGraphicControl, TControl)
    explicit TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
};

// The form that holds `control` (walking up the parents), or nullptr.
TCustomForm* GetParentForm(const TControl* control);

} // namespace vcl
