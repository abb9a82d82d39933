#include "server/init_database.h"

#include <filesystem>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/sql/connection.h"
#include "server/schema.h"

namespace server {

ServerSettings InitDatabase(const InitOptions& options) {
    namespace fs = std::filesystem;
    ServerSettings settings;
    settings.engine = rtl::UpperCase(rtl::Trim(options.engine));
    if (settings.engine == "SQLITE") {
        settings.database = options.database;
    } else if (settings.engine == "PG") {
        settings.dsn = options.dsn;
        settings.passwordFile = options.passwordFile;
    } else {
        throw ESettingsError("Motor de base de datos desconocido \"" + options.engine +
                             "\": use sqlite o pg");
    }
    ValidateServerSettings(settings);
    if (options.demo.secret.empty())
        throw rtl::EConvertError("La clave de los usuarios de demostración no puede estar vacía");

    // The SQLite file being written: the database's own name, or a new file beside an existing one
    // that replaces it only once it is complete.
    std::string building = settings.database;
    bool createdFile = false;
    if (settings.engine == "SQLITE") {
        std::error_code ec;
        const fs::path file(settings.database);
        if (fs::exists(file, ec)) {
            if (!options.replace)
                throw ESettingsError("La base de datos " + settings.database +
                                     " ya existe: indique otro archivo o use --force para reemplazarla");
            building = settings.database + ".nueva";
            for (const char* suffix : {"", "-journal", "-wal", "-shm"})
                fs::remove(building + suffix, ec);
        }
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        createdFile = true;
    }
    try {
        sql::TConnection connection("InitDatabase");
        ServerSettings written = settings;
        written.database = building;
        sql::ConnectionSettings target = DatabaseConnectionSettings(written);
        target.createMissing = true; // the one place that creates a database
        connection.Connect(target);
        // Schema and data in one transaction, so a failure leaves the database as it was.
        connection.StartTransaction();
        try {
            if (options.replace && settings.engine == "PG") {
                for (const TableDef& table : SchemaTables())
                    connection.ExecSQL("DROP TABLE IF EXISTS " + std::string(table.name) + " CASCADE");
                // The readers' grants were on the dropped tables: the server's next start makes them
                // again when its session function is gone.
                connection.ExecSQL("DROP FUNCTION IF EXISTS EMPRESA_SESION()");
            }
            createDemoDatabase(connection, options.demo);
            connection.Commit();
        } catch (...) {
            connection.Rollback();
            throw;
        }
        VacuumAnalyze(connection);
        UseWriteAheadLog(connection);
        connection.Disconnect();
        if (building != settings.database) {
            // The old database's journals would be read as the new one's: they go first.
            std::error_code ec;
            for (const char* suffix : {"-journal", "-wal", "-shm"})
                fs::remove(settings.database + suffix, ec);
            fs::rename(building, settings.database);
        }
        WriteServerSettings(settings, options.settingsPath);
    } catch (...) {
        if (createdFile) {
            std::error_code ec;
            for (const char* suffix : {"", "-journal", "-wal", "-shm"})
                fs::remove(building + suffix, ec);
        }
        throw;
    }
    return settings;
}

WriteAheadLog UseWriteAheadLog(sql::TConnection& connection) {
    if (connection.DriverName() != "SQLITE") return WriteAheadLog::On;
    // On a connection of its own that does not wait for the lock: while the switch waited for the
    // other connections to end, it would hold off their new readers too.
    try {
        const auto rows = connection.OpenAnother(0)->Query("PRAGMA journal_mode = WAL").rows;
        return !rows.empty() && rtl::SameText(rtl::VarToStr(rows[0].at(0)), "wal") ? WriteAheadLog::On
                                                                                : WriteAheadLog::Unavailable;
    } catch (const rtl::EDatabaseError& e) {
        return e.Message().rfind(sql::kDatabaseLocked, 0) == 0 ? WriteAheadLog::Busy : WriteAheadLog::Unavailable;
    }
}

} // namespace server
