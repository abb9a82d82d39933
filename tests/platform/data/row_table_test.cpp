// Compact rows: every kind of value comes back as it went in, and a dataset's rows stay right through
// many edits, rows larger than a block and column conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/data/client_dataset.h"

using namespace data;
using rtl::Variant;
using rtl::VarType;

namespace {

// Same kind and same value (rtl::Variant's == compares texts and numbers across kinds).
void expectSame(const Variant& got, const Variant& want) {
    // A fatal assertion leaves this function only, so the caller goes on to its next value.
    // Checking the kind first also makes the conversions below meaningful.
    ASSERT_EQ(got.Type(), want.Type()) << want.TypeName();
    if (want.IsArray()) {
        ASSERT_EQ(got.LowBound(), want.LowBound());
        ASSERT_EQ(got.ArrayCount(), want.ArrayCount());
        // Elements are compared by recursion over the array's own bounds, so a nested null or text
        // is held to the same rule of same kind and same value.
        for (int i = want.LowBound(); i <= want.HighBound(); ++i)
            expectSame(got[i], want[i]);
    } else if (want.Type() == VarType::Double || want.Type() == VarType::Date) {
        const double a = got.Type() == VarType::Date ? got.AsDateTime() : got.AsDouble();
        const double b = want.Type() == VarType::Date ? want.AsDateTime() : want.AsDouble();
        // NaN is unequal to itself, so two NaNs are accepted explicitly. Otherwise the NaN in the
        // row below would fail although it came back intact.
        EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << a << " " << b;
    } else if (want.IsString() || want.Type() == VarType::Blob) {
        // Compared as raw bytes, so a zero byte inside a blob does not end the comparison.
        EXPECT_EQ(got.AsBlob(), want.AsBlob());
    } else if (!want.IsEmptyOrNull()) {
        // The kinds already match here, so equal text means an equal value for booleans, integers
        // and currency. Empty and null have nothing more to compare.
        EXPECT_EQ(got.AsString(), want.AsString());
    }
}

TEST(RowTable, EveryKindOfValueComesBackAsItWentIn) {
    // The values sit at the edges of their kinds: smallest and largest integers, negative zero,
    // NaN, an empty text, a text of 300 bytes, a blob with a zero byte, and an array holding a
    // null.
    const std::vector<Variant> row = {
        Variant(),
        Variant::Null(),
        Variant(true),
        Variant(false),
        Variant(static_cast<int16_t>(-32768)),
        Variant(0),
        Variant(-1),
        Variant(std::numeric_limits<int>::max()),
        Variant(std::numeric_limits<long long>::min()),
        Variant(std::numeric_limits<long long>::max()),
        Variant(-0.0),
        Variant(1234.5678),
        Variant(std::numeric_limits<double>::quiet_NaN()),
        Variant(rtl::Currency{-123456789}),
        Variant::FromDateTime(45123.75),
        Variant(""),
        Variant("año señal"),
        Variant(std::string(300, 'x')), // a length of more than one byte
        Variant::FromBlob(std::string("\0\1\2\xff", 4)),
        Variant::ArrayOf({Variant(1), Variant("dos"), Variant::Null()}),
    };
    RowTable t;
    t.push_back(row);
    // A row without values still takes a place. It stands between two equal rows to show that it
    // does not shift the one after it.
    t.push_back({});
    t.push_back(row);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].size(), 0u);
    for (size_t r : {0u, 2u}) {
        ASSERT_EQ(t[r].size(), row.size());
        // Converting to a vector reads the whole row at once. The loops below compare that, access
        // by index and iteration, so the three ways of reading must agree.
        const std::vector<Variant> back = t[r];
        for (size_t i = 0; i < row.size(); ++i) {
            SCOPED_TRACE(i);
            expectSame(t[r][i], row[i]);
            expectSame(back[i], row[i]);
        }
        size_t read = 0;
        for (const Variant& v : t[r])
            expectSame(v, row[read++]);
        // Guards against an iteration that stops early, which the loop alone would not notice.
        EXPECT_EQ(read, row.size());
    }
    EXPECT_THROW(t.at(3), std::out_of_range);
    EXPECT_THROW(t[0].at(row.size()), std::out_of_range);
    // Past the end of a row, [] reads as null while at() throws. Rows may be shorter than others,
    // so a missing column counts as null here.
    EXPECT_TRUE(t[0][row.size()].IsNull());
}

TEST(RowTable, RowsLargerThanABlockAndManyRowsKeepTheirPlaces) {
    RowTable t;
    // Rows 7, 5007, 10007 and 15007 carry this 700 KiB text. Small rows surround them, so a wrong
    // offset after a large row would show in its neighbours.
    const std::string big(700 * 1024, 'b');
    for (int i = 0; i < 20000; ++i)
        t.push_back(i % 5000 == 7 ? std::vector<Variant>{Variant(i), Variant(big)}
                                  : std::vector<Variant>{Variant(i), Variant("fila " + std::to_string(i))});
    ASSERT_EQ(t.size(), 20000u);
    // Reading starts after all rows are in, so it also covers rows whose storage was followed by
    // many later additions.
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(t[static_cast<size_t>(i)][0].AsInteger(), i);
        ASSERT_EQ(t[static_cast<size_t>(i)][1].AsString(), i % 5000 == 7 ? big : "fila " + std::to_string(i));
    }
}

TEST(RowTable, ColumnUpdatesInPlaceAndRewritten) {
    // The rows differ on purpose: one has a null in column 0, and the last has no column 1 at all.
    RowTable t{{Variant(1LL), Variant("a")}, {Variant::Null(), Variant("b")}, {Variant(3LL)}};
    // An integer kind renamed: written in place.
    t.updateColumn(0, [](Variant& v) {
        // Nulls are left alone by the callback. Converting them would turn a missing value into a
        // zero.
        if (!v.IsEmptyOrNull()) v = Variant(static_cast<int>(v.AsInt64()));
    });
    EXPECT_EQ(t[0][0].Type(), VarType::Integer);
    EXPECT_TRUE(t[1][0].IsNull());
    EXPECT_EQ(t[2][0].AsInteger(), 3);
    // A kind of another size: every row written anew, the other columns unchanged.
    t.updateColumn(0, [](Variant& v) {
        if (!v.IsEmptyOrNull()) v = Variant(v.AsDouble());
    });
    EXPECT_EQ(t[0][0].Type(), VarType::Double);
    EXPECT_EQ(t[2][0].AsDouble(), 3.0);
    EXPECT_EQ(t[0][1].AsString(), "a");
    EXPECT_EQ(t[1][1].AsString(), "b");
    // Rewriting must not pad the short row with a null: it still has one value.
    EXPECT_EQ(t[2].size(), 1u);
    EXPECT_TRUE(t == (std::vector<std::vector<Variant>>{{Variant(1.0), Variant("a")},
                                                         {Variant::Null(), Variant("b")},
                                                         {Variant(3.0)}}));
}

// A reader trusts the kinds a buffer says its columns hold: every kind a column's values have must
// be among them, through in-place renames, copies and rows kept as they came from the network.
TEST(RowTable, ColumnKindsCoverEveryValueTheyHold) {
    // A column's kinds are a 16-bit mask with one bit per kind, at the position given by the
    // kind's number.
    auto bit = [](VarType k) { return static_cast<uint16_t>(1u << static_cast<unsigned>(k)); };
    RowTable t{{Variant(1LL), Variant("a")}, {Variant::Null()}, {Variant(3LL), Variant(2.5)}};
    // Column 0 holds Int64 and Null, column 1 String and Double. The second row lacks column 1,
    // and a missing value does not count as Null.
    EXPECT_EQ(t.buffer().columnKinds(),
              (std::vector<uint16_t>{static_cast<uint16_t>(bit(VarType::Int64) | bit(VarType::Null)),
                                     static_cast<uint16_t>(bit(VarType::String) | bit(VarType::Double))}));
    t.updateColumn(0, [](Variant& v) {
        if (!v.IsEmptyOrNull()) v = Variant(static_cast<int>(v.AsInt64()));
    });
    // Tests the one bit instead of the whole mask: what a reader needs is that the new kind is
    // covered, and a bit left over from the old kind would do no harm.
    EXPECT_TRUE(t.buffer().columnKinds()[0] & bit(VarType::Integer));

    std::vector<uint64_t> offsets;
    // Taking the buffer also fills in the offsets of the rows, which compacted needs to find the
    // rows it copies. The copy must claim the same kinds as its source.
    ValueBuffer taken = t.takeBuffer(offsets);
    ValueBuffer copy = taken.compacted(offsets);
    EXPECT_EQ(copy.columnKinds(), taken.columnKinds());

    // Rows from the network, one of them holding an array (kept aside): the kinds of what they hold.
    RowTable wire;
    for (const std::vector<Variant>& row :
         {std::vector<Variant>{Variant(1LL), Variant("a")}, std::vector<Variant>{Variant::Null()},
          std::vector<Variant>{Variant(true), Variant::Null(), Variant::FromDateTime(45000.0)},
          std::vector<Variant>{Variant::Null(), Variant::ArrayOf({Variant(1), Variant("x")})}}) {
        std::string bytes;
        // Each row is written as a list with its arrays inline, then read back through the checked
        // reader, as a row arriving in serialised form would be.
        codec::Writer<codec::Arrays::Inline>(bytes).List(row);
        codec::Checked in(bytes);
        wire.push_back_checked(in);
    }
    // Down the columns: the first has Int64, Null, Boolean, Null; the second String, nothing,
    // Null, Array; the third a single Date. The array must be counted even though it is kept
    // aside.
    EXPECT_EQ(wire.buffer().columnKinds(),
              (std::vector<uint16_t>{static_cast<uint16_t>(bit(VarType::Int64) | bit(VarType::Null) |
                                                           bit(VarType::Boolean)),
                                     static_cast<uint16_t>(bit(VarType::String) | bit(VarType::Null) |
                                                           bit(VarType::Array)),
                                     bit(VarType::Date)}));
    wire.clear();
    // Clearing drops the masks with the rows, so kinds from old rows do not linger.
    EXPECT_TRUE(wire.buffer().columnKinds().empty());
}

// The places of a row's values found as far as asked, then further, are those of the whole row.
TEST(RowTable, PositionsFoundAsFarAsAsked) {
    RowTable t{{Variant(300), Variant("texto"), Variant::Null(), Variant(2.5), Variant(true)}};
    std::vector<size_t> all, some;
    t.buffer().positions(t.offset(0), all);
    ASSERT_EQ(all.size(), 5u);
    // The same vector is passed each time without clearing, so a call continues from the places
    // already found. The 1 after the 2 asks for less than is there, and the 9 for more than the
    // row's five values.
    for (size_t n : {0u, 2u, 1u, 4u, 9u}) {
        t.buffer().positions(t.offset(0), some, n);
        // The size must reach at least min(n, 5), so 9 asks for 5. It may stay above a smaller
        // request when an earlier call found more.
        const size_t want = std::max(std::min<size_t>(n, 5), some.size());
        ASSERT_EQ(some.size(), want) << n;
        EXPECT_TRUE(std::equal(some.begin(), some.end(), all.begin())) << n;
    }
    // The last round asked for the whole row, so index 3 is filled and leads to the fourth value.
    EXPECT_EQ(t.buffer().valueAt(t.offset(0), some[3]).AsDouble(), 2.5);
}

TEST(RowTable, ADatasetKeepsItsRowsThroughManyEditsDeletesAndInserts) {
    DataPacket p;
    p.fields = {{"ID", TFieldType::Integer, 0, false}, {"TXT", TFieldType::String, 0, false}};
    for (int i = 0; i < 2000; ++i)
        p.rows.push_back({Variant(i), Variant(std::string(100, 'a'))});
    TClientDataSet ds("Cds");
    ds.LoadFromPacket(p);
    // Enough rewritten rows that the unused bytes are reclaimed several times.
    for (int round = 0; round < 12; ++round)
        for (ds.First(); !ds.Eof(); ds.Next()) {
            ds.Edit();
            // The letter changes each round, from 'b' in round 0 to 'm' in round 11, and the ID is
            // appended. A row that kept an older version or took another row's text would be
            // caught.
            ds.FieldByName("TXT").SetAsString(std::string(100, static_cast<char>('b' + round)) +
                                               std::to_string(ds.FieldByName("ID").AsInteger()));
            ds.Post();
        }
    ds.First();
    ds.MoveBy(600);
    // Taken on the row with ID 600, before the 500 rows ahead of it are deleted.
    const TBookmark mark = ds.GetBookmark();
    for (int i = 0; i < 500; ++i) {
        ds.First();
        ds.Delete();
    }
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(5000);
    ds.Post();
    // 2000 rows less 500 deleted plus one appended.
    ASSERT_EQ(ds.RecordCount(), 1501);
    ds.GotoBookmark(mark);
    // The bookmark follows the row, not its position, which has moved from 600 to 100.
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 600);
    // IDs 0 to 499 are gone, so the count starts at 500 and runs to 1999. A value of 2000 stands
    // for the appended row, whose ID is 5000.
    int expected = 500;
    for (ds.First(); !ds.Eof(); ds.Next(), ++expected) {
        if (expected == 2000) {
            EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 5000);
            EXPECT_TRUE(ds.FieldByName("TXT").IsNull());
            continue;
        }
        ASSERT_EQ(ds.FieldByName("ID").AsInteger(), expected);
        ASSERT_EQ(ds.FieldByName("TXT").AsString(), std::string(100, 'm') + std::to_string(expected));
    }
    const DataPacket out = ds.ToPacket();
    ASSERT_EQ(out.rows.size(), 1501u);
    // The packet must hold the edited values in the current order: its first row is the one with
    // ID 500 and the text of the last round.
    EXPECT_EQ(out.rows[0][1].AsString(), std::string(100, 'm') + "500");
}

} // namespace
