/*
 * SetUp registers a factory for the four server identities, so a connection made by the program's
 * start-up gets a FakeShellServer and adds a log to sessions. Tests set login and answers first,
 * then call Start for a bare form or Open for the exported entry, and afterwards read the logs,
 * the dialog history and errors(). The server copies login when it is created, so later changes
 * affect only later connections. TearDown undoes the process-wide settings in an order that lets
 * the form still reach its server, dialogs and folder while it closes.
 */
#pragma once
// A fake application server that answers ProgramLogin as a test configures it, and a fixture that
// opens the program against it with a private settings folder, the host's libraries and a recorder
// of every dialog and every error shown through the host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/host_abi.h"
#include "platform/os/library.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/runtime/app_server.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "program/CQelvan.h"
#include "shell/UPARAREP.h"
#include "program/server_identity.h"

// The reply that ProgramLogin gives. With result 1 only error is used; any other result sends the
// remaining fields as an array.
struct FakeLogin {
    int result = 0;
    std::string error;
    std::string engine = "PG";
    std::string database = "NOMINA";
    std::string server = "S1";
    std::string blockMessage;
    bool blocked = false;
    bool hasCompanies = true;
    // codes and names are parallel comma lists, so 12 belongs to Empresa Doce. Names with spaces
    // need the quotes to stay one entry.
    std::string codes = "1,12,7";
    std::string names = "\"Empresa Uno\",\"Empresa Doce\",Siete";
    std::string permissions; // element 11; empty: the request's permissions rebuilt from type
    std::string dateFormat = "dd/mm/yyyy";
    // Highest index of the reply array, inclusive: 15 gives all 16 elements, and a smaller value
    // imitates a server that sends a shorter reply.
    int upperBound = 15;
    int16_t threads = 4;
    bool trace = false;
};

// What one connection received. It is shared between the server and the fixture, so a test can
// still read it after the program has released the server.
struct FakeSessionLog {
    std::vector<std::string> calls;
    std::vector<int> companies;
    std::string identity, progId, token, computer;
    std::string protocol, host;
    rtl::Variant request;
    std::vector<std::string> exits;
    std::vector<runtime::ProviderRequest> providers;
};

class FakeShellServer : public runtime::AppServerBase {
public:
    FakeShellServer(const FakeLogin& login, std::shared_ptr<FakeSessionLog> log) : login_(login), log_(log) {
        // Arguments arrive as pointers: a[0] is the request, a[1] receives the reply array and
        // a[2] the error text. On an error a[1] is left untouched.
        DefineMethod("ProgramLogin", 3, [this](const runtime::CallArgs& a) {
            log_->calls.push_back("ProgramLogin");
            log_->request = *a[0];
            if (login_.result == 1) {
                *a[2] = rtl::Variant(login_.error);
                return rtl::Variant(1);
            }
            rtl::Variant r = rtl::Variant::CreateArray(0, login_.upperBound);
            // The position is the contract here: permissions must stay at index 11 and trace at
            // 15. Inserting a value in the middle would shift everything after it.
            const rtl::Variant values[] = {rtl::Variant(login_.engine),
                                           rtl::Variant(login_.database),
                                           rtl::Variant(login_.server),
                                           rtl::Variant(login_.blockMessage),
                                           rtl::Variant(login_.blocked),
                                           rtl::Variant(false),
                                           rtl::Variant(login_.hasCompanies),
                                           rtl::Variant(login_.codes),
                                           rtl::Variant(login_.names),
                                           rtl::Variant("2.5"),
                                           rtl::Variant("01/02/2027"),
                                           rtl::Variant(login_.permissions),
                                           rtl::Variant(77),
                                           rtl::Variant(login_.dateFormat),
                                           rtl::Variant(login_.threads),
                                           rtl::Variant(login_.trace)};
            // Both limits matter. With upperBound 10 only elements 0 to 10 exist, and with more
            // than 15 the values table would be overrun without the second test.
            for (int i = 0; i <= login_.upperBound && i < 16; ++i)
                r[i] = values[i];
            *a[1] = r;
            return rtl::Variant(login_.result);
        });
        DefineMethod("Set_Appserver", 2, [this](const runtime::CallArgs& a) {
            log_->calls.push_back("Set_Appserver");
            log_->protocol = a[0]->AsString();
            log_->host = a[1]->AsString();
            return rtl::Variant();
        });
        DefineMethod("AsignaEmpresa", 1, [this](const runtime::CallArgs& a) {
            log_->calls.push_back("AsignaEmpresa");
            // The company code is the first element of the array argument, not the argument
            // itself.
            log_->companies.push_back((*a[0])[0].AsInteger());
            return rtl::Variant();
        });
        DefineMethod("ActualizarSalidas", 1, [this](const runtime::CallArgs& a) {
            log_->calls.push_back("ActualizarSalidas");
            log_->exits.push_back(a[0]->AsString());
            return rtl::Variant();
        });
    }

    data::DataPacket GetProviderData(const runtime::ProviderRequest& request) override {
        // Recorded before the provider name is checked, so a request that ends in the exception
        // below is logged too.
        log_->providers.push_back(request);
        if (rtl::SameText(request.provider, "DtsGnEmpre")) {
            data::DataPacket p;
            p.fields = {{"COD_EMPR", data::TFieldType::SmallInt, 0, true},
                        {"INI_EMPR", data::TFieldType::FixedChar, 10, true},
                        {"NOM_EMPR", data::TFieldType::FixedChar, 80, true},
                        {"BMP_REPO", data::TFieldType::Blob, 0, false},
                        {"NIT_EMPR", data::TFieldType::Float, 0, true},
                        {"PAI_EMPR", data::TFieldType::SmallInt, 0, false}};
            // Without the PSM_COD_EMPR parameter the row is built for company 0. With 12 the row
            // has code 12 and EMP12 as its initials field.
            int company = 0;
            for (const auto& prm : request.params)
                if (rtl::SameText(prm.name, "PSM_COD_EMPR")) company = prm.value.AsInteger();
            p.rows.push_back({rtl::Variant(static_cast<int16_t>(company)),
                              rtl::Variant("EMP" + rtl::IntToStr(company)), rtl::Variant("Empresa"),
                              rtl::Variant::Null(), rtl::Variant(900.0),
                              rtl::Variant(static_cast<int16_t>(1))});
            return p;
        }
        if (rtl::SameText(request.provider, "DtsPNmRpren")) {
            data::DataPacket p;
            // Field definitions without rows: the dataset can open, but it is empty.
            p.fields = {{"COD_EMPL", data::TFieldType::Integer, 0, false}};
            return p;
        }
        // An unexpected provider raises an error, so a request for which the fake has no data does
        // not pass as an empty result.
        throw rtl::EDatabaseError("Proveedor desconocido: " + request.provider);
    }

private:
    FakeLogin login_;
    std::shared_ptr<FakeSessionLog> log_;
};

// A report form with only what the start-up needs: the base form's own behaviour, whatever the
// program's parameters form adds.
class TFrmPrueba : public TfrmFormaReporte {
    VCL_CLASS(TFrmPrueba, TfrmFormaReporte)
    explicit TFrmPrueba(vcl::TComponent* AOwner) : TfrmFormaReporte(AOwner) {
        SetName("FrmPrueba");
        // The about box test looks for the beginning of this title.
        NotasTolvex->TituloForma = "Reporte de Prenómina o Acum. Interfechas por Concepto";
        VisibleOnCreate = true;
    }
    void FormCreate(vcl::TObject* Sender) override {
        // Set before the base handler runs, so that the whole start-up sees the name. It is the
        // text expected on pnlPrograma and in the exit report.
        gStPrograma = "VQelvan";
        TfrmFormaReporte::FormCreate(Sender);
    }
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run in parallel out of each other's
        // folder. remove_all clears what an interrupted run may have left under the same name.
        home_ = std::filesystem::temp_directory_path() /
                ("shell-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(home_);
        std::filesystem::create_directories(home_ / "Version");
        // This folder stays empty; UseHostLibraries(false) points to it so that no library is
        // found.
        std::filesystem::create_directories(home_ / "nolibs");
        setenv("TOLVEX_HOME", home_.c_str(), 1);
        const char* bin = std::getenv("TOLVEX_BIN_DIR");
        // The host's libraries are built beside the tests.
        binDir_ = bin && *bin ? bin : os::ExecutableFolder();
        // Needs binDir_, so it comes after the folder has been determined.
        UseHostLibraries(true);
        rtl::FormatSettings() = rtl::TFormatSettings::Defaults();
        for (const char* id :
             {program::kNombreDcom, program::kNombreNet, program::kDefaultGuidDcom, program::kDefaultGuidNet})
            runtime::RegisterAppServerFactory(id, [this](const runtime::AppServerContext& c) {
                auto log = std::make_shared<FakeSessionLog>();
                log->identity = c.identity;
                log->progId = c.progId;
                log->token = c.token;
                log->computer = c.computerName;
                sessions.push_back(log);
                return std::make_unique<FakeShellServer>(login, log);
            });
        // Without a queued answer a dialog gets its default button, else its first button, else
        // OK. Queued answers are used up one per dialog, whatever its kind, so an unexpected
        // dialog takes the answer meant for the next one.
        oldAnswerer_ = vcl::SetDialogAnswerer([this](const vcl::TDialogRequest& r) {
            vcl::TDialogAnswer a;
            a.Button =
                r.DefaultButton.empty() ? (r.Buttons.empty() ? "OK" : r.Buttons.front()) : r.DefaultButton;
            if (!answers.empty()) {
                a.Button = answers.front();
                answers.erase(answers.begin());
            }
            return a;
        });
        vcl::ClearDialogHistory();
        vcl::Application().ResetTerminated();
        vcl::Application().Title = "Menu";
        // If the library or its symbol is absent, no listener is set and errors() simply stays
        // empty.
        if (void* lib = dlopen((binDir_ + "/libVQuError.so").c_str(), RTLD_NOW)) {
            auto set = reinterpret_cast<VQuErrorSetListenerFunc>(dlsym(lib, "VQuErrorSetListener"));
            if (set) set(&ShellTest::onError);
        }
        errors().clear();
    }

    // Stop comes first because closing the form can still ask questions, call the server and write
    // settings. The factories capture this fixture, so they are removed before it is destroyed,
    // and the folder goes last.
    void TearDown() override {
        Stop();
        VQuUnLoadDll();
        for (const char* id :
             {program::kNombreDcom, program::kNombreNet, program::kDefaultGuidDcom, program::kDefaultGuidNet})
            runtime::UnregisterAppServerFactory(id);
        vcl::SetDialogAnswerer(oldAnswerer_);
        vcl::Application().ResetTerminated();
        rtl::FormatSettings() = rtl::TFormatSettings::Defaults();
        std::filesystem::remove_all(home_);
    }

    void UseHostLibraries(bool on) {
        setenv("TOLVEX_HOSTLIB_DIR", on ? binDir_.c_str() : (home_ / "nolibs").c_str(), 1);
    }

    // Runs the base form's start-up on a form of its own, with the open entry's arguments.
    TfrmFormaReporte* Start(const std::string& permissions, const std::string& protocol = "LOCAL",
                            const std::string& user = "ana",
                            const std::string& version = "3.1;15/01/2027 10:30:00") {
        Stop();
        // Only an empty value is filled in. A second Start with other permissions still gets the
        // first ones from the server, unless the test changes login.permissions itself.
        if (login.permissions.empty()) login.permissions = permissions;
        // The order of this list is fixed: the empty text sits between the permissions and the
        // version, the place where Open passes its filter.
        AsignarArgumentos({protocol, "sesion", "srvnomina", user, "s3creto", permissions, "", version});
        form_ = vcl::Create<TFrmPrueba>(&vcl::Application());
        return form_;
    }
    TfrmFormaReporte* Form() const { return form_; }
    // Closes and frees the form of Start, and takes its handlers off the application.
    void Stop() {
        // Makes a repeated call harmless, for instance when a test has stopped the form itself and
        // TearDown calls this again.
        if (!form_) return;
        // Close runs the form's closing steps, such as saving colours and reporting the exit; Free
        // alone is not relied on for them.
        form_->Close();
        form_->Free();
        form_ = nullptr;
        // The application outlives the form, so handlers left here would refer to a freed object.
        vcl::Application().OnException = nullptr;
        vcl::Application().OnHint = nullptr;
    }

    // Opens the program with the zero-terminated entry.
    uint32_t Open(const std::string& permissions, const std::string& protocol = "LOCAL",
                  const std::string& user = "ana", const std::string& version = "3.1;15/01/2027 10:30:00",
                  const std::string& filter = "") {
        if (login.permissions.empty()) login.permissions = permissions;
        // The entry receives raw pointers, so the converted texts are kept in named variables that
        // last until the call returns. The filter travels before the version, the reverse of this
        // method's own parameter order.
        const std::u16string a2 = rtl::Utf8ToUtf16(protocol), a3 = u"sesion", a4 = u"srvnomina",
                             a5 = rtl::Utf8ToUtf16(user), a6 = u"s3creto", a7 = rtl::Utf8ToUtf16(permissions),
                             a8 = rtl::Utf8ToUtf16(filter), a9 = rtl::Utf8ToUtf16(version);
        return VQuLoadDllW(0, a2.c_str(), a3.c_str(), a4.c_str(), a5.c_str(), a6.c_str(), a7.c_str(),
                           a8.c_str(), a9.c_str());
    }

    // Lists the messages in the order shown since the history was last cleared, which is why tests
    // clear it just before the step they check.
    std::vector<std::string> DialogTexts() const {
        std::vector<std::string> out;
        for (const auto& d : vcl::DialogHistory())
            out.push_back(d.Request.Text);
        return out;
    }

    // Looks through all sessions, so it does not tell which connection made the call. The name
    // must match exactly, including case.
    bool Called(const std::string& method) const {
        for (const auto& s : sessions)
            for (const auto& c : s->calls)
                if (c == method) return true;
        return false;
    }

    struct ShownError {
        std::string kind, title, message;
    };
    // Static because the library's listener is a plain function without a fixture object. The list
    // therefore survives from test to test, and SetUp empties it.
    static std::vector<ShownError>& errors() {
        static std::vector<ShownError> e;
        return e;
    }
    static void onError(const char* kind, const char* title, const char* message) {
        errors().push_back({kind, title, message});
    }

    FakeLogin login;
    std::vector<std::shared_ptr<FakeSessionLog>> sessions;
    std::vector<std::string> answers;
    std::filesystem::path home_;
    std::string binDir_;
    TfrmFormaReporte* form_ = nullptr;

private:
    vcl::TDialogAnswerer oldAnswerer_;
};
