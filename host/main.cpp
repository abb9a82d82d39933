// tolvex: the stand-in for the product's menu application.
#include <CLI/CLI.hpp>

#include "host/commands.h"

int main(int argc, char** argv) {
    CLI::App app{"tolvex: abre y maneja los programas de reporte"};
    app.set_version_flag("--version", std::string("tolvex ") + TOLVEX_VERSION);
    app.require_subcommand(1);
    int exitCode = 0;
    host::AddInitCommand(app, exitCode);
    host::AddRunCommand(app, exitCode);
    host::AddServerCommand(app, exitCode);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    return exitCode;
}
