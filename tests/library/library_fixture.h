/*
 * Gives library tests a common base class and a macro that checks both the class and the message
 * of an exception. A derived fixture with its own SetUp and TearDown must call these first and
 * last respectively, so that its objects live entirely under the fixed settings.
 */
#pragma once
#include <gtest/gtest.h>

#include "library/UGnLibre.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"

// Fixed format settings and clock for every library test; the process's own are restored afterwards.
class LibreTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = rtl::FormatSettings();
        // Starting from the defaults, not the current settings, keeps the fields not set here
        // independent of the machine's locale.
        rtl::TFormatSettings fs = rtl::TFormatSettings::Defaults();
        fs.DecimalSeparator = '.';
        fs.ThousandSeparator = ',';
        fs.DateSeparator = '/';
        fs.TimeSeparator = ':';
        fs.ShortDateFormat = "dd/mm/yyyy";
        fs.LongTimeFormat = "hh:nn:ss";
        rtl::FormatSettings() = fs;
    }
    void TearDown() override {
        rtl::FormatSettings() = saved_;
        rtl::SetClock({});
    }

    // A date is a whole number of days and a time a fraction of one, so tests can add F and H.
    static rtl::TDateTime F(int y, int m, int d) { return rtl::EncodeDate(y, m, d); }
    static rtl::TDateTime H(int h, int n, int s, int ms = 0) { return rtl::EncodeTime(h, n, s, ms); }

    // Built anew for each test, before SetUp runs.
    TDtmGnLibre lib;

private:
    rtl::TFormatSettings saved_;
};

// Expects a call to raise an exception of the given class with exactly the given message.
#define EXPECT_RAISES(stmt, Klass, text)                                                                     \
    do {                                                                                                     \
        try {                                                                                                \
            stmt;                                                                                            \
            ADD_FAILURE() << #stmt " raised nothing";                                                        \
        } catch (const Klass& e) {                                                                           \
            EXPECT_EQ(e.Message(), text);                                                                    \
        }                                                                                                    \
    } while (0)
