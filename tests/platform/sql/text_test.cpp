/*
 * Checks the functions that work on statement text, and the creation of drivers by name, without
 * connecting to a database. Conditional blocks are resolved for a given driver name, and the
 * scanners look for clauses while ignoring whatever sits in literals, quoted names, comments or
 * brackets. The skipping functions take a position by reference and move it, so a caller continues
 * from where they stop.
 */
#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/sql/connection.h"
#include "platform/sql/sql_text.h"

using namespace sql;

// Driver names and block marks match in any case. A dropped block leaves the blanks around it,
// hence the double space in the first result, and a block inside a literal stays as text.
TEST(ConditionalText, KeptOnlyForItsDriver) {
    struct Case {
        const char* sql;
        const char* driver;
        const char* expected;
    } cases[] = {
        {"FROM GN_DLOGE {IF MSSQL}WITH (NOLOCK){fi} WHERE", "PG", "FROM GN_DLOGE  WHERE"},
        {"FROM GN_DLOGE {IF MSSQL}WITH (NOLOCK){fi} WHERE", "MSSQL", "FROM GN_DLOGE WITH (NOLOCK) WHERE"},
        {"{IF ORA}TXT_ERRO || CHR(13)||CHR(10) || {fi} :P", "ora", "TXT_ERRO || CHR(13)||CHR(10) ||  :P"},
        {"{if sqlite}a{FI}{IF PG}b{fi}", "SQLITE", "a"},
        {"SELECT '{IF PG}x{fi}' FROM T", "SQLITE", "SELECT '{IF PG}x{fi}' FROM T"},
        {"no braces", "PG", "no braces"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplyConditionalText(c.sql, c.driver), c.expected) << c.sql;
    // A block without its end mark is an error even when the driver matches.
    EXPECT_THROW(ApplyConditionalText("A {IF PG}b", "PG"), rtl::EDatabaseError);
}

TEST(StatementScan, FinalOrderByAndFirstTable) {
    // Position 45 is the ORDER after the literal; the one inside the quotes starts earlier and
    // must not be found.
    EXPECT_EQ(FindFinalOrderBy("SELECT A FROM T WHERE N = 'BORDERS ORDER BY' ORDER BY A"), 45u);
    EXPECT_EQ(FindFinalOrderBy("SELECT A FROM T WHERE X IN (SELECT B FROM U ORDER BY B)"), std::string::npos);
    EXPECT_EQ(FindFinalOrderBy("SELECT BORDERS FROM T"), std::string::npos);
    EXPECT_EQ(FindFinalOrderBy("SELECT A FROM T -- ORDER BY A\n"), std::string::npos);
    EXPECT_EQ(FirstFromTable("SELECT A, (SELECT 1 FROM X) FROM GN_DLOGE\nWHERE 1 = 0"), "GN_DLOGE");
    EXPECT_EQ(FirstFromTable("SELECT 'FROM Y' FROM s.t"), "s.t");
    // The point in '1.5' belongs to a literal, so it does not make a qualified name.
    EXPECT_FALSE(HasQualifiedName("ORDER BY TIP_CONC DESC, cod_conc, '1.5'"));
    EXPECT_TRUE(HasQualifiedName("order by a.TIP_CONC, p.cod_conc"));
}

// A line comment ends at its newline, which is not consumed: position 9 in the fourth case.
// Unclosed literals and comments run to the end of the text.
TEST(StatementScan, StepsOverLiteralsNamesAndComments) {
    struct Case {
        const char* text;
        size_t at;
        bool skipped; // SkipNonCode
        size_t after;
        bool quoted; // SkipQuotedLiteral
    } cases[] = {
        {"x = 'it''s' AND", 4, true, 11, true},
        {"\"a\"\"b\".c", 0, true, 6, true},
        {"'unclosed", 0, true, 9, true},
        {"a -- note\nb", 2, true, 9, false},
        {"a /* x */ b", 2, true, 9, false},
        {"a /* open", 2, true, 9, false},
        {"a - b", 2, false, 2, false},
        {"a / b", 2, false, 2, false},
        {"abc", 1, false, 1, false},
    };
    for (const auto& c : cases) {
        size_t i = c.at;
        EXPECT_EQ(SkipNonCode(c.text, i), c.skipped) << c.text;
        EXPECT_EQ(i, c.after) << c.text;
        size_t j = c.at;
        EXPECT_EQ(SkipQuotedLiteral(c.text, j), c.quoted) << c.text;
        EXPECT_EQ(j, c.quoted ? c.after : c.at) << c.text;
    }
    EXPECT_EQ(QuotedEnd("'a''b' c", 0), 6u);
    // The doubled quote is an escaped one, so the literal never closes.
    EXPECT_EQ(QuotedEnd("'a''", 0), std::string::npos);
}

TEST(Drivers, UnknownNameRefused) {
    // MSSQL is a valid name for conditional text but has no driver to create.
    EXPECT_THROW(CreateDriver("MSSQL"), rtl::EDatabaseError);
    EXPECT_EQ(CreateDriver("sqlite")->Name(), "SQLITE");
    EXPECT_EQ(CreateDriver("pg")->Name(), "PG");
}
