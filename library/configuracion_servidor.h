#pragma once
// The server settings as the general library's own connection reads them: $TOLVEX_HOME/server.json,
// written by "tolvex init".
//
//   {"engine": "SQLITE", "database": "/path/file.db"}
//   {"engine": "PG", "dsn": "host=... dbname=...", "passwordFile": "/path/secret"}
//
// A database password never stands in the file: it comes from "passwordFile" (a file only its owner
// may read) or, without one, from the environment variable TOLVEX_DB_PASSWORD. Other keys are ignored.
#include <string>

#include "platform/rtl/exceptions.h"
#include "platform/runtime/ydatabase.h"

namespace gnlibre {

using rtl::Exception;
RTL_DECLARE_EXCEPTION(EConfiguracionServidor, Exception)

struct ConfiguracionServidor {
    std::string engine;       // "SQLITE" or "PG", in capitals
    std::string database;     // SQLITE: the database file
    std::string dsn;          // PG: libpq connection string, without a password
    std::string passwordFile; // PG: optional file with the password
};

// TolvexHome()/server.json.
std::string RutaConfiguracionServidor();

// Reads and checks the file; a missing file, bad JSON, an unknown engine, a missing path or connection
// string, or a password in the file raise EConfiguracionServidor naming the file.
ConfiguracionServidor LeerConfiguracionServidor(const std::string& ruta);

// The connection's parameters from the settings: DriverID, and Database (the SQLite file or the
// connection string). The password is not among them: see ClaveBaseDatos.
void AsignarParametros(const ConfiguracionServidor& configuracion, YDatabase& conexion);

// The password for a PG connection ("" when none is configured). A password file that others may read,
// or that cannot be read, raises EConfiguracionServidor.
std::string ClaveBaseDatos(const ConfiguracionServidor& configuracion);

} // namespace gnlibre
