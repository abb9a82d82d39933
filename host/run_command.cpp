// tolvex run: reads the session's options and its secret, then runs the session in the session
// library, loaded only here: the forms, the screen and the program are no part of the other commands.
#include <CLI/CLI.hpp>
#include <dlfcn.h>

#include <iostream>
#include <memory>

#include "host/commands.h"
#include "host/run_options.h"
#include "host/secret.h"
#include "platform/os/library.h"
#include "server/settings.h"

namespace host {

namespace {

int runSession(const RunOptions& o) {
    std::string secret, error;
    const SecretGuard guard{secret};
    if (!ReadSecret(o.passwordFile, secret, error)) {
        std::cerr << "tolvex: " << error << "\n";
        return kNotStarted;
    }
    // Loaded from the command's own folder by its full path: a bare name would be looked up in the run
    // path of whoever calls dlopen, which is not this command when a sanitizer's runtime intercepts it.
    const std::string path = os::ExecutableFolder() + "/" + TOLVEX_SESSION_LIBRARY;
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = library ? ::dlsym(library, kRunSessionEntry) : nullptr;
    if (!entry) {
        const char* why = ::dlerror();
        std::cerr << "tolvex: no se puede cargar la librería de sesiones " << path << ": "
                  << (why ? why : "sin la entrada de la sesión") << "\n";
        return kNotStarted;
    }
    return reinterpret_cast<RunSessionFunc>(entry)(o, secret);
}

} // namespace

void AddRunCommand(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<RunOptions>();
    options->settings = server::DefaultSettingsPath();
    CLI::App* cmd = app.add_subcommand(
        "run", "abre un programa en una ventana (o ejecuta un guion de acciones sin pantalla) y lo cierra");
    cmd->footer("Estado de salida:\n"
                "  0  la sesión terminó sin errores\n"
                "  1  falló una acción del guion (o la apertura o el cierre del programa)\n"
                "  2  la sesión no pudo empezar (opciones, contraseña, configuración, base de datos,\n"
                "     programa)\n"
                "  3  el programa mostró un error o rechazó la sesión (acceso rechazado, orden\n"
                "     rechazada, fecha inválida, archivo que no se pudo escribir)");
    cmd->add_option("--program", options->program,
                    "la librería del programa (por omisión CQelvan.yarq junto a tolvex)");
    cmd->add_option("--protocol", options->protocol, "protocolo de la sesión (DCOM u otro)")
        ->capture_default_str();
    cmd->add_option("--login1", options->login1, "primer valor de conexión");
    cmd->add_option("--server", options->server,
                    "servidor de aplicaciones (HOST:PUERTO: el de la red; si no, el de este proceso)")
        ->capture_default_str();
    cmd->add_option("--server-ca", options->serverCa,
                    "certificado (PEM) con el que se comprueba el servidor de la red (TLS)");
    cmd->add_option("--user", options->user, "código del usuario");
    cmd->add_option("--permissions", options->permissions,
                    "cadena de permisos (empresa, tipo de usuario, opciones)");
    cmd->add_option("--filter", options->filter, "texto de filtro");
    cmd->add_option("--version-text", options->version, "versión y fecha de versión separadas por \";\"");
    cmd->add_option("--script", options->script,
                    "guion de acciones; sin --screen se ejecuta sin pantalla (por omisión, la entrada "
                    "estándar cuando no hay pantalla o llega por una tubería)");
    cmd->add_flag("--screen", options->screen,
                  "muestra el formulario en una ventana (con --script, el guion se reproduce en ella)");
    cmd->add_flag("--no-screen", options->noScreen, "sin ventana: las acciones llegan por guion");
    cmd->add_option("--screenshots", options->screenshots,
                    "en pantalla, tras el guion guarda DIR/form.png, DIR/form-wide.png (1280x900), "
                    "DIR/preview.png si hay una presentación preliminar abierta, DIR/selection.png "
                    "y DIR/calendar.png, y cierra");
    cmd->add_option("--out", options->out, "carpeta de salida")->capture_default_str();
    cmd->add_option(
        "--password-file", options->passwordFile,
        "archivo con la contraseña (solo legible por su dueño); si no, TOLVEX_PASSWORD o la terminal");
    cmd->add_option("--handover", options->handover, "texto de traspaso pendiente para el programa");
    cmd->add_option("--settings", options->settings, "configuración del servidor de aplicaciones")
        ->capture_default_str();
    cmd->callback([options, &exitCode] { exitCode = runSession(*options); });
}

} // namespace host
