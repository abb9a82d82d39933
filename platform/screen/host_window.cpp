// The host's window: the program's form as its client area, the form's main menu as its menu bar.
#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>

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
};

HostWindow::HostWindow(vcl::TCustomForm& form) : impl_(new Impl{form, new MainWindow(), nullptr}) {
    MainWindow* w = impl_->window;
    w->setObjectName(QStringLiteral("HostWindow"));
    w->setWindowTitle(qs(form.Caption().empty() ? vcl::Application().Title : form.Caption()));
    impl_->client = FormWidget(form);
    if (form.Menu) FillMenuBar(w->menuBar(), *form.Menu);
    if (impl_->client) {
        w->setCentralWidget(impl_->client);
        impl_->client->show();
    }
    // The window opens at the form's designed client size (plus its menu bar).
    const int menuHeight = form.Menu ? w->menuBar()->sizeHint().height() : 0;
    w->resize(std::max(320, form.ClientWidth()), std::max(200, form.ClientHeight()) + menuHeight);
}

HostWindow::~HostWindow() {
    if (!impl_->window) return;
    // The form lives on (the program frees it at close): take it out before the window goes.
    impl_->window->menuBar()->clear();
    if (impl_->client) {
        QWidget* client = impl_->window->takeCentralWidget();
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
