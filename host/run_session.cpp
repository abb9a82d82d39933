// The session of `tolvex run`: loads a program library, opens it with the session's values and either
// shows its form in a window on the desktop (until the user closes it) or performs a script of user
// actions on it; then closes it. The command loads this library only to run a session.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "host/error_dialog.h"
#include "host/host_abi.h"
#include "host/run_options.h"
#include "host/line_editor.h"
#include "host/session.h"
#include "platform/os/desktop.h"
#include "platform/os/library.h"
#include "platform/os/paths.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"
#include "platform/runtime/app_server.h"
#include "platform/screen/screen.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/handover.h"
#include "server/app_server.h"
#include "server/network.h"
#include "server/settings.h"

namespace host {

namespace {

ScriptSession* gSession = nullptr;
bool gErrorDialogs = false;
bool gErrorDialogShown = false;

void onError(const char* kind, const char* title, const char* message) {
    if (gSession) gSession->NoteError(kind ? kind : "", title ? title : "", message ? message : "");
    // On screen without a script, the host's error display is a modal error dialog.
    if (!gSession && gErrorDialogs) {
        gErrorDialogShown = true;
        ShowErrorDialog(kind, title, message);
    }
}

// Standard input holds a script piped or redirected from a file (not a terminal nor /dev/null).
bool scriptOnStdin() {
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0) return false;
    return S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode) || S_ISSOCK(st.st_mode);
}

// On the desktop a workbook opens in the desktop's spreadsheet program; without one a message
// names where it was written. Other files are announced as headless.
void desktopHandOver(const std::string& path, vcl::THandOverKind kind) {
    std::cout << "wrote: " << path << "\n" << std::flush;
    if (kind != vcl::THandOverKind::Workbook) return;
    if (os::OpenWithDesktop(path)) return;
    vcl::MessageBox("No se encontró un programa de hojas de cálculo para abrir el libro.\r"
                    "El libro quedó guardado en " + path,
                    vcl::Application().Title, vcl::MB_OK | vcl::MB_ICONINFORMATION);
}

int fatal(const std::string& message) {
    std::cerr << "tolvex: " << message << "\n";
    return kNotStarted;
}

// The form in the host's window: the script (if any) replayed on it, then the user's own work until
// the window is closed. False when the script failed or an image could not be written.
bool runOnScreen(const RunOptions& o, vcl::TCustomForm& form, std::optional<ScriptSession>& session,
                 std::ifstream& script, bool& errorShown) {
    bool ok = true;
    // A refused session has ended the application during the start-up: no window to work in.
    if (vcl::Application().Terminated() && !session) return true;
    screen::HostWindow window(form);
    window.Show();
    screen::ProcessEvents();
    if (session) {
        ok = session->Run(script, form, false);
        errorShown = session->ErrorShown();
        // From here on the user answers the dialogs on screen.
        gSession = nullptr;
        session.reset();
        vcl::SetFileReceiver(desktopHandOver);
    }
    if (!o.screenshots.empty()) {
        if (!os::ForceDirectories(o.screenshots)) {
            std::cerr << "tolvex: no se puede crear la carpeta " << o.screenshots << "\n";
            return false;
        }
        // The form as it opened and wide, the preview when one is open, the selection dialog and the
        // calendar of the first date (each dismissed after its picture); only the form's is required.
        const std::string dir = o.screenshots + "/";
        const bool preview = screen::SaveWindowImage("PreviewWindow", dir + "preview.png");
        for (const auto& [name, saved] :
             {std::pair<std::string, bool>{"form.png", window.SaveImage(dir + "form.png")},
              {"form-wide.png", window.SaveImageAt(1280, 900, dir + "form-wide.png")},
              {"preview.png", preview},
              {"selection.png", window.SaveDialogImage("DBQbe1", dir + "selection.png")},
              {"calendar.png", window.SaveDialogImage("JxFecIni1", dir + "calendar.png")}}) {
            if (saved)
                std::cout << "wrote: " << dir << name << "\n";
            else if (name == "form.png")
                ok = false;
        }
        std::cout.flush();
        window.Close();
        return ok;
    }
    if (!vcl::Application().Terminated()) window.Run();
    return ok;
}

int run(const RunOptions& o, std::string& secret) {
    // A file-size limit then fails the write (and is reported) instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    if (!os::ForceDirectories(o.out)) return fatal("no se puede crear la carpeta de salida " + o.out);
    vcl::SetOutputFolder(o.out);
    setenv("TOLVEX_OUT", o.out.c_str(), 1);

    // The server keeps the layout of the host's permission text in its login answer.
    runtime::SetLaunchPermissions(o.permissions);

    // A server named HOST:PORT is a network server: this process holds no database settings and
    // reaches it directly (protocol DCOM) or through the local bridge (any other protocol).
    // Otherwise the application server runs in this process, over the database that the settings
    // name (the command has checked that they are there and that a SQLite file is a database; only
    // `tolvex init` creates one).
    if (o.serverGiven) {
        server::RemoteOptions remote;
        remote.caCertificate = o.serverCa;
        remote.connectSeconds = 5;
        server::UseNetworkServers(remote);
    } else {
        try {
            server::RegisterInProcessServer(server::ReadServerSettings(o.settings));
        } catch (const rtl::Exception& e) {
            return fatal(e.Message());
        }
    }

    if (o.screen && o.noScreen) return fatal("--screen y --no-screen se excluyen");
    const bool display = screen::DisplayAvailable();
    const bool onScreen =
        o.screen || (!o.noScreen && display && o.script.empty() && !scriptOnStdin());
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (onScreen && !display && !(platform && *platform))
        return fatal(o.script.empty()
                         ? "--screen necesita una pantalla y no hay ninguna (DISPLAY o WAYLAND_DISPLAY): quite "
                           "--screen y dé las acciones con --script o por la entrada estándar"
                         : "--screen necesita una pantalla y no hay ninguna (DISPLAY o WAYLAND_DISPLAY): quite "
                           "--screen para ejecutar el guion sin ventana");
    if (!o.screenshots.empty() && !onScreen) return fatal("--screenshots necesita la pantalla (--screen)");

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

    // On screen the widget set comes first, so that the form and every dialog of the start-up show.
    if (onScreen) screen::registerScreen();
    // A script (from --script, or from standard input when headless) runs in a session.
    std::optional<ScriptSession> session;
    if (!onScreen || !o.script.empty()) {
        session.emplace(std::cout, std::cerr);
        gSession = &*session;
        if (onScreen) session->AfterAction = [] { screen::ProcessEvents(); };
    }
    if (onScreen) vcl::SetFileReceiver(desktopHandOver);
    gErrorDialogs = onScreen;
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
    bool errorShown = false;
    uint32_t handle = 0;
    bool opened = false;
    try {
        handle = load(0, a2.c_str(), a3.c_str(), a4.c_str(), a5.c_str(), a6.c_str(), a7.c_str(), a8.c_str(),
                      a9.c_str());
        opened = true;
    } catch (const std::exception& e) {
        std::cerr << "tolvex: la apertura del programa falló: " << e.what() << "\n";
        status = kNotStarted;
    } catch (...) {
        std::cerr << "tolvex: la apertura del programa falló\n";
        status = kNotStarted;
    }
    rtl::WipeString(a6); // the program keeps its own copy only until its login request is sent
    vcl::Application().ProcessMessages();
    // A program that ends the application while it opens has refused the session (the login, the
    // user's rights); one that shows an error while it opens could not start it (a refused login or
    // company, a server or database that failed). Either way no action of the script runs.
    const bool refused = opened && vcl::Application().Terminated();
    const bool startFailed = refused || (opened && (gErrorDialogShown || (session && session->ErrorShown())));
    if (startFailed && session)
        session->StopActions(refused ? "el programa rechazó la sesión"
                                     : "el programa mostró un error al abrir la sesión");

    if (opened) {
        auto* form = dynamic_cast<vcl::TCustomForm*>(vcl::FindControl(handle));
        if (!form) {
            std::cerr << "tolvex: el programa no devolvió la ventana de un formulario\n";
            status = kScriptFailed;
        } else if (onScreen) {
            if (!runOnScreen(o, *form, session, scriptFile, errorShown)) status = kScriptFailed;
        } else {
            bool interactive = o.script.empty() && isatty(STDIN_FILENO);
            // At a terminal the prompt edits its line and keeps its history in $TOLVEX_HOME.
            std::optional<LineEditor> editor;
            if (interactive) {
                const std::string home = os::TolvexHome();
                editor.emplace(os::ForcePrivateDirectories(home) ? home + "/historial" : std::string());
                session->ReadLine = [&editor](const std::string& prompt, std::string& line) {
                    return editor->Read(prompt, line);
                };
            }
            std::istream& in = o.script.empty() ? std::cin : static_cast<std::istream&>(scriptFile);
            if (!session->Run(in, *form, interactive)) status = kScriptFailed;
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
    errorShown = errorShown || gErrorDialogShown || (session && session->ErrorShown());
    if (status == kSessionOk && (errorShown || startFailed)) status = kErrorShown;
    gErrorDialogs = false;
    session.reset();
    if (onScreen) {
        vcl::SetFileReceiver({});
        screen::unregisterScreen();
    }
    return status;
}

} // namespace

} // namespace host

extern "C" __attribute__((visibility("default"))) int
TolvexRunSession(const host::RunOptions& options, std::string& secret) {
    return host::run(options, secret);
}
