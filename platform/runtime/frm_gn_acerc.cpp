/*
 * Builds the About dialog's labels and OK button in code, then shows in them the texts its caller
 * supplies. The constructor sets the label pointers that PGn_Acercade writes through, and
 * PGn_Acercade can be called again to replace the texts.
 */
#include "platform/runtime/frm_gn_acerc.h"

namespace runtime {

TFrmGnAcerc* FrmGnAcerc = nullptr;

TFrmGnAcerc::TFrmGnAcerc(vcl::TComponent* AOwner) : vcl::TForm(AOwner) {
    SetName("FrmGnAcerc");
    SetCaption("Acerca de TolveX");
    BorderStyle = vcl::TFormBorderStyle::bsDialog;
    BorderIcons = vcl::biSystemMenu;
    Position = vcl::TPosition::poScreenCenter;
    SetBounds(0, 0, 420, 260);
    // The form is both owner, which frees the label, and parent, which displays it.
    auto label = [this](const char* name, int top) {
        auto* l = new vcl::TLabel(this);
        l->SetName(name);
        l->SetParent(this);
        l->SetBounds(16, top, 380, 16);
        return l;
    };
    LblTitulo = label("LblTitulo", 16);
    LblTitulo->Font().SetBold(true);
    LblPrograma = label("LblPrograma", 48);
    LblVersion = label("LblVersion", 72);
    LblFechaVersion = label("LblFechaVersion", 96);
    LblVersionServidor = label("LblVersionServidor", 128);
    LblFechaServidor = label("LblFechaServidor", 152);
    BitBtnAceptar = new vcl::TBitBtn(this);
    BitBtnAceptar->SetName("BitBtnAceptar");
    BitBtnAceptar->SetParent(this);
    // Kind comes before the caption because choosing a kind sets a standard caption that would
    // overwrite this one.
    BitBtnAceptar->SetKind(vcl::TBitBtnKind::bkOK);
    BitBtnAceptar->SetCaption("&Aceptar");
    BitBtnAceptar->SetBounds(168, 192, 84, 28);
}

TFrmGnAcerc::~TFrmGnAcerc() {
    // Compared first, so that freeing an older box leaves the pointer to a newer one intact.
    if (FrmGnAcerc == this) FrmGnAcerc = nullptr;
}

// Each date precedes its version here, and since the parameters are all strings, swapped arguments
// still compile.
void TFrmGnAcerc::PGn_Acercade(const std::string& titulo, const std::string& programa,
                               const std::string& fechaVersion, const std::string& version,
                               const std::string& fechaServidor, const std::string& versionServidor) {
    LblTitulo->SetCaption(titulo);
    LblPrograma->SetCaption("Programa: " + programa);
    LblVersion->SetCaption("Versión: " + version);
    LblFechaVersion->SetCaption("Fecha de versión: " + fechaVersion);
    LblVersionServidor->SetCaption("Versión del servidor: " + versionServidor);
    LblFechaServidor->SetCaption("Fecha del servidor: " + fechaServidor);
}

} // namespace runtime
