// Peers of the forms unit: forms as windows (or embedded in the host's window), and the modal driver
// that runs a modal form in a nested event loop until its ModalResult is set. Controls of classes
// without a peer of their own get a plain widget that still shows position, size and colour.
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>

#include "platform/screen/peer_base.h"
#include "platform/screen/screen.h"
#include "platform/vcl/forms.h"

namespace screen {

namespace {

class FormPeer;

class FormView : public QWidget {
public:
    explicit FormView(FormPeer& peer) : peer_(&peer) {}
    // The view may outlive its peer by a turn of the event loop.
    void detach() { peer_ = nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    FormPeer* peer_;
};

class FormPeer : public ControlPeer {
public:
    explicit FormPeer(vcl::TCustomForm& form) : ControlPeer(form, new FormView(*this)), form_(form) {}
    ~FormPeer() override {
        if (widget_) static_cast<FormView*>(widget_.data())->detach();
    }

    vcl::TCustomForm& form() { return form_; }
    bool modelUpdating() const { return updating_; }

    void userResized(int width, int height) {
        if (updating_) return;
        const int frameW = form_.Width() - form_.ClientWidth();
        const int frameH = form_.Height() - form_.ClientHeight();
        if (width + frameW == form_.Width() && height + frameH == form_.Height()) return;
        updating_ = true;
        try {
            form_.SetBounds(form_.Left(), form_.Top(), width + frameW, height + frameH);
        } catch (...) {
            vcl::Application().HandleException(&form_);
        }
        updating_ = false;
    }

    void userClosed(QCloseEvent& event) {
        if (updating_ || !form_.Visible()) {
            event.accept();
            return;
        }
        event.ignore();
        userAction([this] { form_.Close(); });
    }

protected:
    void applyText() override {
        const QString title = qs(form_.Caption());
        if (widget_->isWindow())
            widget_->setWindowTitle(title);
        else
            widget_->window()->setWindowTitle(title);
    }

    void applyBounds() override {
        // An embedded form takes the size of the host's client area; a window the form's client size.
        if (widget_->isWindow()) widget_->resize(std::max(1, form_.ClientWidth()), std::max(1, form_.ClientHeight()));
    }

    void applyColor() override {
        ControlPeer::applyColor();
        widget_->setAutoFillBackground(true);
    }

    void update(vcl::TPeerChange change) override {
        if (change != vcl::TPeerChange::Focus) return;
        ControlPeer* active = of(form_.ActiveControl());
        if (active && active->widget() && !active->widget()->hasFocus())
            active->widget()->setFocus(Qt::OtherFocusReason);
    }

private:
    vcl::TCustomForm& form_;
};

void FormView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (peer_) peer_->userResized(event->size().width(), event->size().height());
}

void FormView::closeEvent(QCloseEvent* event) {
    if (peer_)
        peer_->userClosed(*event);
    else
        event->accept();
}

class PlainPeer : public ControlPeer {
public:
    explicit PlainPeer(vcl::TControl& c) : ControlPeer(c, new QWidget()) {}
};

Qt::WindowFlags windowFlags(const vcl::TCustomForm& form) {
    Qt::WindowFlags flags = form.BorderStyle == vcl::TFormBorderStyle::bsDialog ? Qt::Dialog : Qt::Window;
    if (form.BorderStyle == vcl::TFormBorderStyle::bsNone) return flags | Qt::FramelessWindowHint;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (form.BorderIcons & vcl::biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (form.BorderIcons & vcl::biMinimize) flags |= Qt::WindowMinimizeButtonHint;
    if (form.BorderIcons & vcl::biMaximize) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

bool fixedSize(const vcl::TCustomForm& form) {
    return form.BorderStyle == vcl::TFormBorderStyle::bsDialog ||
           form.BorderStyle == vcl::TFormBorderStyle::bsSingle ||
           form.BorderStyle == vcl::TFormBorderStyle::bsToolWindow;
}

vcl::TModalDriver& previousDriver() {
    static vcl::TModalDriver d;
    return d;
}

} // namespace

void ShowFormWindow(vcl::TCustomForm& form) {
    ControlPeer* peer = ControlPeer::of(&form);
    QWidget* w = peer ? peer->widget() : nullptr;
    if (!w) return;
    if (!w->isWindow()) {
        w->show();
        return;
    }
    // A form without a border waits to be embedded by its host.
    if (form.BorderStyle == vcl::TFormBorderStyle::bsNone && !form.Modal()) return;
    // Set again on a window shown before, the flags and the modality would make a new one, which the
    // window system then does not activate.
    if (w->windowFlags() != windowFlags(form)) w->setWindowFlags(windowFlags(form));
    w->setWindowTitle(qs(form.Caption()));
    if (form.Modal() && w->windowModality() != Qt::ApplicationModal) w->setWindowModality(Qt::ApplicationModal);
    const QSize size(std::max(1, form.ClientWidth()), std::max(1, form.ClientHeight()));
    if (fixedSize(form))
        w->setFixedSize(size);
    else
        w->resize(size);
    if (form.Position == vcl::TPosition::poDesigned && (form.Left() != 0 || form.Top() != 0)) {
        w->move(form.Left(), form.Top());
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        w->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    w->show();
    w->raise();
    w->activateWindow();
    // A window opens with the focus on its active control, else on its first tab stop.
    if (vcl::TWinControl* first = form.ActiveControl() ? nullptr : form.FindNextControl(nullptr, true, true, false))
        try {
            first->SetFocus();
        } catch (...) {
            // A control that cannot take the focus leaves it where the window system put it.
        }
    else if (ControlPeer* active = ControlPeer::of(form.ActiveControl()); active && active->widget())
        active->widget()->setFocus(Qt::ActiveWindowFocusReason);
}

void InstallModalDriver() {
    previousDriver() = vcl::SetModalDriver([](vcl::TCustomForm& form) {
        QWidget* w = FormWidget(form);
        if (!w) return;
        if (!w->isVisible()) ShowFormWindow(form);
        RunUntil([&form, w] {
            return form.ModalResult() != vcl::mrNone || vcl::Application().Terminated() || !w->isVisible();
        });
    });
}

void UninstallModalDriver() {
    vcl::SetModalDriver(std::move(previousDriver()));
}

void RegisterFormsPeers(PeerRegistry& r) {
    r.add("TControl", [](vcl::TControl& c) { return std::make_unique<PlainPeer>(c); });
    r.add("TCustomForm", [](vcl::TControl& c) {
        return std::make_unique<FormPeer>(static_cast<vcl::TCustomForm&>(c));
    });
}

} // namespace screen
