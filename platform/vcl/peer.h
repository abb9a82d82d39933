#pragma once
// The seam between the object model and a widget set.
//
// The model is complete without a screen. A widget set, when one is installed, gives controls a peer:
// the screen's widget for that control. The model tells a control's peer of every change of its
// state (PeerChanged) and the peer hands the user's input back as the model's own actions (UserClick,
// UserSetText, MouseEnter...). Headless, no widget set is installed and no control has a peer.
#include <memory>

namespace vcl {

class TControl;
class TCustomForm;

// What changed in a control.
enum class TPeerChange {
    Bounds,   // position or size
    Text,     // caption or text
    Visible,
    Enabled,
    Color,    // the control's colour or, for grids, the row colours
    Font,
    Parent,   // the control moved to another parent (or none)
    Children, // a child was added or removed, or the tab order changed
    Items,    // the entries of a list, combo box, radio group or the data of a grid
    State,    // checked, item index, down
    Focus,    // (forms) the active control changed
    Picture,  // an image or glyph
};

class TControlPeer {
public:
    virtual ~TControlPeer() = default;
    virtual void Changed(TPeerChange change) = 0;
};

class IWidgetSet {
public:
    virtual ~IWidgetSet() = default;
    // The peer for `control`; nullptr when the set shows no such control.
    virtual std::unique_ptr<TControlPeer> CreatePeer(TControl& control) = 0;
    // A form became visible: its controls get their peers and the form is shown as a window (a
    // modal form is shown by the modal driver, a form without a border waits for its host).
    virtual void FormShown(TCustomForm& form) = 0;
};

// Installs the widget set (nullptr: headless) and returns the one it replaces.
IWidgetSet* SetWidgetSet(IWidgetSet* widgetSet);
IWidgetSet* WidgetSet();

} // namespace vcl
