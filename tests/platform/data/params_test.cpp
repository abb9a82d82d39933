/*
 * Checks how parameter markers are found in SQL text, how values attach to them, and how the text
 * is rewritten for a driver's placeholders. Parsing makes one entry per marker, repeated names
 * included, and the entries keep marker order because Bind matches them to the text by position. A
 * later parse carries values over by name. StatementText ties text, lines and parameters together,
 * so a change to the text parses again.
 */
#include <gtest/gtest.h>

#include "platform/data/params.h"
#include "platform/data/statement_text.h"
#include "platform/rtl/exceptions.h"

using namespace data;

namespace {
// Keeps list order, duplicates and the spelling found in the SQL, all of which the parse cases
// compare.
std::vector<std::string> names(const TParams& p) {
    std::vector<std::string> r;
    for (int i = 0; i < p.Count(); ++i)
        r.push_back(p[i].Name());
    return r;
}
} // namespace

// The cases hold colons that are not markers: inside quotes, after a doubled quote as in 'O''Neil
// :X', in quoted identifiers, in both comment styles, in a :: cast, and before a space.
TEST(ParamsParse, MarkersInOrderSkippingLiteralsCommentsAndCasts) {
    struct Case {
        const char* sql;
        std::vector<std::string> expected;
    } cases[] = {
        {"SELECT * FROM T WHERE A = :PA AND B = :pb", {"PA", "pb"}},
        {"WHERE H = '10:30' AND N = 'O''Neil :X' AND C = :C", {"C"}},
        {"WHERE \"odd:col\" = :V", {"V"}},
        {"WHERE A = :A -- :B in a comment\n AND C = :C /* :D */", {"A", "C"}},
        {"SELECT x::text, :P1 FROM t", {"P1"}},
        {"FEC BETWEEN :FEC_INIC AND :FEC_HAST OR H BETWEEN :fec_inic AND :FEC_HAST",
         {"FEC_INIC", "FEC_HAST", "fec_inic", "FEC_HAST"}},
        {"WHERE A = : B AND T = '12:00'", {}},
        {"VALUES (:P$1, :_x#)", {"P$1", "_x#"}},
    };
    for (const auto& c : cases) {
        TParams p;
        p.ParseSQL(c.sql);
        EXPECT_EQ(names(p), c.expected) << c.sql;
        for (int i = 0; i < p.Count(); ++i)
            EXPECT_EQ(p[i].ParamType(), TParamType::Input);
    }
}

TEST(ParamsByPosition, EveryIndexOutsideTheListIsRefused) {
    TParams p;
    p.ParseSQL("WHERE A = :A AND B = :B");
    EXPECT_EQ(p[1].Name(), "B");
    // Two markers give indexes 0 and 1, so 2 is the first one past the end.
    for (int bad : {-1, 2, 3})
        EXPECT_THROW(p[bad], rtl::EListError) << bad;
}

TEST(ParamsParse, ValuesAndTypesSurviveReparseByNameWithoutCase) {
    TParams p;
    p.ParseSQL("WHERE A = :COD_EMPR AND B = :FEC AND C = :FEC");
    p[0].SetAsSmallInt(7);
    // The two FEC entries get different dates so that the second parse shows which value went to
    // which occurrence.
    p[1].SetAsDateTime(46000.0);
    p[2].SetAsDateTime(46031.0);
    // FEC now occurs at 0, 3 and 4, whatever its case. The first two take the old first and second
    // values, and the third has no counterpart.
    p.ParseSQL("WHERE X = :fec AND Y = :cod_empr AND Z = :NUEVO AND W = :FEC AND V = :FEC");
    ASSERT_EQ(p.Count(), 5);
    EXPECT_EQ(p[0].Value().AsDateTime(), 46000.0);
    EXPECT_EQ(p[1].DataType(), TFieldType::SmallInt);
    EXPECT_EQ(p[1].AsInteger(), 7);
    // NUEVO was not in the earlier text, so it starts out null.
    EXPECT_TRUE(p[2].IsNull());
    EXPECT_EQ(p[3].Value().AsDateTime(), 46031.0); // second occurrence keeps the second value
    EXPECT_EQ(p[4].Value().AsDateTime(), 46000.0); // a new third occurrence takes the first
    EXPECT_EQ(p[0].Name(), "fec");
}

TEST(ParamsByName, SetsEveryEntryWhileByPositionSetsOne) {
    TParams p;
    p.ParseSQL("A BETWEEN :FEC_INIC AND :FEC_HAST OR B BETWEEN :FEC_INIC AND :FEC_HAST");
    // FEC_INIC stands at 0 and 2, FEC_HAST at 1 and 3. Setting by name reaches both entries of the
    // pair and gives them the type too.
    p.ParamByName("fec_inic").SetAsDateTime(10.0);
    EXPECT_EQ(p[0].AsDateTime(), 10.0);
    EXPECT_EQ(p[2].AsDateTime(), 10.0);
    EXPECT_EQ(p[2].DataType(), TFieldType::DateTime);
    // Access by index changes that entry alone, which is how two occurrences of one name can hold
    // different values.
    p[2].SetAsDateTime(11.0);
    EXPECT_EQ(p[0].AsDateTime(), 10.0);
    p.SetParamValue("FEC_HAST", rtl::Variant(5));
    EXPECT_EQ(p[1].AsInteger(), 5);
    EXPECT_EQ(p[3].AsInteger(), 5);

    try {
        p.ParamByName("NADA");
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "No se encontró el parámetro 'NADA'");
    }
    // FindParam reports an unknown name with a null pointer, where ParamByName throws.
    EXPECT_EQ(p.FindParam("nada"), nullptr);
}

TEST(ParamsTyped, SetterCutsSmallIntAndNullsReadAsZero) {
    TParam p("X");
    p.SetAsSmallInt(70000);
    // Cut to 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(p.AsInteger(), 4464);
    EXPECT_EQ(p.DataType(), TFieldType::SmallInt);
    p.Clear();
    EXPECT_TRUE(p.IsNull());
    EXPECT_EQ(p.AsInteger(), 0);
    EXPECT_EQ(p.AsString(), "");
    TParam q("Y");
    q.SetValue(rtl::Variant(2.5)); // an Unknown type takes the value's kind
    EXPECT_EQ(q.DataType(), TFieldType::Float);
    q.SetValue(rtl::Variant("3"));
    // Once the type is known, a value of another kind does not change it: the text "3" leaves it
    // Float.
    EXPECT_EQ(q.DataType(), TFieldType::Float);
}

TEST(ParamsBind, PlaceholdersPerDriverInMarkerOrder) {
    TParams p;
    // The quoted ':X' and the cast a::int must come through Bind untouched, and :A and :a are two
    // separate entries.
    const std::string sql = "SELECT ':X', a::int FROM t WHERE a = :A AND b = :B AND c = :a";
    p.ParseSQL(sql);
    p[0].SetAsInteger(1);
    p[1].SetAsString("b");
    p[2].SetAsInteger(3);
    auto q = p.Bind(sql, PlaceholderStyle::Question);
    EXPECT_EQ(q.sql, "SELECT ':X', a::int FROM t WHERE a = ? AND b = ? AND c = ?");
    ASSERT_EQ(q.values.size(), 3u);
    EXPECT_EQ(q.values[2].AsInteger(), 3);
    auto d = p.Bind(sql, PlaceholderStyle::Dollar);
    EXPECT_EQ(d.sql, "SELECT ':X', a::int FROM t WHERE a = $1 AND b = $2 AND c = $3");
    TParams empty;
    // The text has three markers and the list no entries. Bind refuses the mismatch rather than
    // send a statement short of values.
    EXPECT_THROW(empty.Bind(sql, PlaceholderStyle::Question), rtl::EDatabaseError);
}

TEST(StatementText, CommandTextAndLinesAreOneStatement) {
    StatementText st;
    st.SetText("SELECT * FROM T WHERE A = :A");
    EXPECT_EQ(st.Lines().Count(), 1);
    // Text set as a whole comes back exactly, without the line end that appears once the lines are
    // edited.
    EXPECT_EQ(st.Text(), "SELECT * FROM T WHERE A = :A");
    st.Params()[0].SetAsInteger(4);

    st.Lines().Add("AND B = :B");
    EXPECT_EQ(st.Text(), "SELECT * FROM T WHERE A = :A\nAND B = :B\n");
    // Adding a line parsed the text again: :B gained an entry and :A kept its 4.
    ASSERT_EQ(st.Params().Count(), 2);
    EXPECT_EQ(st.Params()[0].AsInteger(), 4);

    st.Lines().Clear();
    EXPECT_EQ(st.Text(), "");
    EXPECT_EQ(st.Params().Count(), 0);
    st.SetText("X :A");
    EXPECT_EQ(st.Params().Count(), 1);
}
