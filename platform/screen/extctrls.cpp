// Peers of the extended controls: panels (framed, with their caption), radio groups (a group box of
// radio buttons in columns) and images.
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "platform/screen/peer_base.h"
#include "platform/vcl/extctrls.h"

namespace screen {

namespace {

// Cuts other than lowered and raised are drawn flat. PanelPeer does not ask for a shadow when the
// cut is bvNone.
int frameShadow(vcl::TBevelCut cut) {
    switch (cut) {
    case vcl::TBevelCut::bvLowered:
        return QFrame::Sunken;
    case vcl::TBevelCut::bvRaised:
        return QFrame::Raised;
    default:
        return QFrame::Plain;
    }
}

// One QLabel serves as the whole panel: it draws the frame and the caption, and needs no child
// widget for either.
class PanelPeer : public ControlPeer {
public:
    explicit PanelPeer(vcl::TCustomPanel& panel) : ControlPeer(panel, new QLabel()), panel_(panel) {
        // A QLabel has no clicked signal, so clicks are to be taken from the mouse events.
        clicksFromMouse = true;
    }

protected:
    // The cast holds because the constructor hands a QLabel to the base.
    QLabel* label() const { return static_cast<QLabel*>(widget_.data()); }
    // Sets alignment and frame along with the caption, so all of them are read again from the
    // model each time.
    void applyText() override {
        label()->setText(withoutAccel(panel_.Caption()));
        Qt::Alignment a = Qt::AlignVCenter;
        switch (panel_.Alignment) {
        case vcl::TAlignment::LeftJustify:
            a |= Qt::AlignLeft;
            break;
        case vcl::TAlignment::RightJustify:
            a |= Qt::AlignRight;
            break;
        case vcl::TAlignment::Center:
            a |= Qt::AlignHCenter;
            break;
        }
        label()->setAlignment(a);
        label()->setIndent(4);
        const bool bevel = panel_.BevelOuter != vcl::TBevelCut::bvNone;
        // The shadow has meaning only together with a frame shape, hence the pair; without a bevel
        // the frame is removed entirely.
        label()->setFrameStyle(bevel ? (QFrame::Panel | frameShadow(panel_.BevelOuter)) : QFrame::NoFrame);
        label()->setLineWidth(1);
    }

private:
    vcl::TCustomPanel& panel_;
};

class RadioGroupPeer : public ControlPeer {
public:
    // The button group belongs to guard(), which is also the context of the connection below, so
    // the handler, which uses this peer, ends with it.
    explicit RadioGroupPeer(vcl::TCustomRadioGroup& group)
        : ControlPeer(group, new QGroupBox()), group_(group), buttons_(new QButtonGroup(guard())) {
        auto* layout = new QGridLayout(box());
        layout->setContentsMargins(8, 4, 8, 4);
        QObject::connect(buttons_, &QButtonGroup::idClicked, guard(), [this](int index) {
            // Ignores clicks during syncChoice and an index the model no longer has, as the items
            // may have changed since the buttons were made.
            if (updating_ || index < 0 || index >= group_.Items().Count()) return;
            // Copied, because the action may change the items while it runs.
            const std::string item = group_.Items()[index];
            userAction([this, item] { group_.UserChoose(item); });
            // The model has the last word: if it kept another choice, the buttons go back to it.
            syncChoice();
        });
    }

protected:
    QGroupBox* box() const { return static_cast<QGroupBox*>(widget_.data()); }
    void applyText() override {
        std::string t = group_.Caption();
        while (!t.empty() && t.front() == ' ')
            t.erase(t.begin());
        box()->setTitle(qs(t));
    }
    void update(vcl::TPeerChange change) override {
        if (change != vcl::TPeerChange::Items && change != vcl::TPeerChange::State) return;
        QStringList items;
        for (int i = 0; i < group_.Items().Count(); ++i)
            items << qs(group_.Items()[i]);
        // Buttons are rebuilt only when the texts differ; a change of state alone keeps them, and
        // with them the keyboard focus.
        if (items != shown_) {
            // buttons() returns a list of its own, so removing from the group inside the loop is
            // sound.
            for (QAbstractButton* b : buttons_->buttons()) {
                buttons_->removeButton(b);
                delete b;
            }
            auto* layout = static_cast<QGridLayout*>(box()->layout());
            // At least one column, since the next line divides by it.
            const int columns = std::max(1, group_.Columns);
            // Rounds up: 5 items in 2 columns give (5 + 2 - 1) / 2 = 3 rows.
            const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
            for (int i = 0; i < items.size(); ++i) {
                auto* b = new QRadioButton(items[i], box());
                b->setObjectName(QStringLiteral("%1_%2").arg(qs(group_.Name())).arg(i));
                // The id is the item's index, which the click handler and syncChoice both depend
                // on.
                buttons_->addButton(b, i);
                // Fills downwards, then across: with 3 rows, item 2 goes to row 2 of column 0 and
                // item 3 to row 0 of column 1.
                layout->addWidget(b, rows > 0 ? i % rows : 0, rows > 0 ? i / rows : i);
            }
            shown_ = items;
        }
        syncChoice();
    }
    void syncChoice() {
        const bool was = updating_;
        updating_ = true;
        const int index = group_.ItemIndex();
        // An exclusive group does not let its checked button be unchecked, so the rule is lifted
        // meanwhile. Otherwise an ItemIndex of -1 could not clear the choice.
        buttons_->setExclusive(false);
        for (QAbstractButton* b : buttons_->buttons())
            b->setChecked(buttons_->id(b) == index);
        buttons_->setExclusive(true);
        // Restores the earlier value instead of false, so a call made during another update does
        // not end it.
        updating_ = was;
    }

private:
    vcl::TCustomRadioGroup& group_;
    QButtonGroup* buttons_;
    QStringList shown_;
};

class ImagePeer : public ControlPeer {
public:
    explicit ImagePeer(vcl::TImage& image) : ControlPeer(image, new QLabel()), image_(image) {
        clicksFromMouse = true;
    }

protected:
    void update(vcl::TPeerChange change) override {
        // Stretch, Center and the size are read only when the picture is applied.
        if (change != vcl::TPeerChange::Picture) return;
        auto* l = static_cast<QLabel*>(widget_.data());
        QPixmap pixmap = toPixmap(image_.Picture());
        if (pixmap.isNull()) {
            // The program's images without a picture are its logos: the product's name stands in.
            l->setPixmap(QPixmap());
            l->setText(QStringLiteral("<b><i><span style='color:#1f4e9c'>Tolve</span>"
                                      "<span style='color:#c0392b'>X</span></i></b>"));
            l->setAlignment(Qt::AlignCenter);
            return;
        }
        // Scales to the control's exact size without keeping proportions. The minimum of 1 avoids
        // the null pixmap that a zero width or height would give.
        if (image_.Stretch) pixmap = pixmap.scaled(std::max(1, image_.Width()), std::max(1, image_.Height()));
        l->setPixmap(pixmap);
        l->setAlignment(image_.Center ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    }

private:
    vcl::TImage& image_;
};

} // namespace

void RegisterExtCtrlsPeers(PeerRegistry& r) {
    // The cast relies on the registry passing controls of the class registered under this name;
    // the same holds for the two entries below.
    r.add("TCustomPanel", [](vcl::TControl& c) {
        return std::make_unique<PanelPeer>(static_cast<vcl::TCustomPanel&>(c));
    });
    r.add("TCustomRadioGroup", [](vcl::TControl& c) {
        return std::make_unique<RadioGroupPeer>(static_cast<vcl::TCustomRadioGroup&>(c));
    });
    r.add("TImage", [](vcl::TControl& c) { return std::make_unique<ImagePeer>(static_cast<vcl::TImage&>(c)); });
}

} // namespace screen
