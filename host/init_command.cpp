// tolvex init: creates a server database (schema and demo data) and writes the server settings that
// point at it.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "host/commands.h"
#include "platform/rtl/exceptions.h"
#include "server/init_database.h"

namespace host {

namespace {

struct InitCommandOptions {
    server::InitOptions init;
    std::string demoPassword = "demo";
};

int runInit(InitCommandOptions& o) {
    o.init.demo.secret = o.demoPassword;
    try {
        // The settings are read from any folder later, so they keep the file's full path.
        if (!o.init.database.empty())
            o.init.database = std::filesystem::absolute(o.init.database).lexically_normal().string();
        server::ServerSettings settings = server::InitDatabase(o.init);
        std::cout << "init: base " << settings.engine << " "
                  << (settings.engine == "PG" ? settings.dsn : settings.database) << " creada\n";
        std::cout << "init: configuración del servidor en " << o.init.settingsPath << "\n";
        return 0;
    } catch (const rtl::Exception& e) {
        std::cerr << "tolvex init: " << e.Message() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "tolvex init: " << e.what() << "\n";
    }
    return 1;
}

} // namespace

void AddInitCommand(CLI::App& app, int& exitCode) {
    auto o = std::make_shared<InitCommandOptions>();
    CLI::App* cmd = app.add_subcommand("init", "crea la base de datos de demostración y la configuración del servidor");
    cmd->add_option("--engine", o->init.engine, "motor: sqlite o pg")
        ->required()
        ->check(CLI::IsMember({"sqlite", "pg", "SQLITE", "PG"}));
    cmd->add_option("--db", o->init.database, "archivo de la base SQLite (no debe existir)");
    cmd->add_option("--dsn", o->init.dsn, "cadena de conexión de una base PostgreSQL vacía (sin contraseña)");
    cmd->add_option("--password-file", o->init.passwordFile,
                    "archivo con la contraseña de PostgreSQL (solo legible por su dueño)");
    cmd->add_option("--settings", o->init.settingsPath, "archivo de configuración del servidor")
        ->capture_default_str();
    cmd->add_option("--seed", o->init.demo.seed, "semilla de los datos")->capture_default_str();
    cmd->add_option("--companies", o->init.demo.companies, "empresas")->capture_default_str();
    cmd->add_option("--employees", o->init.demo.employeesPerCompany, "empleados por empresa")
        ->capture_default_str();
    cmd->add_option("--months", o->init.demo.months, "meses de nómina")->capture_default_str();
    cmd->add_option("--concepts", o->init.demo.concepts, "conceptos por empresa")->capture_default_str();
    cmd->add_option("--demo-password", o->demoPassword, "clave de los usuarios de demostración");
    cmd->callback([o, &exitCode] { exitCode = runInit(*o); });
}

} // namespace host
