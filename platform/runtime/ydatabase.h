#pragma once
// YDatabase: the package's database connection over sql::TConnection. Its connection parameters are
// name=value lines as the data-access layer keeps them:
//   DriverID   "SQLITE" or "PG" (any letter case)
//   Database   SQLite: the file (":memory:" for a private database); PG: a database name or a libpq
//              connection string
//   Server, Port  PG: host and port, used with a plain database name
//   User_Name, Password  PG: the database user and secret (the secret is never logged or shown)
// Setting Connected (or Open) connects with them and then runs AfterConnect.
#include <string>

#include "platform/rtl/classes.h"
#include "platform/sql/connection.h"

namespace runtime {

class YDatabase : public sql::TConnection {
public:
    explicit YDatabase(std::string name = {});

    rtl::TStringList Params;
    bool LoginPrompt = false; // no login dialog exists here; the parameters must hold what is needed
    // The package's own settings, kept for the forms that set them; this system always has them off
    // (no automatic transaction, the server's default isolation, no statement log).
    bool YTransac = false;
    int YIsolationLevel = 0;
    bool YLogSQL = false;

    // The driver in capitals: the connected one, or the DriverID parameter.
    std::string DriverName() const;
    void SetDriverName(const std::string& driverId);

    bool Connected() const { return sql::TConnection::Connected(); }
    void SetConnected(bool connected);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    // The parameters as driver settings. A missing DriverID raises EDatabaseError.
    sql::ConnectionSettings Settings() const;
};

} // namespace runtime

using runtime::YDatabase;
