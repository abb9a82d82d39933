// The process error log on a caller's SQLite connection, the client error list, and the process flags
// with their counter on the library's own connection.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>

#include "library/UGnLibre.h"
#include "platform/rtl/exceptions.h"

namespace {

namespace fs = std::filesystem;
using rtl::Variant;

// Neither script ends in a semicolon, so whoever appends statements must put one first. The row
// 'library_tests' is there for the test that starts the log with a blank program code. RMT_ERRO
// numbers itself, so inserts can leave it out, and it gives the order in which filas() reads the
// rows. No other key exists on GN_DLOGE: the table itself would accept two rows for the same
// company, process and program.
const char* const kTablasLog =
    "CREATE TABLE GN_PROGR (COD_PROG VARCHAR(20));"
    "INSERT INTO GN_PROGR VALUES ('VQELVAN'), ('library_tests');"
    "CREATE TABLE GN_DLOGE (ACT_USUA VARCHAR(8), ACT_HORA TIMESTAMP, ACT_ESTA CHAR(1), COD_EMPR SMALLINT,"
    " RMT_LOGP INTEGER, COD_USUA CHAR(8), COD_PROG CHAR(8), FEC_PROC TIMESTAMP,"
    " RMT_ERRO INTEGER PRIMARY KEY AUTOINCREMENT, RMT_THRD INTEGER, TXT_ERRO TEXT)";

// The counter and the flags, with their keys.
const char* const kTablasBanderas =
    "CREATE TABLE GN_CORMT (COD_EMPR SMALLINT NOT NULL, NOM_TABL VARCHAR(30) NOT NULL, RMT_MAXI INTEGER,"
    " PRIMARY KEY (COD_EMPR, NOM_TABL));"
    "CREATE TABLE GN_DLOGF (ACT_USUA VARCHAR(8), ACT_HORA TIMESTAMP, ACT_ESTA CHAR(1), COD_EMPR SMALLINT,"
    " RMT_LOGP INTEGER, COD_USUA CHAR(8), COD_PROG CHAR(8), FEC_PROC TIMESTAMP, RMT_FLAG INTEGER,"
    " TXT_FLAG VARCHAR(200), PRIMARY KEY (COD_EMPR, RMT_FLAG))";

// Walks the list through its own cursor, from First() because earlier writes may have left it
// anywhere, and leaves it at the end. The texts come back in list order, so the tests can compare
// by position.
std::vector<std::string> errores(data::TClientDataSet& lista) {
    std::vector<std::string> textos;
    for (lista.First(); !lista.Eof(); lista.Next())
        textos.push_back(lista.FieldByName("TXT_ERRO").AsString());
    return textos;
}

// Fixture for the log on a caller's connection. The tables live in an in-memory database that
// belongs to `proceso` alone: a second connection to ":memory:" would see an empty database, so
// the tests read the rows back through `proceso` too. Each test gets a new fixture and therefore
// starts with an empty GN_DLOGE.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        proceso.Params.SetValues("DriverID", "SQLITE");
        proceso.Params.SetValues("Database", ":memory:");
        proceso.Open();
        proceso.ExecScript(kTablasLog);
    }
    std::vector<std::string> filas() {
        // Ordering by the self-numbering key gives insertion order, which back() and the
        // comparisons by index rely on.
        data::DataPacket p = proceso.Query("SELECT TXT_ERRO FROM GN_DLOGE ORDER BY RMT_ERRO");
        std::vector<std::string> textos;
        for (const auto& r : p.rows)
            textos.push_back(r[0].AsString());
        return textos;
    }
    // Starts the log with a fixed key: company 3, process 900, user usr1, thread 2. `lote` chooses
    // the batched start instead of the direct one. The default program is in small letters on
    // purpose, since GN_PROGR holds it in capitals and the direct test expects the capitals back.
    void iniciar(bool lote, const std::string& programa = "vqelvan") {
        const rtl::TDateTime fecha = rtl::EncodeDate(2024, 5, 31);
        if (lote)
            lib.InicLogCache(programa, 3, 900, proceso, "usr1", fecha, "", 2);
        else
            lib.InicLog(programa, 3, 900, proceso, "usr1", fecha, "", 2);
    }
    // Declared before `lib`, so it is destroyed after it: the connection outlives whatever
    // reference `lib` took to it in iniciar().
    YDatabase proceso{"DBProceso"};
    TDtmGnLibre lib;
};

TEST_F(LogTest, ClientListLinesCodesAndCleanedMessages) {
    lib.InicLog();
    // The message has spaces at both ends, yet the expected lines have exactly two spaces after
    // the tag and none at the end: the text is trimmed and the two spaces belong to the prefix.
    // The code 3.7 must appear as 4, so a fractional code is rounded, not cut to 3.
    const struct {
        Variant codigo;
        const char* esperado;
    } casos[] = {{Variant(7), "<b>7:</b>  fallo"},
                 {Variant("E01"), "<b>E01:</b>  fallo"},
                 {Variant("15"), "<b>15:</b>  fallo"},
                 {Variant(3.7), "<b>4:</b>  fallo"}};
    // Taken by copy because the array is const: the copy gives the call a Variant it may modify
    // and leaves `casos` intact for the comparison further down.
    for (auto c : casos)
        lib.GrabarLogCli(c.codigo, "  fallo ");
    EXPECT_TRUE(lib.gBoIndErro);
    lib.GrabarLogQ2Cli("[Microsoft][ODBC SQL Server Driver][SQL Server]Invalid object name dbo.X.");
    Variant codigo(1);
    lib.GrabarLogCli(codigo, std::string(2000, 'x'));
    const auto textos = errores(lib.CdsRptErrores);
    ASSERT_EQ(textos.size(), 6u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(textos[i], casos[i].esperado);
    // The pieces [Microsoft] and [SQL Server] and the owner dbo. are gone, while the bracket with
    // the driver's name stays.
    EXPECT_EQ(textos[4], "[ODBC SQL Server Driver]Invalid object name X.");
    // The limit of 1024 covers the prefix as well: "<b>1:</b>  " takes 11 characters, which leaves
    // room for 1013 of the 2000 x's.
    EXPECT_EQ(textos[5].size(), 1024u);
    EXPECT_EQ(textos[5].substr(0, 12), "<b>1:</b>  x");

    // A new start empties the list and clears the flag; copied errors do not set it.
    lib.InicLog();
    EXPECT_FALSE(lib.gBoIndErro);
    data::DataPacket recibido;
    // The incoming field is called TEX_EROR, but the copied text must end up in TXT_ERRO, where
    // errores() reads it. Copied rows get no code prefix, so "uno" stays as it is, and the 1500
    // characters of the second are cut to 1024.
    recibido.fields = {{"TEX_EROR", data::TFieldType::Memo, 0, false}};
    recibido.rows = {{Variant("uno")}, {Variant(std::string(1500, 'y'))}};
    lib.CopiarErrores(recibido);
    const auto copiados = errores(lib.CdsRptErrores);
    ASSERT_EQ(copiados.size(), 2u);
    EXPECT_EQ(copiados[0], "uno");
    EXPECT_EQ(copiados[1].size(), 1024u);
    EXPECT_FALSE(lib.gBoIndErro);
}

TEST_F(LogTest, DirectModeOneRowPerKeyGrownByAppending) {
    iniciar(false);
    EXPECT_EQ(lib.gStCodProg, "VQELVAN"); // the code as the master of programs holds it
    EXPECT_EQ(lib.gStCodUsua, "usr1");
    Variant codigo(12);
    // The first call inserts the row. The second, with the same key, must add its text to that row
    // instead of making another, which is why filas() returns a single text.
    lib.GrabarLog(codigo, std::string(1500, 'a'));
    lib.GrabarLogQ2(std::string(1500, 'b'));
    const auto textos = filas();
    ASSERT_EQ(textos.size(), 1u);
    const std::string primera = "<b>12:</b>  " + std::string(1500, 'a');
    // The cut applies to the text that creates the row, not to what is appended. The prefix
    // "<b>12:</b>  " has 12 characters, so 1012 a's remain; then come the line break and the 1500
    // b's in full, 1024 + 2 + 1500 = 2526 characters.
    EXPECT_EQ(textos[0], primera.substr(0, 1024) + "\r\n" + std::string(1500, 'b'));
    data::DataPacket llave =
        proceso.Query("SELECT COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, RMT_THRD FROM GN_DLOGE");
    EXPECT_EQ(llave.rows[0][0].AsInteger(), 3);
    EXPECT_EQ(llave.rows[0][1].AsInteger(), 900);
    EXPECT_EQ(llave.rows[0][3].AsString(), "VQELVAN");
    EXPECT_EQ(llave.rows[0][4].AsInteger(), 2);

    // A database failure carries the writer's prefix.
    proceso.ExecSQL("DROP TABLE GN_DLOGE");
    // A plain try is used because the text of the exception matters, not just its type.
    // ADD_FAILURE does not leave the test, so the flag is still checked after it.
    try {
        lib.GrabarLogQ2("otra");
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
        // With a start position of 0, rfind can match only at the beginning, so the result 0 means
        // that the message starts with the prefix.
        EXPECT_EQ(e.Message().rfind("Error GrabarLog: ", 0), 0u) << e.Message();
    }
    EXPECT_TRUE(lib.gBoIndErro);
}

TEST_F(LogTest, ProgramCodeFromTheExecutableAndMissingCodes) {
    // A blank code makes the log look for the name of the running program. That name must match
    // the seeded row in kTablasLog, so renaming the test executable means changing both the seed
    // and this expectation.
    iniciar(false, "  ");
    EXPECT_EQ(lib.gStCodProg, "library_tests");
    iniciar(false, "NOEXISTE");
    EXPECT_EQ(lib.gStCodProg, ""); // not in the master of programs
    // The lookup query must be closed even when it found no row.
    EXPECT_FALSE(lib.QryGnProgr.Active());
}

TEST_F(LogTest, BatchedModeSendsEveryFiftyRowsAndKeepsFailedBatches) {
    iniciar(true);
    Variant codigo("E");
    // 49 rows is one short of a batch: nothing may reach the table yet, and the 49 changes wait in
    // the cached query. The fiftieth row triggers the sending, after which the table has 50 rows
    // and the cache none.
    for (int i = 0; i < 49; ++i)
        lib.GrabarLog(codigo, "fila " + std::to_string(i));
    EXPECT_EQ(filas().size(), 0u);
    EXPECT_EQ(lib.QryInsGnDlogeCache.ChangeCount(), 49);
    lib.GrabarLog(codigo, "fila 49");
    EXPECT_EQ(filas().size(), 50u);
    EXPECT_EQ(lib.QryInsGnDlogeCache.ChangeCount(), 0);

    // A batch that fails stays pending, with nothing of it kept, and goes again with the next apply.
    lib.GrabarLogQ2("pendiente 1");
    lib.GrabarLogQ2("pendiente 2");
    // Renaming the table makes the inserts fail and keeps its 50 rows for later. AplicarLogCache
    // is called outside any try, so an exception from it would fail the test: the failure must
    // show only in the two changes still pending.
    proceso.ExecSQL("ALTER TABLE GN_DLOGE RENAME TO GN_DLOGE_X");
    lib.AplicarLogCache();
    EXPECT_EQ(lib.QryInsGnDlogeCache.ChangeCount(), 2);
    proceso.ExecSQL("ALTER TABLE GN_DLOGE_X RENAME TO GN_DLOGE");
    // Counted after the name is restored, because filas() reads GN_DLOGE by name. Still 50 means
    // that no part of the failed batch remained.
    EXPECT_EQ(filas().size(), 50u);
    lib.AplicarLogCache();
    EXPECT_EQ(filas().size(), 52u);
    EXPECT_EQ(filas().back(), "pendiente 2");
    // Neither the failed batch nor the good ones may leave a transaction open on the caller's
    // connection.
    EXPECT_FALSE(proceso.InTransaction());
}

TEST_F(LogTest, StatementFormsAndTitleFile) {
    iniciar(false);
    // This expression produces the line break that the direct mode test finds between the two
    // messages.
    EXPECT_NE(lib.QryUpdGnDloge.Text().find(" TXT_ERRO = TXT_ERRO || CHR(13)||CHR(10) || :PST_TXT_ERRO "),
              std::string::npos);
    // The insert must not name RMT_ERRO, so that the database assigns the number.
    EXPECT_EQ(lib.QryGnDlogeIns.Text().find("RMT_ERRO"), std::string::npos);

    // Comes before open() because the case needs gTxArcErro still closed.
    EXPECT_THROW(lib.GrabarTitulo("sin archivo"), rtl::EInOutError);
    const fs::path ruta = fs::temp_directory_path() / ("gnlibre-titulo-" + std::to_string(::getpid()));
    lib.gTxArcErro.open(ruta);
    lib.GrabarTitulo("Proceso de nómina");
    // Closing flushes the title to disk; without it the read that follows could find the file
    // empty.
    lib.gTxArcErro.close();
    std::ifstream in(ruta);
    std::string linea;
    std::getline(in, linea);
    // GrabarTitulo leaves a space after the title, and the comparison includes it.
    EXPECT_EQ(linea, "Proceso de nómina ");
    fs::remove(ruta);

    rtl::TDateTime fin = 0;
    // Freezes the clock so that the closing time written to `fin` is predictable. The fixed clock
    // is dropped again right after CerrarLog, because it would otherwise reach the tests that run
    // later in the same process.
    rtl::SetClock([] { return rtl::EncodeDate(2024, 6, 1); });
    lib.CerrarLog(0, fin);
    rtl::SetClock({});
    EXPECT_EQ(fin, rtl::EncodeDate(2024, 6, 1));
}

// ---- flags and counters, on the library's own connection

class BanderasTest : public ::testing::Test {
protected:
    // The order matters: server.json must be complete before conexionGnLibre(), which reads it to
    // open the connection. The temporary ofstream closes at the end of its statement, so the text
    // is on disk by then. The folder is first removed in case an earlier run with the same process
    // id left one behind.
    void SetUp() override {
        carpeta = fs::temp_directory_path() / ("gnlibre-banderas-" + std::to_string(::getpid()));
        fs::remove_all(carpeta);
        fs::create_directories(carpeta);
        std::ofstream(carpeta / "server.json")
            << R"({"engine": "SQLITE", "database": ")" + (carpeta / "gn.db").string() + R"("})";
        lib.serverSettingsPath = (carpeta / "server.json").string();
        lib.conexionGnLibre().ExecScript(kTablasBanderas);
        // `proceso` is described here but not opened; it serves only as the connection handed to
        // InicBanderas.
        proceso.Params.SetValues("DriverID", "SQLITE");
        proceso.Params.SetValues("Database", ":memory:");
    }
    void TearDown() override {
        // Closed before the folder goes, so that the database file is not deleted under an open
        // connection.
        lib.DBGnLibre.Close();
        fs::remove_all(carpeta);
    }
    // Returns the stored counter, or -1 when the row does not exist, a value no counter in these
    // tests has. The name is compared as given, so finding a row under 'GN_DLOGF' also proves that
    // it was stored in capitals.
    int contador(int empresa, const std::string& tabla) {
        data::TParams p;
        p.CreateParam(data::TFieldType::SmallInt, "E").SetValue(Variant(empresa));
        p.CreateParam(data::TFieldType::String, "T").SetValue(Variant(tabla));
        data::DataPacket r =
            lib.DBGnLibre.Query("SELECT RMT_MAXI FROM GN_CORMT WHERE COD_EMPR = :E AND NOM_TABL = :T", p);
        return r.rows.empty() ? -1 : r.rows[0][0].AsInteger();
    }
    fs::path carpeta;
    TDtmGnLibre lib;
    YDatabase proceso{"DBProceso"};
};

TEST_F(BanderasTest, FlagsAreNumberedRowsAndLinesOfTheFlagFile) {
    // InicBanderas receives neither company, process nor program, so the flags take them from
    // these fields.
    lib.gSmCodigoEmpresa = 4;
    lib.gInRmtLogP = 900;
    lib.gStCodUsua = "usr1";
    lib.gStCodProg = "VQELVAN";
    // The folder "nuevas" does not exist yet; starting the flags has to create it.
    const std::string archivo = (carpeta / "nuevas" / "banderas.txt").string();
    // The user passed is "otro", but a user already set in the module is kept, as the next check
    // shows.
    lib.InicBanderas(archivo, proceso, "otro", rtl::EncodeDate(2024, 5, 31));
    EXPECT_EQ(lib.gStCodUsua, "usr1");
    EXPECT_EQ(lib.QryGnProgr.Connection, &proceso);
    // Company 4 has no counter yet, so its flags get 1 and 2, and the counter ends at 2. Each flag
    // goes both to GN_DLOGF and to a line of the file.
    lib.GenerarBandera("Inicio");
    lib.GenerarBandera("Fin");
    lib.CerrarBanderas(0, 0);
    EXPECT_FALSE(lib.gBoBanderasAbierto);
    EXPECT_EQ(lib.gQrTemporalB, nullptr);

    data::DataPacket r = lib.DBGnLibre.Query(
        "SELECT RMT_FLAG, TXT_FLAG, COD_EMPR, RMT_LOGP, COD_PROG FROM GN_DLOGF ORDER BY RMT_FLAG");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][0].AsInteger(), 1);
    EXPECT_EQ(r.rows[1][0].AsInteger(), 2);
    EXPECT_EQ(r.rows[1][1].AsString(), "Fin");
    EXPECT_EQ(r.rows[0][2].AsInteger(), 4);
    EXPECT_EQ(r.rows[0][3].AsInteger(), 900);
    EXPECT_EQ(contador(4, "GN_DLOGF"), 2);
    std::ifstream in(archivo);
    std::string a, b;
    std::getline(in, a);
    std::getline(in, b);
    EXPECT_EQ(a, "Inicio");
    EXPECT_EQ(b, "Fin");
    // Once closed, the flags refuse further writes until they are started again.
    EXPECT_THROW(lib.GenerarBandera("sin iniciar"), rtl::Exception);
}

TEST_F(BanderasTest, CounterStaysAboveItsLastNumberAndTheTable) {
    YDatabase& db = lib.DBGnLibre;
    // The seeds cover the combinations: counter below the table's largest number, counter above
    // it, table rows without a counter, and a null counter. Company 9 is left out on purpose and
    // has neither.
    db.ExecScript(
        "INSERT INTO GN_CORMT VALUES (1, 'GN_DLOGF', 10), (2, 'GN_DLOGF', 20), (5, 'GN_DLOGF', NULL);"
        "INSERT INTO GN_DLOGF (COD_EMPR, RMT_FLAG) VALUES (1, 15), (2, 15), (3, 7), (5, 3)");
    // The rule is the larger of the counter and the table's largest number, plus 1: company 1
    // gives max(10, 15) + 1 = 16. The order of the cases matters for company 5. Its first draw
    // sets the counter to 3 + 1 = 4; drawing adds no row to GN_DLOGF, so the table stays at 3 and
    // the second draw gets 5 from the counter alone.
    const struct {
        int empresa;
        const char* tabla;
        int numero;
    } casos[] = {
        {1, "GN_DLOGF", 16}, // the table's 15 is above the counter's 10
        {2, "gn_dlogf", 21}, // the counter's 20 is above the table; the name in small letters finds it
        {3, "gn_dlogf", 8},  // no counter: the table's largest number + 1, a new row in capitals
        {9, "GN_DLOGF", 1},
        {5, "GN_DLOGF", 4}, // a null counter: set to the table's largest number + 1, no second row
        {5, "GN_DLOGF", 5},
    };
    for (const auto& c : casos) {
        Variant llave = Variant::ArrayOf({Variant(c.empresa), Variant(c.tabla), Variant("RMT_FLAG")});
        EXPECT_EQ(lib.GenerarRMT(llave), c.numero) << c.empresa;
        EXPECT_EQ(contador(c.empresa, "GN_DLOGF"), c.numero);
    }
    // A name that is more than an identifier must be refused. Company 1's counter still reads 16
    // afterwards, which shows both that the draw changed nothing and that GN_CORMT exists, and no
    // transaction stays open.
    Variant mala =
        Variant::ArrayOf({Variant(1), Variant("GN_DLOGF; DROP TABLE GN_CORMT"), Variant("RMT_FLAG")});
    EXPECT_THROW(lib.GenerarRMT(mala), rtl::Exception);
    EXPECT_EQ(contador(1, "GN_DLOGF"), 16);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(db.Query("SELECT COUNT(*) FROM GN_CORMT WHERE COD_EMPR = 5").rows[0][0].AsInteger(), 1);
}

// ---- a database file or PostgreSQL schema reached by several connections and processes, on both
// engines

std::string textoJson(const std::string& texto) {
    // Puts a backslash before quotes and backslashes so that a path or connection string can stand
    // inside a JSON string: a"b becomes a\"b. The single quotes of the options pass unchanged.
    std::string salida;
    for (char ch : texto) {
        if (ch == '"' || ch == '\\') salida += '\\';
        salida += ch;
    }
    return salida;
}

// Runs each test once per engine. The parameter doubles as the driver name for connections and as
// the suffix of the test's name. A file or a schema is used instead of an in-memory database
// because other connections and processes have to reach the same tables.
class BaseCompartidaTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        carpeta = fs::temp_directory_path() / ("gnlibre-compartida-" + std::to_string(::getpid()));
        fs::remove_all(carpeta);
        fs::create_directories(carpeta);
        std::string json;
        if (GetParam() == "PG") {
            const char* dsn = std::getenv("TOLVEX_PG_DSN");
            // Skipping here prevents the test body from running, but TearDown still runs.
            // `esquema` is set only after this point, so it is still empty then and no schema is
            // dropped.
            if (!dsn || !*dsn) GTEST_SKIP() << "TOLVEX_PG_DSN not set";
            esquema = "compartida_" + std::to_string(::getpid());
            sql::ConnectionSettings ajustes;
            ajustes.driver = "PG";
            ajustes.database = dsn;
            administrador.Connect(ajustes);
            administrador.ExecScript("DROP SCHEMA IF EXISTS " + esquema + " CASCADE; CREATE SCHEMA " +
                                     esquema);
            base = std::string(dsn) + " options='-c search_path=" + esquema + "'";
            json = R"({"engine": "PG", "dsn": ")" + textoJson(base) + R"("})";
        } else {
            base = (carpeta / "gn.db").string();
            json = R"({"engine": "SQLITE", "database": ")" + textoJson(base) + R"("})";
        }
        std::ofstream(carpeta / "server.json") << json;
        lib.serverSettingsPath = (carpeta / "server.json").string();
        // The leading semicolon ends the last statement of kTablasBanderas. The {IF ...} marks
        // pick the self-numbering key for the engine in use, since SQLite and PostgreSQL write it
        // differently.
        lib.conexionGnLibre().ExecScript(
            std::string(kTablasBanderas) +
            ";CREATE TABLE GN_PROGR (COD_PROG VARCHAR(20)); INSERT INTO GN_PROGR VALUES ('VQELVAN');"
            "CREATE TABLE GN_DLOGE (ACT_USUA VARCHAR(8), ACT_HORA TIMESTAMP, ACT_ESTA CHAR(1), COD_EMPR "
            "SMALLINT,"
            " RMT_LOGP INTEGER, COD_USUA CHAR(8), COD_PROG CHAR(8), FEC_PROC TIMESTAMP,"
            " RMT_ERRO {IF SQLITE}INTEGER PRIMARY KEY AUTOINCREMENT{fi}{IF PG}SERIAL PRIMARY KEY{fi},"
            " RMT_THRD INTEGER, TXT_ERRO TEXT)");
    }
    // Connects a caller's connection to the same database.
    void conectar(YDatabase& db) {
        db.Params.SetValues("DriverID", GetParam());
        db.Params.SetValues("Database", base);
        db.Open();
    }
    // Reads through the library's connection, so it sees work done on other connections only once
    // that is committed. The statement must return at least one row, as COUNT does.
    int contar(const std::string& sentencia) { return lib.DBGnLibre.Query(sentencia).rows[0][0].AsInteger(); }
    void TearDown() override {
        // The library's connection goes first, so that it cannot hold locks on the tables when the
        // schema is dropped or keep the SQLite file open.
        lib.DBGnLibre.Close();
        if (!esquema.empty()) administrador.ExecScript("DROP SCHEMA IF EXISTS " + esquema + " CASCADE");
        fs::remove_all(carpeta);
    }
    // Starts the processes, each drawing `cantidad` flags for its company, lets them all begin at once
    // and returns their exit statuses.
    std::vector<int> sortear(const std::vector<int>& empresas, int cantidad) {
        // The processes are held back by a pipe. Its read end becomes their standard input, and
        // nothing is ever written to it; when this function closes the last write end, all of them
        // see the end of input at the same moment.
        const char* bin = std::getenv("TOLVEX_BIN_DIR");
        const std::string programa =
            ((bin ? fs::path(bin) : fs::read_symlink("/proc/self/exe").parent_path()) / "library_sorteos")
                .string();
        int salida[2];
        EXPECT_EQ(::pipe(salida), 0);
        std::vector<pid_t> procesos;
        for (size_t i = 0; i < empresas.size(); ++i) {
            posix_spawn_file_actions_t acciones;
            posix_spawn_file_actions_init(&acciones);
            posix_spawn_file_actions_adddup2(&acciones, salida[0], 0);
            // Each child must drop its copy of the write end. If one kept it, the pipe would stay
            // open after the parent's close and the end of input would never arrive.
            posix_spawn_file_actions_addclose(&acciones, salida[1]);
            const std::string banderas = (carpeta / ("banderas-" + std::to_string(i) + ".txt")).string();
            const std::string n = std::to_string(cantidad), empresa = std::to_string(empresas[i]);
            // Settings file, flag file, number of draws and company, closed by the null that marks
            // the end of the arguments. The casts only satisfy the signature; the strings have to
            // live just until posix_spawn returns. Each process writes a flag file of its own.
            std::vector<char*> argv{
                const_cast<char*>(programa.c_str()), const_cast<char*>(lib.serverSettingsPath.c_str()),
                const_cast<char*>(banderas.c_str()), const_cast<char*>(n.c_str()),
                const_cast<char*>(empresa.c_str()),  nullptr};
            pid_t pid = 0;
            EXPECT_EQ(posix_spawn(&pid, programa.c_str(), &acciones, nullptr, argv.data(), environ), 0)
                << programa;
            posix_spawn_file_actions_destroy(&acciones);
            procesos.push_back(pid);
        }
        ::close(salida[0]);
        ::usleep(200 * 1000); // every process connected and waiting
        ::close(salida[1]);
        std::vector<int> estados;
        for (pid_t pid : procesos) {
            int estado = -1;
            ::waitpid(pid, &estado, 0);
            // A process that did not exit by itself, such as one killed by a signal, counts as -1,
            // which cannot be mistaken for a real exit code.
            estados.push_back(WIFEXITED(estado) ? WEXITSTATUS(estado) : -1);
        }
        return estados;
    }
    fs::path carpeta;
    std::string esquema, base;
    sql::TConnection administrador{"DBAdministrador"};
    TDtmGnLibre lib;
};

TEST_P(BaseCompartidaTest, ProcessesDrawingAtOnceGetDistinctConsecutiveNumbers) {
    // Company 1 has no counter yet (every process may try to create its row); company 2 has a null
    // counter and its table already holds number 5.
    YDatabase& db = lib.DBGnLibre;
    db.ExecScript("INSERT INTO GN_CORMT VALUES (2, 'GN_DLOGF', NULL);"
                  "INSERT INTO GN_DLOGF (COD_EMPR, RMT_FLAG) VALUES (2, 5)");
    constexpr int kSorteos = 30;
    const std::vector<int> empresas{1, 2, 1, 2};
    for (int estado : sortear(empresas, kSorteos))
        EXPECT_EQ(estado, 0);

    const struct {
        int empresa;
        int primero;
    } casos[] = {{1, 1}, {2, 6}};
    // Two of the four processes draw for each company, 30 numbers each, so 60 per company. Company
    // 1 must get 1 to 60, and company 2, whose table already holds 5, must get 6 to 65.
    const int total = 2 * kSorteos;
    for (const auto& c : casos) {
        data::TParams p;
        p.CreateParam(data::TFieldType::SmallInt, "E").SetValue(Variant(c.empresa));
        // The four figures together prove the numbers are consecutive: 60 rows with 60 different
        // numbers between 1 and 60 leave room for neither a gap nor a repeat. The condition on
        // TXT_FLAG leaves out the seeded row 5, which has no text.
        data::DataPacket r =
            db.Query("SELECT COUNT(*), COUNT(DISTINCT RMT_FLAG), MIN(RMT_FLAG), MAX(RMT_FLAG) FROM GN_DLOGF"
                     " WHERE COD_EMPR = :E AND TXT_FLAG IS NOT NULL",
                     p);
        EXPECT_EQ(r.rows[0][0].AsInteger(), total) << c.empresa;
        EXPECT_EQ(r.rows[0][1].AsInteger(), total) << c.empresa;
        EXPECT_EQ(r.rows[0][2].AsInteger(), c.primero) << c.empresa;
        EXPECT_EQ(r.rows[0][3].AsInteger(), c.primero + total - 1) << c.empresa;
        data::DataPacket contador = db.Query("SELECT RMT_MAXI FROM GN_CORMT WHERE COD_EMPR = :E", p);
        ASSERT_EQ(contador.rows.size(), 1u) << c.empresa;
        EXPECT_EQ(contador.rows[0][0].AsInteger(), c.primero + total - 1) << c.empresa;
    }
}

TEST_P(BaseCompartidaTest, AFirstDrawWaitsForTheCounterRowAnotherProcessIsCreating) {
    // Another process creates company 3's counter row and has not committed yet: the draw waits for
    // it, then increments that row instead of failing on its key.
    YDatabase otro{"DBOtro"};
    conectar(otro);
    otro.StartWriteTransaction();
    otro.ExecSQL("INSERT INTO GN_CORMT VALUES (3, 'GN_DLOGF', 7)");
    // The async policy is needed: a deferred call would not start until get(), and wait_for would
    // report that instead of a timeout. This thread leaves `lib` alone until get() returns.
    std::future<int32_t> sorteo = std::async(std::launch::async, [this] {
        Variant datos = Variant::ArrayOf({Variant(3), Variant("GN_DLOGF"), Variant("RMT_FLAG")});
        return lib.GenerarRMT(datos);
    });
    // Still unfinished after half a second means that the draw is waiting for the other
    // transaction. The commit must come before get(), or both would wait on each other.
    EXPECT_EQ(sorteo.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    otro.Commit();
    EXPECT_EQ(sorteo.get(), 8);
    EXPECT_EQ(contar("SELECT RMT_MAXI FROM GN_CORMT WHERE COD_EMPR = 3"), 8);
}

TEST_P(BaseCompartidaTest, BatchedLogIsKeptWhenTheCallersWorkIsRolledBack) {
    YDatabase proceso{"DBProceso"};
    conectar(proceso);
    lib.InicLogCache("vqelvan", 3, 900, proceso, "usr1", rtl::EncodeDate(2024, 5, 31), "", 2);
    proceso.StartTransaction();
    proceso.ExecSQL("INSERT INTO GN_PROGR VALUES ('TRABAJO')"); // the caller's work
    Variant codigo("E");
    for (int i = 0; i < 50; ++i)
        lib.GrabarLog(codigo, "fila " + std::to_string(i));
    // PostgreSQL: the batch went at once on the log's own connection. SQLite: the caller's transaction
    // holds the database, and the batch waits for it.
    if (GetParam() == "PG") {
        // Counted on another connection while the caller's transaction is still open, so these 50
        // rows must already have been committed apart from it.
        EXPECT_EQ(contar("SELECT COUNT(*) FROM GN_DLOGE"), 50);
    }
    proceso.Rollback();
    // Sends whatever is still pending now that the rollback has released the database. Both
    // engines must end alike: an empty cache and 50 rows with 50 different texts, so nothing was
    // lost or sent twice.
    lib.AplicarLogCache();
    EXPECT_EQ(lib.QryInsGnDlogeCache.ChangeCount(), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM GN_DLOGE"), 50);
    EXPECT_EQ(contar("SELECT COUNT(DISTINCT TXT_ERRO) FROM GN_DLOGE WHERE RMT_LOGP = 900"), 50);
    // Proves that the rollback really undid the caller's row, and that the log did not commit it
    // along with its own.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM GN_PROGR WHERE COD_PROG = 'TRABAJO'"), 0);
    EXPECT_FALSE(proceso.InTransaction());
}

// The engine's name becomes the end of the test's name, so a single engine can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Motores, BaseCompartidaTest, ::testing::Values("SQLITE", "PG"),
                         [](const auto& info) { return info.param; });

} // namespace
