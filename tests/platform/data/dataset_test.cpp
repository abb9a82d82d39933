/*
 * Exercises the in-memory dataset through its public calls: loading a packet, moving, looking up,
 * filtering, editing and closing. Most tests load the same four employees and then compare the
 * current row, or the list of codes left visible, with what the runtime should give. Fields are
 * views of the current row, so the order of moves and reads matters throughout. Events and data
 * links are observed through handlers that write to local logs or counters.
 */
#include <gtest/gtest.h>

#include "platform/data/client_dataset.h"
#include "platform/rtl/sysutils.h"

using namespace data;
using rtl::Variant;

namespace {
// A small list of employees: code, name, city, salary, date of entry.
DataPacket employees() {
    // The expected results below depend on the order of these rows and on their nulls: 30 has no
    // salary, 40 has neither city nor entry date. A changed value here alters the expected codes
    // of the Locate and filter tables.
    DataPacket p;
    p.fields = {{"COD_EMPL", TFieldType::Integer, 0, false},
                {"NOM_EMPL", TFieldType::String, 40, false},
                {"CIUDAD", TFieldType::FixedChar, 10, false},
                {"SUELDO", TFieldType::Float, 0, false},
                {"FEC_INGR", TFieldType::DateTime, 0, false}};
    auto d = [](int y, int m, int dd) { return Variant::FromDateTime(rtl::EncodeDate(y, m, dd)); };
    p.rows = {{Variant(10), Variant("Ana María"), Variant("Lima"), Variant(1500.0), d(2020, 1, 15)},
              {Variant(20), Variant("BORDERS"), Variant("Quito"), Variant(2500.0), d(2021, 6, 1)},
              {Variant(30), Variant("andrés"), Variant("Lima"), Variant::Null(), d(2022, 3, 9)},
              {Variant(40), Variant("Beatriz"), Variant::Null(), Variant(900.0), Variant::Null()}};
    return p;
}

// Walks the visible rows from first to last, so an active filter shapes the result. It moves the
// cursor and leaves it at the end; a caller that needs a certain row must position again
// afterwards.
std::vector<int> codes(TDataSet& ds) {
    std::vector<int> r;
    for (ds.First(); !ds.Eof(); ds.Next())
        r.push_back(ds.FieldByName("COD_EMPL").AsInteger());
    return r;
}
} // namespace

TEST(DataSet, NavigationBofEofAndRecNo) {
    TClientDataSet ds("Cds");
    ds.LoadFromPacket(employees());
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.RecNo(), 1);
    // Last sets Eof at once, while the current record stays the fourth; Eof does not mean that
    // there is no current row.
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 4);
    ds.Next(); // already at the end: stays
    EXPECT_EQ(ds.RecNo(), 4);
    // MoveBy returns the distance really covered: from record 4 only three steps back are
    // possible, so -10 gives -3 and sets Bof.
    EXPECT_EQ(ds.MoveBy(-10), -3);
    EXPECT_TRUE(ds.Bof());
    ds.Next();
    ds.Prior();
    EXPECT_EQ(ds.FieldByName("cod_empl").AsInteger(), 10);
    EXPECT_EQ(codes(ds), (std::vector<int>{10, 20, 30, 40}));

    // Emptying keeps the fields: they can still be found and read as null, and RecNo falls to 0.
    // Only the close below removes them.
    ds.EmptyDataSet();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Bof() && ds.Eof());
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.FieldByName("COD_EMPL").IsNull());
    ds.Close();
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.FindField("COD_EMPL"), nullptr); // fields from the packet go with the close
}

TEST(DataSet, FieldLookupIgnoresCaseAndNamesTheDataSet) {
    TClientDataSet ds("QryNmRpren");
    ds.LoadFromPacket(employees());
    // Both lookups must give the same field object, not merely equal ones, hence the comparison of
    // addresses.
    EXPECT_EQ(&ds.FieldByName("nom_empl"), ds.FindField("NOM_EMPL"));
    EXPECT_EQ(ds.FieldByName("Nom_Empl").Index(), 1);
    try {
        ds.FieldByName("DtfNada");
        // Reached only if the lookup did not raise; without it a silent success would pass.
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "QryNmRpren: No se encontró el campo 'DtfNada'");
    }
}

TEST(DataSet, PersistentFieldsTakeTheirColumnsAndTypes) {
    TClientDataSet ds("Cds");
    // Declared fields keep their own order and type and find their column by name, ignoring case.
    // Here the salary, fourth in the packet, becomes field 0, and the integer code is read as a
    // Double because it is declared Float.
    ds.AddField("sueldo", TFieldType::Currency, 0, "Sueldo");
    ds.AddField("COD_EMPL", TFieldType::Float);
    ds.LoadFromPacket(employees());
    ASSERT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.Fields(1).Value().Type(), rtl::VarType::Double);
    EXPECT_EQ(ds.Fields(0).AsFloat(), 1500.0);
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 2); // declared fields stay

    TClientDataSet missing("CdsFalta");
    missing.AddField("NO_EXISTE", TFieldType::Integer);
    // A declared field without a column in the packet makes the load raise, and the dataset is
    // left closed rather than half open.
    EXPECT_THROW(missing.LoadFromPacket(employees()), rtl::EDatabaseError);
    EXPECT_FALSE(missing.Active());
}

// A packet's values take the kinds their fields keep: only the rows that hold another kind are
// converted, whether the rows were made from values or came encoded, as from the network.
TEST(DataSet, PacketValuesTakeTheKindsOfTheirFields) {
    // The third row holds either the fields' own kinds or a 64-bit integer, a date as text and a
    // number as a name. Both forms must load to the same values. The second row is all null, which
    // must stay null rather than turn into 0 or an empty text.
    auto packet = [](bool needsConverting) {
        DataPacket p;
        p.fields = {{"COD", TFieldType::Integer, 0, false},
                    {"FECHA", TFieldType::DateTime, 0, false},
                    {"NOMBRE", TFieldType::String, 10, false}};
        const Variant day = Variant::FromDateTime(rtl::EncodeDate(2024, 3, 1));
        p.rows.push_back({Variant(1), day, Variant("uno")});
        p.rows.push_back({Variant::Null(), Variant::Null(), Variant::Null()});
        if (needsConverting)
            p.rows.push_back({Variant(3LL), Variant("2024-03-01 00:00:00"), Variant(7)});
        else
            p.rows.push_back({Variant(3), day, Variant("7")});
        return p;
    };
    // Rebuilds the packet from the plain bytes of each row, so the rows enter through the checked
    // reader instead of as values. The fields are copied first, since the bytes are appended to a
    // packet that already describes its columns.
    auto encoded = [](const DataPacket& from) {
        DataPacket p;
        p.fields = from.fields;
        for (size_t i = 0; i < from.rows.size(); ++i) {
            // plainRow sets n to the length of the row, which bounds the reader on the next line.
            size_t n = 0;
            const char* bytes = from.rows.buffer().plainRow(from.rows.offset(i), n);
            codec::Checked in(bytes, bytes + n);
            p.rows.push_back_checked(in);
        }
        return p;
    };
    // Four combinations run through the same checks; the trace names the one that failed.
    for (bool needsConverting : {false, true})
        for (bool fromValues : {true, false}) {
            SCOPED_TRACE(std::string(needsConverting ? "converted" : "as is") +
                         (fromValues ? ", made from values" : ", encoded"));
            DataPacket p = packet(needsConverting);
            TClientDataSet ds("Cds");
            ds.LoadFromPacket(fromValues ? p : encoded(p));
            // The values are collected during the pass because the fields show only the current
            // row.
            std::vector<std::vector<Variant>> got;
            for (ds.First(); !ds.Eof(); ds.Next())
                got.push_back({ds.Fields(0).Value(), ds.Fields(1).Value(), ds.Fields(2).Value()});
            ASSERT_EQ(got.size(), 3u);
            EXPECT_EQ(got[0][0].Type(), rtl::VarType::Integer);
            EXPECT_EQ(got[0][1].Type(), rtl::VarType::Date);
            EXPECT_TRUE(got[1][0].IsNull() && got[1][1].IsNull() && got[1][2].IsNull());
            EXPECT_EQ(got[2][0].Type(), rtl::VarType::Integer);
            EXPECT_EQ(got[2][0].AsInteger(), 3);
            EXPECT_EQ(got[2][1].Type(), rtl::VarType::Date);
            EXPECT_EQ(got[2][1].AsDateTime(), rtl::EncodeDate(2024, 3, 1));
            EXPECT_EQ(got[2][2].Type(), rtl::VarType::String);
            EXPECT_EQ(got[2][2].AsString(), "7");
        }
}

TEST(DataSet, EventsRunInTheRuntimeOrder) {
    TClientDataSet ds("Cds");
    ds.AddField("COD_EMPL", TFieldType::Integer);
    ds.AddField("DOBLE", TFieldType::Integer, 0, "", "", TFieldKind::Calculated);
    std::vector<std::string> log;
    ds.BeforeOpen = [&](TDataSet&) { log.push_back("BeforeOpen"); };
    ds.AfterOpen = [&](TDataSet&) { log.push_back("AfterOpen"); };
    ds.AfterClose = [&](TDataSet&) { log.push_back("AfterClose"); };
    ds.BeforeScroll = [&](TDataSet&) { log.push_back("BeforeScroll"); };
    ds.AfterScroll = [&](TDataSet&) { log.push_back("AfterScroll"); };
    // The handler runs in the CalcFields state, where calculated fields may be written and data
    // fields only read.
    ds.OnCalcFields = [&](TDataSet& d) {
        EXPECT_EQ(d.State(), TDataSetState::CalcFields);
        EXPECT_TRUE(d.FieldByName("DOBLE").IsNull()); // calculated values start null
        d.FieldByName("DOBLE").SetAsInteger(d.FieldByName("COD_EMPL").AsInteger() * 2);
        log.push_back("Calc" + d.FieldByName("COD_EMPL").AsString());
    };
    ds.LoadFromPacket(employees());
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    EXPECT_EQ(ds.FieldByName("DOBLE").AsInteger(), 20);
    ds.Next();
    EXPECT_EQ(ds.FieldByName("DOBLE").AsInteger(), 40);
    ds.Close();
    // Opening calculates the first row before AfterOpen, and a move calculates the new row between
    // the two scroll events, so both After handlers see finished values. Reading DOBLE adds no
    // entry, and closing causes no scroll.
    EXPECT_EQ(log, (std::vector<std::string>{"BeforeOpen", "Calc10", "AfterOpen", "AfterScroll",
                                             "BeforeScroll", "Calc20", "AfterScroll", "AfterClose"}));
    // Writing a data field while calculating is refused.
    ds.OnCalcFields = [](TDataSet& d) { d.FieldByName("COD_EMPL").SetAsInteger(1); };
    // The refusal raised inside the handler comes out of the load itself, since opening calculates
    // the first row.
    EXPECT_THROW(ds.LoadFromPacket(employees()), rtl::EDatabaseError);
}

// Calculated when read: a pass that reads only data fields runs no calculation; a read of a
// calculated field runs it once for that row with the row's values, also before an edit.
TEST(DataSet, CalculatedFieldsWhenRead) {
    TClientDataSet ds("Cds");
    ds.AddField("COD_EMPL", TFieldType::Integer);
    ds.AddField("DOBLE", TFieldType::Integer, 0, "", "", TFieldKind::Calculated);
    // Must be set before the load, because opening would otherwise calculate the first row at once
    // and calculadas would not be empty below.
    ds.CalcFieldsWhenRead = true;
    std::vector<int> calculadas;
    ds.OnCalcFields = [&](TDataSet& d) {
        EXPECT_EQ(d.State(), TDataSetState::CalcFields);
        EXPECT_TRUE(d.FieldByName("DOBLE").IsNull());
        d.FieldByName("DOBLE").SetAsInteger(d.FieldByName("COD_EMPL").AsInteger() * 2);
        calculadas.push_back(d.FieldByName("COD_EMPL").AsInteger());
    };
    ds.LoadFromPacket(employees());
    EXPECT_EQ(codes(ds), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_TRUE(calculadas.empty());

    ds.First();
    ds.Next();
    // The first read runs the calculation for row 20; the null test and the value read after it
    // use the same result, so the log holds a single 20.
    EXPECT_EQ(ds.FieldByName("DOBLE").AsInteger(), 40);
    EXPECT_FALSE(ds.FieldByName("DOBLE").IsNull());
    EXPECT_EQ(ds.FieldByName("DOBLE").Value(), Variant(40));
    EXPECT_EQ(calculadas, (std::vector<int>{20}));
    // Back on the same row: calculated again, starting from null.
    ds.GotoBookmark(ds.GetBookmark());
    EXPECT_EQ(ds.FieldByName("DOBLE").AsInteger(), 40);
    EXPECT_EQ(calculadas, (std::vector<int>{20, 20}));
    ds.Next();
    // Edit calculates the row before editing starts, so 30 is logged here although DOBLE has not
    // been read yet. The read that follows finds 60 without another run.
    ds.Edit();
    EXPECT_EQ(calculadas, (std::vector<int>{20, 20, 30}));
    EXPECT_EQ(ds.FieldByName("DOBLE").AsInteger(), 60);
    ds.Cancel();
    // Neither moving to row 40 nor closing reads DOBLE, so 40 never appears in the log.
    ds.Last();
    ds.Close();
    EXPECT_EQ(calculadas, (std::vector<int>{20, 20, 30}));
}

TEST(DataSet, LocateWithOptions) {
    TClientDataSet ds("Cds");
    ds.LoadFromPacket(employees());
    // Several keys are separated by semicolons and take an array with one value each. Kinds are
    // converted for the comparison, so the text "30" finds the integer 30 and 40.0 finds 40. A
    // null key matches a null value, unlike a null in a filter comparison.
    struct Case {
        const char* keys;
        Variant values;
        TLocateOptions options;
        int found; // code, 0 for none
    } cases[] = {
        {"NOM_EMPL", Variant("BORDERS"), {}, 20},
        {"NOM_EMPL", Variant("borders"), {}, 0},
        {"NOM_EMPL", Variant("borders"), {.CaseInsensitive = true}, 20},
        {"NOM_EMPL", Variant("ANDRÉS"), {.CaseInsensitive = true}, 30},
        {"NOM_EMPL", Variant("Ana"), {}, 0},
        {"NOM_EMPL", Variant("Ana"), {.PartialKey = true}, 10},
        {"nom_empl", Variant("b"), {.CaseInsensitive = true, .PartialKey = true}, 20},
        {"CIUDAD;SUELDO", Variant::ArrayOf({Variant("Lima"), Variant::Null()}), {}, 30},
        {"CIUDAD;COD_EMPL", Variant::ArrayOf({Variant("Lima"), Variant("30")}), {}, 30},
        {"COD_EMPL", Variant(40.0), {}, 40},
        {"CIUDAD", Variant::Null(), {}, 40},
        {"FEC_INGR", Variant::FromDateTime(rtl::EncodeDate(2021, 6, 1)), {}, 20},
    };
    // Each search begins with the cursor on the last row, code 40. A failed one must leave it
    // there, and a successful one must also find earlier rows: the partial key "b" fits both
    // BORDERS and Beatriz, and the first in row order, 20, wins.
    for (const auto& c : cases) {
        ds.Last();
        bool ok = ds.Locate(c.keys, c.values, c.options);
        EXPECT_EQ(ok, c.found != 0) << c.keys;
        EXPECT_EQ(ds.FieldByName("COD_EMPL").AsInteger(), c.found ? c.found : 40) << c.keys;
    }
    EXPECT_THROW(ds.Locate("NADA", Variant(1)), rtl::EDatabaseError);
}

TEST(DataSet, FilterExpressions) {
    rtl::TFormatSettings saved = rtl::FormatSettings();
    // The format settings are global, so they are saved above and put back at the end. With day
    // first, '01/06/2021' means 1 June, which keeps 20 and 30; the year-first literal in the same
    // table is also understood.
    rtl::FormatSettings().ShortDateFormat = "dd/mm/yyyy";
    rtl::FormatSettings().DateSeparator = '/';
    TClientDataSet ds("Cds");
    ds.LoadFromPacket(employees());
    // A comparison with null is plainly false, and NOT turns that into true. So for row 40,
    // without a city, ciudad <> 'Lima' leaves it out but NOT (CIUDAD = 'Lima') lets it in. A
    // doubled quote inside a literal stands for one quote.
    struct Case {
        const char* filter;
        std::vector<int> expected;
    } cases[] = {
        {"CIUDAD = 'Lima'", {10, 30}},
        {"ciudad <> 'Lima'", {20}}, // null compares false
        {"SUELDO >= 1500 AND SUELDO < 2500", {10}},
        {"SUELDO > 1000 OR NOM_EMPL = 'Beatriz'", {10, 20, 40}},
        {"NOT (CIUDAD = 'Lima')", {20, 40}},
        {"SUELDO IS NULL", {30}},
        {"CIUDAD IS NOT NULL AND (COD_EMPL = 10 OR COD_EMPL = 20)", {10, 20}},
        {"FEC_INGR >= '01/06/2021'", {20, 30}},
        {"FEC_INGR < '2021-06-01'", {10}},
        {"NOM_EMPL = 'O''Neil'", {}},
        {"", {10, 20, 30, 40}},
    };
    // Filtering stays on after the first pass, so from then on each SetFilter acts on an already
    // filtered dataset. RecordCount counts only the visible rows.
    for (const auto& c : cases) {
        ds.SetFilter(c.filter);
        ds.SetFiltered(true);
        EXPECT_EQ(codes(ds), c.expected) << c.filter;
        EXPECT_EQ(ds.RecordCount(), static_cast<int>(c.expected.size())) << c.filter;
    }
    // The filter follows the fields of each open, wherever its field now stands.
    ds.SetFilter("CIUDAD = 'Quito'");
    DataPacket reordered = employees();
    // The city moves to column 0 and the code to column 2. A filter that remembered the old
    // position would compare codes with 'Quito' and find nothing.
    std::swap(reordered.fields[0], reordered.fields[2]);
    data::RowTable swapped;
    for (const auto& row : reordered.rows) {
        // Fields and row values must be swapped alike, or the values would no longer fit their
        // columns.
        std::vector<rtl::Variant> values = row;
        std::swap(values[0], values[2]);
        swapped.push_back(values);
    }
    reordered.rows = std::move(swapped);
    ds.LoadFromPacket(reordered);
    EXPECT_EQ(codes(ds), (std::vector<int>{20}));
    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 4);
    // Syntax errors and unknown names raise when the filter is set, even with filtering off: a
    // missing operand, an unknown field, an open parenthesis and an open literal.
    for (const char* bad : {"CIUDAD = ", "NADA = 1", "(CIUDAD = 'x'", "CIUDAD = 'x"})
        EXPECT_THROW(ds.SetFilter(bad), rtl::EDatabaseError) << bad;
    rtl::FormatSettings() = saved;
}

TEST(DataSet, BookmarksSurviveMovesAndFilters) {
    TClientDataSet ds("Cds");
    ds.LoadFromPacket(employees());
    ds.Next();
    ds.Next();
    // Marks the third row, code 30. The bookmark follows the row, not its position: under the Lima
    // filter the same row is record 2, after 10.
    TBookmark b = ds.GetBookmark();
    ds.First();
    ds.GotoBookmark(b);
    EXPECT_EQ(ds.FieldByName("COD_EMPL").AsInteger(), 30);
    ds.SetFilter("CIUDAD = 'Lima'");
    ds.SetFiltered(true);
    ds.GotoBookmark(b);
    EXPECT_EQ(ds.RecNo(), 2);
    ds.SetFilter("CIUDAD = 'Quito'");
    // A row hidden by the filter makes its bookmark invalid, and going to it raises instead of
    // landing on a neighbouring row.
    EXPECT_FALSE(ds.BookmarkValid(b));
    EXPECT_THROW(ds.GotoBookmark(b), rtl::EDatabaseError);
    ds.FreeBookmark(b);
    EXPECT_FALSE(b.Valid());
}

TEST(DataSet, EditInsertAppendPostCancelDelete) {
    TClientDataSet ds("Cds");
    ds.LoadFromPacket(employees());
    ds.Next();
    ds.Edit();
    EXPECT_EQ(ds.State(), TDataSetState::Edit);
    ds.FieldByName("SUELDO").SetAsFloat(1.0);
    EXPECT_EQ(ds.FieldByName("SUELDO").Text(), "1");
    // Cancel brings back the stored salary, 2500, in place of the edited 1.
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("SUELDO").AsFloat(), 2500.0);

    ds.Insert(); // before the current row
    ds.FieldByName("COD_EMPL").SetAsInteger(15);
    ds.Post();
    // The new row took the place of 20, which moved down to third.
    EXPECT_EQ(ds.RecNo(), 2);
    ds.Append();
    ds.FieldByName("COD_EMPL").SetAsInteger(50);
    ds.First(); // leaving an edited row posts it
    EXPECT_EQ(codes(ds), (std::vector<int>{10, 15, 20, 30, 40, 50}));

    ds.Locate("COD_EMPL", Variant(20));
    // The row after the deleted one becomes current, so 30 follows 20, and six rows become five.
    ds.Delete();
    EXPECT_EQ(ds.FieldByName("COD_EMPL").AsInteger(), 30);
    EXPECT_EQ(ds.RecordCount(), 5);
    ds.Append();
    ds.Delete(); // an unposted new row is only dropped
    EXPECT_EQ(ds.RecordCount(), 5);

    auto packet = ds.ToPacket();
    EXPECT_EQ(packet.rows.size(), 5u);
    EXPECT_EQ(packet.fields[1].name, "NOM_EMPL");
}

TEST(DataSet, ControlsAreToldUnlessDisabled) {
    TClientDataSet ds("Cds");
    int events = 0;
    // The returned id is the handle needed to remove the link again.
    int id = ds.AddDataLink([&](TDataSet&, TDataEvent) { ++events; });
    ds.LoadFromPacket(employees());
    EXPECT_GT(events, 0);
    events = 0;
    ds.DisableControls();
    EXPECT_TRUE(ds.ControlsDisabled());
    ds.Next();
    ds.Next();
    EXPECT_EQ(events, 0);
    // The two moves made while disabled are not replayed; enabling sends a single notification for
    // them together.
    ds.EnableControls();
    EXPECT_EQ(events, 1);
    ds.RemoveDataLink(id);
    ds.Next();
    EXPECT_EQ(events, 1);
}

TEST(ClientDataSet, CreatedInMemoryAndOpenedWithoutSourceRefused) {
    TClientDataSet totals("CdsTotales");
    totals.FieldDefs().push_back({"NRO_COLU", TFieldType::Integer, 0, false});
    totals.FieldDefs().push_back({"VAL_TOTA", TFieldType::Float, 0, false});
    // Builds an open, empty dataset from the field definitions alone, so the definitions must be
    // in place before this call.
    totals.CreateDataSet();
    EXPECT_TRUE(totals.Active());
    EXPECT_TRUE(totals.IsEmpty());
    totals.Append();
    totals.FieldByName("NRO_COLU").SetAsInteger(3);
    totals.FieldByName("VAL_TOTA").SetAsFloat(12.5);
    totals.Post();
    EXPECT_EQ(totals.RecordCount(), 1);

    TClientDataSet remote("QryGnEmpre");
    try {
        // With neither a provider nor a packet there is nothing to open; the error names the
        // dataset, which then stays closed.
        remote.Open();
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "QryGnEmpre: Falta el proveedor o el paquete de datos");
    }
    EXPECT_FALSE(remote.Active());
}
