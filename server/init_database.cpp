#include "server/init_database.h"

#include <filesystem>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/sql/connection.h"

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

    bool createdFile = false;
    if (settings.engine == "SQLITE") {
        std::error_code ec;
        const fs::path file(settings.database);
        if (fs::exists(file, ec))
            throw ESettingsError("La base de datos " + settings.database +
                                 " ya existe: indique otro archivo");
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        createdFile = true;
    }
    try {
        sql::TConnection connection("InitDatabase");
        sql::ConnectionSettings target = DatabaseConnectionSettings(settings);
        target.createMissing = true; // the one place that creates a database
        connection.Connect(target);
        // Schema and data in one transaction, so a failure leaves the database as it was.
        connection.StartTransaction();
        try {
            createDemoDatabase(connection, options.demo);
            connection.Commit();
        } catch (...) {
            connection.Rollback();
            throw;
        }
        VacuumAnalyze(connection);
        connection.Disconnect();
        WriteServerSettings(settings, options.settingsPath);
    } catch (...) {
        if (createdFile) {
            std::error_code ec;
            for (const char* suffix : {"", "-journal", "-wal", "-shm"})
                fs::remove(settings.database + suffix, ec);
        }
        throw;
    }
    return settings;
}

} // namespace server
