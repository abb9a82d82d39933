/*
 * Generates the demo data into memory and checks its rows against the schema and against fixed
 * expectations, then tests the secret hashing by itself. Tests that read the default rows share
 * one recorded generation through demo(), walking its rows in order or picking a table with of().
 * Tests that need a second run, another seed or refused options fill a sink of their own, so the
 * shared one never changes. The SecretHash tests use no demo rows: they hash a secret, alter the
 * text or the secret, and look at what VerifySecret answers.
 */
#include "server/demo_data.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "recording_sink.h"
#include "server/schema.h"
#include "server/secret_hash.h"

using namespace server;
using server_test::RecordingSink;
using server_test::Row;
using server_test::smallOptions;

namespace {

// One generation shared by the tests that only read it (hashing the users' secrets is slow on purpose).
const RecordingSink& demo() {
    // The lambda runs on the first call and its result lives until the program ends, so the Row
    // pointers that tests take from it stay usable. Being const, it can't be altered by one test
    // to the surprise of the next.
    static const RecordingSink sink = [] {
        RecordingSink s;
        GenerateDemoData(s, smallOptions());
        return s;
    }();
    return sink;
}

// Matches the exact variant type, without widening: a SmallInt value in an Integer column is
// refused. Null passes for every kind here, because EveryRowFitsTheSchema checks the not-null rule
// separately.
bool kindAccepts(ColumnKind kind, const rtl::Variant& v) {
    using rtl::VarType;
    if (v.IsNull()) return true;
    switch (kind) {
    case ColumnKind::SmallInt:
        return v.Type() == VarType::SmallInt;
    case ColumnKind::Integer:
    case ColumnKind::Identity:
        return v.Type() == VarType::Integer;
    case ColumnKind::Float:
        return v.Type() == VarType::Double;
    case ColumnKind::Char:
    case ColumnKind::VarChar:
    case ColumnKind::Text:
        return v.Type() == VarType::String;
    case ColumnKind::Timestamp:
        return v.Type() == VarType::Date;
    case ColumnKind::Blob:
        return v.Type() == VarType::Blob;
    }
    return false;
}

// Character count of UTF-8 text (the engines count characters, not bytes).
size_t chars(const std::string& s) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
    // characters. For example, "ñ" is C3 B1: C3 adds one, B1 adds nothing, and the result is 1.
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Gives the row as TABLE(v1,v2,...) for failure messages; the comma is left out before the first
// value.
std::string describe(const Row& r) {
    std::string s = r.table + "(";
    for (size_t i = 0; i < r.values.size(); ++i)
        s += (i ? "," : "") + rtl::VarToStr(r.values[i]);
    return s + ")";
}

} // namespace

TEST(DemoData, EveryRowFitsTheSchema) {
    // Primary keys seen so far, by table. It is declared outside the loop so that a row is
    // compared with all earlier rows of its table.
    std::map<std::string, std::set<std::string>> keys;
    for (const Row& r : demo().rows) {
        const TableDef* t = FindTable(r.table);
        ASSERT_NE(t, nullptr) << r.table;
        // This must stop the test on a mismatch, since the loop below uses one index for both the
        // columns and the values.
        ASSERT_EQ(r.columns->size(), r.values.size()) << r.table;
        std::set<std::string> given;
        for (size_t i = 0; i < r.columns->size(); ++i) {
            const ColumnDef* c = t->findColumn((*r.columns)[i]);
            ASSERT_NE(c, nullptr) << r.table << "." << (*r.columns)[i];
            EXPECT_TRUE(kindAccepts(c->kind, r.values[i]))
                << r.table << "." << c->name << " got " << r.values[i].TypeName();
            if (c->notNull) {
                EXPECT_FALSE(r.values[i].IsEmptyOrNull()) << r.table << "." << c->name;
            }
            // The declared size limits Char and VarChar values in characters, not bytes; null
            // values are skipped because they are no strings.
            if ((c->kind == ColumnKind::Char || c->kind == ColumnKind::VarChar) && r.values[i].IsString()) {
                EXPECT_LE(chars(r.values[i].AsString()), static_cast<size_t>(c->size))
                    << r.table << "." << c->name;
            }
            given.insert(c->name);
        }
        // The loop above sees just the columns a row names, so a required column left out
        // altogether has to be caught here. Identity columns may be missing even when they are not
        // null.
        for (const ColumnDef& c : t->columns) {
            if (c.notNull && c.kind != ColumnKind::Identity) {
                EXPECT_TRUE(given.count(c.name)) << r.table << " lacks " << c.name;
            }
        }
        // Primary keys are unique.
        if (!t->primaryKey.empty()) {
            // The bar after each part keeps composite keys apart: parts 1 and 23 give "1|23|",
            // while 12 and 3 give "12|3|". Without it both would read "123" and be reported as
            // duplicates.
            std::string key;
            for (const auto& k : t->primaryKey)
                key += rtl::VarToStr(r[k]) + "|";
            EXPECT_TRUE(keys[t->name].insert(key).second) << "duplicate key " << describe(r);
        }
    }
}

TEST(DemoData, SameSeedSameRowsOtherSeedOtherRows) {
    RecordingSink again, other;
    GenerateDemoData(again, smallOptions());
    GenerateDemoData(other, smallOptions(8));
    const auto& first = demo().rows;
    ASSERT_EQ(first.size(), again.rows.size());
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i].table, again.rows[i].table);
        for (size_t j = 0; j < first[i].values.size(); ++j) {
            if ((*first[i].columns)[j] == "HAS_CLAV") continue; // salted: a new hash every time
            const auto& a = first[i].values[j];
            const auto& b = again.rows[i].values[j];
            // Types are compared before the text because values of different types, such as the
            // number 1 and the string "1", can read the same.
            ASSERT_EQ(a.Type(), b.Type()) << describe(first[i]);
            ASSERT_EQ(rtl::VarToStr(a), rtl::VarToStr(b)) << describe(first[i]);
        }
    }
    size_t differing = 0;
    auto a = demo().of("NM_ACUMU");
    auto b = other.of("NM_ACUMU");
    // Rows are paired by position over the shorter list. A pair counts once, whether the amount,
    // the employee or both differ.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        differing += (*a[i])["VAL_ACUM"] != (*b[i])["VAL_ACUM"] || (*a[i])["COD_EMPL"] != (*b[i])["COD_EMPL"];
    // A different row count is enough by itself; otherwise more than half the pairs must differ.
    // With 10 rows on each side, 10 / 2 is 5, so at least 6 must differ.
    EXPECT_TRUE(a.size() != b.size() || differing > a.size() / 2);
}

// The rows of a fixed seed and size, in the order generated, with their kinds: any change to what the
// generator gives (a value, a kind, a row, the order) changes the digest. The users' hashes are salted
// and left out. A deliberate change to the demo data records the new digest here.
TEST(DemoData, FixedSeedGivesTheRecordedRows) {
    // Column names go into each line beside the values, so renaming or reordering columns changes
    // the digest too. The tabs and the line end mark where fields and rows stop.
    server_test::Digest digest;
    for (const Row& r : demo().rows) {
        std::string line = r.table;
        for (size_t i = 0; i < r.values.size(); ++i)
            if ((*r.columns)[i] != "HAS_CLAV")
                line += "\t" + (*r.columns)[i] + "=" + server_test::canonicalValue(r.values[i]);
        digest.add(line + "\n");
    }
    // The separate count helps in reading a failure: a wrong digest with the right count points to
    // changed content or order rather than added or lost rows.
    EXPECT_EQ(demo().rows.size(), 9742u);
    EXPECT_EQ(digest.hex(), "f7ace5737a1fcf92");
}

TEST(DemoData, CompaniesOfBothCountryKinds) {
    std::map<int, int> country;
    for (const Row* r : demo().of("GN_EMPRE")) {
        country[(*r)["COD_EMPR"].AsInteger()] = (*r)["PAI_EMPR"].AsInteger();
        const std::string& bmp = (*r)["BMP_REPO"].AsBlob();
        // The size is asserted first because the lines below read bytes 0 to 5.
        ASSERT_GT(bmp.size(), 54u);
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        // The bitmap header stores the file size in bytes 2 to 5, lowest byte first: 36 04 00 00
        // in hex gives 0x0436, or 1078. The uint8_t casts keep bytes above 127 from turning
        // negative, and the top byte is widened to unsigned before its shift so that it can't run
        // into an int's sign bit.
        uint32_t declared = static_cast<uint8_t>(bmp[2]) | static_cast<uint8_t>(bmp[3]) << 8 |
                            static_cast<uint8_t>(bmp[4]) << 16 |
                            static_cast<uint32_t>(static_cast<uint8_t>(bmp[5])) << 24;
        EXPECT_EQ(declared, bmp.size());
    }
    // Comparing whole maps also fails on an extra company, not just on a wrong country.
    EXPECT_EQ(country, (std::map<int, int>{{1, 6}, {2, 1}}));

    // Provisions, and the banks, accounts, salaries, severance and bonus rows the country-6 reports read.
    std::map<int, std::set<std::string>> tablesOf;
    for (const Row& r : demo().rows) {
        const rtl::Variant& company = r["COD_EMPR"];
        // Rows whose company reads as empty are counted for neither company.
        if (!company.IsEmpty()) tablesOf[company.AsInteger()].insert(r.table);
    }
    for (const char* t :
         {"NM_PROPA", "NM_BEPRO", "NM_ENTID", "NM_CUENT", "NM_HCUEN", "NM_HSUEL", "NM_CESAN",
          "NM_PRIMA", "NM_BASES", "NM_DIASN", "NM_PARCO", "NM_PAREN", "NM_PCESA", "NM_PROTO",
          "NM_NCRCC", "GN_CCOST", "AC_PLANT", "NM_GPROT", "NM_PARES", "NM_TNOMI", "BI_CARGO"}) {
        EXPECT_TRUE(tablesOf[1].count(t)) << t;
    }
    // The second company has no provisions but does have severance rows, so the difference lies in
    // particular tables and not in the company being bare.
    EXPECT_FALSE(tablesOf[2].count("NM_PROPA"));
    EXPECT_TRUE(tablesOf[2].count("NM_CESAN"));
    // Active and inactive provisions, so the active-only filter shows.
    std::set<std::string> flags;
    for (const Row* r : demo().of("NM_PROPA"))
        flags.insert((*r)["IND_PROV"].AsString());
    EXPECT_EQ(flags, (std::set<std::string>{"A", "I"}));
}

TEST(DemoData, BothOriginsCoverTwoYearsAndEveryPayrollType) {
    for (const char* table : {"NM_PRENO", "NM_ACUMU"}) {
        std::map<int, std::set<std::string>> types; // by company
        // The starting bounds lie far outside real dates and the wrong way round, so the first row
        // replaces both.
        rtl::TDateTime lo = 1e9, hi = -1e9;
        for (const Row* r : demo().of(table)) {
            types[(*r)["COD_EMPR"].AsInteger()].insert((*r)["TIP_NOMI"].AsString());
            lo = std::min(lo, (*r)["FEC_ACUM"].AsDateTime());
            hi = std::max(hi, (*r)["FEC_ACUM"].AsDateTime());
        }
        // The set must match exactly, so an unknown payroll type fails as well as a missing one. A
        // company without rows gets an empty set from the map and fails here too.
        for (int company : {1, 2}) {
            EXPECT_EQ(types[company], (std::set<std::string>{"N", "E", "A", "D", "C", "V", "P", "X"}))
                << table << " company " << company;
        }
        // The bounds are taken over both companies together, and just the years of the earliest
        // and latest dates are checked.
        EXPECT_EQ(rtl::YearOf(lo), 2023) << table;
        EXPECT_EQ(rtl::YearOf(hi), 2024) << table;
    }
    // The two origins are not copies of each other.
    auto a = demo().of("NM_ACUMU"), p = demo().of("NM_PRENO");
    // Equal sizes are required because the loop pairs the rows of both tables by position; one
    // differing amount is enough to pass.
    ASSERT_EQ(a.size(), p.size());
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differ += (*a[i])["VAL_ACUM"] != (*p[i])["VAL_ACUM"];
    EXPECT_GT(differ, 0u);
}

TEST(DemoData, VacationAndSeveranceConceptsMatchTheParameters) {
    std::map<int, const Row*> parco;
    for (const Row* r : demo().of("NM_PARCO"))
        parco[(*r)["COD_EMPR"].AsInteger()] = r;
    // Parameters are kept by company, so two entries mean that both companies have a row.
    ASSERT_EQ(parco.size(), 2u);
    for (const auto& [company, row] : parco) {
        // The concept codes come from the parameter row instead of being written here, so the test
        // follows whatever codes the generator assigns.
        int vact = (*row)["COD_VACT"].AsInteger(), vacd = (*row)["COD_VACD"].AsInteger();
        int cesa = (*row)["COD_CESA"].AsInteger();
        std::set<std::string> typesOfVact;
        bool vacdInV = false, ctsWithPeriod = false;
        for (const Row* r : demo().of("NM_ACUMU")) {
            if ((*r)["COD_EMPR"].AsInteger() != company) continue;
            int conc = (*r)["COD_CONC"].AsInteger();
            std::string type = (*r)["TIP_NOMI"].AsString();
            if (conc == vact) typesOfVact.insert(type);
            vacdInV |= conc == vacd && type == "V";
            // The null tests come before the dates are read. The start must lie strictly before
            // the end, so a period with both on the same date doesn't count.
            if (conc == cesa && type == "C")
                ctsWithPeriod = !(*r)["FEC_INIC"].IsNull() && !(*r)["VAL_TOTA"].IsNull() &&
                                (*r)["FEC_INIC"].AsDateTime() < (*r)["FEC_FINA"].AsDateTime();
        }
        // Time vacations in their own payroll and, now and then, in the normal one (the filter drops those).
        EXPECT_TRUE(typesOfVact.count("V") && typesOfVact.count("N")) << company;
        EXPECT_TRUE(vacdInV) << company;
        EXPECT_TRUE(ctsWithPeriod) << company;
    }
}

TEST(DemoData, DemoUsers) {
    // One expected user; companies is the number of GN_UEMPR rows that carry the user's code.
    struct Expected {
        const char* code;
        const char* type;
        const char* flags;
        const char* blocked;
        size_t companies;
    };
    const Expected expected[] = {{"ADMIN", "A", "SSSSS", "N", 2},
                                 {"NOMINA", "C", "SSSSS", "N", 2},
                                 {"SINPERM", "C", "SSSSN", "N", 2},
                                 {"BLOQUEO", "C", "SSSSS", "S", 1},
                                 {"SINEMPR", "C", "SSSSS", "N", 0}};
    auto users = demo().of("GN_USUAR");
    // The equal count, together with finding each of the different codes below, proves that there
    // are no further users.
    ASSERT_EQ(users.size(), std::size(expected));
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.code);
        const Row* u = nullptr;
        for (const Row* r : users)
            if ((*r)["COD_USUA"].AsString() == e.code) u = r;
        ASSERT_NE(u, nullptr);
        EXPECT_EQ((*u)["TIP_USUA"].AsString(), e.type);
        EXPECT_EQ((*u)["PER_USUA"].AsString(), e.flags);
        EXPECT_EQ((*u)["IND_BLOQ"].AsString(), e.blocked);
        // The blocking message must be null exactly when the user is not blocked. The std::string
        // makes this a comparison of text; two char pointers would be compared by address.
        EXPECT_EQ((*u)["MEN_BLOQ"].IsNull(), std::string(e.blocked) == "N");
        const std::string hash = (*u)["HAS_CLAV"].AsString();
        EXPECT_EQ(hash.find("demo"), std::string::npos);
        EXPECT_TRUE(VerifySecret(hash, "demo"));
        // A change of case alone must be refused.
        EXPECT_FALSE(VerifySecret(hash, "Demo"));
        size_t companies = 0;
        for (const Row* r : demo().of("GN_UEMPR"))
            companies += (*r)["COD_USUA"].AsString() == e.code;
        EXPECT_EQ(companies, e.companies);
    }
}

TEST(DemoData, RefusesOptionsOutOfRange) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(DemoOptions&);
    };
    const Case cases[] = {
        {"one company", [](DemoOptions& o) { o.companies = 1; }},
        {"no employees", [](DemoOptions& o) { o.employeesPerCompany = 0; }},
        {"no months", [](DemoOptions& o) { o.months = 0; }},
        {"too few concepts", [](DemoOptions& o) { o.concepts = DemoCoreConceptCount() - 1; }},
        {"bad first month", [](DemoOptions& o) { o.firstMonth = 13; }},
        {"no secret", [](DemoOptions& o) { o.secret.clear(); }},
    };
    for (const Case& c : cases) {
        // Each case starts again from options that work and spoils one field, so the exception can
        // be put down to that field.
        DemoOptions o = smallOptions();
        c.change(o);
        RecordingSink s;
        EXPECT_THROW(GenerateDemoData(s, o), rtl::EConvertError) << c.what;
        // Refusal has to come before the first row is written, so that bad options don't leave a
        // half-filled target.
        EXPECT_TRUE(s.rows.empty()) << c.what;
    }
}

TEST(SecretHash, SaltedAndVerifiable) {
    std::string a = HashSecret("clave segura"), b = HashSecret("clave segura");
    // The same secret gives two texts because each hash gets its own salt, so hashes can't be
    // compared with each other; a check has to go through VerifySecret.
    EXPECT_NE(a, b);
    EXPECT_TRUE(VerifySecret(a, "clave segura"));
    EXPECT_TRUE(VerifySecret(b, "clave segura"));
    EXPECT_FALSE(VerifySecret(a, "clave segur"));
    EXPECT_FALSE(VerifySecret("", "clave segura"));
    // Passing the same text as hash and secret shows that malformed hashes are not simply compared
    // as strings.
    EXPECT_FALSE(VerifySecret("not a hash", "not a hash"));
}

// A stored hash is checked by the costs and salt it names: any change to its text fails, and one
// naming costs the library never writes is refused without being computed.
TEST(SecretHash, AChangedOrForeignHashTextFails) {
    const std::string good = HashSecret("clave segura");
    // Calling rfind with position 0 tests for a prefix. It stops the test on a mismatch because
    // the replacements below need these pieces: if one were absent, find would return npos and
    // replace would throw.
    ASSERT_EQ(good.rfind("$argon2id$v=19$m=65536,t=2,p=1$", 0), 0u) << good;
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // The text ends in $salt$hash. The inner rfind finds the last dollar sign, the outer one
    // starts just before it and finds the one ahead of the salt, and four characters are taken
    // from there. The replacement is BBBB if they happen to be AAAA, so the text really changes.
    const std::string salt = good.substr(good.rfind("$", good.rfind("$") - 1) + 1, 4);
    const struct {
        const char* what;
        std::string hash;
    } cases[] = {
        {"other passes", replaced("t=2", "t=3")},
        {"other memory", replaced("m=65536", "m=32768")},
        {"other version", replaced("v=19", "v=16")},
        {"other algorithm", replaced("$argon2id$", "$argon2i$")},
        {"unknown algorithm", replaced("$argon2id$", "$argon2x$")},
        {"other salt", replaced(salt, salt == "AAAA" ? "BBBB" : "AAAA")},
        {"hash cut short", good.substr(0, good.size() - 4)},
        {"text after the hash", good + "$"},
        {"memory past 4 GiB", replaced("m=65536", "m=99999999")},
        {"no lanes", replaced("p=1", "p=0")},
        {"no passes", replaced("t=2", "t=0")},
        {"signed number", replaced("t=2", "t=+2")},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(VerifySecret(c.hash, "clave segura")) << c.what << ": " << c.hash;
    // The unchanged text still passes after all the refusals, so those came from the edits and
    // left nothing behind that spoils later checks.
    EXPECT_TRUE(VerifySecret(good, "clave segura"));
}

// Many checks at once, more than are computed side by side, each get their own answer.
TEST(SecretHash, ChecksAtOnceEachGetTheirAnswer) {
    const std::string hash = HashSecret("clave");
    // The value -1 marks a slot no thread has written, distinct from both answers. The elements
    // are int because vector<bool> packs its bits together, and threads writing neighbouring bits
    // would race.
    std::vector<int> answers(24, -1);
    std::vector<std::thread> threads;
    // The index is captured by value since the loop goes on changing it; the answers are shared by
    // reference, with each thread writing its own slot.
    for (size_t i = 0; i < answers.size(); ++i)
        threads.emplace_back([&, i] { answers[i] = VerifySecret(hash, i % 2 ? "clave" : "clavo"); });
    // All threads must be joined before the answers are read, and before the vector is destroyed,
    // as destroying a joinable thread ends the program.
    for (auto& t : threads)
        t.join();
    // Odd slots were given the right secret and even ones the wrong one, so an answer that went to
    // a neighbouring slot would show.
    for (size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers[i], i % 2 ? 1 : 0) << i;
}
