#pragma once
// Real widgets on the toolkit's offscreen platform: one application object for the whole test
// program, the screen registered around each test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "platform/screen/screen.h"

namespace screen_test {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "screen_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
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
// the caller goes on to the step that opens it.
inline void onNextModal(std::function<void(QWidget&)> act, int attempts = 3000) {
    QTimer::singleShot(20, [act, attempts]() mutable {
        if (QWidget* w = QApplication::activeModalWidget()) {
            act(*w);
        } else if (attempts > 0) {
            onNextModal(std::move(act), attempts - 1);
        }
    });
}

// Waits (running events) until `done` holds or about thirty seconds passed.
inline bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i)
        QTest::qWait(10);
    return done();
}

} // namespace screen_test
