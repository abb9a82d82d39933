#pragma once
// Creating a server database for `tolvex init`: the schema, the demo data and the server settings
// that point at it.
#include <string>

#include "server/demo_data.h"
#include "server/settings.h"

namespace server {

struct InitOptions {
    std::string engine;       // "sqlite" or "pg" (letter case ignored)
    std::string database;     // sqlite: the database file to create (it must not exist yet)
    std::string dsn;          // pg: the connection string of an empty database (no password in it)
    std::string passwordFile; // pg: optional file with the password (mode 0600), kept in the settings
    // Seed, sizes and the demo users' secret (DemoOptions::secret, given by the caller).
    DemoOptions demo;
    std::string settingsPath = DefaultSettingsPath();
    // Replace a database that is there: a SQLite file is rebuilt beside it and then put in its place;
    // on PostgreSQL the program's tables are dropped in the load's transaction.
    bool replace = false;
};

// Creates the schema and the demo data, then writes the settings for that database; returns them.
// A failure raises (ESettingsError, EConvertError or EDatabaseError with a Spanish message); a SQLite
// file created by a failed run is removed, a database being replaced stays as it was, and the
// settings are not written.
ServerSettings InitDatabase(const InitOptions& options);

// What switching a database to a write-ahead log came to.
enum class WriteAheadLog {
    On,          // the database keeps one (PostgreSQL: always)
    Busy,        // another connection was reading or writing it: it keeps its journal for now
    Unavailable, // it cannot keep one (read-only media, a database in memory): it is read as it is
};

// SQLite: the database's journal becomes a write-ahead log (kept in the file), so that readers never
// wait for a writer nor a writer for readers. The switch needs the database to itself for a moment:
// it is tried once, without waiting, so that no reader of another program is held up by it. Nothing
// fails; the answer says what came of it. PostgreSQL: nothing to do.
WriteAheadLog UseWriteAheadLog(sql::TConnection& connection);

} // namespace server
