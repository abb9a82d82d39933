#pragma once
// Real widgets on the toolkit's offscreen platform: one application object for the whole test
// program, the screen registered around each test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/screen/screen.h"

namespace screen_test {

// Counts the tests run: a dialog handler still waiting when its test ends (its dialog never came)
// stops, so that it never acts on a later test's dialog nor on the ended test's variables.
inline int& testGeneration() {
    static int generation = 0;
    return generation;
}

class GenerationListener : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { ++testGeneration(); }
};

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "screen_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        ::testing::UnitTest::GetInstance()->listeners().Append(new GenerationListener);
    }
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

// Runs `act` on the next modal dialog that opens (found when it is the active modal widget), while
// the caller goes on to the step that opens it. A dialog still open twenty seconds after `act` is a
// failure and is closed, so that the test ends in place of waiting forever.
inline void onNextModal(std::function<void(QWidget&)> act, int attempts = 3000) {
    const int generation = testGeneration();
    QTimer::singleShot(20, [act, attempts, generation]() mutable {
        if (generation != testGeneration()) return;
        if (QWidget* w = QApplication::activeModalWidget()) {
            QPointer<QWidget> dialog(w);
            act(*w);
            QTimer::singleShot(20000, [dialog, generation] {
                if (generation != testGeneration() || !dialog || !dialog->isVisible()) return;
                ADD_FAILURE() << "the dialog " << dialog->objectName().toStdString() << " \""
                              << dialog->windowTitle().toStdString() << "\" stayed open";
                if (auto* d = qobject_cast<QDialog*>(dialog.data())) d->reject();
            });
        } else if (attempts > 0) {
            onNextModal(std::move(act), attempts - 1);
        }
    });
}

// Types the path into the file dialog's name field (as a paste does) and presses Enter there, as a
// user does. The field is written directly: QFileDialog::selectFile leaves it as it is while it has
// the focus, and the dialog then takes the folder as the choice and stays open.
inline void typeFileName(QFileDialog& dialog, const std::string& path) {
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(path));
    QTest::keyClick(edit, Qt::Key_Return);
}

// Waits (running events) until `done` holds or about thirty seconds passed.
inline bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

} // namespace screen_test
