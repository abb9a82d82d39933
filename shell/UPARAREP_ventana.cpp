// The window services every report form shares: glyphs and hover hints, run-time menu items, the notes
// icon, Tab movement, the centred command panel, size limits, the status hints, the modal lock, the
// About box, module help, the task manager, the preview windows and the remote functions.
#include "shell/UPARAREP.h"

#include "platform/os/inifiles.h"
#include "platform/os/paths.h"
#include "platform/report/render.h"
#include "platform/rtl/sysutils.h"
#include "platform/runtime/frm_gn_acerc.h"
#include "platform/runtime/jxfecha.h"
#include "platform/runtime/vnavegador.h"
#include "platform/runtime/vpfield.h"
#include "platform/runtime/vpquery.h"

namespace {

// Prepares the shared parts of a report form at start-up and answers their events afterwards.
// InicializarComponentes dresses the buttons by type and routes mouse enter and leave to handlers
// that fill and reset the PnlHint caption, while InicializarMenus adds items that lead to
// MostrarAdmonTareas and ActivarQBE. The modal begin and end handlers work as a pair, and
// rechazada_ decides whether the form itself is enabled again. Program-wide globals such as
// gStPrograma and gHwAdmonTareas feed the menus, the help and the About box, so they need their
// values before these methods run.
constexpr const char* kCR = "\r";

} // namespace

void TfrmFormaReporte::InicializarComponentes() {
    vcl::TBitmap glyph;
    // These two capture just the form pointer and are copied into the buttons, so they stay valid
    // after this method returns. estilo captures locals by reference and must not be stored.
    auto enter = [this](vcl::TObject* s) { ObjectMouseEnter(s); };
    auto leave = [this](vcl::TObject* s) { ObjectMouseLeave(s); };
    auto estilo = [&](vcl::TSpeedButton* b, const char* recurso, bool hover) {
        glyph.LoadFromResourceName(recurso);
        b->NumGlyphs = 2;
        b->Glyph().Assign(glyph);
        b->SetHeight(28);
        b->SetWidth(28);
        if (hover) {
            b->OnMouseEnter = enter;
            b->OnMouseLeave = leave;
        }
    };
    // The casts are tried in order and the first match wins. A new type that derives from one
    // listed here has to be tested before its base.
    for (vcl::TComponent* c : ComponentList()) {
        if (auto* f = dynamic_cast<TVPField*>(c)) {
            estilo(f, "VPFIELD", true);
        } else if (auto* n = dynamic_cast<TVNotas*>(c)) {
            // A notes button with another name still ends in this branch, so it keeps its own
            // glyph, size and mouse handlers.
            if (n->Name() == "NotasTolvex") estilo(n, "NOTAS", true);
        } else if (auto* d = dynamic_cast<runtime::TJxFecha*>(c)) {
            estilo(d, "Fecha", false);
        } else if (auto* q = dynamic_cast<TVPQuery*>(c)) {
            estilo(q, "VPQUERY", true);
        } else if (auto* dp = dynamic_cast<TJxDivPol*>(c)) {
            estilo(dp, "JxDivPol", false);
        } else if (auto* h = dynamic_cast<TJxHora*>(c)) {
            estilo(h, "JxHora", false);
        } else if (auto* qbe = dynamic_cast<TJXDBQbe*>(c)) {
            // DBQbe1, the button that ActivarQBE clicks, is left out and keeps its own look.
            if (qbe != DBQbe1) estilo(qbe, "QBE", true);
        } else if (auto* nv = dynamic_cast<TVNivel*>(c)) {
            estilo(nv, "VNivel", false);
        } else if (auto* nav = dynamic_cast<TVNavegador*>(c)) {
            nav->SetHeight(28);
            nav->AsignarHints();
            // The mouse enters the navigator's inner buttons rather than the navigator, so the
            // handlers go on those children, which are recognised by class name.
            for (vcl::TControl* child : nav->ControlList())
                if (child->InheritsFrom("TNavButton")) {
                    child->OnMouseEnter = enter;
                    child->OnMouseLeave = leave;
                }
        }
    }
}

void TfrmFormaReporte::InicializarMenus() {
    vcl::Screen().SetCursors(5, vcl::LoadCursorResource("AYUDA"));
    vcl::Screen().SetCursor(vcl::crDefault);
    pnlPrograma->SetCaption(gStPrograma);
    auto agregar = [this](const std::string& name, const std::string& caption, vcl::TShortCut shortCut,
                          vcl::TNotifyEvent onClick) {
        // The form owns the item, which lets FindComponent see its name on a later call and frees
        // the item together with the form.
        auto* item = new vcl::TMenuItem(this);
        // A second start-up adds the items again; only the first ones carry the names.
        if (!FindComponent(name)) item->SetName(name);
        item->Caption = caption;
        item->ShortCut = shortCut;
        item->OnClick = std::move(onClick);
        Exportar1->Add(item);
        return item;
    };
    // The returned item is kept to set Enabled, which is decided once: a window handle that
    // arrives later does not enable it.
    vcl::TMenuItem* admonTareas = agregar("AdministradorTareas1", "Administrador de Tareas", vcl::ShortCut('Q', vcl::ssAlt),
            [this](vcl::TObject* s) { MostrarAdmonTareas(s); });
    // Without a task-manager window the item has nothing to show.
    admonTareas->Enabled = gHwAdmonTareas != 0;
    agregar("QBE1", "QBE", vcl::ShortCut('Q', vcl::ssCtrl), [this](vcl::TObject* s) { ActivarQBE(s); });
}

// InicializarComponentes loads the plain NOTAS glyph, so this has to run after it for existing
// notes to show.
void TfrmFormaReporte::ActualizarIconoNotas() {
    vcl::TBitmap glyph;
    glyph.LoadFromResourceName(NotasTolvex->ExistenNotas() ? "NOTASB" : "NOTAS");
    NotasTolvex->Glyph().Assign(glyph);
    NotasTolvex->PeerChanged(vcl::TPeerChange::Picture); // repainted
}

void TfrmFormaReporte::FormKeyPress(vcl::TObject*, char& Key) {
    // A grid handles Tab itself to move between cells, so the key is left untouched. With no
    // active control the cast gives null and the code goes on.
    if (dynamic_cast<vcl::TCustomDBGrid*>(ActiveControl())) return;
    // The key event carries a character without modifiers, so Shift is read separately;
    // EstadoShift, when set, replaces the real keyboard.
    const bool shift = EstadoShift ? EstadoShift() : (vcl::KeyboardShiftState() & vcl::ssShift) != 0;
    if (Key == '\t') {
        SelectNext(ActiveControl(), !shift, true);
        // A zero key stops further handling of the Tab that has just moved the focus.
        Key = 0;
    }
}

void TfrmFormaReporte::FormResize(vcl::TObject*) {
    // A client width of 800 and a panel of 200 give a left edge of 300.
    if (PnlOkCancel) PnlOkCancel->SetLeft((ClientWidth() - PnlOkCancel->Width()) / 2);
}

void TfrmFormaReporte::CambiarAltura(int Alto) {
    // A height of 600 caps the form at 582; the width limit stays as it was, unlike in
    // CambiarTamano.
    Constraints().SetMaxHeight(Alto - 18);
}

void TfrmFormaReporte::CambiarTamano(int Alto, int Ancho) {
    Constraints().SetMaxHeight(Alto - 18);
    Constraints().SetMaxWidth(Ancho - 2);
}

void TfrmFormaReporte::MostrarAyuda(vcl::TObject*) {
    // An empty application hint clears the panel here, whereas MostrarHintControl leaves the panel
    // alone when a control has no hint.
    PnlHint->SetCaption(vcl::Application().Hint());
}

void TfrmFormaReporte::MostrarHintControl(vcl::TControl* control) {
    if (control && !control->Hint.empty()) PnlHint->SetCaption(control->Hint);
}

void TfrmFormaReporte::RestaurarHint() {
    PnlHint->SetCaption(kTextoHintDefecto);
}

void TfrmFormaReporte::ObjectMouseEnter(vcl::TObject* Sender) {
    // A sender that is not a control becomes null in the cast and changes nothing.
    MostrarHintControl(dynamic_cast<vcl::TControl*>(Sender));
}

void TfrmFormaReporte::ObjectMouseLeave(vcl::TObject*) {
    RestaurarHint();
}

void TfrmFormaReporte::ApplicationEventsModalBegin(vcl::TObject*) {
    SetEnabled(false);
    for (vcl::TComponent* c : ComponentList())
        if (auto* grid = dynamic_cast<vcl::TCustomDBGrid*>(c)) grid->SetEnabled(false);
    vcl::Application().ProcessMessages();
}

void TfrmFormaReporte::ApplicationEventsModalEnd(vcl::TObject*) {
    // A refused session keeps its form disabled until the application ends.
    if (!rechazada_) SetEnabled(true);
    for (vcl::TComponent* c : ComponentList())
        if (auto* grid = dynamic_cast<vcl::TCustomDBGrid*>(c)) grid->SetEnabled(true);
    vcl::Application().ProcessMessages();
}

void TfrmFormaReporte::NotasTolvexClick(vcl::TObject*) {
    ActualizarIconoNotas();
}

void TfrmFormaReporte::ImgTolveXClick(vcl::TObject*) {
    // The pointer lives in a shared global, so both ways out free the form and set it back to
    // null, leaving no dangling pointer.
    FrmGnAcerc = vcl::Create<TFrmGnAcerc>(this);
    try {
        FrmGnAcerc->PGn_Acercade(NotasTolvex->TituloForma, gStPrograma, gStParFechaVersion, gStParVersion,
                                 gStSvrDate, gStSvrVersion);
        FrmGnAcerc->ShowModal();
    } catch (...) {
        if (FrmGnAcerc) FrmGnAcerc->Free();
        FrmGnAcerc = nullptr;
        vcl::Screen().SetCursor(vcl::crDefault);
        // The exception goes on to the caller once the form and the cursor are restored.
        throw;
    }
    if (FrmGnAcerc) FrmGnAcerc->Free();
    FrmGnAcerc = nullptr;
    vcl::Screen().SetCursor(vcl::crDefault);
}

void TfrmFormaReporte::BitBtnAyudaClick(vcl::TObject*) {
    // Copy counts from 1, so this takes the second and third characters: VQelvan gives QE, the key
    // looked up under AYUDAS.
    const std::string modulo = rtl::UpperCase(rtl::Copy(gStPrograma, 2, 2));
    const std::string archivo = os::VersionFile("help.ini");
    if (!os::FileExists(archivo)) {
        vcl::MessageDlg("Archivo " + archivo + kCR + "No Existe en el Disco Duro!!", vcl::mtInformation,
                        {vcl::mbOK}, 0);
        vcl::Screen().SetCursor(vcl::crDefault);
        return;
    }
    const std::string ayuda = os::TIniFile(archivo).ReadString("AYUDAS", modulo, "");
    if (!ayuda.empty()) {
        vcl::TApplication& app = vcl::Application();
        app.HelpFile = ayuda;
        // HelpFile is set first because the call opens help from that file. Context 0 stands in
        // when there is no main form.
        app.HelpContext(app.MainForm ? app.MainForm->HelpContext : 0);
    } else {
        vcl::MessageDlg("No Existe Seccion en Archivo " + archivo + kCR + "Para Modulo " + modulo,
                        vcl::mtInformation, {vcl::mbOK}, 0);
        vcl::Screen().SetCursor(vcl::crDefault);
    }
}

void TfrmFormaReporte::MostrarAdmonTareas(vcl::TObject*) {
    // FindControl turns the handle into a control of this application; a handle it does not know
    // gives null and the click does nothing.
    vcl::TWinControl* ventana = gHwAdmonTareas ? vcl::FindControl(gHwAdmonTareas) : nullptr;
    if (!ventana) return;
    ventana->Show();
    // SetFocus raises an error on a window that cannot take the focus, hence the test.
    if (ventana->CanFocus()) ventana->SetFocus();
}

void TfrmFormaReporte::ActivarQBE(vcl::TObject*) {
    // Going through the button's click keeps the menu item and the button on the same path.
    DBQbe1->Click();
}

void TfrmFormaReporte::QBE1Click(vcl::TObject* Sender) {
    ActivarQBE(Sender);
}

void TfrmFormaReporte::CvAsignarRptPreview(const std::vector<vcl::TComponent*>& modulos) {
    for (vcl::TComponent* modulo : modulos) {
        if (!modulo) continue;
        // The handler captures this form, so the form has to outlive any preview of these reports.
        // Null modules are skipped above.
        for (vcl::TComponent* c : modulo->ComponentList())
            if (auto* rpt = dynamic_cast<TfrxReport*>(c))
                rpt->OnPreview = [this](vcl::TObject* s) { CvRptPreview(s); };
    }
}

void TfrmFormaReporte::CvRptPreview(vcl::TObject* Sender) {
    auto* rpt = dynamic_cast<TfrxReport*>(Sender);
    if (!rpt) return;
    // Without a preview window there is nothing to adjust. Leaving just the system menu removes
    // the minimise and maximise buttons.
    if (report::PreviewForm* preview = rpt->Report.previewForm()) {
        preview->borderIcons = {report::BorderIcon::SystemMenu};
        preview->caption = vcl::Application().Title;
    }
}

int TfrmFormaReporte::ExecRemoteFunction(const std::string& FunctionName, const rtl::Variant& pDataIn,
                                         rtl::Variant& pDataOut, std::string& pStError) {
    // The ancestor does the call; this overload supplies the form's own connection, which must
    // exist by then.
    return TFrmCliAncestro::ExecRemoteFunction(*DCOMCnction, FunctionName, pDataIn, pDataOut, pStError);
}
