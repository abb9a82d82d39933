// The host's window: the program's form as its client area, the form's main menu as its menu bar.
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

#include "platform/screen/peer_base.h"
#include "platform/screen/screen.h"
#include "platform/vcl/forms.h"

namespace screen {

namespace {

class MainWindow : public QMainWindow {
public:
    bool closedByUser = false;
    bool closing = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        closedByUser = !closing;
        QMainWindow::closeEvent(event);
    }
};

} // namespace

struct HostWindow::Impl {
    vcl::TCustomForm& form;
    QPointer<MainWindow> window;
    QPointer<QWidget> client;
    QPointer<QScrollArea> scroll;
};

HostWindow::HostWindow(vcl::TCustomForm& form) : impl_(new Impl{form, new MainWindow(), nullptr, nullptr}) {
    MainWindow* w = impl_->window;
    w->setObjectName(QStringLiteral("HostWindow"));
    w->setWindowTitle(qs(form.Caption().empty() ? vcl::Application().Title : form.Caption()));
    impl_->client = FormWidget(form);
    if (form.Menu) FillMenuBar(w->menuBar(), *form.Menu);
    // The form fills the window and never gets smaller than its designed client size: below it the
    // window shows scroll bars.
    const QSize designed(std::max(320, form.ClientWidth()), std::max(200, form.ClientHeight()));
    auto* scroll = new QScrollArea(w);
    scroll->setObjectName(QStringLiteral("HostClientArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The area itself takes no focus (Tab stays among the form's controls) and brings the control
    // that gets the focus into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    QObject::connect(qApp, &QApplication::focusChanged, scroll, [scroll](QWidget*, QWidget* now) {
        if (now && scroll->widget() && scroll->widget()->isAncestorOf(now)) scroll->ensureWidgetVisible(now, 8, 8);
    });
    impl_->scroll = scroll;
    w->setCentralWidget(scroll);
    if (impl_->client) {
        impl_->client->setMinimumSize(designed);
        scroll->setWidget(impl_->client);
        impl_->client->show();
    }
    // The window opens at the form's designed client size (plus its menu bar), within the screen.
    const int menuHeight = form.Menu ? w->menuBar()->sizeHint().height() : 0;
    QSize size(designed.width(), designed.height() + menuHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) size = size.boundedTo(screen->availableGeometry().size());
    w->resize(size);
}

HostWindow::~HostWindow() {
    if (!impl_->window) return;
    // The form lives on (the program frees it at close): take it out before the window goes.
    impl_->window->menuBar()->clear();
    if (impl_->client && impl_->scroll) {
        QWidget* client = impl_->scroll->takeWidget();
        client->hide();
        client->setParent(nullptr);
    }
    delete impl_->window.data();
}

void HostWindow::Show() {
    impl_->window->show();
    impl_->window->raise();
    impl_->window->activateWindow();
}

void HostWindow::ShowPainted() {
    Show();
    ProcessEvents();
    impl_->window->repaint();
}

void HostWindow::Run() {
    MainWindow* w = impl_->window;
    RunUntil([w] {
        vcl::Application().ProcessMessages();
        return !w || !w->isVisible() || vcl::Application().Terminated();
    });
}

bool HostWindow::Closed() const {
    return !impl_->window || impl_->window->closedByUser;
}

void HostWindow::Close() {
    if (!impl_->window) return;
    impl_->window->closing = true;
    impl_->window->close();
}

bool HostWindow::SaveImage(const std::string& path) const {
    if (!impl_->window) return false;
    ProcessEvents();
    return impl_->window->grab().save(qs(path), "PNG");
}

bool HostWindow::SaveImageAt(int width, int height, const std::string& path) {
    MainWindow* w = impl_->window;
    if (!w) return false;
    const QSize before = w->size();
    // The window system answers a resize with events of its own: wait for them, a while at most.
    auto resizeTo = [w](QSize size) {
        w->resize(size);
        QElapsedTimer clock;
        clock.start();
        while (w->size() != size && clock.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ProcessEvents();
    };
    resizeTo(QSize(width, height));
    const bool saved = w->size() == QSize(width, height) && w->grab().save(qs(path), "PNG");
    resizeTo(before);
    return saved;
}

bool HostWindow::SaveDialogImage(const std::string& controlName, const std::string& path) {
    auto* control = dynamic_cast<vcl::TControl*>(impl_->form.FindComponent(controlName));
    ControlPeer* peer = ControlPeer::of(control);
    auto* button = peer ? qobject_cast<QAbstractButton*>(peer->widget()) : nullptr;
    if (!button || !button->isVisible() || !button->isEnabled()) return false;
    bool saved = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The dialog runs its own event loop: it is grabbed once shown (and so laid out).
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer.stop();
        saved = dialog->grab().save(qs(path), "PNG");
        dialog->reject();
    });
    timer.start();
    button->click(); // returns when the dialog is dismissed
    timer.stop();
    return saved;
}

} // namespace screen
