#pragma once
// The preview window's tests: one application object on the toolkit's offscreen platform for the whole
// test program, a helper that acts on the next modal dialog, and readers of the files written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace preview_test {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "preview_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        QApplication::setApplicationDisplayName("CQelvan");
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

// Runs `act` on the next modal dialog once it is the active modal widget, while the caller goes on
// to the step that opens it.
inline void onNextModal(std::function<void(QWidget&)> act, int attempts = 3000) {
    QTimer::singleShot(20, [act, attempts]() mutable {
        if (QWidget* w = QApplication::activeModalWidget()) {
            act(*w);
        } else if (attempts > 0) {
            onNextModal(std::move(act), attempts - 1);
        }
    });
}

// Puts the path into the file dialog's name field and accepts the dialog, as its Save button does.
inline void typeFileName(QFileDialog& dialog, const std::string& path) {
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(path));
    static_cast<QDialog&>(dialog).accept();
}

// Runs events until `done` holds or about thirty seconds passed.
inline bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

// The standard output of a command (the tools of poppler-utils).
inline std::string commandOutput(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!pipe) return out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe.get())) > 0)
        out.append(buf.data(), n);
    return out;
}

} // namespace preview_test
