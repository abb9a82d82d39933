// Scripted sessions of the host against the fixture program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture_settings.h"

namespace fs = std::filesystem;

namespace {

// How one command ended: status keeps -1 when the process did not exit normally, for instance when
// a signal killed it.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Each test gets its own folder, holding the server settings, the script, the output and the
// captured streams. The built program is run through the shell, so tests see only what a user
// would: exit status, text and files.
class Host : public ::testing::Test {
protected:
    void SetUp() override {
        // The binaries share one folder with this test; TOLVEX_BIN_DIR names it when set.
        const char* bin = std::getenv("TOLVEX_BIN_DIR");
        binDir = bin && *bin ? bin : fs::read_symlink("/proc/self/exe").parent_path().string();
        // Process id plus test name gives parallel processes and successive tests separate
        // folders.
        dir = fs::temp_directory_path() / ("tolvex-host-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
        // Needs the home folder to exist already, because the database and server.json are both
        // written into it.
        host_test::writeFixtureSettings(dir / "home");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Returns an empty string when the file cannot be opened, so a file that was never written
    // shows up as a failed comparison.
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Runs `tolvex run` on the fixture with `script`; `env` and `extra` are added to the command (a
    // --user or --script in `extra` replaces the usual one).
    Result run(const std::string& script, const std::string& extra = "",
               const std::string& env = "TOLVEX_PASSWORD=s3creto") {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the command starts.
        std::ofstream(dir / "script.txt") << script;
        // The trailing space is part of the search: only the form "--user NAME" is recognised, and
        // "--user=NAME" would leave the usual option in place as well.
        const bool ownUser = extra.find("--user ") != std::string::npos;
        const bool ownScript = extra.find("--script ") != std::string::npos;
        // The inherited password variable is removed before env is applied, so passing an empty
        // env really means no password. The texts in env and extra reach the shell as they are,
        // and callers must quote paths themselves. With stdin at /dev/null the command cannot wait
        // for typing.
        std::string cmd =
            "env -u TOLVEX_PASSWORD TOLVEX_HOME='" + (dir / "home").string() + "' " + env + " '" + binDir +
            "/tolvex' run --program '" + binDir + "/TestQelvan.yarq'" + (ownUser ? "" : " --user ADMIN") +
            " --permissions 1A --out '" + (dir / "out").string() + "'" +
            (ownScript ? std::string() : " --script '" + (dir / "script.txt").string() + "'") + " " + extra + " >'" + (dir / "stdout").string() + "' 2>'" + (dir / "stderr").string() + "' </dev/null";
        int raw = std::system(cmd.c_str());
        Result r;
        // std::system returns a wait status, not the exit code, so it has to be decoded before it
        // is compared.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = read(dir / "stdout");
        r.err = read(dir / "stderr");
        return r;
    }

    std::string binDir;
    fs::path dir;
};

} // namespace

TEST_F(Host, ScriptDrivesTheFormAnswersDialogsAndShowsWhatTheProgramShows) {
    // An answer is queued before the click that needs it. The queued No serves the first
    // BtnPreguntar, and the second has none left and ends in "Continuamos". An expect matches part
    // of a message, and the last one shows that errors count as messages too.
    Result r = run("# a whole session\n"
                   "expect Bienvenido ADMIN\n"
                   "set EdtNombre Ana María\n"
                   "check ChkActivo on\n"
                   "click BtnSaludar\n"
                   "expect Hola Ana María (activo)\n"
                   "answer No\n"
                   "click BtnPreguntar\n"
                   "expect Nos detenemos\n"
                   "click BtnPreguntar\n"
                   "click BtnOpciones\n"
                   "choose RdGrpOpciones Resumen por Metas\n"
                   "click BitBtnAceptar\n"
                   "expect Opción: Resumen por Metas\n"
                   "answer ../../lista\n"
                   "click BtnExportar\n"
                   "click BtnFallar\n"
                   "expect is not a valid integer\n");
    EXPECT_EQ(r.status, 3) << r.err; // the session showed an error

    const std::string out = (dir / "out").string();
    // The whole text is compared, so order matters and so does the absence of extra lines. The
    // error shown at the end goes to the error stream instead.
    EXPECT_EQ(r.out, "message: Prueba | Bienvenido ADMIN\n"
                     "message: Saludo | Hola Ana María (activo)\n"
                     "message: Confirmación | ¿Continuar?\n"
                     "message: Prueba | Nos detenemos\n"
                     "message: Confirmación | ¿Continuar?\n"
                     "message: Prueba | Continuamos\n"
                     "message: Prueba | Opción: Resumen por Metas\n"
                     "message: Exportar | guardar: " +
                         out +
                         "/lista.txt\n"
                         "wrote: " +
                         out + "/lista.txt\n");
    // The answer was "../../lista". Only its last part is used and the extension added, so the
    // file lands in the output folder.
    EXPECT_EQ(read(dir / "out" / "lista.txt"), "Ana María\n"); // the name cannot leave the folder
    EXPECT_EQ(r.err, "error: C | Prueba | 'abc' is not a valid integer value\n");
}

TEST_F(Host, FailingActionsStopTheScriptWithAClearMessage) {
    struct Case {
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        {"click BtnBorrar\nclick BtnSaludar\n",
         "línea 1: click BtnBorrar: No se puede hacer clic en \"BtnBorrar\": el control está deshabilitado."},
        {"# comment\nset EdtApellido X\n",
         "línea 2: set EdtApellido X: no existe el control \"EdtApellido\""},
        {"expect Adiós\n", "línea 1: expect Adiós: no se mostró ningún mensaje que contenga \"Adiós\""},
        {"answer Quizás\nclick BtnPreguntar\n",
         "la respuesta \"Quizás\" no es un botón del mensaje \"¿Continuar?\""},
        {"answer Yes\n", "quedaron respuestas sin usar"},
        {"check BtnSaludar on\n", "no es una casilla de verificación"},
        {"qbe COD_EMPL = 1\n", "el formulario \"FrmPrueba\" no tiene control de selección"},
        {"click BtnOpciones\nclick BtnSaludar\n", "hay un formulario modal abierto (\"FrmOpciones\")"},
        {"bailar EdtNombre\n", "acción desconocida \"bailar\""},
    };
    for (const Case& c : cases) {
        Result r = run(c.script);
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << "\n" << r.err;
        // Some cases put a click on BtnSaludar after the failing action. Its greeting must be
        // missing, which shows that the script stopped there.
        EXPECT_EQ(r.out.find("message: Saludo"), std::string::npos) << "the script went on after a failure";
    }
}

TEST_F(Host, HelpListsTheActionsAndControlsListsTheFormsControls) {
    Result r = run("set EdtNombre Ana\ncheck ChkActivo on\nhelp\ncontrols\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // Each entry is the syntax exactly as help prints it, between the "action: " prefix and the
    // separator, so changing an action's syntax means changing it here too.
    for (const char* action :
         {"set NOMBRE TEXTO", "pick NOMBRE FECHA", "choose NOMBRE ELEMENTO", "check NOMBRE on|off",
          "click NOMBRE", "qbe CAMPO OPERADOR VALOR", "qbe-order CAMPO [DESC]", "qbe-run", "qbe-clear",
          "answer BOTÓN", "expect TEXTO", "export pdf|rtf|bmp", "controls", "help"})
        EXPECT_NE(r.out.find(std::string("action: ") + action + " | "), std::string::npos) << action << "\n"
                                                                                           << r.out;
    EXPECT_NE(r.out.find("form: FrmPrueba | "), std::string::npos) << r.out;
    // The fields are name, a field that is empty here, class, enabled state, visibility and
    // current value. "Ana" appears because controls ran after the set action.
    EXPECT_NE(r.out.find("control: EdtNombre |  | TEdit | activo | visible | Ana\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("control: ChkActivo | "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("| TCheckBox | activo | visible | on\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("control: BtnBorrar | "), std::string::npos) << r.out;
    // BtnBorrar is listed as inactive, the same state that makes clicking it fail in the test of
    // failing actions. A button has no value, so its last field is empty.
    EXPECT_NE(r.out.find("| TButton | inactivo | visible | \n"), std::string::npos) << r.out;

    r = run("bailar\n");
    EXPECT_NE(r.err.find("(help lista las acciones)"), std::string::npos) << r.err;
}

TEST_F(Host, ExportWritesTheShownPreviewInTheAskedFormat) {
    // Nothing has opened a preview yet, so there is nothing to export and the action fails like
    // any other script error.
    Result none = run("export pdf\n");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("No hay una presentación preliminar para exportar"), std::string::npos)
        << none.err;

    // One preview can be exported several times. The format name is accepted in capitals, yet the
    // file written is vista.bmp in lower case.
    Result r = run("set EdtNombre Ana\nclick BtnPreliminar\nexport rtf\nexport BMP\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string out = (dir / "out").string();
    EXPECT_NE(r.out.find("wrote: " + out + "/vista.rtf\nwrote: " + out + "/vista.bmp\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(read(dir / "out" / "vista.rtf"), "rtf: Ana\n");

    // A preview is open here, so the failure can come only from the unknown format.
    Result bad = run("click BtnPreliminar\nexport xls\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("uso: export pdf|rtf|bmp"), std::string::npos) << bad.err;
}

TEST_F(Host, ScriptEndingInsideAModalFormCancelsIt) {
    // The script stops with the options form still open. The program receives a cancel, reports
    // it, and the session counts as a normal end with status 0.
    Result r = run("click BtnOpciones\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("message: Prueba | Opciones canceladas"), std::string::npos) << r.out;
}

TEST_F(Host, SecretSourcesAndTheProgramsRefusal) {
    // A wrong secret: the program refuses and ends the application; only expectations still run.
    Result refused = run("expect Contraseña incorrecta\n", "", "TOLVEX_PASSWORD=otra");
    // The expectation is met and the status is still 3, because the program refused the session.
    EXPECT_EQ(refused.status, 3) << refused.err;
    EXPECT_EQ(refused.out, "message: Acceso | Contraseña incorrecta\n");
    // No action of the script runs after the refusal.
    Result after = run("click BtnSaludar\nexpect Contraseña incorrecta\nset EdtNombre Ana\n", "", "TOLVEX_PASSWORD=otra");
    EXPECT_EQ(after.status, 3) << after.err;
    // The error stream holds a single line for the whole rest of the script, not one for each
    // skipped action. The expectation between them is met silently.
    EXPECT_EQ(after.err, "tolvex: el programa rechazó la sesión; no se ejecuta el resto del guion\n");
    EXPECT_EQ(after.out, "message: Acceso | Contraseña incorrecta\n");

    // A secret file others can read is refused; one only its owner reads is used.
    const fs::path secret = dir / "secreto";
    // The file ends in a newline, and the later run that uses it succeeds, so the line ending is
    // not taken as part of the password.
    std::ofstream(secret) << "s3creto\n";
    // Group read alone is enough for refusal: the session does not start, and the message names
    // the chmod mode that mends it.
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Result open = run("", "--password-file '" + secret.string() + "'", "");
    EXPECT_EQ(open.status, 2);
    EXPECT_NE(open.err.find("chmod 600"), std::string::npos) << open.err;
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    Result ok = run("expect Bienvenido\n", "--password-file '" + secret.string() + "'", "");
    EXPECT_EQ(ok.status, 0) << ok.err;
    // Without any source and no terminal there is no secret.
    Result none = run("", "", "");
    // With an empty env, no password file and stdin at /dev/null, nothing can supply the password.
    // The message has to name the variable to set.
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("TOLVEX_PASSWORD"), std::string::npos) << none.err;
}

TEST_F(Host, HandOverTextReachesTheProgramThroughItsLibrary) {
    // The text travels from the command line to the fixture program, which shows it in a message.
    // The expect action therefore checks the whole way, and status 0 means it was found.
    Result r = run("expect traspaso T-123\n", "--handover T-123");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(Host, MissingProgramIsAClearFailure) {
    // Written out by hand because run() passes the fixture program with every call, and this case
    // needs a path that does not exist.
    std::string cmd = "TOLVEX_HOME='" + (dir / "home").string() + "' TOLVEX_PASSWORD=x '" + binDir +
                      "/tolvex' run --program /nonexistent.yarq --out '" +
                      (dir / "out").string() + "' </dev/null >/dev/null 2>'" + (dir / "stderr").string() +
                      "'";
    int raw = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    EXPECT_NE(read(dir / "stderr").find("no se puede cargar el programa /nonexistent.yarq"),
              std::string::npos);
}

TEST_F(Host, ExitStatusTellsHowTheSessionEnded) {
    // Status 0 is a clean session, 3 one that showed an error, and 1 a script that failed. In the
    // last case both happen, and the failed action decides the status.
    struct Case {
        std::string script;
        int status;
    } cases[] = {
        {"click BtnSaludar\n", 0},
        {"click BtnFallar\nclick BtnSaludar\n", 3}, // an error shown, even when the script goes on
        {"click BtnFallar\nexpect Adiós\n", 1},     // a failed action comes first
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.script).status, c.status) << c.script;

    // Text that is not UTF-8 is refused where it is typed.
    Result bad = run("set EdtNombre Ana\xff\nclick BtnSaludar\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("no es UTF-8"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.out.find("Saludo"), std::string::npos) << bad.out;

    // The codes are listed in the help; the version is one line.
    const std::string tolvex = "'" + binDir + "/tolvex'";
    const std::string help = tolvex + " run --help >'" + (dir / "help").string() + "'";
    // std::system gives 0 only when the command exited normally with status 0, so no decoding is
    // needed here.
    EXPECT_EQ(std::system(help.c_str()), 0);
    EXPECT_NE(read(dir / "help").find("3  el programa mostró un error o rechazó la sesión"),
              std::string::npos)
        << read(dir / "help");
    const std::string version = tolvex + " --version >'" + (dir / "version").string() + "'";
    EXPECT_EQ(std::system(version.c_str()), 0);
    // Compared as a whole, so a new version number has to be changed here as well.
    EXPECT_EQ(read(dir / "version"), "tolvex 1.0.0\n");
}

TEST_F(Host, ADatabaseThatIsNotThereIsReportedAndNotCreated) {
    const fs::path db = dir / "falta.db";
    const fs::path settings = dir / "server.json";
    // A second settings file outside the home folder, passed with --settings. It has to win over
    // the valid server.json that SetUp wrote, or the session would start.
    std::ofstream(settings) << "{\"engine\": \"SQLITE\", \"database\": \"" << db.string() << "\"}\n";
    Result r = run("click BtnSaludar\n", "--settings '" + settings.string() + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no se encontró la base de datos " + db.string()), std::string::npos) << r.err;
    // SQLite by default creates a missing file when opening it, so the missing database must be
    // detected before that can happen.
    EXPECT_FALSE(fs::exists(db));
}

TEST_F(Host, OnScreenTheScriptIsReplayedOnTheWindowAndItsPictureTaken) {
    Result r = run("expect Bienvenido ADMIN\n"
                   "set EdtNombre Ana\n"
                   "click BtnSaludar\n"
                   "expect Hola Ana\n",
                   "--screen --screenshots '" + (dir / "shots").string() + "'",
                   "TOLVEX_PASSWORD=s3creto QT_QPA_PLATFORM=offscreen");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("message: Saludo | Hola Ana"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("wrote: " + (dir / "shots" / "form.png").string()), std::string::npos) << r.out;
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset 1. If
    // the picture is missing, read returns an empty string, substr throws and the test fails.
    EXPECT_EQ(read(dir / "shots" / "form.png").substr(1, 3), "PNG");
}

TEST_F(Host, ScreenFlagsAndTheMissingDisplay) {
    Result both = run("", "--screen --no-screen");
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("se excluyen"), std::string::npos) << both.err;
    // The display variables are set to empty rather than removed, so an empty value must count as
    // having no display.
    Result none = run("", "--screen", "DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM= TOLVEX_PASSWORD=s3creto");
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("--screen necesita una pantalla y no hay ninguna (DISPLAY o WAYLAND_DISPLAY): quite "
                            "--screen para ejecutar el guion sin ventana"),
              std::string::npos)
        << none.err;
    // With a display but a script (or --no-screen), the session runs without a window.
    Result headless = run("expect Bienvenido ADMIN\n", "--no-screen", "DISPLAY=:99 TOLVEX_PASSWORD=s3creto");
    // No display server has to answer at the value given in DISPLAY: without a window the session
    // never needs to connect to it.
    EXPECT_EQ(headless.status, 0) << headless.err;
}

TEST_F(Host, OnScreenAWorkbookOpensInTheDesktopsProgramOrAMessageNamesIt) {
    fs::create_directories(dir / "bin");
    {
        // The inner block closes the file before it is run. Until then the text may be incomplete,
        // and Linux refuses to execute a file that is open for writing.
        std::ofstream opener(dir / "bin" / "xdg-open");
        // Written whole and then renamed: the test reads the file as soon as it exists.
        opener << "#!/bin/sh\necho \"$1\" > '" << (dir / "opened.part").string() << "' && mv '"
               << (dir / "opened.part").string() << "' '" << (dir / "opened").string() << "'\n";
    }
    fs::permissions(dir / "bin" / "xdg-open", fs::perms::owner_all);
    const std::string path = (dir / "out" / "libro.xlsx").string();
    // The folder with the substitute xdg-open comes first in PATH, so it is found before an
    // installed one. It records the path it receives.
    Result opened = run("click BtnLibro\n", "--screen --screenshots '" + (dir / "shots").string() + "'",
                        "TOLVEX_PASSWORD=s3creto QT_QPA_PLATFORM=offscreen PATH='" + (dir / "bin").string() +
                            ":/usr/bin:/bin'");
    EXPECT_EQ(opened.status, 0) << opened.err;
    // The opener may still be at work when tolvex has returned, so this polls up to 100 times at
    // 20 ms, about two seconds. After that the comparison below fails on an empty text.
    for (int i = 0; i < 100 && !fs::exists(dir / "opened"); ++i)
        usleep(20000);
    EXPECT_EQ(read(dir / "opened"), path + "\n");

    fs::remove(dir / "bin" / "xdg-open");
    // The substitute is gone now, and the workbook's location has to reach the user as a message
    // that contains its full path.
    Result message = run("click BtnLibro\nexpect quedó guardado en\n",
                         "--screen --screenshots '" + (dir / "shots").string() + "'",
                         "TOLVEX_PASSWORD=s3creto QT_QPA_PLATFORM=offscreen PATH='" + (dir / "bin").string() +
                             ":/usr/bin:/bin'");
    EXPECT_EQ(message.status, 0) << message.err << message.out;
    EXPECT_NE(message.out.find(path), std::string::npos) << message.out;
}

TEST_F(Host, OptionErrorsAreSpanishAndEndWithStatusTwo) {
    const std::string tolvex = "env TOLVEX_HOME='" + (dir / "home").string() + "' '" + binDir + "/tolvex'";
    // Both streams go into one file and are returned in out, leaving err empty, because the cases
    // below do not depend on which stream carries the text.
    auto command = [&](const std::string& args) {
        const std::string cmd = tolvex + " " + args + " >'" + (dir / "all").string() + "' 2>&1 </dev/null";
        const int raw = std::system(cmd.c_str());
        return Result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(dir / "all"), ""};
    };
    struct Case {
        std::string args;
        std::string says;
    } cases[] = {
        {"", "Uso: tolvex [OPCIONES] SUBORDEN"},
        {"run --bogus", "tolvex run: no se esperaba: --bogus\nUse \"tolvex run --help\" para ver las opciones."},
        {"init --engine mysql", "--engine: \"mysql\" no es uno de los valores admitidos"},
        {"init", "tolvex init: falta --engine"},
        {"run --out", "tolvex run: --out necesita un valor"},
        {"init --engine sqlite --seed abc", "--seed: \"abc\" no es un valor válido"},
        {"init --engine sqlite --until 2024-13", "--until: El último mes \"2024-13\" no es un mes AAAA-MM"},
        {"init --engine sqlite --until 2022-12", "es anterior al primer mes de los datos (2023-01)"},
        {"bailar", "no se esperaba: bailar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = command(c.args);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        // Words typical of English option errors must be absent, so a message that was left
        // untranslated fails here even when the expected Spanish text is also present.
        for (const char* english : {"Usage", "REQUIRED", "not expected", "Run with", "is required"})
            EXPECT_EQ(r.out.find(english), std::string::npos) << english << "\n" << r.out;
    }
    // The program alone lists its subcommands; each one's help has Spanish headings.
    const Result alone = command("");
    EXPECT_NE(alone.out.find("Subórdenes:\n  init "), std::string::npos) << alone.out;
    // Every subcommand must print its own name in the usage line, exit with 0 and use Spanish
    // headings. The help option's spacing is compared exactly, so a change of column width shows
    // up here.
    for (const char* sub : {"run", "init", "server"}) {
        const Result help = command(std::string(sub) + " --help");
        EXPECT_EQ(help.status, 0) << help.out;
        EXPECT_NE(help.out.find("Uso: tolvex " + std::string(sub) + " [OPCIONES]"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("\nOpciones:\n  -h,--help                   muestra esta ayuda y termina"),
                  std::string::npos)
            << help.out;
        EXPECT_EQ(help.out.find("Options"), std::string::npos) << help.out;
    }
    EXPECT_NE(command("init --help").out.find("--engine sqlite|pg OBLIGATORIA"), std::string::npos);
}

TEST_F(Host, AServerThatIsNotHostAndPortIsRefused) {
    // The values cover a missing port, a missing host, a wrong separator, a space in the host, a
    // port with a letter, and both ends of the range: 0 is too low, and 65536 is one above the
    // highest port.
    for (const std::string server : {"127.0.0.1", "nonsense", "127.0.0.1-7311", ":7311", "127.0.0.1:", "host:0",
                                     "host:65536", "host:73x1", "a b:7311"})
        for (const std::string protocol : {"DCOM", "LOCAL"}) {
            SCOPED_TRACE(server + " " + protocol);
            // LOCAL is tried as well as DCOM, so the option is checked whichever protocol is
            // chosen.
            const Result r = run("click BtnSaludar\n", "--protocol " + protocol + " --server '" + server + "'");
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_EQ(r.err, "tolvex: --server debe nombrar HOST:PUERTO (por ejemplo 127.0.0.1:7311), no \"" +
                                 server + "\"\n");
            // Nothing on the output stream means that not even the welcome message appeared: the
            // option is refused before the program starts.
            EXPECT_EQ(r.out, "");
        }
}

TEST_F(Host, WithoutUsableSettingsOrScriptTheSessionDoesNotStart) {
    // The steps below damage the same home folder one after another. The settings file is removed
    // last, because the two database cases need it to reach the database.
    const fs::path settings = dir / "home" / "server.json";
    const fs::path db = dir / "home" / "fixture.db";
    // A script that is a folder.
    Result r = run("", "--script '" + dir.string() + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tolvex: el guion " + dir.string() + " es una carpeta: nombre un archivo de acciones\n");
    // A database file that is empty, or that is not a database.
    std::ofstream(db, std::ios::trunc).close();
    r = run("click BtnSaludar\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tolvex: la base de datos " + db.string() +
                         " está vacía: no tiene las tablas del programa (créela con tolvex init)\n");
    std::ofstream(db, std::ios::trunc) << "nómina de enero\n";
    r = run("click BtnSaludar\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tolvex: el archivo " + db.string() + " no es una base de datos SQLite (créela con tolvex init)\n");
    // No settings at all: before `tolvex init`.
    fs::remove(settings);
    r = run("click BtnSaludar\n");
    EXPECT_EQ(r.status, 2);
    // The message gives the path that was looked for and the command that creates the settings,
    // for someone who runs the program before any init.
    EXPECT_EQ(r.err, "tolvex: No hay configuración del servidor de aplicaciones en " + settings.string() +
                         ": créela con tolvex init\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(Host, AnErrorWhileTheProgramOpensEndsTheSession) {
    // The fixture's user FALLA sees an error while the form opens (as a refused company or a server
    // that failed): no action runs, expectations still do.
    Result r = run("expect no se pudo conectar\nclick BtnSaludar\nset EdtNombre Ana\n", "--user FALLA");
    // The expectation is met by the error itself, so the script has not failed and the status
    // stays 3.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.err, "error: X | Prueba | DCOMCnction: no se pudo conectar\n"
                     "tolvex: el programa mostró un error al abrir la sesión; no se ejecuta el resto del guion\n");
    EXPECT_EQ(r.out.find("Saludo"), std::string::npos) << r.out;
    // An expectation not met is still a failed script.
    EXPECT_EQ(run("expect Bienvenido\n", "--user FALLA").status, 1);
}

TEST_F(Host, AMistypedNameGetsTheClosestOnesAndAMissingItemTheList) {
    struct Case {
        std::string script, says;
    } cases[] = {
        {"clik BtnSaludar\n", "acción desconocida \"clik\" (¿quiso decir click?) (help lista las acciones)"},
        {"qbe-rum\n", "(¿quiso decir qbe-run?)"},
        {"cantar\n", "acción desconocida \"cantar\" (help lista las acciones)"},
        {"click BtnSaludr\n",
         "no existe el control \"BtnSaludr\" en el formulario \"FrmPrueba\" (¿quiso decir BtnSaludar?) "
         "(controls lista los controles)"},
        {"set edtnombe Ana\n", "(¿quiso decir EdtNombre?)"},
        {"click BtnOpciones\nchoose RdGrpOpciones Resumen\n",
         "\"RdGrpOpciones\" no tiene el elemento \"Resumen\"; sus elementos son: Detallado; Resumen por Metas"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.script);
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.script << "\n" << r.err;
    }
}
