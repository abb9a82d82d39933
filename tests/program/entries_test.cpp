// The exported entries: the filter tokenizer, the version argument, the server identities, the string
// forms at the boundary, the resize entries and the lifetime of the program's objects.
#include "data/DQelvan.h"
#include "platform/runtime/rntm_comps.h"
#include "selection/UNmRMenu.h"
#include "selection/UQelvan.h"
#include "shell/DLLUFORM.h"
#include "program/wide_strings.h"
#include "tests/shell/shell_fixture.h"
#include <cstring>

namespace {

struct TokenCase {
    std::string filter;
    std::vector<std::string> tokens;
    std::string remaining;
};

class Tokenizer : public ::testing::TestWithParam<TokenCase> {};

TEST_P(Tokenizer, SplitsAndKeepsTheFirstAndToken) {
    std::string filter = GetParam().filter;
    SepararParametros(filter);
    ASSERT_NE(gSlParametros, nullptr);
    EXPECT_EQ(gSlParametros->Items(), GetParam().tokens);
    EXPECT_EQ(filter, GetParam().remaining);
}

INSTANTIATE_TEST_SUITE_P(Cases, Tokenizer,
                         ::testing::Values(TokenCase{"a \"b c\" AND x=1", {"a", "b c", "x=1"}, "AND"},
                                           TokenCase{"\"AND cod_empl = 5\" x", {"x"}, "AND cod_empl = 5"},
                                           TokenCase{"and1 y AND2", {"y"}, "and1"},
                                           TokenCase{"ANDES", {}, "ANDES"}, TokenCase{" a", {"", "a"}, ""},
                                           TokenCase{"\"abierta x", {"", "abierta", "x"}, ""},
                                           TokenCase{"pa\"la b", {"pala", "b"}, ""}));

TEST_F(ShellTest, BlankFilterCreatesNoTokenList) {
    login.hasCompanies = false; // the entries, not the company change of the parameters form
    gSlParametros = nullptr;
    Open("12CSSSSS", "LOCAL", "ana", "3.1;15/01/2027", "   ");
    EXPECT_EQ(gSlParametros, nullptr);
    EXPECT_EQ(gStParFiltro, "   ");
}

TEST_F(ShellTest, VersionArgumentSplitsAtTheFirstSemicolons) {
    login.hasCompanies = false; // the entries, not the company change of the parameters form
    struct Case {
        std::string arg, version, date;
    } cases[] = {{"3.1;15/01/2027", "3.1", "15/01/2027"},
                 {"3.1;15/01/2027;resto", "3.1", "15/01/2027"},
                 {"3.1", "3.1", ""}};
    for (const Case& c : cases) {
        Open("12CSSSSS", "LOCAL", "ana", c.arg);
        EXPECT_EQ(gStParVersion, c.version) << c.arg;
        EXPECT_EQ(gStParFechaVersion, c.date) << c.arg;
        VQuUnLoadDll();
    }
}

TEST_F(ShellTest, BothOpenEntriesLeaveTheSameSessionState) {
    login.hasCompanies = false; // the entries, not the company change of the parameters form
    auto snapshot = [] {
        return std::vector<std::string>{gStParProtocolo, gStParLogin1, gStParServidor, gStParUsuario,
                                        gStParPermisos,  gStParFiltro, gStParVersion,  gStParFechaVersion,
                                        gStEmpresa,      gStUsuario,   gStTipoUsuario};
    };
    Open("12CSSSSS", "LOCAL", "ana", "3.1;15/01/2027", "a AND x=1");
    const auto wide = snapshot();
    VQuUnLoadDll();

    const char16_t* texts[] = {u"LOCAL",   u"sesion",   u"srvnomina", u"ana",
                               u"s3creto", u"12CSSSSS", u"a AND x=1", u"3.1;15/01/2027"};
    std::vector<char16_t*> sys;
    for (const char16_t* t : texts)
        sys.push_back(program::SysAllocString(t));
    const uint32_t handle = VQuLoadDll(0, sys[0], sys[1], sys[2], sys[3], sys[4], sys[5], sys[6], sys[7]);
    for (char16_t* s : sys)
        program::SysFreeString(s);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(snapshot(), wide);
}

TEST(WideStrings, SystemStringsCarryTheirLengthInBytes) {
    char16_t* s = program::SysAllocString(u"Nómina");
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(s) - 4, 4);
    EXPECT_EQ(bytes, 12u);
    EXPECT_EQ(s[6], u'\0');
    EXPECT_EQ(program::SysStringText(s), u"Nómina");
    program::SysFreeString(s);
    EXPECT_EQ(program::SysStringLen(nullptr), 0u);
}

TEST(ServerEntries, GiveTheBridgeIdentityWithoutAnOpen) {
    char16_t* guid = nullptr;
    getServerGuidNet(&guid);
    getServerGuidNet(&guid); // the earlier value is freed, not leaked
    EXPECT_TRUE(program::IsGuidText(rtl::Utf16ToUtf8(program::SysStringText(guid))));
    program::SysFreeString(guid);
    char16_t* name = nullptr;
    getServerNameNet(&name);
    EXPECT_EQ(program::SysStringText(name), u"VQelvanBD.VQelvan");
    program::SysFreeString(name);
    char16_t* token = nullptr;
    getServerPublicT(&token);
    EXPECT_TRUE(program::IsTokenText(rtl::Utf16ToUtf8(program::SysStringText(token))));
    program::SysFreeString(token);

    const char16_t* first = nullptr;
    const char16_t* second = nullptr;
    EXPECT_EQ(getServerGuidNetW(&first), first);
    getServerGuidNetW(&second);
    EXPECT_EQ(first, second);
    getServerPublicTW(&first);
    getServerPublicTW(&second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::u16string(getServerNameNetW(&first)), u"VQelvanBD.VQelvan");
}

TEST(ServerIdentity, SettingsOverrideTheDefaultsWhenWellFormed) {
    setenv("TOLVEX_TOKEN_NET", "0123456789abcdef", 1);
    setenv("TOLVEX_GUID_DCOM", "no es un guid", 1);
    const program::ServerIdentity id = program::ReadServerIdentity();
    unsetenv("TOLVEX_TOKEN_NET");
    unsetenv("TOLVEX_GUID_DCOM");
    EXPECT_EQ(id.tokenNet, "0123456789abcdef");
    EXPECT_EQ(id.guidDcom, program::kDefaultGuidDcom);
    EXPECT_EQ(id.nombreDcom, "VQelvan.VQelvanDmr");
}

TEST_F(ShellTest, ResizeEntriesChangeOnlyTheConstraints) {
    login.hasCompanies = false; // the entries, not the company change of the parameters form
    Open("12CSSSSS");
    ASSERT_NE(gFrmReporte, nullptr);
    const int height = gFrmReporte->Height();
    CambiarAltura(600);
    EXPECT_EQ(gFrmReporte->Constraints().MaxHeight(), 582);
    CambiarTamano(600, 800);
    EXPECT_EQ(gFrmReporte->Constraints().MaxHeight(), 582);
    EXPECT_EQ(gFrmReporte->Constraints().MaxWidth(), 798);
    EXPECT_EQ(gFrmReporte->Height(), height);

    char16_t* alto = program::NewRuntimeString(u"700");
    char16_t* ancho = program::NewRuntimeString(u"9x0");
    EXPECT_THROW(CambiarTamanoW(alto, ancho), rtl::EConvertError);
    EXPECT_EQ(gFrmReporte->Constraints().MaxHeight(), 582);
    EXPECT_EQ(gFrmReporte->Constraints().MaxWidth(), 798);
    program::ReleaseRuntimeString(ancho);
    ancho = program::NewRuntimeString(u"1000");
    CambiarTamanoW(alto, ancho);
    EXPECT_EQ(gFrmReporte->Constraints().MaxHeight(), 682);
    EXPECT_EQ(gFrmReporte->Constraints().MaxWidth(), 998);
    program::ReleaseRuntimeString(alto);
    program::ReleaseRuntimeString(ancho);

    VQuUnLoadDll();
    CambiarTamano(300, 300); // no form: nothing happens
}

TEST_F(ShellTest, OpenCreatesTheObjectsAndCloseFreesThemAndRestoresTheApplication) {
    login.hasCompanies = false; // the entries, not the company change of the parameters form
    bool oldHandlerRan = false;
    vcl::Application().OnException = [&](vcl::TObject*, const rtl::Exception*) { oldHandlerRan = true; };
    vcl::Application().OnHint = nullptr;

    const uint32_t handle = Open("12CSSSSS");
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(vcl::FindControl(handle), FrmQelvan);
    EXPECT_EQ(static_cast<TfrmFormaReporte*>(FrmQelvan), gFrmReporte);
    EXPECT_NE(DtmQelvan, nullptr);
    EXPECT_NE(DtmGnLibre, nullptr);
    EXPECT_NE(FrmMenu, nullptr);
    EXPECT_NE(Captura, nullptr);
    ASSERT_NE(gRntmComps, nullptr);
    ASSERT_EQ(gRntmComps->Count(), 1);
    EXPECT_EQ(gRntmComps->Items(0)->Name(), "VLngDefiTolvex");
    EXPECT_EQ(vcl::Application().Title, "Reporte de Prenómina o Acum. Interfechas por Concepto");
    EXPECT_TRUE(vcl::Application().OnHint);

    // A second open first closes the objects of the first.
    Open("12CSSSSS");
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0]->exits, std::vector<std::string>{"VQelvan"});

    VQuUnLoadDll();
    EXPECT_EQ(FrmQelvan, nullptr);
    EXPECT_EQ(gFrmReporte, nullptr);
    EXPECT_EQ(FrmMenu, nullptr);
    EXPECT_EQ(Captura, nullptr);
    EXPECT_EQ(DtmGnLibre, nullptr);
    EXPECT_EQ(DtmQelvan, nullptr);
    EXPECT_EQ(gRntmComps, nullptr);
    EXPECT_EQ(sessions[1]->exits, std::vector<std::string>{"VQelvan"});
    EXPECT_EQ(vcl::Application().Title, "Menu");
    EXPECT_FALSE(vcl::Application().OnHint);
    ASSERT_TRUE(vcl::Application().OnException);
    vcl::Application().OnException(nullptr, nullptr);
    EXPECT_TRUE(oldHandlerRan);
    vcl::Application().OnException = nullptr;
    VQuUnLoadDll(); // a second close finds nothing to free
}

} // namespace
