// The error report: its page model for the error list and the server log of one session.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "data/layouts/layouts.h"
#include "library_fixture.h"
#include "platform/report/output.h"
#include "platform/runtime/app_server.h"
#include "platform/runtime/ydcom_connection.h"

namespace {

using data::TFieldType;
using rtl::Variant;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A 1x1 pixel 24-bit bitmap, as the company table stores its report image.
std::string bitmap() {
    // The 58 bytes are a 14-byte file header, a 40-byte info header and one pixel row: 3 colour
    // bytes padded to 4, since bitmap rows end on a 4-byte boundary.
    std::string b(58, '\0');
    // Writes the low bytes of v lowest first, as the bitmap format needs: 58 over 4 bytes becomes
    // 3A 00 00 00.
    auto put = [&b](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, 58, 4);
    // The pixels start right after both headers, 14 + 40 = 54. Changing a header length means
    // changing this offset and the total size with it.
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 1, 4);
    put(22, 1, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(38, 2835, 4);
    put(42, 2835, 4);
    // Equal blue, green and red bytes give a grey pixel; byte 57 stays zero as the row's padding.
    b[54] = b[55] = b[56] = static_cast<char>(0x80);
    return b;
}

// The server side of the report: the companies and the log rows, with every request recorded.
class ServidorErrores : public runtime::IAppServer {
public:
    // Both lists are kept by reference and belong to the fixture. A test can therefore change
    // filasLog after the connection is open and see the new rows in the next request; the lists
    // must outlive this object.
    ServidorErrores(std::vector<runtime::ProviderRequest>& peticiones,
                    const std::vector<std::string>& filasLog)
        : peticiones_(peticiones), filasLog_(filasLog) {}

    // The report is expected to reach the server through GetProviderData alone, so a method call
    // by name is treated as an error.
    Variant Call(const std::string& method, const runtime::CallArgs&) override {
        runtime::RaiseUnknownMethod(method);
    }
    data::DataPacket GetProviderData(const runtime::ProviderRequest& request) override {
        // Recorded before the provider name is looked at, so a request that ends in the exception
        // below is counted too.
        peticiones_.push_back(request);
        data::DataPacket p;
        if (request.provider == "DtsPGnEmpre") {
            p.fields = {{"COD_EMPR", TFieldType::SmallInt, 0, true},
                        {"NOM_EMPR", TFieldType::String, 60, false},
                        {"NIT_EMPR", TFieldType::String, 20, false},
                        {"PAI_EMPR", TFieldType::SmallInt, 0, false},
                        {"BMP_REPO", TFieldType::Blob, 0, false}};
            p.rows.push_back({Variant(1), Variant("Comercial Andina S.A."), Variant("800111222-1"),
                              Variant(1), Variant::Null()});
            p.rows.push_back({Variant(7), Variant("Textiles del Valle Ltda."), Variant("900555666-3"),
                              Variant(1), Variant::FromBlob(bitmap())});
            return p;
        }
        // The rows are returned whatever session or company the request asks for. The parameters
        // have to be checked on the recorded request, because the printed lines would not show a
        // wrong one.
        if (request.provider == "DtsPGnDloge") {
            p.fields = {
                {"COD_EMPR", TFieldType::SmallInt, 0, true},  {"RMT_LOGP", TFieldType::Integer, 0, true},
                {"COD_USUA", TFieldType::FixedChar, 8, true}, {"COD_PROG", TFieldType::FixedChar, 8, true},
                {"FEC_PROC", TFieldType::DateTime, 0, true},  {"RMT_ERRO", TFieldType::Integer, 0, true},
                {"TXT_ERRO", TFieldType::Memo, 0, false}};
            // Lines are numbered from 1 in the order of filasLog, starting again with each
            // request.
            int numero = 0;
            for (const std::string& texto : filasLog_)
                p.rows.push_back({Variant(7), Variant(345), Variant("ADMIN"), Variant("VQelvan"),
                                  Variant::FromDateTime(rtl::EncodeDate(2024, 3, 15)), Variant(++numero),
                                  Variant(texto)});
            return p;
        }
        // An unexpected provider raises instead of returning an empty packet, which a report could
        // print as if there were no data.
        throw rtl::EDatabaseError("Proveedor desconocido: " + request.provider);
    }

private:
    std::vector<runtime::ProviderRequest>& peticiones_;
    const std::vector<std::string>& filasLog_;
};

// Runs the report against the in-process server above and keeps what the preview would show. SetUp
// hooks in the clock, the server factory and the preview sink; a test then fills the two line
// sources, calls generar and inspects the page items by name.
class RptErroresTest : public LibreTest {
protected:
    // The same text registers the factory, names the server in the connection and removes the
    // factory again, so the three uses must agree.
    static constexpr const char* kIdentidad = "RptErroresPrueba.Servidor";
    static constexpr report::Color kGris = 0xE9E9E9;

    void SetUp() override {
        LibreTest::SetUp();
        // A fixed clock makes the printed date and time predictable: 15/03/2024 and 09:30:05.
        rtl::SetClock([] { return rtl::EncodeDate(2024, 3, 15) + rtl::EncodeTime(9, 30, 5, 0); });
        runtime::RegisterAppServerFactory(kIdentidad, [this](const runtime::AppServerContext&) {
            return std::make_unique<ServidorErrores>(peticiones, filasLog);
        });
        conexion.ServerName = kIdentidad;
        // The sink copies each prepared report into vistas, so the pages can still be examined
        // after the report call has returned.
        report::setPreviewSink(
            [this](report::Report&, const report::PreparedReport& p) { vistas.push_back(p); });

        // Opening the companies is a request in itself, so peticiones already holds one entry when
        // a test body starts.
        empresas.ProviderName = "DtsPGnEmpre";
        empresas.RemoteServer = &conexion;
        empresas.Open();
        empresas.Last(); // the second company heads the report

        // The code matches the second company, on which the cursor was just left; the log request
        // is expected to carry this value.
        lib.gSmCodigoEmpresa = 7;
        lib.gStCodUsua = "ADMIN";
        lib.gStCodProg = "VQelvan";
        lib.gStTituloRpt = "Reporte de Errores";
        lib.gStRptDefinicion = "Proceso de cierre de marzo";
    }
    // The sink and the factory capture this fixture, so both are removed before it is destroyed.
    // The dataset and the connection are closed first, while their server is still registered.
    void TearDown() override {
        report::setPreviewSink({});
        empresas.Close();
        conexion.Close();
        runtime::UnregisterAppServerFactory(kIdentidad);
        LibreTest::TearDown();
    }

    // InicLog starts a new list, so lines from an earlier call are dropped. An empty argument
    // leaves a list that is started but has no lines, which differs from one never started.
    void errores(std::initializer_list<const char*> textos) {
        lib.InicLog();
        for (const char* t : textos)
            lib.GrabarLogQ2Cli(t);
    }
    // Returns the first page of the latest preview. The reference points into vistas, so finish
    // with it before generating another report.
    const report::PreparedPage& generar() {
        lib.GenerarRptError(345, empresas, false);
        // Throws because the assertion macros that stop a test need a function returning void; the
        // test framework reports the exception as a failure.
        if (vistas.empty() || vistas.back().pages.empty()) throw std::runtime_error("no preview");
        return vistas.back().pages.front();
    }
    static std::vector<std::string> textos(const report::PreparedPage& p, const char* nombre) {
        std::vector<std::string> out;
        for (const report::PageItem* it : p.findAll(nombre))
            out.push_back(it->text);
        return out;
    }
    // Gives one flag per item in the order findAll returns them, true where the fill is the
    // shading grey, so a whole band can be compared with a pattern.
    static std::vector<bool> sombreados(const report::PreparedPage& p, const char* nombre) {
        std::vector<bool> out;
        for (const report::PageItem* it : p.findAll(nombre))
            out.push_back(it->fill == kGris);
        return out;
    }
    // A missing object gives a marker text instead of an empty string, so it cannot be mistaken
    // for an object that printed nothing.
    static std::string texto(const report::PreparedPage& p, const char* nombre) {
        const report::PageItem* it = p.find(nombre);
        return it ? it->text : "<sin objeto " + std::string(nombre) + ">";
    }

    // These lists are declared before the connection and so destroyed after it, which keeps the
    // server's references valid while the connection goes away.
    std::vector<runtime::ProviderRequest> peticiones;
    std::vector<std::string> filasLog;
    std::vector<report::PreparedReport> vistas;
    runtime::YDCOMConnection conexion{"DCOMCnction"};
    YClientDataSet empresas{"QryGnEmpre"};
};

TEST_F(RptErroresTest, PrintsTheListThenTheSessionLogUnderTheCompanyItIsOn) {
    lib.InicLog();
    Variant codigo(12);
    // Saving with a code puts it in bold markup before the text: 12 and \"texto\" give
    // \"<b>12:</b>  texto\". The call without a code stores the line as it is.
    lib.GrabarLogCli(codigo, "texto");
    lib.GrabarLogQ2Cli("Sin cuenta contable para el concepto 100");
    filasLog = {"<b>20:</b>  Empleado 1001 sin contrato", "Fin del proceso"};

    const report::PreparedPage& pagina = generar();

    // The log rows come from the company's server, for the log's company and the given session.
    EXPECT_EQ(lib.QryGnDloge.RemoteServer, &conexion);
    // One request from opening the companies in SetUp and one for the log. The error list is local
    // and adds none.
    ASSERT_EQ(peticiones.size(), 2u);
    const runtime::ProviderRequest& log = peticiones.back();
    EXPECT_EQ(log.provider, "DtsPGnDloge");
    // Falls back to a text that is neither null nor empty, so the check on PST_COD_PROG fails if
    // the parameter is absent instead of passing by accident.
    auto parametro = [&log](const char* nombre) {
        for (const runtime::ProviderParam& p : log.params)
            if (p.name == nombre) return p.value;
        return Variant("<sin parámetro>");
    };
    EXPECT_EQ(parametro("PSM_COD_EMPR"), Variant(7));
    EXPECT_EQ(parametro("PIN_RMT_LOGP"), Variant(345));
    // The program filter travels without a value even though gStCodProg is set, so the request is
    // not narrowed to that program.
    EXPECT_TRUE(parametro("PST_COD_PROG").IsEmptyOrNull());

    ASSERT_EQ(vistas.size(), 1u);
    EXPECT_EQ(vistas[0].pages.size(), 1u);
    EXPECT_EQ(texto(pagina, "MemNomEmpr"), "Textiles del Valle Ltda.");
    EXPECT_EQ(texto(pagina, "MemNitEmpr"), "NIT: 900555666-3");
    ASSERT_NE(pagina.find("ImgLogo"), nullptr);
    // The image comes from the blob of company 7; company 1 holds a null there, so this also
    // depends on the cursor position.
    EXPECT_NE(pagina.find("ImgLogo")->image, nullptr);
    EXPECT_EQ(texto(pagina, "MemTitulo"), "Reporte de Errores");
    EXPECT_EQ(texto(pagina, "MemDefinicion"), "Proceso de cierre de marzo");
    EXPECT_EQ(texto(pagina, "MemPagina"), "Página: 1");
    EXPECT_EQ(texto(pagina, "MemFecha"), "Fecha: 15/03/2024");
    EXPECT_EQ(texto(pagina, "MemHora"), "Hora: 09:30:05");

    EXPECT_THAT(textos(pagina, "MemErrorLista"),
                ElementsAre("<b>12:</b>  texto", "Sin cuenta contable para el concepto 100"));
    EXPECT_THAT(textos(pagina, "MemErrorServidor"),
                ElementsAre("<b>20:</b>  Empleado 1001 sin contrato", "Fin del proceso"));
    // The markup stays for the renderer to print the code in bold.
    const report::PageItem* primera = pagina.find("MemErrorLista");
    // The item is flagged as html while its own font stays regular: the bold part exists only as
    // tags, which plainText removes.
    EXPECT_TRUE(primera->html);
    EXPECT_FALSE(primera->font.bold);
    EXPECT_EQ(primera->plainText(), "12:  texto");
    // The last line of the local list lies above the first server line, so the two bands do not
    // mix.
    EXPECT_LT(pagina.findAll("MemErrorLista").back()->top, pagina.find("MemErrorServidor")->top);

    EXPECT_EQ(texto(pagina, "MemPrograma"), "TolveX: VQelvan");
    EXPECT_EQ(texto(pagina, "MemUsuario"), "Usuario: ADMIN");
    EXPECT_EQ(texto(pagina, "MemProducto"), QelvanProductLine());
    EXPECT_EQ(texto(pagina, "MemFabricante"), QelvanMakerLine());
    EXPECT_TRUE(pagina.find("MemFabricante")->font.italic);
}

TEST_F(RptErroresTest, TitleLine) {
    struct Caso {
        const char* titulo;
        const char* impreso;
    };
    // Exactly one space is replaced by the default title. An empty title and one of two spaces are
    // printed unchanged, so the rule is not a general test for blanks.
    for (const Caso& c : {Caso{"Reporte de Errores", "Reporte de Errores"}, Caso{" ", "Reporte Errores"},
                          Caso{"", ""}, Caso{"  ", "  "}}) {
        lib.gStTituloRpt = c.titulo;
        EXPECT_EQ(texto(generar(), "MemTitulo"), c.impreso) << "'" << c.titulo << "'";
    }
}

TEST_F(RptErroresTest, ValueEventLeavesOtherNamesAsTheyCame) {
    // Some of these names have a value in the library at this point, yet the event must not supply
    // it: the variant has to come back as it went in.
    for (const char* nombre : {"gStDateFormat", "gSmCodEmpr", "gStTituloRpt", "gStCodProg"}) {
        Variant valor("sin tocar");
        lib.RptErroresGetValue(nombre, valor);
        EXPECT_EQ(valor, Variant("sin tocar")) << nombre;
    }
    Variant valor;
    // The name gStNomProg is answered with the program code set in SetUp.
    lib.RptErroresGetValue("gStNomProg", valor);
    EXPECT_EQ(valor, Variant("VQelvan"));
}

TEST_F(RptErroresTest, EmptyListAndEmptyLogPrintHeaderAndFooterOnly) {
    // No log was ever started: the error list prints empty instead of failing.
    ASSERT_FALSE(lib.CdsRptErrores.Active());
    const report::PreparedPage& pagina = generar();
    EXPECT_EQ(vistas.back().pages.size(), 1u);
    EXPECT_EQ(texto(pagina, "MemNomEmpr"), "Textiles del Valle Ltda.");
    EXPECT_EQ(texto(pagina, "MemUsuario"), "Usuario: ADMIN");
    EXPECT_TRUE(pagina.findAll("MemErrorLista").empty());
    EXPECT_TRUE(pagina.findAll("MemErrorServidor").empty());

    // Same result by another path: here the list has been started and is open, but holds no lines.
    errores({});
    EXPECT_TRUE(generar().findAll("MemErrorLista").empty());
}

TEST_F(RptErroresTest, OddLinesOfEachBandAreShaded) {
    errores({"uno", "dos", "tres", "cuatro", "cinco"});
    filasLog = {"a", "b", "c", "d"};
    const report::PreparedPage& pagina = generar();
    // The count starts again in each band. Had it run on from the five list lines, the first
    // server line would be the sixth and come out unshaded.
    EXPECT_THAT(sombreados(pagina, "MemErrorLista"), ElementsAre(true, false, true, false, true));
    EXPECT_THAT(sombreados(pagina, "MemErrorServidor"), ElementsAre(true, false, true, false));
    EXPECT_EQ(pagina.find("MemErrorLista")->font.color, 0x000000u);
}

TEST_F(RptErroresTest, EachCallReadsTheLogAgainAndPreparesAfresh) {
    errores({"uno"});
    filasLog = {"a"};
    // This page is not examined; the call leaves a loaded log and a prepared report behind, which
    // the second call must replace.
    generar();
    filasLog = {"b", "c"};
    errores({"dos", "tres"});
    // Moves to the first company, so the second header must follow the cursor and not repeat the
    // earlier name.
    empresas.First();
    const report::PreparedPage& pagina = generar();
    ASSERT_EQ(vistas.size(), 2u);
    EXPECT_THAT(textos(pagina, "MemErrorServidor"), ElementsAre("b", "c"));
    EXPECT_THAT(textos(pagina, "MemErrorLista"), ElementsAre("dos", "tres"));
    EXPECT_EQ(texto(pagina, "MemNomEmpr"), "Comercial Andina S.A.");
    EXPECT_EQ(texto(pagina, "MemNitEmpr"), "NIT: 800111222-1");
}

TEST_F(RptErroresTest, DefaultPreviewWritesAPdf) {
    // The process number keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path carpeta =
        std::filesystem::temp_directory_path() / ("rpterrores-" + std::to_string(::getpid()));
    std::filesystem::create_directories(carpeta);
    const std::filesystem::path anterior = report::outputFolder();
    std::vector<std::string> escritos;
    report::setOutputFolder(carpeta);
    report::setAnnouncer([&escritos](const std::string& ruta) { escritos.push_back(ruta); });
    // Removes the sink installed by SetUp, so the report takes its default way out and writes a
    // file.
    report::setPreviewSink({});

    errores({"uno"});
    // Called directly because generar reads vistas, which stays empty without the sink.
    lib.GenerarRptError(345, empresas, true);

    // The global settings are put back before the assertion below, which would leave the test at
    // once on failure. The announcer also refers to a local list that must not be used after this
    // test.
    report::setAnnouncer({});
    report::setOutputFolder(anterior);
    ASSERT_EQ(escritos.size(), 1u);
    std::ifstream pdf(escritos[0], std::ios::binary);
    std::string cabecera(5, '\0');
    pdf.read(cabecera.data(), 5);
    // A PDF file begins with these five characters, which is enough to tell that a document was
    // written.
    EXPECT_EQ(cabecera, "%PDF-");
    std::filesystem::remove_all(carpeta);
}

} // namespace
