#pragma once
// Tests run with fixed format settings and a fixed clock, whatever the machine's locale and time.
#include <gtest/gtest.h>

#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"

class RtlTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = rtl::FormatSettings();
        rtl::FormatSettings() = rtl::TFormatSettings::Defaults();
        rtl::SetClock([] { return rtl::EncodeDateTime(2025, 6, 15, 10, 30, 0, 0); });
    }
    void TearDown() override {
        rtl::FormatSettings() = saved_;
        rtl::SetClock({});
    }
    rtl::TFormatSettings& fs() { return rtl::FormatSettings(); }

private:
    rtl::TFormatSettings saved_;
};
