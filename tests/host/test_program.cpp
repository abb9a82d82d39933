// A tiny program library with the entries of a report program, for driving the host in tests: a form
// with an edit, a check box and buttons that show messages, ask questions, fail, export a file and
// open a modal options form.
#include <fstream>
#include <string>

#include "host/host_abi.h"
#include "platform/os/library.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/handover.h"
#include "platform/vcl/stdctrls.h"

using namespace vcl;

namespace {

// A null pointer gives an empty string, so an absent argument or GetParams result reads the same
// as an empty one.
std::string text(const char16_t* p) {
    return p ? rtl::Utf16ToUtf8(p) : std::string();
}

// BtnOpciones creates this form, runs it modally, reads Opciones once ShowModal has returned and
// only then frees it.
class TFrmOpciones : public TForm {
    VCL_CLASS(TFrmOpciones, TForm)
    explicit TFrmOpciones(TComponent* owner) : TForm(owner) {
        SetName("FrmOpciones");
        Opciones = new TRadioGroup(this);
        Opciones->SetName("RdGrpOpciones");
        Opciones->SetParent(this);
        Opciones->Items().Add("Detallado");
        Opciones->Items().Add("Resumen por Metas");
        auto* ok = new TBitBtn(this);
        ok->SetName("BitBtnAceptar");
        ok->SetParent(this);
        // The bkOK kind closes the modal form with mrOk, the one result for which BtnOpciones
        // reports the choice.
        ok->SetKind(TBitBtnKind::bkOK);
        // Choosing the first item on show means ItemIndex is valid even if the user accepts at
        // once, which reports "Opción: Detallado".
        OnShow = [this](TObject*) { Opciones->SetItemIndex(0); };
    }
    TRadioGroup* Opciones;
};

// The constructor builds the controls and wires their handlers. The handlers hold plain pointers
// to controls that the form itself owns.
class TFrmPrueba : public TForm {
    VCL_CLASS(TFrmPrueba, TForm)
    TFrmPrueba(TComponent* owner, std::string user, std::string secret)
        : TForm(owner), user_(std::move(user)) {
        SetName("FrmPrueba");
        VisibleOnCreate = true;
        auto* nombre = add<TEdit>("EdtNombre");
        auto* activo = add<TCheckBox>("ChkActivo");
        // With "Ana" in the edit and the box checked this shows "Hola Ana (activo)"; an empty edit
        // leaves "Hola " with its trailing space.
        add<TButton>("BtnSaludar")->OnClick = [nombre, activo](TObject*) {
            Application().MessageBox("Hola " + nombre->Text() + (activo->Checked() ? " (activo)" : ""),
                                     "Saludo", MB_OK | MB_ICONINFORMATION);
        };
        add<TButton>("BtnBorrar")->SetEnabled(false);
        add<TButton>("BtnPreguntar")->OnClick = [](TObject*) {
            // Any result other than mrYes takes the "Nos detenemos" branch, not just the No
            // button.
            int r = MessageDlg("¿Continuar?", mtConfirmation, {mbYes, mbNo}, 0);
            ShowMessage(r == mrYes ? "Continuamos" : "Nos detenemos");
        };
        // The exception leaves the handler uncaught, so it reaches showThroughHost, which sends it
        // with kind C.
        add<TButton>("BtnFallar")->OnClick = [](TObject*) {
            throw rtl::EConvertError("'abc' is not a valid integer value");
        };
        add<TButton>("BtnExportar")->OnClick = [nombre](TObject*) {
            TSaveDialog dlg(nullptr);
            dlg.Title = "Exportar";
            dlg.DefaultExt = "txt";
            dlg.Filter = "Texto|*.txt";
            // A cancelled dialog returns before anything is written or handed over.
            if (!dlg.Execute()) return;
            // The temporary stream closes at the end of this statement, so the file is complete
            // before HandOverFile receives its path.
            std::ofstream(dlg.FileName) << nombre->Text() << "\n";
            HandOverFile(dlg.FileName, THandOverKind::Export);
        };
        add<TButton>("BtnLibro")->OnClick = [](TObject*) {
            std::string path = OutputPath("libro.xlsx");
            std::ofstream(path) << "libro\n";
            HandOverFile(path, THandOverKind::Workbook);
        };
        add<TButton>("BtnPreliminar")->OnClick = [nombre](TObject*) {
            // The click only registers the exporter. The file is written when the exporter is
            // called, with the edit's text at that moment, and the kind doubles as the extension:
            // "pdf" writes vista.pdf.
            SetPreviewExporter([nombre](const std::string& kind) {
                std::string path = OutputPath("vista." + kind);
                std::ofstream(path) << kind << ": " << nombre->Text() << "\n";
                HandOverFile(path, THandOverKind::Export);
            });
        };
        add<TButton>("BtnOpciones")->OnClick = [this](TObject*) {
            auto* dlg = new TFrmOpciones(this);
            if (dlg->ShowModal() == mrOk)
                ShowMessage("Opción: " + dlg->Opciones->Items()[dlg->Opciones->ItemIndex()]);
            else
                ShowMessage("Opciones canceladas");
            dlg->Free();
        };
        // The start-up checks run in order: password, then the simulated connection failure, then
        // the welcome. The first two return early, so the welcome appears only when both are
        // passed.
        OnShow = [this, secret](TObject*) {
            if (secret != "s3creto") {
                Application().MessageBox("Contraseña incorrecta", "Acceso", MB_OK | MB_ICONERROR);
                Application().Terminate();
                return;
            }
            if (user_ == "FALLA") {
                // HandleException receives only the sender, so it is called inside a catch block,
                // where the exception is the one currently being handled.
                try {
                    throw rtl::Exception("DCOMCnction: no se pudo conectar");
                } catch (...) {
                    Application().HandleException(this);
                }
                return;
            }
            std::string handover;
            // The handover is optional: if the library or its entry cannot be found, the text
            // stays empty and the welcome shows the user alone.
            if (os::HMODULE params = os::LoadLibrary("VQuParams.dll"))
                if (auto get = reinterpret_cast<GetParamsFunc>(os::GetProcAddress(params, "GetParams")))
                    handover = text(get());
            ShowMessage("Bienvenido " + user_ + (handover.empty() ? "" : ", traspaso " + handover));
        };
    }

private:
    // Makes the form both owner and parent of the control, so the form frees it and displays it.
    template <class T> T* add(const std::string& name) {
        auto* c = new T(this);
        c->SetName(name);
        c->SetParent(this);
        return c;
    }
    std::string user_;
};

// Still null while VQuLoadDllW is creating the form, so a failure raised during that time is shown
// with handle 0.
TFrmPrueba* gForm = nullptr;
TExceptionEvent gOldHandler;

// Unhandled failures go to the host's error display with a one-letter kind.
void showThroughHost(TObject*, const rtl::Exception* e) {
    // If the library or its entry cannot be found, the failure is dropped without a message.
    os::HMODULE lib = os::LoadLibrary("VQuError.dll");
    auto show =
        lib ? reinterpret_cast<PGnMostrarErrorFunc>(os::GetProcAddress(lib, "PGnMostrarError")) : nullptr;
    if (!show) return;
    // TolvexErrorInfo holds bare pointers into these two strings, so they must stay alive until
    // show returns.
    std::u16string cls = rtl::Utf8ToUtf16(e ? e->ClassName() : "");
    std::u16string msg = rtl::Utf8ToUtf16(e ? e->Message() : "");
    TolvexErrorInfo info{cls.c_str(), msg.c_str()};
    // InheritsFrom also matches descendants of EConvertError. BtnFallar therefore gives C, the
    // FALLA user's plain exception gives X, and a call without an exception gives G with no error
    // details.
    const char16_t* kind = !e ? u"G" : e->InheritsFrom("EConvertError") ? u"C" : u"X";
    show(gForm ? gForm->Handle() : 0, u"Prueba", kind, 0, e ? &info : nullptr);
}

} // namespace

extern "C" __attribute__((visibility("default"))) uint32_t
VQuLoadDllW(uint32_t, const char16_t*, const char16_t*, const char16_t*, const char16_t* user,
            const char16_t* secret, const char16_t*, const char16_t*, const char16_t*) {
    Application().Title = "Prueba";
    gOldHandler = Application().OnException;
    // Installed before the form is created, so that failures while it is built or first shown
    // already go to the host.
    Application().OnException = showThroughHost;
    gForm = Create<TFrmPrueba>(&Application(), text(user), text(secret));
    return gForm->Handle();
}

// Clearing gForm lets a repeated call skip the form and keeps showThroughHost from using a freed
// one. The previous handler goes back last, so failures while closing still reach the host.
extern "C" __attribute__((visibility("default"))) void VQuUnLoadDll() {
    if (gForm) {
        gForm->Close();
        gForm->Free();
        gForm = nullptr;
    }
    Application().OnException = gOldHandler;
}
