// Political divisions, statement helpers, textos.ini settings, server-side clean-up and file names.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

#include "library/UGnLibre.h"
#include "platform/rtl/exceptions.h"
#include "servidor_prueba.h"

namespace {

namespace fs = std::filesystem;
using rtl::Variant;

// A private folder, removed afterwards.
class CarpetaTemporal {
public:
    // The folder is named after the process and the running test, so the object can only be made
    // while a test is running, and two in one test would share a folder. Leftovers are deleted
    // first, so each test starts with an empty one.
    CarpetaTemporal() {
        ruta = fs::temp_directory_path() / ("gnlibre-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(ruta);
        fs::create_directories(ruta);
    }
    ~CarpetaTemporal() { fs::remove_all(ruta); }
    std::string operator/(const std::string& nombre) const { return (ruta / nombre).string(); }
    // Replaces a file that already exists. The parent folder must be there beforehand: a stream
    // that cannot open its file raises nothing, and the file would simply be missing.
    void crear(const std::string& nombre, const std::string& contenido = "x") const {
        std::ofstream(ruta / nombre) << contenido;
    }
    fs::path ruta;
};

// ---- political divisions

const char* const kDivisiones =
    "CREATE TABLE gn_paise (cod_pais SMALLINT, nom_pais VARCHAR(40), abr_pais VARCHAR(8), ind_pais INTEGER,"
    " cod_mone SMALLINT, act_usua VARCHAR(8), act_hora TIMESTAMP, act_esta VARCHAR(1));"
    "INSERT INTO gn_paise VALUES (0, 'NINGUNO', '', 0, 0, 'U', '2024-01-01 00:00:00', 'A'),"
    " (1, 'COLOMBIA', 'CO', 1, 1, 'U', '2024-01-01 00:00:00', 'A'),"
    " (2, 'VENEZUELA', 'VE', 1, 2, 'U', '2024-01-01 00:00:00', 'A');"
    "CREATE TABLE gn_divip (cod_pais SMALLINT, cod_dpto SMALLINT, cod_mpio SMALLINT, cod_loca SMALLINT,"
    " nom_mpio VARCHAR(30));"
    "INSERT INTO gn_divip VALUES (1, 5, 0, 0, 'ANTIOQUIA'), (1, 5, 1, 0, 'MEDELLIN'),"
    " (1, 5, 1, 3, 'POBLADO'), (2, 7, 0, 0, 'ZULIA'), (1, 0, 0, 0, 'SIN DPTO')";

TEST(LocalQuerys, NamesFromTheDivisionTablesLoadedOnce) {
    EntornoServidor srv(kDivisiones);
    TDtmGnLibre lib;
    // The locality starts with a text so that the null code below can be seen to clear it instead
    // of leaving it alone.
    std::string pais, dpto, mpio, loca = "previo";
    lib.LocalQuerys(srv.conexion, Variant(1), Variant(5), Variant(1), Variant::Null(), pais, dpto, mpio,
                    loca);
    EXPECT_EQ(pais, "COLOMBIA");
    EXPECT_EQ(dpto, "ANTIOQUIA");
    EXPECT_EQ(mpio, "MEDELLIN");
    EXPECT_EQ(loca, "");
    // Loading the division data takes four requests in the first call; the total is checked again
    // at the end to show that later lookups add none.
    EXPECT_EQ(srv.peticiones, 4);

    // A code that is not found gives \"NO EXISTE\", except locality 0, which gives an empty name.
    // The tables do hold rows for country 0 and department 0, so the zero case shows that these
    // are left out on purpose and are not just absent.
    const struct {
        int pais, dpto, mpio, loca;
        const char *nomPais, *nomDpto, *nomMpio, *nomLoca;
    } casos[] = {
        {1, 5, 1, 3, "COLOMBIA", "ANTIOQUIA", "MEDELLIN", "POBLADO"},
        {1, 5, 1, 0, "COLOMBIA", "ANTIOQUIA", "MEDELLIN", ""},          // locality 0 not found: empty
        {1, 5, 1, 7, "COLOMBIA", "ANTIOQUIA", "MEDELLIN", "NO EXISTE"}, // locality 7 not found
        {1, 7, 0, 0, "COLOMBIA", "NO EXISTE", "NO EXISTE", ""},         // department of another country
        {0, 0, 0, 0, "NO EXISTE", "NO EXISTE", "NO EXISTE", ""},        // zero codes are filtered out
        {9, 5, 1, 3, "NO EXISTE", "NO EXISTE", "NO EXISTE", "NO EXISTE"},
    };
    // A second connection: the datasets stay bound to the first and are not reloaded.
    YDCOMConnection otra("Otra");
    // Names the same server as the first connection, so a lookup that did use this one would find
    // a working server and not fail for want of it.
    otra.ServerName = EntornoServidor::kIdentidad;
    // The four name variables are reused from row to row, so a name the call failed to overwrite
    // would show up as the previous row's.
    for (const auto& c : casos) {
        lib.LocalQuerys(otra, Variant(c.pais), Variant(c.dpto), Variant(c.mpio), Variant(c.loca), pais, dpto,
                        mpio, loca);
        EXPECT_EQ(pais, c.nomPais);
        EXPECT_EQ(dpto, c.nomDpto) << c.pais << "/" << c.dpto;
        EXPECT_EQ(mpio, c.nomMpio);
        EXPECT_EQ(loca, c.nomLoca) << c.loca;
    }
    EXPECT_EQ(srv.peticiones, 4);
    // Never having been opened proves that the second connection was not used at all.
    EXPECT_FALSE(otra.Connected());
}

TEST(DiviPol, SendsTheCodesAndWritesTheNamesByPosition) {
    EntornoServidor srv("SELECT 1");
    Variant recibido;
    int resultado = 0;
    // Plays the server method: argument 0 brings the codes, argument 1 takes the names back,
    // argument 2 an error text, and the return value tells success, 0, from failure. It reads
    // resultado by reference, so the test can switch the outcome between calls.
    srv.metodos.diviPol = [&](const runtime::CallArgs& a) {
        recibido = *a[0];
        if (resultado != 0) {
            *a[2] = Variant("División política no encontrada");
            return Variant(resultado);
        }
        *a[1] = Variant::ArrayOf({Variant("COLOMBIA"), Variant(5)});
        return Variant(0);
    };
    TDtmGnLibre lib;
    data::TClientDataSet ds("CdsEmpleado");
    ds.FieldDefs() = {{"NOM_PAIS", data::TFieldType::String, 40, false},
                      {"NOM_DPTO", data::TFieldType::String, 40, false}};
    ds.CreateDataSet();
    // Append puts the dataset into insert mode with a current row, so that its fields can be
    // written.
    ds.Append();
    lib.DiviPol(srv.conexion, ds, {Variant(1), Variant::Null()}, {"NOM_PAIS", "NOM_DPTO"});
    ASSERT_EQ(recibido.ArrayCount(), 2);
    EXPECT_TRUE(recibido[1] == Variant(0)); // a Null code goes as 0
    EXPECT_EQ(recibido[1].Type(), rtl::VarType::Integer);
    EXPECT_EQ(ds.FieldByName("NOM_PAIS").AsString(), "COLOMBIA");
    // The second answer is the integer 5; written to a text field, it is stored as \"5\".
    EXPECT_EQ(ds.FieldByName("NOM_DPTO").AsString(), "5");

    // A known text is put in first, so the failing call can be seen to raise before it writes a
    // field.
    ds.FieldByName("NOM_PAIS").SetValue(Variant("ANTES"));
    resultado = 3;
    EXPECT_EQ(mensaje([&] { lib.DiviPol(srv.conexion, ds, {Variant(1)}, {"NOM_PAIS"}); }),
              "División política no encontrada");
    EXPECT_EQ(ds.FieldByName("NOM_PAIS").AsString(), "ANTES");

    // More field names than answers: the array's index error.
    resultado = 0;
    // Names and answers are paired by position. The server returns two values, so the third name
    // asks for index 2 and raises.
    EXPECT_THROW(lib.DiviPol(srv.conexion, ds, {Variant(1)}, {"NOM_PAIS", "NOM_DPTO", "NOM_PAIS"}),
                 rtl::EVariantBadIndexError);
}

// ---- statement helpers

TEST(SentenciaWhere, ConditionPartOfTheCommandText) {
    // The part runs from WHERE, in the case it was written, up to GROUP BY or ORDER BY, and keeps
    // the blank before that clause. Keywords inside quotes do not count, as the last two texts
    // show: one does not end the condition, the other does not start one.
    const struct {
        const char *texto, *esperado;
    } casos[] = {
        {"SELECT * FROM T WHERE A = 1", "WHERE A = 1"},
        {"SELECT * FROM T where A = 1 ORDER BY B", "where A = 1 "},
        {"SELECT A, COUNT(*) FROM T WHERE B = 2 GROUP BY A ORDER BY A", "WHERE B = 2 "},
        {"SELECT * FROM T", ""},
        {"SELECT * FROM T WHERE N = 'ORDER BY X' ORDER BY N", "WHERE N = 'ORDER BY X' "},
        {"SELECT 'WHERE' AS W FROM T", ""},
    };
    TDtmGnLibre lib;
    for (const auto& c : casos) {
        // No connection is assigned: the method works on the command text alone and needs no open
        // dataset.
        YClientDataSet q("Qry");
        q.SetCommandText(c.texto);
        EXPECT_EQ(lib.SentenciaWhere(q), c.esperado) << c.texto;
    }
}

TEST(VerOrden, ReplacesTheOrderingClauseAndReopens) {
    sql::TConnection base("Base");
    sql::ConnectionSettings memoria;
    memoria.driver = "SQLITE";
    memoria.database = ":memory:";
    base.Connect(memoria);
    base.ExecScript("CREATE TABLE E (COD_EMPL INTEGER, NOM_EMPL VARCHAR(20));"
                    "INSERT INTO E VALUES (1, 'ZOE'), (2, 'ANA')");
    YQuery q("QryEmpl");
    q.Connection = &base;
    // The statement is spread over lines with its ordering in lower case, so the old clause must
    // be found whatever its case.
    q.SQL().Add("SELECT COD_EMPL, NOM_EMPL");
    q.SQL().Add("FROM E");
    q.SQL().Add("order by NOM_EMPL");
    q.Open();
    TDtmGnLibre lib;
    lib.VerOrden(q, "COD_EMPL");
    EXPECT_TRUE(q.Active());
    // Ordered by name, ANA with code 2 would come first; code 1 shows that the new ordering is in
    // force.
    EXPECT_EQ(q.FieldByName("COD_EMPL").AsInteger(), 1);
    // The new clause is added as a line of its own, with a blank in front.
    EXPECT_EQ(q.SQL()[q.SQL().Count() - 1], " ORDER BY COD_EMPL");
    // The first and the last match are at the same place, so there is a single ordering clause and
    // the old one is gone.
    EXPECT_EQ(rtl::UpperCase(q.SQL().Text()).find("ORDER BY"),
              rtl::UpperCase(q.SQL().Text()).rfind("ORDER BY"));

    // A column text of blanks removes the ordering and still reopens the query.
    lib.VerOrden(q, "  ");
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(rtl::UpperCase(q.SQL().Text()).find("ORDER BY"), std::string::npos);

    // A statement the database refuses: raised, the query keeps the new statement and stays closed.
    EXPECT_THROW(lib.VerOrden(q, "NO_EXISTE"), rtl::EDatabaseError);
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(q.SQL()[q.SQL().Count() - 1], " ORDER BY NO_EXISTE");
}

TEST(NumeroColumna, ExactFieldNameOrZero) {
    vcl::TDBGrid grilla(nullptr);
    for (const char* campo : {"COD_EMPL", "NOM_EMPL", "VAL_ACUM"})
        grilla.Columns().Add().FieldName = campo;
    TDtmGnLibre lib;
    // Columns count from 0, so the third one gives 2. The name must match in case too; a name not
    // found gives 0, which is also the position of the first column.
    EXPECT_EQ(lib.NumeroColumna(grilla, "VAL_ACUM"), 2);
    EXPECT_EQ(lib.NumeroColumna(grilla, "val_acum"), 0);
    EXPECT_EQ(lib.NumeroColumna(grilla, "NOM_EMPL"), 1);
}

// ---- textos.ini in the version folder

class TextosIniTest : public ::testing::Test {
protected:
    // Points the program's home at the private folder. The old value is copied into a string,
    // since the pointer from getenv may not survive setenv, and an empty optional records that the
    // variable was not set.
    void SetUp() override {
        const char* antes = std::getenv("TOLVEX_HOME");
        previo_ = antes ? std::optional<std::string>(antes) : std::nullopt;
        ::setenv("TOLVEX_HOME", carpeta.ruta.c_str(), 1);
        // The folder has to exist before textos can write the file in it.
        fs::create_directories(carpeta.ruta / "Version");
    }
    // A variable that was not set before is removed again instead of being left empty, so later
    // tests see the environment unchanged.
    void TearDown() override {
        if (previo_)
            ::setenv("TOLVEX_HOME", previo_->c_str(), 1);
        else
            ::unsetenv("TOLVEX_HOME");
    }
    void textos(const std::string& contenido) { carpeta.crear("Version/textos.ini", contenido); }
    CarpetaTemporal carpeta;
    // Built before SetUp changes TOLVEX_HOME, so these tests count on the home folder being looked
    // up when a method is called.
    TDtmGnLibre lib;

private:
    std::optional<std::string> previo_;
};

TEST_F(TextosIniTest, ServerDateFormatAndSqlServerVersion) {
    // There is no file yet: the version falls back to 65, while the date format has no default and
    // raises.
    EXPECT_EQ(lib.VersionMSSQL(), 65);
    EXPECT_EQ(mensaje([&] { lib.FechaServidor(rtl::EncodeDate(2024, 3, 9)); }),
              "No se ha configurado un formato para fecha de servidor");
    textos("[FormatoFechaServidor]\nFormato=dd/mm/yyyy\n[VERSION]\nMSSQL=90\n");
    // The file is rewritten between calls with the same library object, so the settings have to be
    // read again and not remembered.
    EXPECT_EQ(lib.FechaServidor(rtl::EncodeDate(2024, 3, 9)), "09/03/2024");
    EXPECT_EQ(lib.VersionMSSQL(), 90);
    textos("[FormatoFechaServidor]\nFormato=yyyy-mm-dd hh:nn\n[VERSION]\nMSSQL=noventa\n");
    // In this format mm stands for the month and nn for the minutes, so 8:05 on 9 March prints as
    // \"2024-03-09 08:05\".
    EXPECT_EQ(lib.FechaServidor(rtl::EncodeDate(2024, 3, 9) + rtl::EncodeTime(8, 5, 0, 0)),
              "2024-03-09 08:05");
    // A version that is not a number falls back to the same 65 as a missing one.
    EXPECT_EQ(lib.VersionMSSQL(), 65);
}

// ---- server-side clean-up

TEST(LimpiarLog, SendsEachDeleteWithItsValuesAndStopsAtAFailure) {
    EntornoServidor srv("SELECT 1");
    std::vector<Variant> peticiones;
    std::vector<int> resultados;
    // Plays the server's statement method: it records the statement with its values, then answers
    // with the next planned result, or 0 when none is left. A result of 1 also sets the error text
    // in argument 2.
    srv.metodos.ejecutarSql = [&](const runtime::CallArgs& a) {
        peticiones.push_back(*a[0]);
        const int r = resultados.empty() ? 0 : resultados.front();
        if (!resultados.empty()) resultados.erase(resultados.begin());
        if (r == 1) *a[2] = Variant("tabla bloqueada");
        return Variant(r);
    };
    TDtmGnLibre lib;
    lib.LimpiarLogErrores(srv.conexion, 3, 77, " usr1 ", " vqelvan");
    // The detail rows are deleted first and the log header second, each in a request of its own.
    ASSERT_EQ(peticiones.size(), 2u);
    EXPECT_NE(peticiones[0][0].AsString().find("DELETE FROM GN_DLOGE"), std::string::npos);
    EXPECT_NE(peticiones[1][0].AsString().find("DELETE FROM GN_LOGPR"), std::string::npos);
    // Element 0 is the statement and the values follow in order. Their kinds matter as well as
    // their contents: 3 must travel as a small integer and 77 as a full one.
    EXPECT_EQ(peticiones[0][1].Type(), rtl::VarType::SmallInt);
    EXPECT_EQ(peticiones[0][1].AsInteger(), 3);
    EXPECT_EQ(peticiones[0][2].Type(), rtl::VarType::Integer);
    // The user and program codes are trimmed and put in upper case: \" usr1 \" becomes \"USR1\".
    EXPECT_EQ(peticiones[0][3].AsString(), "USR1");
    EXPECT_EQ(peticiones[0][4].AsString(), "VQELVAN");

    // The process register goes with the codes as given.
    peticiones.clear();
    lib.LimpiarRegistroProc(srv.conexion, 3, 12, " usr1 ", "VQelvan");
    ASSERT_EQ(peticiones.size(), 1u);
    EXPECT_NE(peticiones[0][0].AsString().find("DELETE FROM GN_RGPRO"), std::string::npos);
    EXPECT_EQ(peticiones[0][3].AsString(), " usr1 ");

    // Only a result of 1 is a failure; the first failure stops the rest.
    peticiones.clear();
    resultados = {1};
    EXPECT_EQ(mensaje([&] { lib.LimpiarLogErrores(srv.conexion, 3, 77, "u", "p"); }),
              "Error al Borrar el Detalle del Log de Errores: tabla bloqueada");
    EXPECT_EQ(peticiones.size(), 1u);
    // The 2 answers the first delete and is not a failure, so the second one is sent; it gets the
    // 1, and the message names the log instead of its detail.
    resultados = {2, 1};
    EXPECT_EQ(mensaje([&] { lib.LimpiarLogErrores(srv.conexion, 3, 77, "u", "p"); }),
              "Error al Borrar el Log de Errores: tabla bloqueada");
    resultados = {1};
    EXPECT_EQ(mensaje([&] { lib.LimpiarRegistroProc(srv.conexion, 3, 77, "u", "p"); }),
              "Error al Borrar el Registro del Proceso: tabla bloqueada");
}

// ---- file-name sequences

TEST(GenerarSecuenciaArchivo, NumberedNamesBesideTheGivenOne) {
    CarpetaTemporal c;
    TDtmGnLibre lib;
    EXPECT_EQ(lib.GenerarSecuenciaArchivo(c / "Planilla.xls", false), c / "Planilla_001.xls");
    // The name given out is taken at once: the next caller (another process too) gets the next one.
    EXPECT_EQ(lib.GenerarSecuenciaArchivo(c / "Planilla.xls", false), c / "Planilla_002.xls");
    // Both files are already there from the calls above, so writing them again leaves 003 as the
    // first free number.
    c.crear("Planilla_001.xls");
    c.crear("Planilla_002.xls");
    EXPECT_EQ(lib.GenerarSecuenciaArchivo(c / "Planilla.xls", false), c / "Planilla_003.xls");
    // With reuse, an existing file that nobody holds is taken again; a locked one is not.
    EXPECT_EQ(lib.GenerarSecuenciaArchivo(c / "Planilla.xls", true), c / "Planilla_001.xls");
    // A flock lock belongs to one opening of the file, not to the process, so the library's own
    // opening meets it as if another process held the file.
    const int fd = ::open((c / "Planilla_001.xls").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const int otro = ::open((c / "Planilla_001.xls").c_str(), O_RDWR); // another holder, as another process
    EXPECT_TRUE(lib.ArchivoenUso(c / "Planilla_001.xls"));
    EXPECT_EQ(lib.GenerarSecuenciaArchivo(c / "Planilla.xls", true), c / "Planilla_002.xls");
    ::close(otro);
    ::close(fd);
    // Closing the descriptor released the lock, so the file counts as free again. A file that does
    // not exist is not in use either.
    EXPECT_FALSE(lib.ArchivoenUso(c / "Planilla_001.xls"));
    EXPECT_FALSE(lib.ArchivoenUso(c / "no_existe.xls"));

    // Without an extension the number goes at the end of the name; with two, it goes before the
    // last one.
    EXPECT_EQ(lib.GenerarSecuenciaArchivo(c / "datos", false), c / "datos_001");
    EXPECT_EQ(lib.GenerarSecuenciaArchivo(c / "a.txt.txt", false), c / "a.txt_001.txt");
    // Takes all the three-digit numbers, so the next name must grow to four digits instead of
    // failing or starting again.
    for (int n = 1; n <= 999; ++n) {
        char nombre[32];
        std::snprintf(nombre, sizeof nombre, "m_%03d.csv", n);
        c.crear(nombre);
    }
    EXPECT_EQ(lib.GenerarSecuenciaArchivo(c / "m.csv", false), c / "m_1000.csv");
}

TEST(GenerarSecuenciaArchivo, RandomSuffixOfThreeDigits) {
    CarpetaTemporal c;
    TDtmGnLibre lib;
    std::string nombre;
    lib.GenerarSecuenciaArchivo(c / "Errores", "txt", nombre);
    // The suffix has three digits but the first is always 0, so there are a hundred possible
    // names, 000 to 099.
    EXPECT_TRUE(std::regex_match(nombre, std::regex(".*/Errores0[0-9][0-9]\\.txt"))) << nombre;
    // An existing file that can be written is taken, and kept as it was.
    c.crear("Errores042.txt", "contenido");
    // The suffix is random, so the call is repeated up to 200 times to give 042 a good chance of
    // coming up. The content check below holds whether or not it did.
    for (int i = 0; i < 200; ++i) {
        lib.GenerarSecuenciaArchivo(c / "Errores", "txt", nombre);
        if (nombre == c / "Errores042.txt") break;
    }
    std::ifstream in(c / "Errores042.txt");
    std::string contenido;
    std::getline(in, contenido);
    EXPECT_EQ(contenido, "contenido");
}

} // namespace
