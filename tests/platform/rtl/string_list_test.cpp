/*
 * Exercises TStringList as a parser and writer of delimited text and lines, as a sorted list, as a
 * table of name=value pairs and as an indexed list with attached objects. Each test builds its own
 * lists and uses plain TEST, so no format settings are reset. Several tests run as a sequence in
 * which each expectation depends on the edits before it, so steps can't be reordered freely.
 */
#include <string>
#include <vector>

#include "platform/rtl/classes.h"
#include "platform/rtl/exceptions.h"
#include "tests/platform/rtl/settings_fixture.h"

using namespace rtl;

namespace {

std::vector<std::string> items(const TStringList& l) { return l.Items(); }

// A closing quote ends the item, so "ab" followed directly by cd yields two items. A doubled quote
// inside quotes stands for one, and an unclosed quote takes the rest of the text. A trailing comma
// adds an empty item, but blank text gives no items at all.
TEST(RtlStringList, ReadsCommaText) {
    struct {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"a", {"a"}},
        {"a,b", {"a", "b"}},
        {"a, b", {"a", "b"}},
        {"a b", {"a", "b"}}, // blanks separate outside quotes
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"\"\"", {""}},
        {"\"c d\",e", {"c d", "e"}},
        {"\"e\"\"f\"", {"e\"f"}},
        {"\"a,b\" , c", {"a,b", "c"}},
        {"\"ab\"cd", {"ab", "cd"}},
        {"\"open", {"open"}},
        {"  x  ,  y  ", {"x", "y"}},
    };
    for (const auto& c : cases) {
        TStringList l;
        l.SetCommaText(c.text);
        EXPECT_EQ(items(l), c.expected) << c.text;
    }
}

TEST(RtlStringList, WritesCommaTextAndRoundTrips) {
    struct {
        std::vector<std::string> in;
        const char* expected;
    } cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"a", "", "b"}, "a,,b"},
        {{"a b", "c,d", "e\"f", "g\th", "ñ"}, "\"a b\",\"c,d\",\"e\"\"f\",\"g\th\",ñ"},
        {{"plain", "x"}, "plain,x"},
    };
    for (const auto& c : cases) {
        TStringList l;
        for (const auto& s : c.in) l.Add(s);
        EXPECT_EQ(l.CommaText(), c.expected);
        TStringList back;
        back.SetCommaText(l.CommaText());
        EXPECT_EQ(items(back), c.in) << c.expected;
    }
}

TEST(RtlStringList, DelimitedTextWithStrictDelimiter) {
    TStringList l;
    l.Delimiter = ';';
    // In strict mode blanks belong to the items and no longer separate them. The apostrophes
    // around x stay too, since the quote character is still the default one.
    l.StrictDelimiter = true;
    l.SetDelimitedText(" a b ;c;;'x';");
    EXPECT_EQ(items(l), (std::vector<std::string>{" a b ", "c", "", "'x'", ""}));
    // With the apostrophe as quote character, the ';' inside 'p;q' no longer splits the item, and
    // writing adds the quotes again.
    l.QuoteChar = '\'';
    l.SetDelimitedText("'p;q';r");
    EXPECT_EQ(items(l), (std::vector<std::string>{"p;q", "r"}));
    EXPECT_EQ(l.DelimitedText(), "'p;q';r");
}

TEST(RtlStringList, Text) {
    TStringList l;
    // CRLF, LF and a lone CR each end a line on reading; writing puts one LF after every item, the
    // last included. A final line break therefore adds no empty item.
    l.SetText("uno\r\ndos\nTres\rcuatro");
    EXPECT_EQ(items(l), (std::vector<std::string>{"uno", "dos", "Tres", "cuatro"}));
    EXPECT_EQ(l.Text(), "uno\ndos\nTres\ncuatro\n");
    l.SetText("a\n\nb\n");
    EXPECT_EQ(items(l), (std::vector<std::string>{"a", "", "b"}));
    l.SetText("");
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.Text(), "");
}

TEST(RtlStringList, SortedListsAndDuplicates) {
    TStringList l;
    // Set before the first Add, so that each string goes directly to its sorted place.
    l.Sorted = true;
    for (const char* s : {"pera", "Banana", "ñame", "naranja", "árbol", "banana", "zeta"}) l.Add(s);
    // ignoring case, the second "banana" is a duplicate and is ignored; ñ sorts after n
    EXPECT_EQ(items(l), (std::vector<std::string>{"árbol", "Banana", "naranja", "ñame", "pera", "zeta"}));
    int index = -1;
    EXPECT_TRUE(l.Find("BANANA", index));
    EXPECT_EQ(index, 1);
    // When nothing matches, Find still sets the index to the insertion point: "mango" belongs
    // after "Banana" at 1, hence 2.
    EXPECT_FALSE(l.Find("mango", index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(l.IndexOf("PERA"), 4);
    // A sorted list refuses Insert, since a position chosen by the caller could break the order.
    EXPECT_THROW(l.Insert(0, "x"), EStringListError);

    // The policy is consulted on each Add, so it can change on a filled list: Error raises, and
    // Accept takes the count from 6 to 7.
    l.Duplicates = TDuplicates::Error;
    EXPECT_THROW(l.Add("pera"), EStringListError);
    l.Duplicates = TDuplicates::Accept;
    l.Add("Pera");
    EXPECT_EQ(l.Count(), 7);
    EXPECT_TRUE(l.Find("pera", index));
    EXPECT_EQ(index, 4); // the first of the equal items

    TStringList cs;
    cs.CaseSensitive = true;
    cs.Add("abc");
    EXPECT_EQ(cs.IndexOf("ABC"), -1);
    EXPECT_EQ(cs.IndexOf("abc"), 0);
}

TEST(RtlStringList, SortAndCustomSort) {
    TStringList l;
    l.SetCommaText("b,C,a,B,c,A");
    l.Sort();
    // Sort ignores case, so which of "a" and "A" comes first isn't checked; only the lower-cased
    // letters are compared.
    for (int i = 0; i < l.Count(); ++i) EXPECT_EQ(LowerCase(l[i]), std::string(1, "aabbcc"[i]));
    TStringList n;
    n.SetCommaText("10,9,100,1");
    // The callback receives positions, not strings. Comparing as numbers puts 9 before 10, and the
    // values are small enough for the subtraction not to overflow.
    n.CustomSort([](const TStringList& list, int a, int b) { return StrToInt(list[a]) - StrToInt(list[b]); });
    EXPECT_EQ(n.CommaText(), "1,9,10,100");
}

TEST(RtlStringList, NameValuePairs) {
    TStringList l;
    l.Add("Empresa=01");
    // Only the first '=' separates name from value, so the value here is "Quincenal=2".
    l.Add("Nomina=Quincenal=2");
    l.Add("sin separador");
    EXPECT_EQ(l.Names(0), "Empresa");
    EXPECT_EQ(l.Names(2), "");
    EXPECT_EQ(l.ValueFromIndex(1), "Quincenal=2");
    EXPECT_EQ(l.ValueFromIndex(2), "");
    EXPECT_EQ(l.Values("EMPRESA"), "01");
    EXPECT_EQ(l.Values("falta"), "");
    EXPECT_EQ(l.IndexOfName("nomina"), 1);
    // The lookup ignores case, but the whole item is rewritten with the name as passed, so
    // "Empresa" becomes "empresa".
    l.SetValues("empresa", "02");
    EXPECT_EQ(l[0], "empresa=02");
    l.SetValues("Nuevo", "x");
    EXPECT_EQ(l[3], "Nuevo=x");
    // An empty value deletes the pair, taking the count from 4 to 3; for an unknown name it does
    // nothing.
    l.SetValues("Nomina", "");
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.IndexOfName("Nomina"), -1);
    l.SetValues("noexiste", "");
    EXPECT_EQ(l.Count(), 3);
}

TEST(RtlStringList, IndexErrorsAndEditing) {
    TStringList l;
    l.Add("a");
    // The list's own address serves as a recognizable tag, to check that an object follows its
    // string through Move, Exchange and Assign.
    l.AddObject("b", &l);
    l.Add("c");
    for (int bad : {-1, 3}) {
        try {
            (void)l[bad];
            ADD_FAILURE() << bad;
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), "Índice de lista fuera de límites (" + std::to_string(bad) + ")");
        }
        EXPECT_THROW(l.Delete(bad), EStringListError);
        EXPECT_THROW(l.Objects(bad), EStringListError);
    }
    // With three items, position 3 would be a valid append, as used further down; 4 is the first
    // one refused.
    EXPECT_THROW(l.Insert(4, "x"), EStringListError);
    EXPECT_EQ(l.Objects(1), &l);
    // The target is the final position: moving "a" from 0 to 2 shifts the others down and gives
    // b,c,a.
    l.Move(0, 2);
    EXPECT_EQ(l.CommaText(), "b,c,a");
    EXPECT_EQ(l.Objects(0), &l);
    l.Exchange(0, 2);
    EXPECT_EQ(l.CommaText(), "a,c,b");
    EXPECT_EQ(l.Objects(2), &l);
    l.Insert(3, "d");
    l.SetStrings(0, "z");
    EXPECT_EQ(l.CommaText(), "z,c,b,d");
    TStringList copy;
    copy.Assign(l);
    l.Clear();
    EXPECT_EQ(copy.CommaText(), "z,c,b,d");
    EXPECT_EQ(copy.Objects(2), &l);
    // Adding a list to itself has to stop at the original four items, or the loop would chase its
    // own additions.
    copy.AddStrings(copy);
    EXPECT_EQ(copy.Count(), 8);
}

} // namespace
