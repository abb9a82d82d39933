#pragma once
// The application server's database schema: one description of every table, from which the DDL of
// each engine is emitted, so the SQLite and PostgreSQL schemas cannot drift apart.
#include <string>
#include <string_view>
#include <vector>

namespace sql {
class TConnection;
}

namespace server {

enum class Dialect { Sqlite, Postgres };

enum class ColumnKind {
    SmallInt,  // 16-bit codes
    Integer,   // 32-bit numbers and counters
    Float,     // amounts, quantities, identifications stored as floats
    Char,      // fixed-width text of `size` characters
    VarChar,   // text of up to `size` characters
    Text,      // long text (memo)
    Timestamp, // date and time
    Blob,      // binary data (bitmaps)
    Identity,  // integer numbered by the database; always the table's whole primary key
};

struct ColumnDef {
    std::string name;
    ColumnKind kind;
    int size = 0;
    bool notNull = false;
};

struct IndexDef {
    std::string name;
    std::vector<std::string> columns;
};

struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;
    std::vector<std::string> primaryKey; // empty when an Identity column is the key
    std::vector<IndexDef> indexes;

    const ColumnDef* findColumn(std::string_view column) const; // case-insensitive
};

// Every table of the schema, in creation order.
const std::vector<TableDef>& SchemaTables();
// The table of that name (case-insensitive), or nullptr.
const TableDef* FindTable(std::string_view name);

// The column's type (and inline key clause for Identity) in the engine's dialect.
std::string ColumnTypeSql(const ColumnDef& column, Dialect dialect);
// `withKey` false leaves out the PRIMARY KEY clause of a table whose key is not an Identity column.
std::string CreateTableSql(const TableDef& table, Dialect dialect, bool withKey = true);
// CREATE TABLE for every table, then CREATE INDEX for every index (the same on both engines).
std::vector<std::string> TableStatements(Dialect dialect, bool withKeys = true);
// ALTER TABLE ... ADD PRIMARY KEY for the tables that TableStatements(Postgres, false) leaves without
// their key: a bulk load builds the key once, from the loaded rows (SQLite cannot add a key later).
std::vector<std::string> PrimaryKeyStatements();
std::vector<std::string> IndexStatements();
std::vector<std::string> SchemaStatements(Dialect dialect);

// The dialect of a connection by its driver name ("SQLITE" or "PG"); anything else raises
// EDatabaseError.
Dialect DialectOfDriver(std::string_view driverName);

// Creates every table and index of the schema on the connection, in one transaction.
void CreateSchema(sql::TConnection& connection);

} // namespace server
