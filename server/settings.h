#pragma once
// The application server's settings: $TOLVEX_HOME/server.json (TOLVEX_HOME defaults to ~/.tolvex).
//
//   {"engine": "SQLITE", "database": "/path/file.db"}
//   {"engine": "PG", "dsn": "host=... dbname=...", "passwordFile": "/path/secret"}
//
// Optional: "classGuids": ["{...}", ...], further class GUIDs under which the server answers besides
// its program IDs; "tlsCertificate" and "tlsKey", PEM files with which `tolvex server` speaks TLS;
// "statementTimeoutSeconds", the longest a provider's statement may run (120 by default);
// "sessionIdleMinutes", how long a session lasts without a call (60 by default, a fraction allowed);
// "statementMaxMegabytes", the most data that one provider's statement may send (1024 by default).
// A database password never stands in the file: it is read from "passwordFile"
// (a file that only its owner may read, mode 0600) or, without one, from the environment variable
// TOLVEX_DB_PASSWORD. A "password" key, or a connection string with a password in it, is refused.
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/sql/connection.h"

namespace server {

// A missing or unusable setting.
class ESettingsError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const override { return "ESettingsError"; }
    bool InheritsFrom(const std::string& className) const override {
        return className == "ESettingsError" || rtl::Exception::InheritsFrom(className);
    }
};

struct ServerSettings {
    std::string engine;       // "SQLITE" or "PG" (kept in capitals)
    std::string database;     // SQLITE: the database file
    std::string dsn;          // PG: a libpq connection string without a password
    std::string passwordFile; // PG: optional file holding the password
    std::vector<std::string> classGuids;
    // The network server: a PEM certificate and its private key; with both, it speaks TLS.
    std::string tlsCertificate;
    std::string tlsKey;
    // The longest a provider's statement may run before the server cancels it.
    int statementTimeoutSeconds = 120;
    // How long a session lasts without a call before the server ends it.
    double sessionIdleMinutes = 60;
    // The most data (megabytes of rows as they travel) that one provider's statement may send.
    int statementMaxMegabytes = 1024;
};

// os::TolvexHome()/server.json.
std::string DefaultSettingsPath();

// Reads and checks the settings; a missing file, bad JSON or a bad value raises ESettingsError with
// a Spanish message naming the file. The one reader of the file: the server, the host and the
// general library's own connection read it here.
ServerSettings ReadServerSettings(const std::string& path = DefaultSettingsPath());
// Writes the settings (creating the folder), through a temporary file renamed into place.
void WriteServerSettings(const ServerSettings& settings, const std::string& path = DefaultSettingsPath());
// Checks what ReadServerSettings checks; raises ESettingsError.
void ValidateServerSettings(const ServerSettings& settings);

// The password in a file that only its owner may read (no access for group or others); the first
// line, without its line end. Raises ESettingsError otherwise.
std::string ReadPasswordFile(const std::string& path);

// The database connection that the settings name, with the password resolved (file or environment).
// A SQLite file that does not exist is not created: connecting reports that it was not found.
sql::ConnectionSettings DatabaseConnectionSettings(const ServerSettings& settings);

} // namespace server
