/*
 * Checks how dataset fields store, convert and show their values, and how dates and variant kinds
 * map to text and field types. The fixture builds one small dataset per test under fixed format
 * settings, because the expected texts depend on separators and date order. Field tests append a
 * row first, since values can be written only while a row is being edited. The last two tests call
 * free functions and need no dataset.
 */
#include <gtest/gtest.h>

#include "platform/data/client_dataset.h"
#include "platform/rtl/sysutils.h"

using namespace data;

namespace {
class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are reached through a reference shared with the code under test, so the old
        // ones are kept here and put back in TearDown. Otherwise later tests in the same process
        // would inherit these separators.
        saved_ = rtl::FormatSettings();
        rtl::FormatSettings() = rtl::TFormatSettings::Defaults();
        rtl::FormatSettings().ThousandSeparator = ',';
        rtl::FormatSettings().DecimalSeparator = '.';
        rtl::FormatSettings().ShortDateFormat = "dd/mm/yyyy";
        rtl::FormatSettings().DateSeparator = '/';
        // Each field serves a case: a size of 5 to cut text, a mask with grouping, an integer
        // without a label, and a date whose empty label must fall back to the field name.
        cds.AddField("NOMBRE", TFieldType::String, 5, "Nombre");
        cds.AddField("VALOR", TFieldType::Float, 0, "Valor", "#,#0.00");
        cds.AddField("CANT", TFieldType::Integer);
        cds.AddField("FECHA", TFieldType::DateTime, 0, "", "dd/mm/yyyy");
        cds.AddField("CALC", TFieldType::String, 10, "", "", TFieldKind::Calculated);
        cds.CreateDataSet();
    }
    void TearDown() override { rtl::FormatSettings() = saved_; }
    rtl::TFormatSettings saved_;
    TClientDataSet cds{"CdsPrueba"};
};
} // namespace

TEST_F(FieldTest, NullReadsAsZeroOrEmpty) {
    cds.Append();
    // Looked up as "valor" though added as "VALOR": names are found without regard to case.
    TField& v = cds.FieldByName("valor");
    EXPECT_TRUE(v.IsNull());
    EXPECT_EQ(v.AsFloat(), 0.0);
    EXPECT_EQ(cds.FieldByName("CANT").AsInteger(), 0);
    EXPECT_EQ(cds.FieldByName("NOMBRE").AsString(), "");
    // A null shows as empty text even under the mask "#,#0.00", so it can be told from a stored
    // zero.
    EXPECT_EQ(v.DisplayText(), "");
}

TEST_F(FieldTest, DisplayTextGoesThroughTheDisplayFormat) {
    cds.Append();
    cds.FieldByName("VALOR").SetAsFloat(1234567.5);
    cds.FieldByName("CANT").SetAsInteger(42);
    cds.FieldByName("FECHA").SetAsDateTime(rtl::EncodeDate(2026, 1, 31));
    cds.Post();
    EXPECT_EQ(cds.FieldByName("VALOR").DisplayText(), "1,234,567.50");
    // AsString skips the mask: no grouping and no padded decimals, unlike the "1,234,567.50"
    // above.
    EXPECT_EQ(cds.FieldByName("VALOR").AsString(), "1234567.5");
    EXPECT_EQ(cds.FieldByName("CANT").DisplayText(), "42");
    EXPECT_EQ(cds.FieldByName("FECHA").DisplayText(), "31/01/2026");
    EXPECT_EQ(cds.FieldByName("FECHA").DisplayLabel(), "FECHA");
    EXPECT_EQ(cds.FieldByName("VALOR").DisplayLabel(), "Valor");
}

TEST_F(FieldTest, ValuesAreConvertedToTheFieldKindAndCutToSize) {
    cds.Append();
    // Seven characters go in and five stay. The size counts characters, not bytes: "Muñoz" takes
    // six bytes in UTF-8.
    cds.FieldByName("NOMBRE").SetAsString("Muñozzz");
    cds.FieldByName("CANT").SetAsString("17");
    // The variant holds an integer, but the field turns it into its own kind, so Double is
    // expected below.
    cds.FieldByName("VALOR").SetValue(rtl::Variant(3));
    cds.FieldByName("FECHA").SetAsString("2026-02-28 13:45:00");
    EXPECT_EQ(cds.FieldByName("NOMBRE").AsString(), "Muñoz");
    EXPECT_EQ(cds.FieldByName("CANT").Value().Type(), rtl::VarType::Integer);
    EXPECT_EQ(cds.FieldByName("VALOR").Value().Type(), rtl::VarType::Double);
    EXPECT_EQ(cds.FieldByName("FECHA").AsDateTime(), rtl::EncodeDateTime(2026, 2, 28, 13, 45, 0, 0));
    EXPECT_THROW(cds.FieldByName("CANT").SetAsString("abc"), rtl::EConvertError);
}

TEST_F(FieldTest, WritesNeedEditStateAndRequiredFieldsAValue) {
    cds.Append();
    cds.Post();
    EXPECT_THROW(cds.FieldByName("CANT").SetAsInteger(1), rtl::EDatabaseError); // browsing
    TClientDataSet req("CdsReq");
    req.AddField("K", TFieldType::Integer).Required = true;
    req.CreateDataSet();
    // Append succeeds with K still null; the required value is checked at Post.
    req.Append();
    try {
        req.Post();
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "El campo 'K' debe tener un valor");
    }
    // A refused Post leaves the row in insertion, so the caller can fill in the value and post
    // again.
    EXPECT_EQ(req.State(), TDataSetState::Insert);
}

TEST(IsoDateTime, CanonicalTextRoundTrip) {
    rtl::TDateTime dt;
    ASSERT_TRUE(TryParseIsoDateTime("2026-01-31 23:59:59", dt));
    EXPECT_EQ(IsoDateTimeText(dt), "2026-01-31 23:59:59");
    // A date without a time is read as midnight.
    ASSERT_TRUE(TryParseIsoDateTime("2026-01-31", dt));
    EXPECT_EQ(dt, rtl::EncodeDate(2026, 1, 31));
    ASSERT_TRUE(TryParseIsoDateTime("2026-01-31T08:05:03.250", dt));
    // The fraction .250 is accepted when reading but is not written back, so the round trip is
    // exact to the second.
    EXPECT_EQ(IsoDateTimeText(dt), "2026-01-31 08:05:03");
    // In turn: another date order, a month of 13, an hour of 25, a trailing character and no text
    // at all.
    for (const char* bad : {"31/01/2026", "2026-13-01", "2026-01-31 25:00", "2026-01-31x", ""})
        EXPECT_FALSE(TryParseIsoDateTime(bad, dt)) << bad;
}

TEST(FieldTypeOfVariant, EachValueKindHasItsFieldType) {
    struct Case {
        rtl::Variant value;
        TFieldType expected;
    } cases[] = {
        {rtl::Variant(true), TFieldType::Boolean},
        {rtl::Variant(static_cast<int16_t>(7)), TFieldType::SmallInt},
        {rtl::Variant(7), TFieldType::Integer},
        {rtl::Variant(7LL), TFieldType::LargeInt},
        {rtl::Variant(1.5), TFieldType::Float},
        {rtl::Variant(rtl::Currency::FromDouble(1.5)), TFieldType::Currency},
        {rtl::Variant::FromDateTime(rtl::EncodeDate(2026, 1, 31)), TFieldType::DateTime},
        {rtl::Variant("x"), TFieldType::String},
        {rtl::Variant::FromBlob("\x01\x02"), TFieldType::Blob},
        {rtl::Variant(), TFieldType::Unknown},
        {rtl::Variant::Null(), TFieldType::Unknown},
        {rtl::Variant::ArrayOf({rtl::Variant(1)}), TFieldType::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldTypeOfVariant(c.value), c.expected) << c.value.TypeName();
}
