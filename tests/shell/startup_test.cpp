// The session start-up, the company change and the error display, against a fake application server.
#include "platform/os/registry.h"
#include "shell_fixture.h"

namespace {

bool contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const auto& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

// ---- permissions ------------------------------------------------------------------------------------

struct PermissionCase {
    std::string argument, answer;
    bool granted;
    bool admin;
};

class Permissions : public ShellTest, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(Permissions, DecideAccessAndAdministrator) {
    const PermissionCase& c = GetParam();
    login.permissions = c.answer;
    login.codes = "3,7,12";
    Start(c.argument);
    EXPECT_EQ(gBoAdministrador, c.admin);
    const bool refusedMessage = contains(DialogTexts(), kMsgSinPermisos);
    EXPECT_EQ(refusedMessage, !c.granted);
    EXPECT_EQ(vcl::Application().Terminated(), !c.granted);
    // A refusal stops the start-up: no company is set, and the form stays disabled.
    EXPECT_EQ(Called("AsignaEmpresa"), c.granted);
    EXPECT_EQ(Form()->Enabled(), c.granted);
    EXPECT_EQ(Form()->SesionRechazada(), !c.granted);
}

INSTANTIATE_TEST_SUITE_P(Table, Permissions,
                         ::testing::Values(PermissionCase{"12CSSSSS", "12CSSSSS", true, false},
                                           PermissionCase{"12CSSSSN", "12CSSSSN", false, false},
                                           PermissionCase{"12CSS", "12CSS", false, false},
                                           PermissionCase{"7A", "7A", true, true},
                                           PermissionCase{"7D", "7D", true, false},
                                           // position 3 of 12D is read in 12CSSSSS: type C there
                                           PermissionCase{"12D", "12CSSSSS", true, false}));

TEST_F(ShellTest, TwelveDSendsTypeDInTheLoginRequest) {
    login.permissions = "12CSSSSS";
    Start("12D");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]->request[3].AsString(), "D");
    EXPECT_EQ(sessions[0]->request[4].AsInteger(), 12);
    EXPECT_EQ(sessions[0]->request[0].AsString(), "sesion");
    EXPECT_EQ(sessions[0]->request[5].AsString(), "VQelvan");
    EXPECT_EQ(sessions[0]->request[7].AsString(), "LOCAL");
}

TEST_F(ShellTest, TheSecretIsSentOnceAndNotKeptAfterTheLoginRequest) {
    Start("12CSSSSS");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]->request[2].AsString(), "s3creto");
    EXPECT_TRUE(gStParLogin2.empty());
    EXPECT_TRUE(gStLogin2.empty());
    // The buffers are wiped, not only emptied.
    EXPECT_EQ(std::string_view(gStParLogin2.data(), gStParLogin2.capacity()).find("s3creto"),
              std::string::npos);
    EXPECT_EQ(std::string_view(gStLogin2.data(), gStLogin2.capacity()).find("s3creto"), std::string::npos);
}

TEST_F(ShellTest, PermissionStringsThatFailBeforeTheLogin) {
    struct Case {
        std::string permissions, kind, message;
    } cases[] = {{"3DC", "C", "'3D' no es un valor entero válido"},
                 {"", "C", "'' no es un valor entero válido"},
                 {"12XSS", "X", kMsgTipoUsuarioInvalido}};
    for (const Case& c : cases) {
        errors().clear();
        vcl::ClearDialogHistory();
        Start(c.permissions);
        EXPECT_FALSE(Called("ProgramLogin") && c.kind == "X") << c.permissions;
        if (c.kind == "X") {
            // Before the error display is installed: the application's own display.
            EXPECT_TRUE(contains(DialogTexts(), c.message)) << c.permissions;
        } else {
            ASSERT_EQ(errors().size(), 1u) << c.permissions;
            EXPECT_EQ(errors()[0].kind, c.kind);
            EXPECT_EQ(errors()[0].message, c.message);
            EXPECT_EQ(errors()[0].title, "Reporte de Prenómina o Acum. Interfechas por Concepto");
        }
        EXPECT_NE(Form(), nullptr);
        Stop();
        sessions.clear();
    }
}

TEST(AccessRule, ReadsTheFlagFivePlacesAfterTheType) {
    bool admin = true;
    EXPECT_TRUE(AccesoPorPermisos("12CSSSSS", 3, admin));
    EXPECT_FALSE(admin);
    EXPECT_FALSE(AccesoPorPermisos("12CSSSSN", 3, admin));
    EXPECT_FALSE(AccesoPorPermisos("12CSS", 3, admin));
    EXPECT_TRUE(AccesoPorPermisos("7A", 2, admin));
    EXPECT_TRUE(admin);
    EXPECT_FALSE(AccesoPorPermisos("", 3, admin));
    EXPECT_FALSE(AccesoPorPermisos("12X", 3, admin));
}

// ---- refusals -----------------------------------------------------------------------------------------

TEST_F(ShellTest, RefusalsShowTheirMessageAndEndTheApplication) {
    struct Case {
        std::string user;
        bool blocked;
        std::string expected;
    } cases[] = {{"", false, std::string("TolveX\r") + kMsgSinUsuario},
                 {"ana", true, "TolveX\rUsuario bloqueado por el administrador"}};
    for (const Case& c : cases) {
        vcl::ClearDialogHistory();
        vcl::Application().ResetTerminated();
        login.blocked = c.blocked;
        login.blockMessage = "Usuario bloqueado por el administrador";
        Start("12CSSSSS", "LOCAL", c.user);
        EXPECT_EQ(DialogTexts(), std::vector<std::string>{c.expected});
        EXPECT_TRUE(vcl::Application().Terminated());
        EXPECT_FALSE(Form()->Enabled());
        EXPECT_FALSE(Called("AsignaEmpresa"));
        Stop();
        sessions.clear();
    }
}

TEST_F(ShellTest, LoginFailureIsShownWithTheServerText) {
    login.result = 1;
    login.error = "Usuario o contraseña incorrectos";
    Start("12CSSSSS");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].kind, "X");
    EXPECT_EQ(errors()[0].message, "Error al iniciar sesión: Usuario o contraseña incorrectos");
    EXPECT_FALSE(vcl::Application().Terminated());
    EXPECT_NE(Form(), nullptr);
}

TEST_F(ShellTest, UserWithoutCompaniesGetsAMessageAndTheFormStaysOpen) {
    for (bool emptyList : {false, true}) {
        vcl::ClearDialogHistory();
        login.hasCompanies = emptyList; // an empty list in a successful answer counts as none
        login.codes = emptyList ? "" : "1";
        Start("12CSSSSS");
        EXPECT_EQ(DialogTexts(),
                  std::vector<std::string>{
                      "El Usuario \"ana\" no tiene permisos para la(s) empresa(s) del sistema."});
        EXPECT_FALSE(vcl::Application().Terminated());
        EXPECT_TRUE(Form()->Enabled());
        EXPECT_FALSE(Called("AsignaEmpresa"));
        EXPECT_EQ(Form()->cmbEmpresa->Items().Count(), 0);
        Stop();
        sessions.clear();
    }
}

// ---- connection -------------------------------------------------------------------------------------

TEST_F(ShellTest, ProtocolChoosesTheServerIdentity) {
    struct Case {
        std::string protocol;
        bool bridge;
    } cases[] = {{"DCOM", false}, {"dcom", true}, {"TCP", true}};
    for (const Case& c : cases) {
        Start("12CSSSSS", c.protocol);
        ASSERT_EQ(sessions.size(), 1u) << c.protocol;
        const FakeSessionLog& s = *sessions[0];
        EXPECT_EQ(s.progId, c.bridge ? "VQelvanBD.VQelvan" : "VQelvan.VQelvanDmr") << c.protocol;
        EXPECT_EQ(s.computer, c.bridge ? "" : "srvnomina") << c.protocol;
        EXPECT_EQ(s.token.empty(), !c.bridge) << c.protocol;
        EXPECT_EQ(Called("Set_Appserver"), c.bridge) << c.protocol;
        if (c.bridge) {
            EXPECT_EQ(s.protocol, c.protocol);
            EXPECT_EQ(s.host, "srvnomina");
        }
        Stop();
        sessions.clear();
    }
}

TEST_F(ShellTest, ConnectionCaptionAndColourByEngineAndTrace) {
    struct Case {
        std::string engine;
        bool trace;
        vcl::TColor colour;
        std::string caption;
    } cases[] = {
        {"ORA", false, 0x0000FF, "    Motor :ORA  Base :   Servidor : ORCL     Protocolo: LOCAL"},
        {"MSSQL", false, 0xFF0000, "    Motor :MSSQL  Base : ORCL  Servidor : S1     Protocolo: LOCAL"},
        {"PG", false, 0x008000, "    Motor :PG  Base : ORCL  Servidor : S1     Protocolo: LOCAL"},
        {"PG", true, 0x0006FFFF, "    Motor :PG  Base : ORCL  Servidor : S1     Protocolo: LOCAL"},
        {"SQLITE", false, vcl::clBtnFace,
         "    Motor :SQLITE  Base : ORCL  Servidor : S1     Protocolo: LOCAL"},
    };
    for (const Case& c : cases) {
        login.engine = c.engine;
        login.database = "ORCL";
        login.trace = c.trace;
        Start("12CSSSSS");
        EXPECT_EQ(Form()->pnlMotor->Color(), c.colour) << c.engine;
        EXPECT_EQ(Form()->InfoBde->Caption, c.caption);
        EXPECT_EQ(gStServidorBD, "S1");
        EXPECT_EQ(gStBaseDatos, "ORCL");
        EXPECT_EQ(gStMotor, c.engine);
        Stop();
    }
}

TEST_F(ShellTest, AnswerUpperBoundDecidesThreadsAndTrace) {
    struct Case {
        int upper;
        int16_t threads;
        bool trace;
        int16_t expectedThreads;
        bool expectedTrace;
    } cases[] = {
        {13, 9, true, 1, false}, {14, 9, true, 9, false}, {15, 9, true, 9, true}, {15, 0, false, 1, false}};
    for (const Case& c : cases) {
        login.upperBound = c.upper;
        login.threads = c.threads;
        login.trace = c.trace;
        Start("12CSSSSS");
        EXPECT_EQ(Form()->gSmCantHilos, c.expectedThreads) << c.upper;
        EXPECT_EQ(Form()->TrazaActiva(), c.expectedTrace) << c.upper;
        EXPECT_EQ(gInDatoLogin12, 77);
        Stop();
    }
}

TEST_F(ShellTest, ServerDateFormatIsAppliedAndTheVersionDateRerendered) {
    login.dateFormat = "yyyy-mm-dd";
    Start("12CSSSSS", "LOCAL", "ana", "3.1;15/01/2027 10:30:00");
    EXPECT_EQ(rtl::FormatSettings().ShortDateFormat, "yyyy-mm-dd");
    EXPECT_FALSE(vcl::Application().UpdateFormatSettings);
    EXPECT_EQ(Form()->DBQbe1->FormatoFecha, "yyyy-mm-dd");
    EXPECT_EQ(gStParFechaVersion.substr(0, 10), "2027-01-15");
    EXPECT_EQ(Form()->ServerVersion(), "2.5");
}

// ---- hand-over --------------------------------------------------------------------------------------

TEST_F(ShellTest, HandOverServesOneLaunchWhenTheServerFindsNoSession) {
    login.result = 2;
    {
        os::TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("VaZizOrodIzo", true));
        reg.WriteString("CusVerV", "traspaso-1");
    }
    UseHostLibraries(false); // the registry value alone
    Start("12CSSSSS");
    EXPECT_TRUE(Called("AsignaEmpresa"));
    EXPECT_TRUE(errors().empty());
    {
        os::TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("VaZizOrodIzo", false));
        EXPECT_EQ(reg.ReadString("CusVerV"), "");
    }
    Stop();
    sessions.clear();
    vcl::ClearDialogHistory();

    // The second launch finds nothing: refused (shown by the default display: the library is absent).
    Start("12CSSSSS");
    EXPECT_FALSE(Called("AsignaEmpresa"));
    EXPECT_TRUE(contains(DialogTexts(), kMsgSinLibreriaErrores));
}

TEST_F(ShellTest, HandOverTextFromTheHostLibraryIsTakenOnce) {
    login.result = 2;
    void* lib = dlopen((binDir_ + "/libVQuParams.so").c_str(), RTLD_NOW);
    ASSERT_NE(lib, nullptr);
    auto set = reinterpret_cast<SetParamsFunc>(dlsym(lib, "SetParams"));
    auto get = reinterpret_cast<GetParamsFunc>(dlsym(lib, "GetParams"));
    set(u"menu");
    Start("12CSSSSS");
    EXPECT_TRUE(Called("AsignaEmpresa"));
    EXPECT_EQ(std::u16string(get()), u"");
    Stop();
    sessions.clear();

    Start("12CSSSSS");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].message, kMsgSinTraspaso);
    EXPECT_EQ(errors()[0].kind, "X");
}

// ---- companies --------------------------------------------------------------------------------------

TEST_F(ShellTest, SessionCompanyIsSelectedAndEveryChangeReachesTheServer) {
    Start("12CSSSSS");
    TfrmFormaReporte& f = *Form();
    EXPECT_EQ(f.cmbEmpresa->Items().Items(),
              (std::vector<std::string>{"Empresa Uno", "Empresa Doce", "Siete"}));
    EXPECT_EQ(f.cmbEmpresa->ItemIndex(), 1);
    EXPECT_EQ(vcl::Application().Tag, 12);
    EXPECT_EQ(gStEmpresa, "12");
    EXPECT_EQ(f.PnlHint->Color(), vcl::clBtnFace);
    EXPECT_EQ(f.dbtEmpresa->Caption(), "EMP12");

    f.cmbEmpresa->UserChoose("Siete");
    EXPECT_EQ(vcl::Application().Tag, 7);
    EXPECT_EQ(f.pnlEmpresa->Color(), vcl::clInfoBk);
    f.cmbEmpresa->UserChoose("Empresa Doce");
    EXPECT_EQ(f.pnlUsuario->Color(), vcl::clBtnFace);
    EXPECT_EQ(sessions[0]->companies, (std::vector<int>{12, 7, 12}));
    EXPECT_TRUE(errors().empty());
}

TEST_F(ShellTest, HostCodeWithALeadingZeroFallsBackToTheFirstCompany) {
    login.permissions = "01CSSSSS";
    Start("01CSSSSS");
    EXPECT_EQ(Form()->cmbEmpresa->ItemIndex(), 0);
    EXPECT_EQ(gStEmpresa, "1");
    EXPECT_EQ(gStEmpresaInicial, "01");
    EXPECT_EQ(Form()->PnlHint->Color(), vcl::clInfoBk);
}

TEST_F(ShellTest, CompanyChangeEmptiesTheSelection) {
    Start("12CSSSSS");
    YClientDataSet qry("QryNmRpren");
    qry.ProviderName = "DtsPNmRpren";
    qry.RemoteServer = Form()->DCOMCnction.get();
    qry.SetCommandText("SELECT p.cod_empl FROM NM_PRENO p WHERE 1=1");
    Form()->DBQbe1->SetDataset(&qry);
    Form()->InicializarQBE();
    ASSERT_FALSE(sessions[0]->providers.empty());
    bool emptied = false;
    for (const auto& r : sessions[0]->providers)
        if (r.provider == "DtsPNmRpren" && r.commandText.find("AND 1=0") != std::string::npos) emptied = true;
    EXPECT_TRUE(emptied);
    Form()->DBQbe1->SetDataset(nullptr);
}

// ---- error display ----------------------------------------------------------------------------------

TEST(ErrorKinds, FollowTheFailureClass) {
    const rtl::EOutOfResources resources("recursos");
    const rtl::EOutOfMemory memory("memoria");
    const rtl::EDatabaseError database("base");
    const rtl::EConvertError convert("conversion");
    const rtl::EVariantTypeCastError cast("variante");
    const rtl::Exception plain("simple");
    EXPECT_EQ(ClaseDeError(&resources), "R");
    EXPECT_EQ(ClaseDeError(&memory), "");
    EXPECT_EQ(ClaseDeError(&database), "D");
    EXPECT_EQ(ClaseDeError(&convert), "C");
    EXPECT_EQ(ClaseDeError(&cast), "X");
    EXPECT_EQ(ClaseDeError(&plain), "X");
    EXPECT_EQ(ClaseDeError(nullptr), "G");
}

TEST_F(ShellTest, UnhandledFailuresGoToTheHostDisplayAndResetTheCursor) {
    Start("12CSSSSS");
    Form()->BitBtnPrelimin->OnClick = [](vcl::TObject*) {
        vcl::Screen().SetCursor(vcl::crHourGlass);
        throw rtl::EDatabaseError("QryNmRpren: Field 'X' not found");
    };
    Form()->BitBtnPrelimin->UserClick();
    Form()->BitBtnPrelimin->OnClick = [](vcl::TObject*) { throw rtl::EOutOfMemory("Out of memory"); };
    vcl::ClearDialogHistory();
    Form()->BitBtnPrelimin->UserClick();
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].kind, "D");
    EXPECT_EQ(errors()[0].message, "QryNmRpren: Field 'X' not found");
    EXPECT_EQ(vcl::Screen().Cursor(), vcl::crDefault);
    // Out of memory is not shown by the host: raised again, it reaches the default display.
    EXPECT_TRUE(contains(DialogTexts(), "Out of memory"));
}

TEST_F(ShellTest, MissingErrorLibraryIsReportedInsteadOfTheFailure) {
    UseHostLibraries(false);
    Start("12CSSSSS");
    vcl::ClearDialogHistory();
    Form()->BitBtnPrelimin->OnClick = [](vcl::TObject*) { throw rtl::EConvertError("x"); };
    Form()->BitBtnPrelimin->UserClick();
    EXPECT_EQ(DialogTexts(), std::vector<std::string>{kMsgSinLibreriaErrores});
    EXPECT_TRUE(errors().empty());
}

} // namespace
