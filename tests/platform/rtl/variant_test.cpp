/*
 * Checks how Variant converts between types, compares values of different types and handles arrays
 * with a chosen lower bound. Failures are told apart by exception class: unreadable text, a Null
 * operand, overflow and a bad index each have their own. The expected number and date texts assume
 * the default settings that the fixture installs.
 */
#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/variant.h"
#include "tests/platform/rtl/settings_fixture.h"

using namespace rtl;

namespace {

TEST_F(RtlTest, VariantConversions) {
    EXPECT_EQ(Variant(42).AsString(), "42");
    EXPECT_EQ(Variant(2.5).AsString(), "2.5");
    EXPECT_EQ(Variant(true).AsString(), "True");
    EXPECT_EQ(Variant(Currency{125000}).AsString(), "12.5");
    EXPECT_EQ(Variant::FromDateTime(EncodeDateTime(2024, 3, 5, 8, 0, 0, 0)).AsString(), "05/03/2024 08:00:00");
    // An empty variant converts to an empty string, but AsString on Null raises; VarToStr is the
    // call that maps Null to an empty string.
    EXPECT_EQ(Variant().AsString(), "");
    EXPECT_EQ(VarToStr(Variant::Null()), "");

    EXPECT_EQ(Variant("12").AsInteger(), 12);
    EXPECT_EQ(Variant("2.5").AsInt64(), 2); // banker's rounding
    // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, unlike the formatting
    // functions, which round ties away from zero.
    EXPECT_EQ(Variant(3.5).AsInt64(), 4);
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    EXPECT_DOUBLE_EQ(Variant("1.25").AsDouble(), 1.25);
    EXPECT_EQ(Variant(1.23456).AsCurrency().scaled, 12346);
    EXPECT_TRUE(Variant("true").AsBoolean());
    EXPECT_FALSE(Variant(0).AsBoolean());
    EXPECT_EQ(Variant("05/03/2024").AsDateTime(), EncodeDate(2024, 3, 5));

    EXPECT_THROW(Variant("abc").AsInteger(), EConvertError);
    EXPECT_THROW(Variant("abc").AsDouble(), EConvertError);
    EXPECT_THROW(Variant::Null().AsInteger(), EVariantTypeCastError);
    EXPECT_THROW(Variant::Null().AsString(), EVariantTypeCastError);
    // The value fits the variant itself but not the 32-bit result, so the conversion raises
    // instead of truncating.
    EXPECT_THROW(Variant(3000000000LL).AsInteger(), EVariantError);
    EXPECT_THROW(Variant(40000).AsSmallInt(), EVariantError);
    // The expectation above already reports a missing exception, so this block only has to compare
    // the message.
    try {
        (void)Variant(40000).AsSmallInt();
    } catch (const EVariantError& e) {
        EXPECT_EQ(e.Message(), "Desbordamiento al convertir un variante de tipo (Integer) al tipo (SmallInt)");
    }
    EXPECT_EQ(Variant(-32768).AsSmallInt(), -32768);
}

TEST_F(RtlTest, VariantComparison) {
    EXPECT_EQ(Variant(1), Variant(1.0));
    EXPECT_EQ(Variant("10"), Variant(10));
    EXPECT_EQ(Variant::Null(), Variant::Null());
    // Null and empty are different states: Null equals only Null here, not an empty variant or 0.
    EXPECT_NE(Variant::Null(), Variant());
    EXPECT_NE(Variant::Null(), Variant(0));
    EXPECT_NE(Variant("abc"), Variant(1));
    EXPECT_NE(Variant("a"), Variant("A"));
    EXPECT_EQ(Variant(1).Compare(Variant(2)), -1);
    EXPECT_EQ(Variant("b").Compare(Variant("a")), 1);
    // Null orders below every number tried here, even a negative one.
    EXPECT_EQ(Variant::Null().Compare(Variant(-5)), -1);
    // Currency 25000 is 2.5 in ten-thousandths, so the two types compare equal.
    EXPECT_EQ(Variant(2.5).Compare(Variant(Currency{25000})), 0);
}

TEST_F(RtlTest, VariantArraysKeepTheirBounds) {
    Variant a = VarArrayCreate(1, 3);
    EXPECT_EQ(VarArrayLowBound(a), 1);
    EXPECT_EQ(VarArrayHighBound(a), 3);
    EXPECT_TRUE(a[2].IsEmpty());
    a[1] = 10;
    a[3] = "x";
    EXPECT_THROW(a[0], EVariantBadIndexError);
    EXPECT_THROW(a[4], EVariantBadIndexError);
    // Redim takes the new upper bound and keeps the lower one: bounds 1 to 4 make four elements,
    // and the earlier values stay in place.
    a.Redim(4);
    EXPECT_EQ(a.ArrayCount(), 4);
    EXPECT_EQ(a[1].AsInteger(), 10);
    EXPECT_EQ(a[3].AsString(), "x");
    a.Redim(1);
    EXPECT_THROW(a[2], EVariantBadIndexError);
    Variant b = Variant::ArrayOf({1, "x"});
    EXPECT_EQ(b.LowBound(), 0);
    EXPECT_EQ(b, Variant::ArrayOf({1, "x"}));
    EXPECT_NE(b, Variant::ArrayOf({1, "y"}));
    EXPECT_THROW(Variant(1).LowBound(), EVariantError);
    EXPECT_THROW(VarArrayCreate(3, 1), EVariantError);
    // An upper bound one below the lower is a valid empty array; a wider gap, as in 3 to 1,
    // raises.
    EXPECT_EQ(VarArrayCreate(1, 0).ArrayCount(), 0);
}

} // namespace
