// The design of the base report form: its controls, menus, datasets and dialogs, where they stand,
// how they follow the window, and the handlers bound to them.
#include "shell/UPARAREP.h"

#include <span>

#include "platform/rtl/sysutils.h"
#include "shell/crear_componente.h"

namespace {

using shell::crear;

// One item of a menu's design: the item, the item it hangs under (read when the item is made, so a
// parent comes before its items), its name and caption, and whether the program does its work; an
// item that it does not do shows, disabled.
struct ElementoMenu {
    vcl::TMenuItem*& item;
    vcl::TMenuItem*& padre;
    const char* nombre;
    std::string titulo;
    bool enUso;
};

constexpr bool kEnUso = true;
constexpr bool kSinUso = false;

void crearMenu(vcl::TComponent* owner, std::span<const ElementoMenu> elementos) {
    for (const ElementoMenu& e : elementos) {
        auto* item = new vcl::TMenuItem(owner);
        item->SetName(e.nombre);
        item->Caption = e.titulo;
        e.padre->Add(item);
        if (!e.enUso) item->Enabled = false;
        e.item = item;
    }
}

} // namespace

void TfrmFormaReporte::crearComponentes() {
    using namespace vcl;
    BorderStyle = TFormBorderStyle::bsNone;
    KeyPreview = true;
    SetBounds(0, 0, 806, 520);

    DCOMCnction = std::make_unique<YDCOMConnection>("DCOMCnction");

    // Title of the report's subtitle and the company combo.
    LblTitulo = crear<TLabel>(this, this, "LblTitulo");
    LblTitulo->SetCaption("Subtítulo Reporte");
    LblTitulo->SetBounds(8, 8, 100, 13);
    EdtTitulo = crear<TEdit>(this, this, "EdtTitulo");
    EdtTitulo->SetBounds(8, 24, 400, 21);
    EdtTitulo->TabStop = true;
    cmbEmpresa = crear<TJxCmbCodigo>(this, this, "cmbEmpresa");
    cmbEmpresa->Style = TComboBoxStyle::csDropDownList;
    cmbEmpresa->Font().SetBold(true);
    cmbEmpresa->SetColor(clInfoBk);
    cmbEmpresa->SetBounds(420, 24, 300, 21);
    cmbEmpresa->TabStop = true;

    ImgTolvex = crear<TImage>(this, this, "ImgTolvex");
    ImgTolvex->SetBounds(740, 4, 60, 40);
    ImgTolvex->Hint = "Acerca de TolveX";
    ImgTolvex->ShowHint = true;
    NotasTolvex = crear<TVNotas>(this, this, "NotasTolvex");
    NotasTolvex->SetBounds(740, 48, 28, 28);

    // The grid.
    DtsFrm = crear<TDataSource>(this, nullptr, "DtsFrm");
    DBGFrm = crear<TTolvexDBgrid>(this, this, "DBGFrm");
    DBGFrm->SetBounds(8, 84, 790, 340);
    DBGFrm->SetDataSource(DtsFrm);
    DBGFrm->Options = dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator | dgColumnResize | dgColLines |
                      dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit | dgTitleClick | dgTitleHotTrack;
    DBGFrm->TabStop = true;

    // The command panel.
    PnlOkCancel = crear<TPanel>(this, this, "PnlOkCancel");
    PnlOkCancel->SetBounds(244, 430, 317, 36);
    BitBtnPrelimin = crear<TBitBtn>(this, PnlOkCancel, "BitBtnPrelimin");
    BitBtnPrelimin->SetCaption("&Preliminar");
    BitBtnPrelimin->Default = true;
    BitBtnPrelimin->Hint = "Presentación preliminar del reporte";
    BitBtnPrelimin->ShowHint = true;
    BitBtnPrelimin->SetBounds(4, 4, 100, 28);
    BitBtnPrelimin->TabStop = true;
    BitBtnImprimir = crear<TBitBtn>(this, PnlOkCancel, "BitBtnImprimir");
    BitBtnImprimir->SetCaption("&Imprimir");
    BitBtnImprimir->Hint = "Imprimir el reporte";
    BitBtnImprimir->ShowHint = true;
    BitBtnImprimir->SetBounds(108, 4, 100, 28);
    BitBtnImprimir->TabStop = true;
    DBQbe1 = crear<TJXDBQbe>(this, PnlOkCancel, "DBQbe1");
    DBQbe1->SetCaption("&Selección");
    DBQbe1->Hint = "Selección y ordenamientos";
    DBQbe1->ShowHint = true;
    DBQbe1->SetBounds(212, 4, 100, 28);
    BitBtnAyuda = crear<TBitBtn>(this, PnlOkCancel, "BitBtnAyuda");
    BitBtnAyuda->SetCaption("Ay&uda");
    BitBtnAyuda->SetVisible(false);
    BitBtnCancelar = crear<TBitBtn>(this, PnlOkCancel, "BitBtnCancelar");
    BitBtnCancelar->SetCaption("&Cancelar");
    BitBtnCancelar->SetVisible(false);

    // The status bar.
    PnlStatus = crear<TPanel>(this, this, "PnlStatus");
    PnlStatus->SetBounds(0, 496, 806, 24);
    PnlHint = crear<TPanel>(this, PnlStatus, "PnlHint");
    PnlHint->SetBounds(0, 0, 380, 24);
    PnlHint->Font().SetItalic(true);
    PnlHint->Alignment = TAlignment::LeftJustify;
    PnlHint->SetCaption(kTextoHintDefecto);
    pnlEmpresa = crear<TPanel>(this, PnlStatus, "pnlEmpresa");
    pnlEmpresa->SetBounds(380, 0, 120, 24);
    dbtEmpresa = crear<TDBText>(this, pnlEmpresa, "dbtEmpresa");
    dbtEmpresa->Alignment = TAlignment::Center;
    dbtEmpresa->AutoSize = false;
    dbtEmpresa->SetBounds(2, 4, 116, 16);
    dbtEmpresa->DataField = "INI_EMPR";
    pnlUsuario = crear<TPanel>(this, PnlStatus, "pnlUsuario");
    pnlUsuario->SetBounds(500, 0, 160, 24);
    pnlPrograma = crear<TPanel>(this, PnlStatus, "pnlPrograma");
    pnlPrograma->SetBounds(660, 0, 70, 24);
    pnlMotor = crear<TPanel>(this, PnlStatus, "pnlMotor");
    pnlMotor->SetBounds(730, 0, 76, 24);

    // The frame follows the window as a desktop form does: the logo and the notes button keep to the
    // top right corner, the grid grows with the window, the command panel keeps to the bottom (its
    // left edge is FormResize's), the status bar is docked at the bottom with its fixed panels at the
    // right and the hint panel taking the rest.
    ImgTolvex->Anchors = akTop | akRight;
    NotasTolvex->Anchors = akTop | akRight;
    DBGFrm->Anchors = akLeft | akTop | akRight | akBottom;
    PnlOkCancel->Anchors = akLeft | akBottom;
    PnlStatus->Anchors = akLeft | akRight | akBottom;
    PnlHint->Anchors = akLeft | akTop | akRight;
    for (TControl* c : std::initializer_list<TControl*>{pnlEmpresa, pnlUsuario, pnlPrograma, pnlMotor})
        c->Anchors = akTop | akRight;

    // The main menu.
    MnPrincipal = crear<TMainMenu>(this, nullptr, "MnPrincipal");
    Menu = MnPrincipal;
    TMenuItem* root = MnPrincipal->Items();
    const ElementoMenu principal[] = {
        {Archivo1, root, "Archivo1", "&Archivo", kEnUso},
        {PresentacionPreliminar1, Archivo1, "PresentacionPreliminar1", "Presentación Preliminar", kEnUso},
        {PrepararPagina1, Archivo1, "PrepararPagina1", "Preparar Página ...", kSinUso},
        {Imprimir1, Archivo1, "Imprimir1", "Imprimir ...", kEnUso},
        {Exportar1, root, "Exportar1", "E&xportar", kEnUso},
        {Texto1, Exportar1, "Texto1", "Texto", kSinUso},
        {Dbase1, Exportar1, "Dbase1", "Dbase", kSinUso},
        {Paradox1, Exportar1, "Paradox1", "Paradox", kSinUso},
        {Espacio1, root, "Espacio1", std::string(64, ' '), kEnUso},
        {InfoBde, root, "InfoBde", "", kEnUso},
    };
    crearMenu(this, principal);

    ApplicationEvents = crear<TApplicationEvents>(this, nullptr, "ApplicationEvents");

    // The company header.
    CdsGnEmpre = std::make_unique<YClientDataSet>("CdsGnEmpre");
    CdsGnEmpre->ProviderName = "DtsGnEmpre";
    CdsGnEmpre->RemoteServer = DCOMCnction.get();
    CdsGnEmpre->Params().CreateParam(data::TFieldType::SmallInt, "PSM_COD_EMPR");
    CdsGnEmpre->AddField("COD_EMPR", data::TFieldType::SmallInt).Required = true;
    CdsGnEmpre->AddField("INI_EMPR", data::TFieldType::FixedChar, 10).Required = true;
    CdsGnEmpre->AddField("NOM_EMPR", data::TFieldType::FixedChar, 80).Required = true;
    CdsGnEmpre->AddField("BMP_REPO", data::TFieldType::Blob);
    CdsGnEmpre->AddField("NIT_EMPR", data::TFieldType::Float).Required = true;
    CdsGnEmpre->AddField("PAI_EMPR", data::TFieldType::SmallInt);
    DtsGnEmpre = crear<TDataSource>(this, nullptr, "DtsGnEmpre");
    DtsGnEmpre->SetDataSet(CdsGnEmpre.get());
    dbtEmpresa->DataSource = DtsGnEmpre;
    CdsGnEmpre->AfterOpen = [this](data::TDataSet& ds) {
        dbtEmpresa->SetCaption(ds.IsEmpty() ? std::string()
                                            : rtl::Trim(ds.FieldByName("INI_EMPR").DisplayText()));
    };
    CdsGnEmpre->AfterClose = [this](data::TDataSet&) { dbtEmpresa->SetCaption(""); };

    // Grid colours and export.
    ColorGrilla = crear<TColorDialog>(this, nullptr, "ColorGrilla");
    PpMGrilla = crear<TPopupMenu>(this, nullptr, "PpMGrilla");
    TMenuItem* pop = PpMGrilla->Items();
    const ElementoMenu grilla[] = {
        {ColorFoco1, pop, "ColorFoco1", "Color Foco", kEnUso},
        {DesactivarColores1, pop, "DesactivarColores1", "Desactivar Colores", kEnUso},
        {ColoresDefault1, pop, "ColoresDefault1", "Colores Default", kEnUso},
        {ColorFilaA1, pop, "ColorFilaA1", "Color Fila A", kEnUso},
        {ColorFilaB1, pop, "ColorFilaB1", "Color Fila B", kEnUso},
    };
    crearMenu(this, grilla);
    Exportar = crear<TSaveDialog>(this, nullptr, "Exportar");
    Exportar->Title = "TolveX - Exportar ";

    // Handlers bound as the form resource binds them.
    OnCreate = [this](TObject* s) { GnParaRepFormCreate(s); };
    OnShow = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnKeyPress = [this](TObject* s, char& k) { FormKeyPress(s, k); };
    OnResize = [this](TObject* s) { FormResize(s); };
    cmbEmpresa->OnChange = [this](TObject* s) { cmbEmpresaChange(s); };
    ApplicationEvents->OnModalBegin = [this](TObject* s) { ApplicationEventsModalBegin(s); };
    ApplicationEvents->OnModalEnd = [this](TObject* s) { ApplicationEventsModalEnd(s); };
    NotasTolvex->OnClick = [this](TObject* s) { NotasTolvexClick(s); };
    ImgTolvex->OnClick = [this](TObject* s) { ImgTolveXClick(s); };
    BitBtnAyuda->OnClick = [this](TObject* s) { BitBtnAyudaClick(s); };
    BitBtnCancelar->OnClick = [this](TObject* s) { BitBtnCancelarClick(s); };
    auto enter = [this](TObject* s) { ObjectMouseEnter(s); };
    auto leave = [this](TObject* s) { ObjectMouseLeave(s); };
    for (TControl* c :
         std::initializer_list<TControl*>{DBQbe1, BitBtnImprimir, BitBtnPrelimin, NotasTolvex, ImgTolvex}) {
        c->OnMouseEnter = enter;
        c->OnMouseLeave = leave;
    }
}
