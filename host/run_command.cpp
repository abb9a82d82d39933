// tolvex run: reads the session's options and its secret, then runs the session in the session
// library, loaded only here: the forms, the screen and the program are no part of the other commands.
#include <CLI/CLI.hpp>
#include <dlfcn.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <sys/stat.h>

#include "host/commands.h"
#include "host/run_options.h"
#include "host/secret.h"
#include "platform/os/library.h"
#include "platform/os/paths.h"
#include "platform/rtl/sysutils.h"
#include "server/settings.h"

namespace host {

namespace {

// HOST:PORT: a host name or address (an IPv6 address in brackets) and a port from 1 to 65535.
bool isHostAndPort(const std::string& s) {
    const size_t colon = s.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string host = s.substr(0, colon), port = s.substr(colon + 1);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    if (const long n = std::stol(port); n < 1 || n > 65535) return false;
    if (host.front() == '[') return host.size() > 2 && host.back() == ']';
    return host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_") ==
           std::string::npos;
}

// A SQLite database file starts with this header; an empty file is no database yet.
std::string sqliteFileProblem(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char header[16] = {};
    in.read(header, sizeof header);
    if (in.gcount() == 0)
        return "la base de datos " + path + " está vacía: no tiene las tablas del programa (créela con tolvex init)";
    if (in.gcount() < static_cast<std::streamsize>(sizeof header) ||
        std::string(header, sizeof header) != std::string("SQLite format 3\0", 16))
        return "el archivo " + path + " no es una base de datos SQLite (créela con tolvex init)";
    return {};
}

// What keeps the session from starting before anything is asked or loaded: a --server that is not
// HOST:PORT; without one, settings that are not there or name a SQLite file that is missing, empty
// or not a database; a script that is a folder. "" when nothing does.
std::string startProblem(const RunOptions& o) {
    if (o.serverGiven && !isHostAndPort(o.server))
        return "--server debe nombrar HOST:PUERTO (por ejemplo 127.0.0.1:7311), no \"" + o.server + "\"";
    if (!o.serverGiven) {
        if (!os::FileExists(o.settings))
            return "No hay configuración del servidor de aplicaciones en " + o.settings + ": créela con tolvex init";
        try {
            const server::ServerSettings settings = server::ReadServerSettings(o.settings);
            if (rtl::SameText(rtl::Trim(settings.engine), "SQLITE")) {
                if (!os::FileExists(settings.database))
                    return "no se encontró la base de datos " + settings.database + " que nombra " + o.settings +
                           " (se crea con tolvex init)";
                if (std::string problem = sqliteFileProblem(settings.database); !problem.empty()) return problem;
            }
        } catch (const rtl::Exception& e) {
            return e.Message();
        }
    }
    struct stat st {};
    if (!o.script.empty() && ::stat(o.script.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return "el guion " + o.script + " es una carpeta: nombre un archivo de acciones";
    return {};
}

int runSession(const RunOptions& o) {
    if (const std::string problem = startProblem(o); !problem.empty()) {
        std::cerr << "tolvex: " << problem << "\n";
        return kNotStarted;
    }
    std::string secret, error;
    const SecretGuard guard{secret};
    if (!ReadSecret(o.passwordFile, secret, error, "Contraseña: ", "--password-file")) {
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
                "  1  falló una acción del guion (o el cierre del programa)\n"
                "  2  la sesión no pudo empezar (opciones, contraseña, configuración, base de datos,\n"
                "     programa que no se pudo cargar o abrir)\n"
                "  3  el programa mostró un error o rechazó la sesión (acceso o empresa rechazados,\n"
                "     orden rechazada, fecha inválida, base bloqueada o perdida, archivo que no se\n"
                "     pudo escribir); tras un error al abrir no se ejecuta ninguna acción del guion\n"
                "  130  interrumpida con Ctrl+C mientras trabajaba una acción (en la línea de órdenes\n"
                "     Ctrl+C solo borra la línea)");
    cmd->add_option("--program", options->program,
                    "la librería del programa (por omisión CQelvan.yarq junto a tolvex)");
    cmd->add_option("--protocol", options->protocol, "protocolo de la sesión (DCOM u otro)")
        ->capture_default_str();
    cmd->add_option("--login1", options->login1, "primer valor de conexión");
    cmd->add_option("--server", options->server,
                    "servidor de aplicaciones de la red, HOST:PUERTO (sin esta opción, el servidor corre en "
                    "este proceso sobre la base de --settings)");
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
    cmd->callback([options, cmd, &exitCode] {
        options->serverGiven = cmd->count("--server") > 0;
        exitCode = runSession(*options);
    });
}

} // namespace host
