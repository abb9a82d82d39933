/*
 * Checks the string helpers: trimming, case, searching, cutting, replacing, quoting and
 * character-wise UTF-8 access. Positions count from one and a search returns 0 when it finds
 * nothing. The ASCII-only and the accent-aware case functions are set side by side, because their
 * results differ as soon as a text contains ñ or accented vowels.
 */
#include <string>

#include "tests/platform/rtl/settings_fixture.h"

using namespace rtl;

namespace {

TEST(RtlStrings, TrimRemovesControlCharactersAndBlanks) {
    EXPECT_EQ(Trim(" \t\r\n ab c \x01"), "ab c");
    EXPECT_EQ(TrimLeft("  ab  "), "ab  ");
    EXPECT_EQ(TrimRight("  ab  "), "  ab");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(" ñ "), "ñ"); // bytes of multi-byte characters are above the blank
}

TEST(RtlStrings, CaseConversion) {
    EXPECT_EQ(UpperCase("muñoz abc"), "MUñOZ ABC"); // ASCII only
    EXPECT_EQ(LowerCase("MUÑOZ"), "muÑoz");
    EXPECT_EQ(AnsiUpperCase("muñoz árbol"), "MUÑOZ ÁRBOL");
    EXPECT_EQ(AnsiLowerCase("MUÑOZ ÁRBOL"), "muñoz árbol");
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareText("abcd", "ABC"), 0);
    EXPECT_EQ(CompareText("Nomina", "NOMINA"), 0);
    EXPECT_TRUE(SameText("Concepto", "CONCEPTO"));
    EXPECT_FALSE(SameText("Concepto", "Concept"));
}

TEST(RtlStrings, OneBasedPositionsAreClipped) {
    EXPECT_EQ(Pos("ORDER", "SELECT X ORDER BY X"), 10);
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(Pos("z", "abc"), 0);
    // The search starts at the given position, but the result still counts from the start of the
    // string. A start of 0 or past the end gives 0.
    EXPECT_EQ(PosEx("a", "banana", 3), 4);
    EXPECT_EQ(PosEx("a", "banana", 7), 0);
    EXPECT_EQ(PosEx("a", "banana", 0), 0);
    struct {
        int index, count;
        const char* expected;
    } copies[] = {{1, 3, "abc"}, {4, 100, "def"}, {0, 2, "ab"}, {-5, 2, "ab"}, {6, 1, "f"}, {7, 1, ""}, {2, 0, ""}, {2, -1, ""}};
    for (const auto& c : copies) EXPECT_EQ(Copy("abcdef", c.index, c.count), c.expected) << c.index << "," << c.count;
    struct {
        int index, count;
        const char* expected;
    } deletes[] = {{2, 2, "adef"}, {5, 10, "abcd"}, {0, 2, "abcdef"}, {7, 1, "abcdef"}, {1, 0, "abcdef"}};
    for (const auto& c : deletes) {
        std::string s = "abcdef";
        Delete(s, c.index, c.count);
        EXPECT_EQ(s, c.expected) << c.index << "," << c.count;
    }
    std::string s = "abc";
    Insert("XY", s, 2);
    EXPECT_EQ(s, "aXYbc");
    // Positions out of range are clipped to the front or to the end.
    Insert("<", s, 0);
    Insert(">", s, 100);
    EXPECT_EQ(s, "<aXYbc>");
}

TEST(RtlStrings, StringReplace) {
    EXPECT_EQ(StringReplace("a.b.c", ".", ",", rfNone), "a,b.c");
    EXPECT_EQ(StringReplace("a.b.c", ".", ",", rfReplaceAll), "a,b,c");
    EXPECT_EQ(StringReplace("Where x AND y and z", "and", "OR", rfReplaceAll | rfIgnoreCase), "Where x OR y OR z");
    EXPECT_EQ(StringReplace("Muñoz MUÑOZ", "ñoz", "-", rfReplaceAll | rfIgnoreCase), "Mu- MU-");
    // The scan resumes after each match and doesn't look at the replacement: the first "aa"
    // becomes "a", the remaining "a" is copied, and the result is "aa".
    EXPECT_EQ(StringReplace("aaa", "aa", "a", rfReplaceAll), "aa");
    // An empty pattern matches nothing, so the text comes back unchanged.
    EXPECT_EQ(StringReplace("abc", "", "x", rfReplaceAll), "abc");
    EXPECT_EQ(StringOfChar('-', 3), "---");
    EXPECT_EQ(StringOfChar('-', -1), "");
}

TEST(RtlStrings, QuotingAndAffixes) {
    EXPECT_EQ(QuotedStr("O'Brien"), "'O''Brien'");
    EXPECT_EQ(QuotedStr(""), "''");
    EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");
    EXPECT_EQ(AnsiDequotedStr("'O''Brien'", '\''), "O'Brien");
    EXPECT_EQ(AnsiDequotedStr("''", '\''), "");
    // Text that doesn't begin with the quote is returned as it is. Otherwise reading stops at the
    // closing quote, dropping what follows, and a missing closing quote is tolerated.
    EXPECT_EQ(AnsiDequotedStr("plain", '\''), "plain");
    EXPECT_EQ(AnsiDequotedStr("'open", '\''), "open");
    EXPECT_EQ(AnsiDequotedStr("'a'tail", '\''), "a");
    EXPECT_TRUE(StartsText("sel", "SELECT"));
    EXPECT_TRUE(StartsText("ÑA", "ñandú"));
    EXPECT_FALSE(StartsText("selects", "SELECT"));
    EXPECT_TRUE(StartsStr("SEL", "SELECT"));
    EXPECT_FALSE(StartsStr("sel", "SELECT"));
    EXPECT_TRUE(EndsStr(".pdf", "a.pdf"));
    EXPECT_FALSE(EndsStr("a.pdf", "pdf"));
}

TEST(RtlStrings, Utf8CountsCharacters) {
    // Mixes characters of one, two, three and four bytes, so a function counting bytes would fail
    // these checks.
    const std::string s = "añoü€𝄞z";
    EXPECT_EQ(Utf8Length(s), 7);
    EXPECT_EQ(Utf8Copy(s, 2, 3), "ñoü");
    EXPECT_EQ(Utf8Copy(s, 0, 2), "añ");
    EXPECT_EQ(Utf8Copy(s, 7, 5), "z");
    EXPECT_EQ(Utf8Copy(s, 8, 1), "");
    EXPECT_EQ(Utf8Left(s, 2), "añ");
    EXPECT_EQ(Utf8Right(s, 2), "𝄞z");
    EXPECT_EQ(Utf8Right(s, 20), s);
    // The literal is split because 'a' is a hexadecimal digit and would otherwise be read as part
    // of the escape.
    EXPECT_EQ(Utf8Length("\xff" "a"), 2); // a stray byte is one character
    std::u16string w = Utf8ToUtf16(s);
    EXPECT_EQ(w.size(), 8u); // the clef takes a surrogate pair
    EXPECT_EQ(Utf16ToUtf8(w), s);
    // A surrogate without its partner has no UTF-8 form, so it becomes the replacement character
    // U+FFFD, written here as its three bytes.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

} // namespace
