// The host's window: the program's form as its client area, the form's main menu as its menu bar.
#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>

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

} // namespace screen
