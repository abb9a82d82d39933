/*
 * Checks the conversion between cell addresses in text form and row and column numbers, both
 * counted from 1. TryParseCell reports a bad address by its result, while SpanRect, ParseRect and
 * ColumnName throw an OLE exception.
 */
#include "platform/excel/address.h"

#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"

namespace excel {
namespace {

TEST(AddressTest, ParsesCellsInTheirAcceptedForms) {
    struct Case {
        const char* text;
        // Column letters count in base 26 without a zero: AB is 1*26 + 2 = 28, and XFD is 24*676 +
        // 6*26 + 4 = 16384.
        int row, column;
    } cases[] = {{"A1", 1, 1},  {"b2", 2, 2},       {"$AB$10", 10, 28},
                 {"Z9", 9, 26}, {"XFD1", 1, 16384}, {"A1048576", 1048576, 1}};
    for (const auto& c : cases) {
        CellRef ref;
        ASSERT_TRUE(TryParseCell(c.text, ref)) << c.text;
        EXPECT_EQ(ref, (CellRef{c.row, c.column})) << c.text;
    }
}

TEST(AddressTest, RefusesWhatIsNotACellOfTheSheet) {
    // XFE1 and A1048577 lie one past the last column and row. Spaces are not trimmed.
    for (const char* text :
         {"", "A", "1", "A0", "1A", "A1B", "XFE1", "A1048577", "ABCD1", " A1", "A-1", "A1 "}) {
        CellRef ref;
        EXPECT_FALSE(TryParseCell(text, ref)) << '"' << text << '"';
    }
}

TEST(AddressTest, TwoAddressesSpanTheirRectangleInEitherOrder) {
    CellRect expected{{2, 2}, {4, 4}};
    EXPECT_EQ(SpanRect("B2", "D4"), expected);
    EXPECT_EQ(SpanRect("D4", "B2"), expected);
    // Rows and columns are ordered separately, so corners B4 and D2 still give B2:D4.
    EXPECT_EQ(SpanRect("B4", "D2"), expected); // the other two corners
    EXPECT_EQ(SpanRect("C3", "C3"), (CellRect{{3, 3}, {3, 3}}));
    EXPECT_EQ(SpanRect("B2:C3", "D4"), expected);
    EXPECT_EQ(RectName(expected), "B2:D4");
    EXPECT_EQ(RectName(SpanRect("C3", "C3")), "C3");
}

TEST(AddressTest, ARefusedAddressRaisesAnOleExceptionNamingIt) {
    try {
        SpanRect("B2", "B0");
        FAIL() << "no exception";
    } catch (const rtl::EOleException& e) {
        EXPECT_NE(std::string(e.what()).find("\"B0\""), std::string::npos) << e.what();
    }
    EXPECT_THROW(ParseRect(""), rtl::EOleException);
}

TEST(AddressTest, ColumnNames) {
    EXPECT_EQ(ColumnName(1), "A");
    EXPECT_EQ(ColumnName(26), "Z");
    EXPECT_EQ(ColumnName(27), "AA");
    // The last two-letter name: 26*26 + 26 = 702.
    EXPECT_EQ(ColumnName(702), "ZZ");
    EXPECT_EQ(ColumnName(703), "AAA");
    EXPECT_EQ(ColumnName(16384), "XFD");
    EXPECT_THROW(ColumnName(0), rtl::EOleException);
}

} // namespace
} // namespace excel
