// tolvex run: loads a program library, opens it with the session's values, performs a script of user
// actions on its form and closes it.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "host/commands.h"
#include "host/host_abi.h"
#include "host/secret.h"
#include "host/session.h"
#include "platform/os/library.h"
#include "platform/os/paths.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"
#include "platform/runtime/app_server.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/handover.h"
#include "server/app_server.h"
#include "server/network.h"
#include "server/settings.h"

namespace host {

namespace {

struct RunOptions {
    std::string program;
    std::string protocol = "LOCAL";
    std::string login1;
    std::string server = "localhost";
    std::string user;
    std::string permissions;
    std::string filter;
    std::string version;
    std::string script;
    std::string out = "./tolvex-out";
    std::string passwordFile;
    std::string handover;
    std::string settings = server::DefaultSettingsPath();
    std::string serverCa;
};

ScriptSession* gSession = nullptr;

void onError(const char* kind, const char* title, const char* message) {
    if (gSession) gSession->NoteError(kind ? kind : "", title ? title : "", message ? message : "");
}

// The exit status of `tolvex run` (listed in its --help and in the README).
enum RunStatus {
    kSessionOk = 0,    // the session ended without an error
    kScriptFailed = 1, // a script action failed, or the program could not be opened or closed
    kNotStarted = 2,   // the session could not start: options, secret, settings, database, program
    kErrorShown = 3,   // the program showed an error or refused the session (login, command, date, write)
};

int fatal(const std::string& message) {
    std::cerr << "tolvex: " << message << "\n";
    return kNotStarted;
}

int run(const RunOptions& o) {
    // A file-size limit then fails the write (and is reported) instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    std::string secret, error;
    const SecretGuard guard{secret};
    if (!ReadSecret(o.passwordFile, secret, error)) return fatal(error);

    if (!os::ForceDirectories(o.out)) return fatal("no se puede crear la carpeta de salida " + o.out);
    vcl::SetOutputFolder(o.out);
    setenv("TOLVEX_OUT", o.out.c_str(), 1);

    // The server keeps the layout of the host's permission text in its login answer.
    runtime::SetLaunchPermissions(o.permissions);

    // A server named HOST:PORT is a network server: this process holds no database settings and
    // reaches it directly (protocol DCOM) or through the local bridge (any other protocol).
    // Otherwise the application server runs in this process, over the database that the settings
    // name; without settings the program finds no server and its start-up reports it. Only
    // `tolvex init` creates a database: a SQLite file that is not there is reported, not created.
    if (o.server.find(':') != std::string::npos) {
        server::RemoteOptions remote;
        remote.caCertificate = o.serverCa;
        remote.connectSeconds = 5;
        server::UseNetworkServers(remote);
    } else if (os::FileExists(o.settings)) {
        try {
            const server::ServerSettings settings = server::ReadServerSettings(o.settings);
            if (rtl::SameText(rtl::Trim(settings.engine), "SQLITE") && !os::FileExists(settings.database))
                return fatal("no se encontró la base de datos " + settings.database + " que nombra " +
                             o.settings + " (se crea con tolvex init)");
            server::RegisterInProcessServer(settings);
        } catch (const rtl::Exception& e) {
            return fatal(e.Message());
        }
    }

    std::ifstream scriptFile;
    if (!o.script.empty()) {
        scriptFile.open(o.script);
        if (!scriptFile) return fatal("no se puede leer el guion " + o.script);
    }

    // The host's own libraries: the same copies the program will load by name.
    if (os::HMODULE params = os::LoadLibrary("VQuParams.dll")) {
        if (auto set = reinterpret_cast<SetParamsFunc>(os::GetProcAddress(params, "SetParams")))
            set(rtl::Utf8ToUtf16(o.handover).c_str());
    }
    VQuErrorSetListenerFunc setListener = nullptr;
    if (os::HMODULE errors = os::LoadLibrary("VQuError.dll"))
        setListener =
            reinterpret_cast<VQuErrorSetListenerFunc>(os::GetProcAddress(errors, "VQuErrorSetListener"));

    std::string programPath = o.program.empty() ? os::ExecutableFolder() + "/CQelvan.yarq" : o.program;
    os::HMODULE program = os::LoadLibraryFile(programPath);
    if (!program)
        return fatal("no se puede cargar el programa " + programPath + ": " + os::LastLibraryError());
    auto load = reinterpret_cast<VQuLoadDllWFunc>(os::GetProcAddress(program, "VQuLoadDllW"));
    auto unload = reinterpret_cast<VQuUnLoadDllFunc>(os::GetProcAddress(program, "VQuUnLoadDll"));
    if (!load || !unload)
        return fatal("el programa " + programPath + " no exporta VQuLoadDllW y VQuUnLoadDll");

    ScriptSession session(std::cout, std::cerr);
    gSession = &session;
    if (setListener) setListener(&onError);

    const std::string version =
        o.version.empty() ? "1.0;" + rtl::FormatDateTime("dd/mm/yyyy", rtl::Date()) : o.version;
    const std::u16string a2 = rtl::Utf8ToUtf16(o.protocol), a3 = rtl::Utf8ToUtf16(o.login1),
                         a4 = rtl::Utf8ToUtf16(o.server), a5 = rtl::Utf8ToUtf16(o.user),
                         a7 = rtl::Utf8ToUtf16(o.permissions), a8 = rtl::Utf8ToUtf16(o.filter),
                         a9 = rtl::Utf8ToUtf16(version);
    std::u16string a6 = rtl::Utf8ToUtf16(secret);
    rtl::WipeString(secret);

    int status = kSessionOk;
    uint32_t handle = 0;
    bool opened = false;
    try {
        handle = load(0, a2.c_str(), a3.c_str(), a4.c_str(), a5.c_str(), a6.c_str(), a7.c_str(), a8.c_str(),
                      a9.c_str());
        opened = true;
    } catch (const std::exception& e) {
        std::cerr << "tolvex: la apertura del programa falló: " << e.what() << "\n";
        status = kScriptFailed;
    } catch (...) {
        std::cerr << "tolvex: la apertura del programa falló\n";
        status = kScriptFailed;
    }
    rtl::WipeString(a6); // the program keeps its own copy only until its login request is sent
    vcl::Application().ProcessMessages();
    // A program that ends the application while it opens has refused the session (the login).
    const bool refused = opened && vcl::Application().Terminated();

    if (opened) {
        auto* form = dynamic_cast<vcl::TCustomForm*>(vcl::FindControl(handle));
        if (!form) {
            std::cerr << "tolvex: el programa no devolvió la ventana de un formulario\n";
            status = kScriptFailed;
        } else {
            bool interactive = o.script.empty() && isatty(STDIN_FILENO);
            std::istream& in = o.script.empty() ? std::cin : static_cast<std::istream&>(scriptFile);
            if (!session.Run(in, *form, interactive)) status = kScriptFailed;
        }
    }

    try {
        unload();
    } catch (const std::exception& e) {
        std::cerr << "tolvex: el cierre del programa falló: " << e.what() << "\n";
        status = kScriptFailed;
    }
    vcl::Application().ProcessMessages();
    if (setListener) setListener(nullptr);
    gSession = nullptr;
    if (status == kSessionOk && (session.ErrorShown() || refused)) status = kErrorShown;
    return status;
}

} // namespace

void AddRunCommand(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<RunOptions>();
    CLI::App* cmd = app.add_subcommand("run", "abre un programa, ejecuta un guion de acciones y lo cierra");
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
    cmd->add_option("--script", options->script, "guion de acciones (por omisión, la entrada estándar)");
    cmd->add_option("--out", options->out, "carpeta de salida")->capture_default_str();
    cmd->add_option(
        "--password-file", options->passwordFile,
        "archivo con la contraseña (solo legible por su dueño); si no, TOLVEX_PASSWORD o la terminal");
    cmd->add_option("--handover", options->handover, "texto de traspaso pendiente para el programa");
    cmd->add_option("--settings", options->settings, "configuración del servidor de aplicaciones")
        ->capture_default_str();
    cmd->callback([options, &exitCode] { exitCode = run(*options); });
}

} // namespace host
