#pragma once
// The preview window's tests: the screen tests' application object and dialog helpers, and readers
// of the files written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "tests/platform/screen/screen_fixture.h"

namespace preview_test {

// The screen tests' application object, with the program's display name that window captions show.
class QtEnvironment : public screen_test::QtEnvironment {
public:
    void SetUp() override {
        screen_test::QtEnvironment::SetUp();
        QApplication::setApplicationDisplayName("CQelvan");
    }
};

using screen_test::onNextModal;
using screen_test::typeFileName;
using screen_test::waitFor;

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
