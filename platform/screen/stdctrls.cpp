// Peers of the standard controls: edit, combo box, button, check box, radio button, group box, label.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/screen/peer_base.h"
#include "platform/screen/stdctrls_peers.h"
#include "platform/vcl/stdctrls.h"

namespace screen {

namespace {

// Ties each standard model control to a Qt widget in both directions. Signals from the widget are
// passed to the model's User... methods through userAction, while applyText, update and the other
// overrides write the model's state into the widget. The model has the last word: the edit, the
// check and radio buttons and a choice in the combo box read it back after the user's action. The
// flag updating_ marks writes made by the peer itself, and the signal handlers return early while
// it is set. RegisterStdCtrlsPeers adds the factories that create the peers by model class name.
Qt::Alignment alignmentOf(vcl::TAlignment a) {
    switch (a) {
    case vcl::TAlignment::RightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case vcl::TAlignment::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

class EditPeer : public ControlPeer {
public:
    explicit EditPeer(vcl::TCustomEdit& edit) : ControlPeer(edit, new QLineEdit()), edit_(edit) {
        // textEdited is emitted for typing but not for setText, so applyText can write the text
        // without setting updating_.
        QObject::connect(line(), &QLineEdit::textEdited, guard(), [this](const QString& text) {
            if (updating_) return;
            userAction([this, text] { edit_.UserSetText(ss(text)); });
            // The model may refuse or change what was typed: the widget shows the model's text.
            if (line() && qs(edit_.Text()) != line()->text()) {
                updating_ = true;
                line()->setText(qs(edit_.Text()));
                updating_ = false;
            }
        });
    }

protected:
    QLineEdit* line() const { return static_cast<QLineEdit*>(widget_.data()); }
    void applyText() override {
        // Equal text is not written again, because setText moves the cursor to the end and drops
        // the selection and the undo history.
        if (line()->text() != qs(edit_.Text())) line()->setText(qs(edit_.Text()));
        line()->setReadOnly(edit_.ReadOnly);
        // A MaxLength of 0 or less means no limit of its own and gives 32767, QLineEdit's default;
        // a MaxLength of 10 gives 10.
        line()->setMaxLength(edit_.MaxLength > 0 ? edit_.MaxLength : 32767);
        line()->setAlignment(alignmentOf(edit_.Alignment));
    }

private:
    vcl::TCustomEdit& edit_;
};

// A combo box that reads its entries from the model each time it drops down, so entries the program
// added since are there.
class ComboView : public QComboBox {
public:
    std::function<void()> beforePopup;
    void showPopup() override {
        // Runs before the base call so that the list opens with the refreshed entries.
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

class ComboPeer : public ControlPeer {
public:
    explicit ComboPeer(vcl::TCustomComboBox& combo) : ControlPeer(combo, new ComboView()), combo_(combo) {
        view()->beforePopup = [this] {
            // Refilling changes the current index and the edit text, which emits signals; the flag
            // keeps them from reaching the model as input.
            updating_ = true;
            fillItems();
            updating_ = false;
        };
        // activated comes from a choice by the user, even of the entry already current, and not
        // from setCurrentIndex. The index is checked against the model's list, which may have
        // changed since the view was filled.
        QObject::connect(view(), &QComboBox::activated, guard(), [this](int index) {
            if (updating_ || index < 0 || index >= combo_.Items().Count()) return;
            // Copied before the action, since the model's code may change the list while it
            // handles the choice.
            const std::string item = combo_.Items()[index];
            userAction([this, item] { combo_.UserChoose(item); });
            syncIndex();
        });
        QObject::connect(view(), &QComboBox::editTextChanged, guard(), [this](const QString& text) {
            // editTextChanged also fires when code changes the text, so only changes made while
            // the line edit has the focus count as typing.
            if (updating_ || !view()->isEditable() || !view()->lineEdit() || !view()->lineEdit()->hasFocus())
                return;
            userAction([this, text] { combo_.UserSetText(ss(text)); });
        });
    }

    ~ComboPeer() override {
        // The callback captures this peer, so it is cleared in case the widget outlives the peer.
        if (view()) view()->beforePopup = nullptr;
    }

protected:
    ComboView* view() const { return static_cast<ComboView*>(widget_.data()); }

    void fillItems() {
        QStringList items;
        for (int i = 0; i < combo_.Items().Count(); ++i)
            items << qs(combo_.Items()[i]);
        // The view is rebuilt only when it differs. With A, B in the model and A, C in the view,
        // the comparison stops at index 1 and the list is refilled; with different counts no entry
        // is compared.
        bool same = items.size() == view()->count();
        for (int i = 0; same && i < items.size(); ++i)
            same = view()->itemText(i) == items[i];
        if (!same) {
            view()->clear();
            view()->addItems(items);
        }
        // At least one row stays visible, even for a DropDownCount of 0.
        view()->setMaxVisibleItems(std::max(1, combo_.DropDownCount));
        // Needed after a refill, because adding items to an empty QComboBox can select the first
        // one; this puts back the model's index, or no selection for -1.
        syncIndex();
    }

    void syncIndex() {
        if (!view()) return;
        // The old value is restored rather than false, because the popup callback gets here
        // through fillItems with the flag already set and still needs it afterwards.
        const bool was = updating_;
        updating_ = true;
        view()->setCurrentIndex(combo_.ItemIndex());
        // Comes after setCurrentIndex, which replaces the edit text; typed text that matches no
        // entry would otherwise be lost.
        if (view()->isEditable() && view()->currentText() != qs(combo_.Text()))
            view()->setEditText(qs(combo_.Text()));
        updating_ = was;
    }

    void applyText() override {
        // Set before syncIndex, which writes the free text only when the view is editable.
        view()->setEditable(combo_.Style == vcl::TComboBoxStyle::csDropDown ||
                            combo_.Style == vcl::TComboBoxStyle::csSimple);
        syncIndex();
    }

    void update(vcl::TPeerChange change) override {
        // A State change refills the list too, as the new index may point at an entry the view
        // does not have yet.
        if (change == vcl::TPeerChange::Items || change == vcl::TPeerChange::State) fillItems();
    }

private:
    vcl::TCustomComboBox& combo_;
};

class CheckBoxPeer : public ControlPeer {
public:
    explicit CheckBoxPeer(vcl::TCheckBox& box) : ControlPeer(box, new QCheckBox()), box_(box) {
        QObject::connect(check(), &QCheckBox::clicked, guard(), [this] {
            if (updating_) return;
            // Qt has already toggled the box when clicked arrives, so syncState then replaces that
            // guess with the state the model settled on.
            userAction([this] { box_.UserClick(); });
            syncState();
        });
    }

protected:
    QCheckBox* check() const { return static_cast<QCheckBox*>(widget_.data()); }
    void syncState() {
        if (!check()) return;
        const bool was = updating_;
        updating_ = true;
        check()->setTristate(box_.AllowGrayed);
        check()->setCheckState(box_.State() == vcl::TCheckBoxState::cbChecked  ? Qt::Checked
                               : box_.State() == vcl::TCheckBoxState::cbGrayed ? Qt::PartiallyChecked
                                                                               : Qt::Unchecked);
        updating_ = was;
    }
    void applyText() override { check()->setText(qs(box_.Caption())); }
    void update(vcl::TPeerChange change) override {
        if (change == vcl::TPeerChange::State) syncState();
    }

private:
    vcl::TCheckBox& box_;
};

class RadioPeer : public ControlPeer {
public:
    explicit RadioPeer(vcl::TRadioButton& radio) : ControlPeer(radio, new QRadioButton()), radio_(radio) {
        // The model keeps the buttons of one parent exclusive.
        button()->setAutoExclusive(false);
        // Without auto-exclusion, clicking a checked button unchecks it in Qt; syncState checks it
        // again when the model still has it checked.
        QObject::connect(button(), &QRadioButton::clicked, guard(), [this] {
            if (updating_) return;
            userAction([this] { radio_.UserClick(); });
            syncState();
        });
    }

protected:
    QRadioButton* button() const { return static_cast<QRadioButton*>(widget_.data()); }
    void syncState() {
        if (!button()) return;
        const bool was = updating_;
        updating_ = true;
        button()->setChecked(radio_.Checked());
        updating_ = was;
    }
    void applyText() override { button()->setText(qs(radio_.Caption())); }
    void update(vcl::TPeerChange change) override {
        if (change == vcl::TPeerChange::State) syncState();
    }

private:
    vcl::TRadioButton& radio_;
};

class GroupBoxPeer : public ControlPeer {
public:
    explicit GroupBoxPeer(vcl::TControl& group) : ControlPeer(group, new QGroupBox()) {}

protected:
    void applyText() override {
        static_cast<QGroupBox*>(widget_.data())->setTitle(qs(rtlTrimmed(control_.Caption())));
    }
    // Cuts spaces at both ends, not tabs. For two spaces, "Options" and one space, b is 2 and e is
    // 8, so 7 characters are kept; an empty or all-space caption gives an empty title.
    static std::string rtlTrimmed(const std::string& s) {
        const size_t b = s.find_first_not_of(' ');
        const size_t e = s.find_last_not_of(' ');
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    }
};

class LabelPeer : public ControlPeer {
public:
    explicit LabelPeer(vcl::TCustomLabel& label) : ControlPeer(label, new QLabel()), label_(label) {
        // QLabel has no clicked signal to connect to, unlike the button widgets.
        clicksFromMouse = true;
    }

protected:
    void applyText() override {
        auto* l = static_cast<QLabel*>(widget_.data());
        ControlPeer* buddy = of(label_.FocusControl);
        // QLabel treats an ampersand as a shortcut mark only when it has a buddy and would
        // otherwise draw it, so the caption goes through withoutAccel when there is none.
        if (buddy && buddy->widget()) {
            l->setBuddy(buddy->widget());
            l->setText(qs(label_.Caption()));
        } else {
            l->setText(withoutAccel(label_.Caption()));
        }
        l->setWordWrap(label_.WordWrap);
        l->setAlignment(alignmentOf(label_.Alignment));
        if (label_.AutoSize && !label_.WordWrap) {
            l->adjustSize();
            // Auto-sizing only enlarges: a text needing 80 by 16 in a label of 60 by 20 gives 80
            // by 20. Wrapped labels are left out, since their width decides the line breaks.
            l->resize(std::max(l->width(), label_.Width()), std::max(l->height(), label_.Height()));
        }
    }
    void applyColor() override {
        ControlPeer::applyColor();
        // Must follow the base call, so that a fill it turned on does not cover what lies behind a
        // transparent label.
        if (label_.Transparent) widget_->setAutoFillBackground(false);
    }
    void applyBounds() override {
        ControlPeer::applyBounds();
        if (label_.AutoSize && !label_.WordWrap) {
            auto* l = static_cast<QLabel*>(widget_.data());
            const QSize hint = l->sizeHint();
            // Applies the same larger-of-both rule as applyText, so that setting the bounds does
            // not cut off the text.
            l->resize(std::max(hint.width(), label_.Width()), std::max(hint.height(), label_.Height()));
        }
    }

private:
    vcl::TCustomLabel& label_;
};

} // namespace

// No state is read back after the click, as a plain push button has none to correct.
ButtonPeer::ButtonPeer(vcl::TButton& button) : ControlPeer(button, new QPushButton()), button_(button) {
    QObject::connect(push(), &QPushButton::clicked, guard(), [this] {
        if (updating_) return;
        userAction([this] { button_.UserClick(); });
    });
}

QPushButton* ButtonPeer::push() const {
    return static_cast<QPushButton*>(widget_.data());
}

void ButtonPeer::applyText() {
    push()->setText(qs(button_.Caption()));
    push()->setDefault(button_.Default);
}

void RegisterStdCtrlsPeers(PeerRegistry& r) {
    // The casts are unchecked: each name must be registered with the class its factory casts to,
    // or one derived from it.
    r.add("TCustomEdit", [](vcl::TControl& c) { return std::make_unique<EditPeer>(static_cast<vcl::TCustomEdit&>(c)); });
    r.add("TCustomComboBox", [](vcl::TControl& c) {
        return std::make_unique<ComboPeer>(static_cast<vcl::TCustomComboBox&>(c));
    });
    r.add("TButton", [](vcl::TControl& c) { return std::make_unique<ButtonPeer>(static_cast<vcl::TButton&>(c)); });
    r.add("TCheckBox", [](vcl::TControl& c) { return std::make_unique<CheckBoxPeer>(static_cast<vcl::TCheckBox&>(c)); });
    r.add("TRadioButton", [](vcl::TControl& c) {
        return std::make_unique<RadioPeer>(static_cast<vcl::TRadioButton&>(c));
    });
    r.add("TGroupBox", [](vcl::TControl& c) { return std::make_unique<GroupBoxPeer>(c); });
    r.add("TCustomLabel", [](vcl::TControl& c) {
        return std::make_unique<LabelPeer>(static_cast<vcl::TCustomLabel&>(c));
    });
}

} // namespace screen
