/*
 * Builds one in-memory list of table definitions and turns it into DDL text for SQLite or
 * PostgreSQL. Small column helpers and the shared contract, process and audit layouts feed the
 * group builders, and buildTables joins their tables into one list. SchemaTables makes that list
 * on its first call and hands out the same one afterwards, so lookups and DDL read the same
 * definitions. Tables are emitted before indexes, since an index needs its table to exist. The
 * dialect changes the column types; the rest of the text is common to both engines.
 */
#include "server/schema.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace server {
namespace {

// Short constructors keep the table list readable.
ColumnDef sm(const char* n, bool req = false) {
    // The fields are positional: name, kind, size, notNull. The size stays 0 for kinds whose SQL
    // type has no length, because ColumnTypeSql reads it for Char and VarChar alone.
    return {n, ColumnKind::SmallInt, 0, req};
}
ColumnDef in(const char* n, bool req = false) {
    return {n, ColumnKind::Integer, 0, req};
}
ColumnDef fl(const char* n, bool req = false) {
    return {n, ColumnKind::Float, 0, req};
}
// The size has no default and comes before the required flag: ch("ACT_ESTA", 1) is a nullable
// CHAR(1), while ch("NRO_CONT", 12, R) is a CHAR(12) NOT NULL.
ColumnDef ch(const char* n, int size, bool req = false) {
    return {n, ColumnKind::Char, size, req};
}
ColumnDef vc(const char* n, int size, bool req = false) {
    return {n, ColumnKind::VarChar, size, req};
}
// Takes no required flag, so a long-text column is nullable in every table that uses this helper.
ColumnDef tx(const char* n) {
    return {n, ColumnKind::Text, 0, false};
}
ColumnDef ts(const char* n, bool req = false) {
    return {n, ColumnKind::Timestamp, 0, req};
}
ColumnDef bl(const char* n) {
    return {n, ColumnKind::Blob, 0, false};
}
// A table with such a column leaves its primaryKey list empty: the type text already says PRIMARY
// KEY, and a second clause from CreateTableSql would make the statement invalid.
ColumnDef id(const char* n) {
    return {n, ColumnKind::Identity, 0, true};
}

constexpr bool R = true; // required (NOT NULL)

// The audit columns that the payroll and general tables carry.
void addAudit(std::vector<ColumnDef>& cols) {
    // All three are nullable here. The process tables don't use this helper, because they need the
    // same columns as NOT NULL and at the start of the row.
    cols.push_back(vc("ACT_USUA", 8));
    cols.push_back(ts("ACT_HORA"));
    cols.push_back(ch("ACT_ESTA", 1));
}

// Works on its own copy of the definition and appends the audit columns after the table's own
// ones. The key and the indexes stay as given.
TableDef withAudit(TableDef t) {
    addAudit(t.columns);
    return t;
}

// The contract's columns (company, employee, contract) that the contract tables start with; then
// `extra`.
std::vector<ColumnDef> contractColumns(std::initializer_list<ColumnDef> extra) {
    // The order given here is the order of the columns in CREATE TABLE, so these three come first
    // in each contract table.
    std::vector<ColumnDef> c = {sm("COD_EMPR", R), fl("COD_EMPL", R), ch("NRO_CONT", 12, R)};
    c.insert(c.end(), extra);
    return c;
}

// The contract key (company, employee, contract) that the contract tables' keys start with, then
// `extra`.
std::vector<std::string> contractKey(std::initializer_list<const char*> extra = {}) {
    // The names must match the ones in contractColumns, since nothing here checks that a key
    // column exists. For example, contractKey({"FEC_NOVE"}) gives COD_EMPR, COD_EMPL, NRO_CONT,
    // FEC_NOVE, and contractKey() gives the first three.
    std::vector<std::string> k = {"COD_EMPR", "COD_EMPL", "NRO_CONT"};
    for (const char* e : extra)
        k.emplace_back(e);
    return k;
}

// The columns that the process tables start with: the audit columns (required here), the company, the
// process number `numero`, the user, the program and the processing date; then `extra`.
std::vector<ColumnDef> processColumns(const char* numero, std::initializer_list<ColumnDef> extra) {
    // The number's column name is a parameter because it differs by table: RMT_LOGP in the log
    // tables, RMT_IPRO in GN_RGPRO. It is required in both cases.
    std::vector<ColumnDef> c = {vc("ACT_USUA", 8, R), ts("ACT_HORA", R), ch("ACT_ESTA", 1, R),
                                sm("COD_EMPR", R),    in(numero, R),     ch("COD_USUA", 8, R),
                                ch("COD_PROG", 8, R), ts("FEC_PROC", R)};
    c.insert(c.end(), extra);
    return c;
}

// Columns of the payroll value tables NM_PRENO and NM_ACUMU (same layout).
std::vector<ColumnDef> payrollValueColumns() {
    // The audit columns are written out instead of added by withAudit because ACT_USUA is CHAR(8)
    // here and VARCHAR(8) there. A column added here reaches both value tables.
    return contractColumns({sm("COD_CONC", R), ts("FEC_ACUM", R), ch("TIP_NOMI", 1, R), in("SEC_CONC", R),
                            sm("COD_CCOS"), fl("CAN_ACUM"), fl("VAL_ACUM"), ts("FEC_INIC"), ts("FEC_FINA"),
                            fl("NUM_DIAS"), fl("VAL_TOTA"), fl("NUM_DIAR"), ch("ACT_USUA", 8), ts("ACT_HORA"),
                            ch("ACT_ESTA", 1)});
}

std::vector<ColumnDef> parcoColumns() {
    // The company is the one required column and also the whole key of NM_PARCO, so a company has
    // at most one row, in which a concept it does not use can stay NULL.
    std::vector<ColumnDef> c = {sm("COD_EMPR", R)};
    // The 28 concept codes of the company's payroll parameters.
    for (const char* n : {"COD_SUEL", "COD_VACT", "COD_VACD", "COD_PRI1", "COD_PRI2", "COD_CESA", "COD_ICES",
                          "COD_AUXT", "COD_RETE", "COD_SALU", "COD_PENS", "COD_FSOL", "COD_EMBA", "COD_HEXD",
                          "COD_HEXN", "COD_RECN", "COD_DOMI", "COD_INCA", "COD_LICE", "COD_LNRE", "COD_SANC",
                          "COD_BONI", "COD_COMI", "COD_INDE", "COD_PRES", "COD_AHOR", "COD_SIND", "COD_NETO"})
        c.push_back(sm(n));
    return c;
}

// General tables: countries, the political division, identity documents, companies, cost centres,
// programs, the process logs and the numbering of tables.
std::vector<TableDef> generalTables() {
    // Each entry is name, columns, primary key, indexes; a final empty pair of braces means no
    // secondary index. GN_DLOGE has an empty key because its identity column RMT_ERRO is the key,
    // and an index to find a log's rows by company, number and thread. In GN_DIVIP all four codes
    // are in the key, so a department is stored as a row whose lower codes are 0, which is how the
    // service looks it up.
    return {
        withAudit(
            {"GN_PAISE",
             {sm("COD_PAIS", R), vc("NOM_PAIS", 40, R), vc("ABR_PAIS", 8), in("IND_PAIS"), sm("COD_MONE")},
             {"COD_PAIS"},
             {}}),
        {"GN_DIVIP",
         {sm("COD_PAIS", R), sm("COD_DPTO", R), sm("COD_MPIO", R), sm("COD_LOCA", R), vc("NOM_MPIO", 30, R)},
         {"COD_PAIS", "COD_DPTO", "COD_MPIO", "COD_LOCA"},
         {}},
        {"GN_PAPAI", {sm("COD_INTE", R), sm("IDE_NDIG"), vc("NOM_DOCU", 20)}, {"COD_INTE"}, {}},
        withAudit({"GN_EMPRE",
                   {sm("COD_EMPR", R), ch("INI_EMPR", 10, R), ch("NOM_EMPR", 80, R), bl("BMP_REPO"),
                    fl("NIT_EMPR", R), sm("PAI_EMPR")},
                   {"COD_EMPR"},
                   {}}),
        {"GN_CCOST",
         {sm("COD_EMPR", R), sm("COD_CCOS", R), vc("NOM_CCOS", 40, R)},
         {"COD_EMPR", "COD_CCOS"},
         {}},
        {"GN_PROGR", {ch("COD_PROG", 8, R), vc("NOM_PROG", 80)}, {"COD_PROG"}, {}},
        {"GN_LOGPR",
         processColumns("RMT_LOGP", {ts("FEC_INIC"), ts("FEC_FINA")}),
         {"COD_EMPR", "RMT_LOGP", "COD_USUA", "COD_PROG"},
         {}},
        {"GN_DLOGE",
         processColumns("RMT_LOGP", {id("RMT_ERRO"), in("RMT_THRD", R), tx("TXT_ERRO")}),
         {},
         {{"GN_DLOGE_LOG", {"COD_EMPR", "RMT_LOGP", "RMT_THRD"}}}},
        {"GN_DLOGF",
         processColumns("RMT_LOGP", {in("RMT_FLAG", R), vc("TXT_FLAG", 1024)}),
         {"COD_EMPR", "RMT_FLAG"},
         {}},
        // Exactly these three columns in this order: rows are inserted without a column list.
        {"GN_CORMT",
         {sm("COD_EMPR", R), vc("NOM_TABL", 30, R), in("RMT_MAXI")},
         {"COD_EMPR", "NOM_TABL"},
         {}},
        {"GN_RGPRO",
         processColumns("RMT_IPRO", {vc("EST_PROC", 1)}),
         {"COD_EMPR", "RMT_IPRO", "COD_USUA", "COD_PROG"},
         {}},
    };
}

// Employees, positions and categories.
std::vector<TableDef> personnelTables() {
    // The employee code is a Float column in these tables and in the contract tables, so the two
    // sides compare without conversion. AC_PLANT is keyed by company and employee, which allows
    // one category per employee.
    return {
        {"BI_EMPLE",
         {sm("COD_EMPR", R), fl("COD_EMPL", R), vc("NOM_EMPL", 40, R), vc("APE_EMPL", 40, R),
          vc("COD_INTE", 20)},
         {"COD_EMPR", "COD_EMPL"},
         {}},
        {"BI_CARGO",
         {sm("COD_EMPR", R), ch("COD_CARG", 6, R), vc("NOM_CARG", 40, R)},
         {"COD_EMPR", "COD_CARG"},
         {}},
        {"AC_TIPCA",
         {sm("COD_EMPR", R), vc("TIP_CARG", 40, R), vc("NOM_TIPC", 60)},
         {"COD_EMPR", "TIP_CARG"},
         {}},
        {"AC_PLANT",
         {sm("COD_EMPR", R), fl("COD_EMPL", R), vc("TIP_CARG", 40, R)},
         {"COD_EMPR", "COD_EMPL"},
         {}},
    };
}

// Payroll master data.
std::vector<TableDef> payrollMasterTables() {
    // Each key starts with the company, so companies can reuse the same codes. Where COD_EMPR is
    // the whole key (NM_PARCO, NM_PAREN, NM_PCESA) the table holds one parameter row per company.
    return {
        {"NM_TNOMI",
         {sm("COD_EMPR", R), sm("COD_TNOM", R), vc("NOM_TNOM", 40, R)},
         {"COD_EMPR", "COD_TNOM"},
         {}},
        {"NM_PARES",
         {sm("COD_EMPR", R), sm("COD_PARE", R), vc("NOM_PARE", 40, R), ch("DIA_TOMA", 1)},
         {"COD_EMPR", "COD_PARE"},
         {}},
        {"NM_GPROT",
         {sm("COD_EMPR", R), sm("COD_GPRO", R), vc("NOM_GPRO", 40, R), sm("COD_PARE")},
         {"COD_EMPR", "COD_GPRO"},
         {}},
        withAudit({"NM_CONCE",
                   {sm("COD_EMPR", R), sm("COD_CONC", R), ch("NOM_CONC", 40, R), ch("TIP_CONC", 1, R),
                    ch("MAN_BASE", 1), ch("AFE_DIAN", 1), ch("INT_CONT", 1)},
                   {"COD_EMPR", "COD_CONC"},
                   {}}),
        {"NM_PARCO", parcoColumns(), {"COD_EMPR"}, {}},
        {"NM_PAREN",
         {sm("COD_EMPR", R), sm("COD_SUEL"), sm("DIA_NOMI"), fl("SAL_MINI"), ch("TIP_MONE", 3)},
         {"COD_EMPR"},
         {}},
        {"NM_PCESA", {sm("COD_EMPR", R), sm("PRO_TARD"), sm("PRO_CESA"), sm("PRO_PRIM")}, {"COD_EMPR"}, {}},
        {"NM_TPROT",
         {sm("COD_EMPR", R), sm("COD_PROT", R), vc("NOM_PROT", 40, R), fl("POR_BASE")},
         {"COD_EMPR", "COD_PROT"},
         {}},
        {"NM_PROTO",
         {sm("COD_EMPR", R), sm("COD_PROT", R), sm("COD_CONC", R), fl("POR_PROM")},
         {"COD_EMPR", "COD_PROT", "COD_CONC"},
         {}},
        {"NM_NCRCC",
         {sm("COD_EMPR", R), sm("COD_CONC", R), ch("TIP_CONT", 1, R), ch("CAM_RELA", 1, R),
          vc("COD_CUEN", 30), vc("COD_CTRP", 30)},
         {"COD_EMPR", "COD_CONC", "TIP_CONT", "CAM_RELA"},
         {}},
        {"NM_ENTID",
         {sm("COD_EMPR", R), ch("TIP_ENTI", 3, R), sm("COD_ENTI", R), sm("COD_SUCU", R),
          vc("NOM_ENTI", 40, R), fl("NIT_ENTI")},
         {"COD_EMPR", "TIP_ENTI", "COD_ENTI", "COD_SUCU"},
         {}},
        {"NM_BEPRO",
         {sm("COD_EMPR", R), sm("COD_PROV", R), vc("NOM_PROV", 40, R), ch("IND_PROV", 1), ch("TIP_PROV", 1),
          sm("COD_PROT"), sm("COD_PROI"), fl("POR_PROV"), sm("COD_CONC"), ch("TIP_BENE", 1),
          ch("TIP_PAGO", 3), fl("NIT_BENE"), fl("POR_PROI"), ch("GRA_BASE", 1), ch("PRO_VALN", 1)},
         {"COD_EMPR", "COD_PROV"},
         {}},
    };
}

// Contracts and their histories.
std::vector<TableDef> contractTables() {
    // What follows the contract in a key decides how many rows a contract may have. NM_HSUEL adds
    // the date, so salaries of different dates stand side by side. NM_CUENT adds the entity type
    // alone, so a contract has one current account per type, and NM_HCUEN adds the movement date
    // to keep the earlier ones.
    return {
        {"NM_CONTR",
         contractColumns({ch("COD_CARG", 6), ch("TIP_SALA", 1), sm("COD_TNOM"),    sm("COD_CENP"),
                          sm("COD_CCOS"),    in("RMT_NIVE"),    sm("COD_GPRO"),    sm("COD_ARBO"),
                          ch("IDE_ARBO", 2), in("COD_NIV1"),    in("COD_NIV2"),    in("COD_NIV3"),
                          in("COD_NIV4"),    in("COD_NIV5"),    in("COD_NIV6"),    in("COD_NIV7"),
                          ts("FEC_INGR"),    ts("FEC_RETI"),    ch("FOR_PAGO", 1), ch("IND_ACTI", 1)}),
         contractKey(),
         {}},
        {"NM_HSUEL",
         contractColumns({ts("FEC_NOVE", R), fl("SUE_BASI"), fl("CON_FIJ1"), fl("CON_FIJ2"), fl("CON_FIJ3")}),
         contractKey({"FEC_NOVE"}),
         {}},
        {"NM_CUENT",
         contractColumns({ch("TIP_ENTI", 3, R), sm("COD_ENTI", R), ch("NRO_CUEN", 20), ch("TIP_MONE", 3)}),
         contractKey({"TIP_ENTI"}),
         {}},
        {"NM_HCUEN",
         contractColumns({ch("TIP_ENTI", 3, R), ts("FEC_MOVI", R), sm("COD_ENTI", R), ch("NRO_CUEN", 20)}),
         contractKey({"TIP_ENTI", "FEC_MOVI"}),
         {}},
        {"NM_CESAN",
         contractColumns({ts("FEC_CESA", R), fl("BAS_LIQU"), fl("VAL_CESA"), fl("DIA_NOTR"), fl("NUM_DIAS")}),
         contractKey({"FEC_CESA"}),
         {}},
        {"NM_PRIMA",
         contractColumns({ts("FEC_PAGO", R), fl("BAS_LIQU"), fl("VAL_PRIM"), fl("DIA_NOTR"), fl("NUM_DIAS")}),
         contractKey({"FEC_PAGO"}),
         {}},
        {"NM_BASES",
         contractColumns(
             {ch("PRO_CESO", 1, R), ts("FEC_LIQU", R), sm("CON_LIQU", R), sm("COD_CONC", R), fl("VAL_BASE")}),
         contractKey({"PRO_CESO", "FEC_LIQU", "CON_LIQU", "COD_CONC"}),
         {}},
        {"NM_DIASN",
         contractColumns({in("RMT_DIAS", R), sm("COD_CONC", R), ts("FEC_DESD", R), ts("FEC_HAST", R),
                          fl("NUM_DIAS"), ch("UNI_AUSE", 1)}),
         contractKey({"RMT_DIAS"}),
         {}},
    };
}

// Payroll values, provisions. The date index also holds the contract, so that the statements that
// count or list the contracts paid between dates read the index alone; the contract index holds
// the date, so that a contract's values between dates (also for every contract of a company in
// turn) are read without the contract's other months.
std::vector<TableDef> payrollValueTables() {
    // Both tables have the same columns, key and index columns, but the index names carry the
    // table's name: index names share one namespace per schema, so a repeated name would make
    // CREATE INDEX fail.
    return {
        {"NM_PRENO",
         payrollValueColumns(),
         contractKey({"COD_CONC", "FEC_ACUM", "TIP_NOMI", "SEC_CONC"}),
         {{"NM_PRENO_FECHA", {"COD_EMPR", "FEC_ACUM", "COD_EMPL", "NRO_CONT"}},
          {"NM_PRENO_CONTRATO", {"COD_EMPR", "COD_EMPL", "NRO_CONT", "FEC_ACUM"}}}},
        {"NM_ACUMU",
         payrollValueColumns(),
         contractKey({"COD_CONC", "FEC_ACUM", "TIP_NOMI", "SEC_CONC"}),
         {{"NM_ACUMU_FECHA", {"COD_EMPR", "FEC_ACUM", "COD_EMPL", "NRO_CONT"}},
          {"NM_ACUMU_CONTRATO", {"COD_EMPR", "COD_EMPL", "NRO_CONT", "FEC_ACUM"}}}},
        {"NM_PROPA",
         contractColumns({sm("COD_PROV", R), ts("FEC_LIQU", R), fl("VAL_LIQU"), ch("IND_PROV", 1),
                          ch("ACT_USUA", 8), ts("ACT_HORA"), ch("ACT_ESTA", 1)}),
         contractKey({"COD_PROV", "FEC_LIQU"}),
         {{"NM_PROPA_FECHA", {"COD_EMPR", "FEC_LIQU"}}}},
    };
}

// The server's own tables: users, the companies each may use, the forms' texts, program exits and
// sessions.
std::vector<TableDef> serverTables() {
    // The widths are tied to what the service stores. HAS_SESI holds the 64 hex digits of
    // SessionDigest, PER_SESI the permission string that Login cuts to 40 characters, and COD_EMPR
    // is nullable because a session may have no company yet.
    return {
        {"GN_USUAR",
         {vc("COD_USUA", 30, R), vc("NOM_USUA", 80), vc("HAS_CLAV", 255, R), ch("TIP_USUA", 1, R),
          vc("PER_USUA", 30, R), ch("IND_BLOQ", 1, R), vc("MEN_BLOQ", 200)},
         {"COD_USUA"},
         {}},
        {"GN_UEMPR", {vc("COD_USUA", 30, R), sm("COD_EMPR", R)}, {"COD_USUA", "COD_EMPR"}, {}},
        // Texts of the forms in the user's language, read when the company changes; the demo has none.
        {"GN_TRADU",
         {sm("COD_EMPR", R), ch("COD_PROG", 8, R), vc("NOM_FORM", 40, R), vc("NOM_COMP", 40, R),
          vc("TXT_TRAD", 255)},
         {"COD_EMPR", "COD_PROG", "NOM_FORM", "NOM_COMP"},
         {}},
        {"GN_SALPR",
         {id("RMT_SALI"), vc("COD_USUA", 30, R), ch("COD_PROG", 8, R), sm("COD_EMPR"), ts("FEC_SALI", R)},
         {},
         {}},
        // The sessions of the application server: a digest of each session's token (never the token),
        // the user, user type, permission string and current company, whether the program may be used,
        // and when the session ends.
        {"GN_SESIO",
         {vc("HAS_SESI", 64, R), vc("COD_USUA", 30, R), ch("TIP_USUA", 1, R), vc("PER_SESI", 40, R),
          sm("COD_EMPR"), ch("IND_PERM", 1, R), vc("COD_PROG", 8), ts("FEC_CREA", R), ts("FEC_VENC", R)},
         {"HAS_SESI"},
         {}},
    };
}

// Every table, in creation order.
std::vector<TableDef> buildTables() {
    // The order of the parts is the order in which the CREATE TABLE statements are later emitted.
    std::vector<TableDef> t;
    // The braces form a list of function pointers of one type. Each call returns a temporary
    // vector that lives until the inner loop ends, so its tables can be moved out instead of
    // copied.
    for (auto part : {generalTables, personnelTables, payrollMasterTables, contractTables, payrollValueTables,
                      serverTables})
        for (TableDef& table : part())
            t.push_back(std::move(table));
    return t;
}

} // namespace

// Scans the columns in order and returns a pointer into this table's own vector: it stays valid
// while the table lives and its columns are not changed. An unknown name gives nullptr.
const ColumnDef* TableDef::findColumn(std::string_view column) const {
    for (const auto& c : columns)
        if (rtl::SameText(c.name, column)) return &c;
    return nullptr;
}

const std::vector<TableDef>& SchemaTables() {
    // A function-local static is built once, even when several threads make the first call
    // together. The list is const afterwards, so it can be read without a lock.
    static const std::vector<TableDef> tables = buildTables();
    return tables;
}

// The pointer refers to the shared static list, so the caller must not delete it and may keep it.
// A caller that dereferences the result directly relies on the name being in the list.
const TableDef* FindTable(std::string_view name) {
    for (const auto& t : SchemaTables())
        if (rtl::SameText(t.name, name)) return &t;
    return nullptr;
}

namespace {

// Gives an empty string for a table without a key list, so both callers test primaryKey before
// they write a PRIMARY KEY clause.
std::string keyColumns(const TableDef& table) {
    std::string s;
    // The separator goes before each name but the first, so {"COD_EMPR", "COD_CONC"} becomes
    // "COD_EMPR, COD_CONC".
    for (size_t i = 0; i < table.primaryKey.size(); ++i)
        s += (i ? ", " : "") + table.primaryKey[i];
    return s;
}

} // namespace

// The text goes straight after the column name. NOT NULL is left to CreateTableSql, but the
// Identity kind brings its own key clause.
std::string ColumnTypeSql(const ColumnDef& column, Dialect dialect) {
    const bool pg = dialect == Dialect::Postgres;
    switch (column.kind) {
    case ColumnKind::SmallInt:
        return "SMALLINT";
    case ColumnKind::Integer:
        return "INTEGER";
    case ColumnKind::Float:
        return pg ? "DOUBLE PRECISION" : "FLOAT";
    case ColumnKind::Char:
        return "CHAR(" + std::to_string(column.size) + ")";
    case ColumnKind::VarChar:
        return "VARCHAR(" + std::to_string(column.size) + ")";
    case ColumnKind::Text:
        return "TEXT";
    case ColumnKind::Timestamp:
        return "TIMESTAMP";
    case ColumnKind::Blob:
        return pg ? "BYTEA" : "BLOB";
    // SQLite accepts AUTOINCREMENT only right after INTEGER PRIMARY KEY on the column itself, so
    // the key has to be inline. In PostgreSQL, BY DEFAULT lets an insert give its own number,
    // which GENERATED ALWAYS would refuse.
    case ColumnKind::Identity:
        return pg ? "INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"
                  : "INTEGER PRIMARY KEY AUTOINCREMENT";
    }
    // Reached only with a value outside the enumeration; the type is then empty.
    return {};
}

// Names are written unquoted, so PostgreSQL folds them to lower case and statements may use either
// case.
std::string CreateTableSql(const TableDef& table, Dialect dialect, bool withKey) {
    std::string s = "CREATE TABLE " + table.name + " (";
    bool first = true;
    for (const auto& c : table.columns) {
        // A comma goes before each column but the first, which leaves no trailing comma whether or
        // not a key clause follows.
        s += first ? "\n  " : ",\n  ";
        first = false;
        s += c.name + " " + ColumnTypeSql(c, dialect);
        // Identity columns carry notNull too, but their inline PRIMARY KEY already implies it.
        if (c.notNull && c.kind != ColumnKind::Identity) s += " NOT NULL";
    }
    // For NM_CONCE this adds "PRIMARY KEY (COD_EMPR, COD_CONC)". Leaving it out does not touch an
    // identity key, which is part of the column's type.
    if (withKey && !table.primaryKey.empty()) s += ",\n  PRIMARY KEY (" + keyColumns(table) + ")";
    s += "\n)";
    return s;
}

std::vector<std::string> TableStatements(Dialect dialect, bool withKeys) {
    std::vector<std::string> out;
    for (const auto& t : SchemaTables())
        out.push_back(CreateTableSql(t, dialect, withKeys));
    return out;
}

// Skips tables with an empty key list: their identity column was declared as the key when the
// table was created, and a second primary key would be refused.
std::vector<std::string> PrimaryKeyStatements() {
    std::vector<std::string> out;
    for (const auto& t : SchemaTables())
        if (!t.primaryKey.empty())
            out.push_back("ALTER TABLE " + t.name + " ADD PRIMARY KEY (" + keyColumns(t) + ")");
    return out;
}

std::vector<std::string> IndexStatements() {
    std::vector<std::string> out;
    for (const auto& t : SchemaTables())
        for (const auto& ix : t.indexes) {
            // The column order matters, since an index serves searches on its leading columns. The
            // entry of NM_PROPA gives "CREATE INDEX NM_PROPA_FECHA ON NM_PROPA (COD_EMPR,
            // FEC_LIQU)".
            std::string s = "CREATE INDEX " + ix.name + " ON " + t.name + " (";
            for (size_t i = 0; i < ix.columns.size(); ++i)
                s += (i ? ", " : "") + ix.columns[i];
            out.push_back(s + ")");
        }
    return out;
}

// TableStatements is called with its default, which puts the keys inside CREATE TABLE.
// PrimaryKeyStatements must therefore not be run after these statements.
std::vector<std::string> SchemaStatements(Dialect dialect) {
    std::vector<std::string> out = TableStatements(dialect);
    for (auto& s : IndexStatements())
        out.push_back(std::move(s));
    return out;
}

// The comparison is exact, letter case included: "PG" is accepted and "pg" raises the error.
Dialect DialectOfDriver(std::string_view driverName) {
    if (driverName == "SQLITE") return Dialect::Sqlite;
    if (driverName == "PG") return Dialect::Postgres;
    throw rtl::EDatabaseError("Motor de base de datos no soportado: " + std::string(driverName));
}

} // namespace server
