// The statement shapes of the report, run the same way on both engines.
#include <gtest/gtest.h>

#include "data/reescritura.h"
#include "engine_fixture.h"
#include "platform/rtl/sysutils.h"

using data::TFieldType;

namespace {

// The main selection as the program builds it (origin pre-payroll, both intervals), with the company
// condition that the selection adds.
const std::string kSelection = [] {
    std::string s;
    // Every line gets its own newline, so the last word of one line never runs into the first word
    // of the next when the pieces are joined.
    for (const std::string& l : qelvan::lineasSeleccion(false, 0))
        s += l + "\n";
    // The condition opens with a space and ends with a newline, so the payroll-type filter and an
    // ordering can be appended directly. It is a literal and not a marker, which is why the
    // statement has four parameters and not five.
    return s + " AND P.COD_EMPR = 1\n";
}();

// The payroll-type filter that the program adds for types N and P.
const std::string kFilterTipos = qelvan::filtroTiposNomina("'N','P'");

// "cod_conc/cod_empl/MMDD" of every row, in order.
std::vector<std::string> rowKeys(data::TDataSet& ds) {
    // The loop moves the cursor of the dataset it is given and leaves it past the last row. A test
    // that reads values afterwards has to call First or Last again. The year is decoded but left
    // out of the key: concept 50 of employee 101 on 31 January 2026 becomes "50/101/0131".
    std::vector<std::string> r;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        int y, m, d;
        rtl::DecodeDate(ds.FieldByName("fec_acum").AsDateTime(), y, m, d);
        char buf[40];
        std::snprintf(buf, sizeof buf, "%d/%d/%02d%02d", ds.FieldByName("cod_conc").AsInteger(),
                      ds.FieldByName("cod_empl").AsInteger(), m, d);
        r.push_back(buf);
    }
    return r;
}

// Binding goes by name, so the same call serves the plain selection with its four markers and the
// union, where each marker occurs twice. The two intervals are January and February 2026, which
// touch without overlapping, so no row of the fixture can match both.
void bindIntervals(data::TParams& p) {
    p.ParamByName("FecInic1").SetAsDateTime(rtl::EncodeDate(2026, 1, 1));
    p.ParamByName("FecFina1").SetAsDateTime(rtl::EncodeDate(2026, 1, 31));
    p.ParamByName("FecInic2").SetAsDateTime(rtl::EncodeDate(2026, 2, 1));
    p.ParamByName("FecFina2").SetAsDateTime(rtl::EncodeDate(2026, 2, 28));
}

} // namespace

TEST_P(EngineTest, MainSelectionWithTheReportOrdering) {
    // Upper-casing turns the markers into upper case too, while bindIntervals keeps asking for
    // FecInic1 in mixed case; the test therefore also depends on parameter names being matched
    // without regard to case. The filter and the ordering are added afterwards and keep their own
    // case.
    auto q = query(rtl::UpperCase(kSelection) + kFilterTipos + "\n" + std::string(qelvan::kOrdenGeneral));
    ASSERT_EQ(q->Params().Count(), 4);
    bindIntervals(q->Params());
    q->Open();
    ASSERT_EQ(q->FieldCount(), 33);
    // The general ordering puts concept 50 ahead of concept 1, so the concept number is not its
    // first key. The country 6 ordering in the next test returns the same six rows with 50 last.
    EXPECT_EQ(rowKeys(*q), (std::vector<std::string>{"50/101/0131", "1/101/0101", "1/101/0210", "1/102/0115",
                                                     "1/103/0228", "2/102/0201"}));
    // The expected types are the same for both engines, with no isPg() branch, so each driver has
    // to map its native column types to these. Size is the declared length for text and 0 for
    // numbers and dates. The employee code is a Float although its values are whole numbers.
    struct Expect {
        const char* field;
        TFieldType type;
        int size;
    } types[] = {{"cod_empr", TFieldType::SmallInt, 0},   {"cod_empl", TFieldType::Float, 0},
                 {"nro_cont", TFieldType::FixedChar, 12}, {"rmt_nive", TFieldType::Integer, 0},
                 {"val_acum", TFieldType::Float, 0},      {"fec_acum", TFieldType::DateTime, 0},
                 {"nom_empl", TFieldType::String, 40},    {"NOM_CONC", TFieldType::FixedChar, 40}};
    for (const auto& t : types) {
        EXPECT_EQ(q->FieldByName(t.field).DataType, t.type) << t.field;
        EXPECT_EQ(q->FieldByName(t.field).Size, t.size) << t.field;
    }
    // rowKeys left the cursor at the end, so it has to go back before values are read. The first
    // row is 50/101/0131, the deduction of 100.25 on 31 January.
    q->First();
    EXPECT_EQ(q->FieldByName("nro_cont").AsString(), "C1"); // fixed-width text comes back without padding
    EXPECT_EQ(q->FieldByName("NOM_CONC").AsString(), "DESCUENTO");
    EXPECT_DOUBLE_EQ(q->FieldByName("val_acum").AsFloat(), 100.25);
    EXPECT_EQ(q->FieldByName("act_hora").AsDateTime(), rtl::EncodeDateTime(2026, 1, 31, 8, 0, 0, 0));
}

TEST_P(EngineTest, MainSelectionWithTheCountry6OrderingAndNoUnion) {
    // Report kind 2 of country 6: no union, but the ordering still names output columns, two of
    // which (cod_conc, tip_conc) also exist in more than one table of the FROM.
    auto q = query(rtl::UpperCase(kSelection) + kFilterTipos + "\n" + std::string(qelvan::kOrdenPais6));
    bindIntervals(q->Params());
    q->Open();
    EXPECT_EQ(rowKeys(*q), (std::vector<std::string>{"1/101/0101", "1/101/0210", "1/102/0115", "1/103/0228",
                                                     "2/102/0201", "50/101/0131"}));
    // The cursor is past the last row here. That does no harm, since the type belongs to the
    // column and not to a row.
    EXPECT_EQ(q->FieldByName("nro_cont").DataType, TFieldType::FixedChar);
    EXPECT_EQ(q->FieldByName("fec_acum").DataType, TFieldType::DateTime);
}

TEST_P(EngineTest, ProvisionsUnionWithTheCountry6Ordering) {
    // The statement as the program's rewriting leaves it: the filtered selection, the union over the
    // provisions table with the selection's conditions rewritten for it, then the ordering by output
    // columns.
    TSeleccionReporte opciones;
    opciones.codigosTipos = "'N','P'";
    opciones.pais = 6;
    // The rewriting receives selection and ordering as one text and hands back the pieces
    // separately: filtered selection, union part and ordering. Here the selection goes in with its
    // original case and without the type filter, which the rewriting derives from codigosTipos.
    const qelvan::SentenciaReescrita r =
        qelvan::reescribirSentencia(kSelection + qelvan::kOrdenPais6 + "\n", opciones);
    ASSERT_TRUE(r.conProvisiones);
    // The ordering has to come after the union part, because it sorts the combined result and not
    // one of its halves.
    auto q = query(r.filtrada + "\n" + r.unionPropa + "\n" + r.parteOrder);
    ASSERT_EQ(q->Params().Count(), 8); // each interval marker twice
    bindIntervals(q->Params());
    q->Open();
    // These are the six rows of the plain selection plus two from provisions, both of concept 7.
    // Concept 7 sorts after concept 50, so something other than the concept number is compared
    // first.
    EXPECT_EQ(rowKeys(*q),
              (std::vector<std::string>{"1/101/0101", "1/101/0210", "1/102/0115", "1/103/0228", "2/102/0201",
                                        "50/101/0131", "7/101/0131", "7/102/0215"}));
    // The last row is 7/102/0215, which comes from the provisions half. The checks below therefore
    // cover the values that half supplies for the shared columns, such as payroll type Z and a
    // quantity of 0, and show that the date column keeps its type across the union.
    q->Last();
    EXPECT_EQ(q->FieldByName("tip_nomi").AsString(), "Z");
    EXPECT_EQ(q->FieldByName("TIP_CONC").AsString(), "A");
    EXPECT_EQ(q->FieldByName("NOM_CONC").AsString(), "GRATIFICACION");
    EXPECT_EQ(q->FieldByName("can_acum").AsFloat(), 0.0);
    EXPECT_DOUBLE_EQ(q->FieldByName("val_acum").AsFloat(), 44.0);
    EXPECT_EQ(q->FieldByName("fec_acum").DataType, TFieldType::DateTime);
}

TEST_P(EngineTest, ComparativeCountsPerInterval) {
    // Test input: a count per employee of the comparative's shape (a GROUP BY counted as rows, the
    // second interval's markers reused, its end bound before its start). The program's own count
    // statements are recorded while it runs and run again on both engines by the selection tests.
    std::string saved = rtl::UpperCase(kSelection) + kFilterTipos;
    // The condition is cut out of the selection by text search: first everything after WHERE (5
    // letters), then everything after the first OR and the character behind it. What stays is the
    // second interval with its closing bracket, the company condition and the type filter. The
    // search relies on the upper-cased text, and an earlier OR, even inside a name, would move the
    // cut.
    std::string cond = saved.substr(saved.find("WHERE") + 5);
    cond = cond.substr(cond.find("OR") + 3);
    // The bracket opened after the last AND pairs with the closing one left over in the cut
    // condition. Without it the statement would not parse.
    auto q = query(
        "SELECT COUNT(P.COD_EMPL)LIQUIDADOS\nFROM NM_PRENO P, NM_CONTR C\nWHERE P.COD_EMPL = C.COD_EMPL\n"
        "  AND P.NRO_CONT = C.NRO_CONT\n  AND P.COD_EMPR = C.COD_EMPR\n  AND P.COD_EMPR = :COD_EMPR\n"
        "  AND P.COD_EMPL > 0\n  AND (" +
        cond + "\nGROUP BY P.COD_EMPL\n");
    // The three are the company marker and the start and end of the second interval; the first
    // interval went away with the cut.
    ASSERT_EQ(q->Params().Count(), 3);
    // The query is closed before its parameters change and opened again to run with the new
    // values. Because of the GROUP BY, the record count is the number of employees with at least
    // one matching row, not the number of payroll rows.
    auto count = [&](rtl::TDateTime from, rtl::TDateTime to) {
        q->Close();
        q->ParamByName("FecFina2").SetAsDateTime(to);
        q->ParamByName("cod_empr").SetAsSmallInt(1);
        q->ParamByName("FecInic2").SetAsDateTime(from);
        q->Open();
        return q->RecordCount();
    };
    // January has rows for employees 101 and 102. Employee 101 has two of them, concepts 1 and 50,
    // but they fall in one group.
    EXPECT_EQ(count(date(2026, 1, 1), date(2026, 1, 31)), 2);
    EXPECT_EQ(count(date(2026, 2, 1), date(2026, 2, 28)), 3);
    // This reads the February result, which is still open. Employees 101, 102 and 103 have one row
    // each there, so the value is 1 whichever group comes first.
    EXPECT_EQ(q->FieldByName("LIQUIDADOS").AsInteger(), 1);
    // COUNT is a 64-bit bigint on PostgreSQL, so the field type differs by engine while the value
    // read is the same.
    EXPECT_EQ(q->FieldByName("LIQUIDADOS").DataType, isPg() ? TFieldType::LargeInt : TFieldType::Integer);
    // With a GROUP BY, an interval without rows gives no groups at all, not one row holding 0.
    EXPECT_EQ(count(date(2025, 1, 1), date(2025, 12, 31)), 0);
}

TEST_P(EngineTest, ParameterNameUsedTwiceIsSetEverywhereByName) {
    auto q = query(
        "SELECT SUM(VAL_ACUM) VAL_ACUM FROM NM_PRENO WHERE COD_EMPR = :COD_EMPR AND COD_EMPL = :COD_EMPL"
        "  AND (FEC_ACUM BETWEEN :FEC_INIC AND :FEC_HAST OR FEC_ACUM BETWEEN :FEC_INIC AND :FEC_HAST)"
        "  AND COD_CONC IN (SELECT COD_CONC FROM NM_CONCE WHERE COD_EMPR = :COD_EMPR AND TIP_CONC = 'I')");
    // Every occurrence of a marker is a parameter of its own, numbered from 0 in text order:
    // COD_EMPR, COD_EMPL, FEC_INIC, FEC_HAST, FEC_INIC, FEC_HAST, COD_EMPR. Setting by name below
    // fills all occurrences of that name; one left unset would change the result.
    ASSERT_EQ(q->Params().Count(), 7);
    q->ParamByName("COD_EMPR").SetAsSmallInt(1);
    q->ParamByName("cod_empl").SetAsFloat(101);
    q->ParamByName("FEC_INIC").SetAsDateTime(date(2026, 1, 1));
    q->ParamByName("FEC_HAST").SetAsDateTime(date(2026, 2, 28));
    q->Open();
    // The two equal intervals joined by OR do not count a row twice. The subquery admits concepts
    // of type I, so the 100.25 of concept 50 stays out of the 2100.
    EXPECT_DOUBLE_EQ(q->FieldByName("VAL_ACUM").AsFloat(), 2100.0);
    // By position: only the second interval's end moves.
    q->Close();
    // Indexes 5 and 3 are the two occurrences of FEC_HAST. Both have to go back to 31 January
    // before the row of 10 February drops out, since a match in either interval is enough. That
    // leaves 1000 of the 2100.
    q->Params()[5].SetAsDateTime(date(2026, 1, 31));
    q->Params()[3].SetAsDateTime(date(2026, 1, 31));
    q->Open();
    EXPECT_DOUBLE_EQ(q->FieldByName("VAL_ACUM").AsFloat(), 1000.0);
}

TEST_P(EngineTest, QuotedLiteralWithColonAndOrderIsLeftAlone) {
    // The text is full of lookalikes: a literal holding both a colon and ORDER BY, the word
    // BORDERS, and an ORDER BY inside a subquery. The real final ordering names cod_conc, which
    // exists in two tables of the FROM and has to be taken as the output column.
    auto q = query("SELECT b.nom_empl, p.cod_conc, a.tip_conc FROM nm_preno p, nm_conce a, bi_emple b"
                   " WHERE a.cod_empr = p.cod_empr AND a.cod_conc = p.cod_conc"
                   "   AND b.cod_empr = p.cod_empr AND b.cod_empl = p.cod_empl"
                   "   AND b.ape_empl <> 'X: ORDER BY :Y' AND b.ape_empl IN ('BORDERS', 'PEREZ')"
                   "   AND p.cod_conc IN (SELECT cod_conc FROM nm_conce ORDER BY cod_conc)"
                   "   AND p.fec_acum < :HASTA"
                   " ORDER BY cod_conc DESC, nom_empl");
    ASSERT_EQ(q->Params().Count(), 1);
    // The comparison is strict, so the row of 31 January is left out along with those of February.
    // One row each remains for employees 101 and 102, both of concept 1, and the name decides
    // their order.
    q->ParamByName("HASTA").SetAsDateTime(date(2026, 1, 31));
    q->Open();
    std::vector<std::string> got;
    for (q->First(); !q->Eof(); q->Next())
        got.push_back(q->FieldByName("cod_conc").AsString() + " " + q->FieldByName("nom_empl").AsString());
    EXPECT_EQ(got, (std::vector<std::string>{"1 ANA", "1 LUIS"}));
}

TEST_P(EngineTest, DatesAtTheLimitsOfABetween) {
    auto q = query("SELECT COD_EMPL, NRO_CONT, FEC_ACUM, VAL_ACUM FROM NM_PRENO WHERE COD_EMPR = :COD_EMPR"
                   "  AND COD_EMPL = :COD_EMPL AND NRO_CONT = :NRO_CONT"
                   "  AND FEC_ACUM BETWEEN :FEC_INIC AND :FEC_FINA ORDER BY COD_CONC");
    // These three values are bound once, before the loop, and have to survive every Close and Open
    // in it.
    q->ParamByName("COD_EMPR").SetAsSmallInt(1);
    q->ParamByName("COD_EMPL").SetAsFloat(101);
    q->ParamByName("NRO_CONT").SetAsString("C1");
    // Contract C1 of employee 101 has January rows on the 1st and the 31st. BETWEEN includes both
    // ends: starting on the 2nd loses the first row, ending on the 30th loses the second, and an
    // interval of the 31st alone still finds one.
    struct Case {
        rtl::TDateTime from, to;
        int rows;
    } cases[] = {{date(2026, 1, 1), date(2026, 1, 31), 2},
                 {date(2026, 1, 2), date(2026, 1, 31), 1},
                 {date(2026, 1, 1), date(2026, 1, 30), 1},
                 {date(2026, 1, 31), date(2026, 1, 31), 1}};
    for (const auto& c : cases) {
        q->Close();
        // The lower limit is bound as a date and the upper one as a date with time, so both kinds
        // have to compare correctly with the stored column.
        q->ParamByName("FEC_INIC").SetAsDate(c.from);
        q->ParamByName("FEC_FINA").SetAsDateTime(c.to);
        q->Open();
        EXPECT_EQ(q->RecordCount(), c.rows) << rtl::FormatDateTime("yyyy-mm-dd", c.from);
    }
}

TEST_P(EngineTest, SumOverNoRowsIsNullAndReadsAsZero) {
    auto q =
        query("SELECT SUM(CASE WHEN B.TIP_CONC = 'I' THEN A.VAL_ACUM ELSE (-1 * A.VAL_ACUM) END) VAL_ACUM\n"
              "FROM NM_PRENO A, NM_CONCE B\nWHERE B.COD_EMPR = A.COD_EMPR AND B.COD_CONC = A.COD_CONC\n"
              "  AND A.COD_EMPR = :COD_EMPR \n  AND A.COD_EMPL = :COD_EMPL\n  AND A.NRO_CONT = :NRO_CONT\n"
              "  AND A.FEC_ACUM BETWEEN :FEC_INIC AND :FEC_FINA");
    q->ParamByName("COD_EMPR").SetAsSmallInt(1);
    q->ParamByName("COD_EMPL").SetAsFloat(999);
    q->ParamByName("NRO_CONT").SetAsString("C9");
    q->ParamByName("FEC_INIC").SetAsDateTime(date(2026, 1, 1));
    q->ParamByName("FEC_FINA").SetAsDateTime(date(2026, 1, 31));
    q->Open();
    // An aggregate without GROUP BY returns one row even when nothing matches, and its SUM is then
    // null. The field still has to report Float, although there is no value to take a type from.
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_TRUE(q->FieldByName("VAL_ACUM").IsNull());
    EXPECT_EQ(q->FieldByName("VAL_ACUM").AsFloat(), 0.0);
    EXPECT_EQ(q->FieldByName("VAL_ACUM").DataType, TFieldType::Float);
    q->Close();
    // The company and the dates keep their earlier values; just the employee and the contract are
    // set again.
    q->ParamByName("COD_EMPL").SetAsFloat(101);
    q->ParamByName("NRO_CONT").SetAsString("C1");
    q->Open();
    EXPECT_DOUBLE_EQ(q->FieldByName("VAL_ACUM").AsFloat(), 899.75);
}

TEST_P(EngineTest, FixedCharValuesCompareAndReadWithoutPadding) {
    auto q = query("SELECT nro_cont, cod_carg, for_pago FROM nm_contr WHERE nro_cont = :NRO_CONT");
    // The column is 12 characters wide and the bound value has two, so the match must not depend
    // on trailing blanks.
    q->ParamByName("NRO_CONT").SetAsString("C2");
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("nro_cont").AsString(), "C2");
    EXPECT_EQ(q->FieldByName("nro_cont").DataType, TFieldType::FixedChar);
    EXPECT_EQ(q->FieldByName("nro_cont").Size, 12);
    EXPECT_EQ(q->FieldByName("cod_carg").AsString(), "CAR2");
    // Several key fields are separated by semicolons, and the array gives their values in the same
    // order. The comparison uses the values without padding.
    EXPECT_TRUE(
        q->Locate("nro_cont;for_pago", rtl::Variant::ArrayOf({rtl::Variant("C2"), rtl::Variant("C")})));
}

TEST_P(EngineTest, ConditionalTextFollowsTheDriver) {
    // On either engine one of the three blocks survives, so MOTOR is a single literal. The MSSQL
    // table hint disappears on both, where it would be a syntax error.
    auto q = query("SELECT {IF SQLITE}'lite'{fi}{IF PG}'pg'{fi}{IF MSSQL}'ms'{fi} AS MOTOR, COUNT(*) AS N"
                   " FROM GN_DLOGE {IF MSSQL}WITH (NOLOCK){fi} WHERE COD_EMPR = :PSM_COD_EMPR");
    q->ParamByName("PSM_COD_EMPR").SetAsSmallInt(1);
    q->Open();
    EXPECT_EQ(q->FieldByName("MOTOR").AsString(), isPg() ? "pg" : "lite");
    EXPECT_EQ(q->FieldByName("N").AsInteger(), 0);
    EXPECT_EQ(conn.DriverName(), isPg() ? "PG" : "SQLITE");
}

TEST_P(EngineTest, DataSetBehavioursOverAQuery) {
    auto q = query(rtl::UpperCase(kSelection) + "\n" + std::string(qelvan::kOrdenGeneral), "QryNmRpren");
    // Persistent fields as the program declares them, with a calculated name.
    q->AddField("cod_conc", TFieldType::SmallInt, 0, "Concepto");
    q->AddField("cod_empl", TFieldType::Float, 0, "Identificación");
    q->AddField("fec_acum", TFieldType::DateTime, 0, "Fecha Acumulado", "dd/mm/yyyy");
    q->AddField("NOM_EMPL", TFieldType::String, 40, "Nombres");
    q->AddField("APE_EMPL", TFieldType::String, 40, "Apellidos");
    q->AddField("DtfNmbEmple", TFieldType::String, 50, "Nombres", "", data::TFieldKind::Calculated);
    int calcs = 0;
    // The calculated field has no column behind it and gets its value from this handler, which has
    // to be in place before Open because the first row is read straight away.
    q->OnCalcFields = [&](data::TDataSet& ds) {
        ++calcs;
        ds.FieldByName("DtfNmbEmple")
            .SetAsString(ds.FieldByName("NOM_EMPL").AsString() + " " + ds.FieldByName("APE_EMPL").AsString());
    };
    bindIntervals(q->Params());
    q->Open();
    EXPECT_EQ(q->FieldCount(), 6);
    EXPECT_EQ(q->FieldByName("DtfNmbEmple").AsString(), "ANA PEREZ");
    // With both options set, "lu" matches the start of LUIS in either case. The move to that row
    // has to recompute the calculated name, which the next check reads.
    EXPECT_TRUE(q->Locate("nom_empl", rtl::Variant("lu"), {.CaseInsensitive = true, .PartialKey = true}));
    EXPECT_EQ(q->FieldByName("DtfNmbEmple").AsString(), "LUIS BORDERS");
    EXPECT_EQ(q->FieldByName("fec_acum").DisplayText(), "15/01/2026");
    // The filter works on the rows already selected. Those of concept 1 from February on are
    // 1/101/0210 and 1/103/0228.
    q->SetFilter("cod_conc = 1 AND fec_acum >= '2026-02-01'");
    q->SetFiltered(true);
    EXPECT_EQ(q->RecordCount(), 2);
    // How often the handler runs is left open; the test asks just that it ran.
    EXPECT_GT(calcs, 0);
}
