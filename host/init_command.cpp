// tolvex init: creates a server database (schema and demo data) and writes the server settings that
// point at it.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "host/commands.h"
#include "host/secret.h"
#include "platform/os/paths.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "server/init_database.h"

namespace host {

namespace {

// Parsing writes straight into these fields through the references given to add_option, and
// runInit then completes them in place.
struct InitCommandOptions {
    server::InitOptions init;
    std::string demoPasswordFile;
    std::string until; // the last demo month, YYYY-MM; by default the current month
    bool force = false;
};

// Only an engine of exactly "PG" is shown with its connection string; any other is shown with its
// database path.
std::string describe(const server::ServerSettings& s) {
    return s.engine + " " + (s.engine == "PG" ? s.dsn : s.database);
}

// A month as YYYY-MM.
std::string monthText(int year, int month) {
    // The month is padded to two digits: 2027 and 3 give "2027-03", 2027 and 11 give "2027-11".
    return std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month);
}

// Returns the exit status, so that a caller can report and leave in one statement.
int fail(const std::string& message) {
    std::cerr << "tolvex init: " << message << "\n";
    return 1;
}

// Refusals that need no password come first, then the password is read, and only then are folders
// and the database created. A refused run therefore leaves the disk as it was.
int runInit(InitCommandOptions& o) {
    namespace fs = std::filesystem;
    // Declared outside the try block, before the secret is read, so that it covers every return,
    // including those of the handlers.
    const SecretGuard guard{o.init.demo.secret};
    try {
        // Settings that already name a database stay as they are unless the user asks to replace them.
        std::error_code ec;
        // Stays empty when there were no settings before; the last message relies on that.
        std::string replaced;
        if (fs::exists(o.init.settingsPath, ec)) {
            std::string current;
            try {
                current = describe(server::ReadServerSettings(o.init.settingsPath));
            } catch (const rtl::Exception&) {
                // Settings that cannot be read still count as existing: they block the command
                // without --force and are reported as replaced with it.
                current = "no legible";
            }
            if (!o.force)
                return fail("la configuración del servidor " + o.init.settingsPath + " ya existe (base " +
                            current + "); no se cambió nada. Use --force para reemplazarla");
            replaced = current;
        }
        // The demo months run from the first one through the last month asked for (by default the
        // current one, the month the form starts on).
        if (o.until.empty()) {
            int year = 0, month = 0, day = 0;
            rtl::DecodeDate(rtl::Date(), year, month, day);
            o.until = monthText(year, month);
        }
        // The option's check discards its result and does not see the default month, so the count
        // is worked out here for both cases.
        o.init.demo.months = server::DemoMonthsThrough(o.init.demo, o.until);

        std::string error;
        if (!ReadSecret(o.demoPasswordFile, o.init.demo.secret, error,
                        "Clave de los usuarios de demostración: ", "--demo-password-file"))
            return fail(error);

        // The settings are read from any folder later, so they keep the file's full path.
        if (!o.init.database.empty())
            o.init.database = fs::absolute(o.init.database).lexically_normal().string();
        o.init.replace = o.force;
        // With the error code argument, a path that cannot be examined counts as absent instead of
        // throwing. The notice for PostgreSQL below has no such test and appears whenever --force
        // is given.
        if (o.force && rtl::SameText(o.init.engine, "sqlite") && fs::exists(o.init.database, ec))
            std::cout << "init: --force: se reemplaza la base de datos " << o.init.database << "\n";
        if (o.force && rtl::SameText(o.init.engine, "pg"))
            std::cout << "init: --force: se reemplazan las tablas del programa en la base " << o.init.dsn
                      << "\n";
        // Flushed so that the replacement notice is visible before the work on the database
        // starts.
        std::cout << std::flush;
        // The folders created for the payroll database and its settings ($TOLVEX_HOME) are for their
        // owner alone.
        for (const std::string& file : {o.init.settingsPath, o.init.database}) {
            // A bare file name has an empty parent path and needs no folder; the database path is
            // itself empty when --db was not given.
            const fs::path folder = fs::path(file).parent_path();
            if (!file.empty() && !folder.empty() && !os::ForcePrivateDirectories(folder.string()))
                return fail("no se puede crear la carpeta " + folder.string());
        }
        server::ServerSettings settings = server::InitDatabase(o.init);
        std::cout << "init: base " << describe(settings) << " creada, con datos de "
                  << monthText(o.init.demo.firstYear, o.init.demo.firstMonth) << " a " << o.until << "\n";
        std::cout << "init: configuración del servidor escrita en " << o.init.settingsPath << " (base "
                  << describe(settings) << ")";
        if (!replaced.empty()) std::cout << "; reemplaza la anterior (base " << replaced << ")";
        std::cout << "\n";
        return 0;
    } catch (const rtl::Exception& e) {
        // Failures thrown inside the block, such as a month that is not accepted, end here as one
        // message and status 1.
        return fail(e.Message());
    } catch (const std::exception& e) {
        // Catches standard library failures too, such as a filesystem error from fs::absolute.
        return fail(e.what());
    }
}

} // namespace

// The options are shared with the callbacks because parsing happens after this function has
// returned; a local object would leave the bound references dangling.
void AddInitCommand(CLI::App& app, int& exitCode) {
    auto o = std::make_shared<InitCommandOptions>();
    CLI::App* cmd = app.add_subcommand(
        "init",
        "crea la base de datos de demostración y la configuración del servidor. La clave de los "
        "usuarios de demostración se lee de --demo-password-file, de TOLVEX_PASSWORD o de la terminal");
    // The list admits all-lowercase or all-uppercase names, so "Sqlite" is refused. The empty
    // description keeps the list out of the help, where the type name already shows the choices.
    cmd->add_option("--engine", o->init.engine, "motor: sqlite o pg")
        ->required()
        ->check(CLI::IsMember({"sqlite", "pg", "SQLITE", "PG"}).description(""))
        ->type_name("sqlite|pg");
    cmd->add_option("--db", o->init.database, "archivo de la base SQLite (no debe existir, salvo con --force)");
    cmd->add_option("--dsn", o->init.dsn,
                    "cadena de conexión de una base PostgreSQL vacía (sin contraseña; con --force, una que "
                    "ya tenga las tablas del programa)");
    cmd->add_option("--password-file", o->init.passwordFile,
                    "archivo con la contraseña de PostgreSQL (solo legible por su dueño)");
    cmd->add_option("--settings", o->init.settingsPath, "archivo de configuración del servidor")
        ->capture_default_str();
    cmd->add_flag("--force", o->force,
                  "reemplaza lo que ya existe: la configuración del servidor, el archivo de --db o las "
                  "tablas del programa en la base de --dsn (lo dice antes de hacerlo)");
    cmd->add_option("--seed", o->init.demo.seed, "semilla de los datos")->capture_default_str();
    cmd->add_option("--companies", o->init.demo.companies, "empresas")->capture_default_str();
    cmd->add_option("--employees", o->init.demo.employeesPerCompany, "empleados por empresa")
        ->capture_default_str();
    cmd->add_option("--until", o->until,
                    "último mes de los datos de nómina, AAAA-MM (desde 2023-01; por omisión el mes actual)")
        ->type_name("AAAA-MM")
        ->check(
            [o](const std::string& month) {
                // A validator answers with an empty text to accept the value and with a message to
                // reject it, so the exception is turned into its message here.
                try {
                    server::DemoMonthsThrough(o->init.demo, month);
                    return std::string();
                } catch (const rtl::Exception& e) {
                    return e.Message();
                }
            },
            "");
    cmd->add_option("--concepts", o->init.demo.concepts, "conceptos por empresa")->capture_default_str();
    cmd->add_option("--demo-password-file", o->demoPasswordFile,
                    "archivo con la clave de los usuarios de demostración (solo legible por su dueño)");
    // Runs during app.parse once the subcommand's options are read; the status reaches the caller
    // through the reference, which must outlive the parse.
    cmd->callback([o, &exitCode] { exitCode = runInit(*o); });
}

} // namespace host
