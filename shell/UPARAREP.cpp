#include "shell/UPARAREP.h"

#include <exception>
#include <filesystem>
#include <fstream>

#include "host/host_abi.h"
#include "platform/os/inifiles.h"
#include "platform/os/paths.h"
#include "platform/os/registry.h"
#include "platform/os/sysinfo.h"
#include "platform/report/render.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "platform/rtl/sysutils.h"
#include "platform/runtime/frm_gn_acerc.h"
#include "platform/runtime/jxfecha.h"
#include "platform/runtime/rntm_comps.h"
#include "platform/runtime/vnavegador.h"
#include "platform/runtime/vpfield.h"
#include "platform/runtime/vpquery.h"
#include "platform/vcl/handover.h"
#include "shell/crear_componente.h"

using rtl::Variant;

std::string gStParProtocolo;
std::string gStParLogin1;
std::string gStParServidor;
std::string gStParUsuario;
std::string gStParLogin2;
std::string gStParPermisos;
std::string gStParFiltro;
rtl::TStringList* gSlParametros = nullptr;
std::string gStParVersion;
std::string gStParFechaVersion;
std::string gStGuidDcom;
std::string gStNombreDcom;
std::string gStGuidNet;
std::string gStNombreNet;
std::string gStTokenNet;

std::string gStPrograma;
std::string gStUsuario;
std::string gStUsuarioRed;
std::string gStLogin2;
std::string gStEmpresa;
std::string gStEmpresaInicial;
int16_t gSmPosTipo = 0;
std::string gStTipoUsuario;
bool gBoAdministrador = false;
bool gBoColoresCambiados = false;
std::string gStMotor;
std::string gStBaseDatos;
std::string gStServidorBD;
int32_t gInDatoLogin12 = 0;
std::string gStDireccionIP;
vcl::HWND gHwAdmonTareas = 0;

namespace {

constexpr const char* kCR = "\r";

using shell::crear;

vcl::TMenuItem* crearItem(vcl::TComponent* owner, vcl::TMenuItem* parent, const std::string& name,
                          const std::string& caption) {
    auto* item = new vcl::TMenuItem(owner);
    item->SetName(name);
    item->Caption = caption;
    parent->Add(item);
    return item;
}

std::string texto(const Variant& v) {
    return rtl::VarToStr(v);
}

// Writes `content` next to `path` and renames it into place, so that a reader never sees half a file.
void escribirArchivo(const std::string& path, const std::string& content) {
    os::WriteFileAtomically(path, content);
}

std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::string ClaseDeError(const rtl::Exception* E) {
    if (!E) return "G";
    if (E->InheritsFrom("EOutOfResources")) return "R";
    if (E->InheritsFrom("EOutOfMemory")) return "";
    if (E->InheritsFrom("EDatabaseError")) return "D";
    if (E->InheritsFrom("EConvertError")) return "C";
    return "X";
}

bool AccesoPorPermisos(const std::string& permisos, int posicion, bool& administrador) {
    administrador = false;
    char acceso = 'N';
    const int len = static_cast<int>(permisos.size());
    const bool hayT = posicion >= 1 && posicion <= len;
    const bool hayF = posicion >= 1 && posicion + 5 <= len;
    if (hayT) {
        const char t = permisos[static_cast<size_t>(posicion - 1)];
        if (hayF || t != 'C') {
            if (t == 'C') {
                acceso = permisos[static_cast<size_t>(posicion + 4)];
            } else if (t == 'A') {
                acceso = 'S';
                administrador = true;
            } else if (t == 'D') {
                acceso = 'S';
            }
        }
    }
    return acceso == 'S';
}

std::string ColorATexto(vcl::TColor color) {
    return vcl::ColorToString(color);
}

// ---------------------------------------------------------------------------------------------------

TfrmFormaReporte::TfrmFormaReporte(vcl::TComponent* AOwner) : TFrmCliAncestro(AOwner) {
    crearComponentes();
}

TfrmFormaReporte::~TfrmFormaReporte() {
    if (DCOMCnction) DCOMCnction->Close();
}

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
    Archivo1 = crearItem(this, root, "Archivo1", "&Archivo");
    PresentacionPreliminar1 = crearItem(this, Archivo1, "PresentacionPreliminar1", "Presentación Preliminar");
    PrepararPagina1 = crearItem(this, Archivo1, "PrepararPagina1", "Preparar Página ...");
    Imprimir1 = crearItem(this, Archivo1, "Imprimir1", "Imprimir ...");
    Exportar1 = crearItem(this, root, "Exportar1", "E&xportar");
    Texto1 = crearItem(this, Exportar1, "Texto1", "Texto");
    Dbase1 = crearItem(this, Exportar1, "Dbase1", "Dbase");
    Paradox1 = crearItem(this, Exportar1, "Paradox1", "Paradox");
    // Nothing in this program does the work of these items: they show, disabled.
    for (TMenuItem* sinUso : {PrepararPagina1, Texto1, Dbase1, Paradox1})
        sinUso->Enabled = false;
    Espacio1 = crearItem(this, root, "Espacio1", std::string(64, ' '));
    InfoBde = crearItem(this, root, "InfoBde", "");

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
    ColorFoco1 = crearItem(this, pop, "ColorFoco1", "Color Foco");
    DesactivarColores1 = crearItem(this, pop, "DesactivarColores1", "Desactivar Colores");
    ColoresDefault1 = crearItem(this, pop, "ColoresDefault1", "Colores Default");
    ColorFilaA1 = crearItem(this, pop, "ColorFilaA1", "Color Fila A");
    ColorFilaB1 = crearItem(this, pop, "ColorFilaB1", "Color Fila B");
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

// ---- creation and destruction ----------------------------------------------------------------------

void TfrmFormaReporte::GnParaRepFormCreate(vcl::TObject*) {
    delete gRntmComps;
    gRntmComps = new TVListComponents();
    // CrearDefinicionIdioma: one entry holding the form's language definition.
    const int entry = gRntmComps->Add(nullptr);
    auto* lng = new TVLngDefi(this);
    gRntmComps->SetItems(entry, lng);
    lng->SetName("VLngDefiTolvex");
}

void TfrmFormaReporte::FormDestroy(vcl::TObject*) {
    delete gRntmComps;
    gRntmComps = nullptr;
}

// ---- start-up ------------------------------------------------------------------------------------

void TfrmFormaReporte::FormCreate(vcl::TObject*) {
    vcl::TApplication& app = vcl::Application();
    rechazada_ = false;
    app.Title = NotasTolvex->TituloForma;
    ObtenerDireccionesIP();
    DBQbe1->Flat = false;
    InicializarComponentes();
    InicializarUsuarioConexion();
    AsignarEventosAplicacion();
    DCOMCnction->SetConnected(true);
    if (gStParProtocolo != "DCOM") {
        Variant protocolo(gStParProtocolo), servidor(gStParServidor);
        DCOMCnction->AppServer().Call("Set_Appserver", {&protocolo, &servidor});
    }

    Variant solicitud = Variant::CreateArray(0, 7);
    solicitud[0] = Variant(gStParLogin1);
    solicitud[1] = Variant(gStUsuario);
    solicitud[2] = Variant(gStLogin2);
    solicitud[3] = Variant(gStTipoUsuario);
    solicitud[4] = Variant(rtl::StrToInt(gStEmpresa));
    solicitud[5] = Variant(gStPrograma);
    solicitud[6] = Variant(gStDireccionIP);
    solicitud[7] = Variant(gStParProtocolo);
    // The request holds the only copy of the secret from here on; it is wiped after the call.
    rtl::WipeString(gStLogin2);
    rtl::WipeString(gStParLogin2);
    Variant respuesta = Variant::CreateArray(0, -1);
    Variant error(std::string{});
    int resultado = 0;
    try {
        resultado =
            DCOMCnction->AppServer().Call("ProgramLogin", {&solicitud, &respuesta, &error}).AsInteger();
    } catch (...) {
        solicitud[2].Wipe();
        throw;
    }
    solicitud[2].Wipe(); // the secret does not outlive the call
    respuestaLogin_ = respuesta;
    if (resultado == 1) throw rtl::Exception(kMsgErrorLogin + texto(error));

    ObtenerNombreMaquina();
    ValidarTraspaso(resultado);
    if (!ValidarAcceso(texto(respuesta[3]), respuesta[4].AsBoolean(), respuesta[5].AsBoolean()))
        rechazarSesion();

    app.Title = NotasTolvex->TituloForma;
    gStMotor = texto(respuesta[0]);
    gStParPermisos = texto(respuesta[11]);
    ValidarPermisos();
    AsignarServidorComponentes();
    if (respuesta.HighBound() >= 15) gBoTraza = respuesta[15].AsBoolean();
    AsignarInfoConexion(texto(respuesta[0]), texto(respuesta[1]), texto(respuesta[2]));
    gStSvrVersion = texto(respuesta[9]);
    gStSvrDate = texto(respuesta[10]);

    rtl::TStringList codigos, nombres;
    const bool conEmpresas = respuesta[6].AsBoolean();
    if (conEmpresas) {
        codigos.SetCommaText(texto(respuesta[7]));
        nombres.SetCommaText(texto(respuesta[8]));
    }
    // A successful answer with an empty company list is a user without companies.
    if (conEmpresas && codigos.Count() > 0) {
        LlenarEmpresas(codigos, nombres);
        SeleccionarEmpresa();
        AsignarFormatoFecha(texto(respuesta[13]));
        InicializarQBE();
        InicializarMenus();
        ActualizarIconoNotas();
        gInDatoLogin12 = respuesta[12].AsInteger();
        if (respuesta.HighBound() >= 14) gSmCantHilos = respuesta[14].AsSmallInt();
        if (gSmCantHilos == 0) gSmCantHilos = 1;
    } else {
        vcl::MessageBox("El Usuario \"" + gStUsuario +
                            "\" no tiene permisos para la(s) empresa(s) del sistema.",
                        app.Title, vcl::MB_OK | vcl::MB_ICONERROR);
    }
}

void TfrmFormaReporte::rechazarSesion() {
    rechazada_ = true;
    vcl::Application().Terminate();
    SetEnabled(false);
    rtl::Abort();
}

void TfrmFormaReporte::ObtenerDireccionesIP() {
    const std::vector<std::string> direcciones = os::HostIPv4Addresses(os::HostName());
    if (direcciones.empty()) throw rtl::EListError("Índice de lista fuera de límites (0)");
    gStDireccionIP = direcciones.front();
}

void TfrmFormaReporte::InicializarUsuarioConexion() {
    gStUsuarioRed = os::UserName();
    gStUsuario.clear();
    rtl::WipeString(gStLogin2);
    gStEmpresa.clear();
    if (!gStParUsuario.empty()) {
        gStUsuario = gStParUsuario;
        pnlUsuario->SetCaption(gStUsuarioRed + ":" + gStUsuario);
        NotasTolvex->Usuario = gStUsuario;
    }
    if (!gStParLogin2.empty()) gStLogin2 = gStParLogin2;
    if (!gStParPermisos.empty()) {
        // The first "C"; without one the first "D"; without one the first "A".
        int pos = rtl::Pos("C", gStParPermisos);
        if (pos == 0) pos = rtl::Pos("D", gStParPermisos);
        if (pos == 0) pos = rtl::Pos("A", gStParPermisos);
        if (pos == 0) throw rtl::Exception(kMsgTipoUsuarioInvalido);
        gSmPosTipo = static_cast<int16_t>(pos);
        gStEmpresa = rtl::Copy(gStParPermisos, 1, pos - 1);
        gStEmpresaInicial = gStEmpresa;
        gStTipoUsuario = rtl::Copy(gStParPermisos, pos, 1);
    }

    YDCOMConnection& c = *DCOMCnction;
    c.ComputerName = gStParServidor;
    c.ServerGUID = gStGuidDcom;
    c.ServerName = gStNombreDcom;
    c.SetServerGUID.clear();
    c.SetServerName.clear();
    c.PublicToken.clear();
    if (gStParProtocolo != "DCOM") {
        c.ComputerName.clear();
        c.ServerGUID = gStGuidNet;
        c.ServerName = gStNombreNet;
        c.SetServerGUID = gStGuidNet;
        c.SetServerName = gStNombreNet;
        c.PublicToken = gStTokenNet;
    }
}

void TfrmFormaReporte::AsignarEventosAplicacion() {
    vcl::Application().OnHint = [this](vcl::TObject* s) { MostrarAyuda(s); };
    vcl::Application().OnException = [this](vcl::TObject* s, const rtl::Exception* e) { AppException(s, e); };
}

void TfrmFormaReporte::ObtenerNombreMaquina() {
    gWrTamano = 50;
    gStMachine = new char16_t[gWrTamano]();
    std::u16string name = rtl::Utf8ToUtf16(os::ComputerName());
    if (name.size() >= gWrTamano) name.resize(gWrTamano - 1);
    name.copy(gStMachine, name.size());
    gStMaquina = rtl::Utf16ToUtf8(std::u16string_view(gStMachine));
    delete[] gStMachine;
    gStMachine = nullptr;
}

void TfrmFormaReporte::ValidarTraspaso(int resultadoLogin) {
    std::string p;
    if (os::HMODULE lib = os::LoadLibrary("VQuParams.dll")) {
        auto get = reinterpret_cast<GetParamsFunc>(os::GetProcAddress(lib, "GetParams"));
        auto set = reinterpret_cast<SetParamsFunc>(os::GetProcAddress(lib, "SetParams"));
        if (get && set) {
            const char16_t* t = get();
            p = t ? rtl::Utf16ToUtf8(std::u16string_view(t)) : std::string();
            set(u"");
        }
    }
    std::string r;
    os::TRegistry reg;
    reg.RootKey = os::HKEY_CURRENT_USER;
    if (reg.OpenKey("VaZizOrodIzo", false)) {
        r = reg.ReadString("CusVerV");
        reg.WriteString("CusVerV", "");
        reg.CloseKey();
    }
    if (p.empty() && r.empty() && resultadoLogin == 2) throw rtl::Exception(kMsgSinTraspaso);
}

bool TfrmFormaReporte::ValidarAcceso(const std::string& mensajeBloqueo, bool bloqueado, bool) {
    if (gStUsuario.empty()) {
        vcl::MessageDlg(std::string("TolveX") + kCR + kMsgSinUsuario, vcl::mtError, {vcl::mbOK}, 0);
        return false;
    }
    if (!bloqueado) return true;
    try {
        vcl::MessageBox(std::string("TolveX") + kCR + mensajeBloqueo, NotasTolvex->TituloForma,
                        vcl::MB_OK | vcl::MB_ICONERROR);
    } catch (const rtl::Exception&) {
        vcl::MessageBox(std::string("TolveX") + kCR + kMsgBloqueado, NotasTolvex->TituloForma,
                        vcl::MB_OK | vcl::MB_ICONERROR);
    }
    return false;
}

void TfrmFormaReporte::ValidarPermisos() {
    gBoAdministrador = false;
    bool acceso = false;
    if (!gStUsuario.empty()) acceso = AccesoPorPermisos(gStParPermisos, gSmPosTipo, gBoAdministrador);
    if (!acceso) {
        vcl::Application().MessageBox(kMsgSinPermisos, "", vcl::MB_OK);
        rechazarSesion();
    }
}

void TfrmFormaReporte::AsignarServidorComponentes() {
    for (vcl::TComponent* c : ComponentList()) {
        if (auto* f = dynamic_cast<TVPField*>(c)) {
            f->SetServidor(DCOMCnction.get());
        } else if (auto* q = dynamic_cast<TVPQuery*>(c)) {
            q->SetServidor(DCOMCnction.get());
            q->Programa = gStPrograma;
            q->Usuario = gStUsuario;
        } else if (auto* n = dynamic_cast<TVNotas*>(c)) {
            n->SetServidor(DCOMCnction.get());
            n->Usuario = gStUsuario;
            n->Forma = Name();
            n->Hint = "Notas " + vcl::Application().Title;
            n->ShowHint = true;
        }
    }
}

void TfrmFormaReporte::AsignarInfoConexion(const std::string& motor, const std::string& baseDatos,
                                           const std::string& servidor) {
    std::string caption = "    Motor :" + motor;
    if (motor == "ORA")
        caption += std::string("  Base : ") + "  Servidor : " + baseDatos;
    else
        caption += "  Base : " + baseDatos + "  Servidor : " + servidor;
    caption += "     Protocolo: " + gStParProtocolo;
    gStServidorBD = servidor;
    gStBaseDatos = baseDatos;
    if (motor == "ORA")
        pnlMotor->SetColor(kColorMotorOra);
    else if (motor == "MSSQL")
        pnlMotor->SetColor(kColorMotorMssql);
    else if (motor == "PG")
        pnlMotor->SetColor(kColorMotorPg);
    if (gBoTraza) pnlMotor->SetColor(kColorTraza);
    InfoBde->Caption = caption;
}

void TfrmFormaReporte::AsignarFormatoFecha(const std::string& formato) {
    rtl::TDateTime fechaVersion = 0;
    if (!rtl::TryStrToDateTime(gStParFechaVersion, fechaVersion)) fechaVersion = 0;
    // An answer without a format keeps the one in force rather than leaving dates without a format.
    if (!formato.empty()) rtl::FormatSettings().ShortDateFormat = formato;
    vcl::Application().UpdateFormatSettings = false;
    const std::string enUso = rtl::FormatSettings().ShortDateFormat;
    DBQbe1->FormatoFecha = enUso;
    if (fechaVersion != 0) gStParFechaVersion = rtl::DateTimeToStr(fechaVersion);
    for (vcl::TComponent* c : vcl::Application().ComponentList()) {
        if (auto* q = dynamic_cast<TJXDBQbe*>(c)) q->FormatoFecha = enUso;
        for (vcl::TComponent* inner : c->ComponentList())
            if (auto* q = dynamic_cast<TJXDBQbe*>(inner)) q->FormatoFecha = enUso;
    }
}

// ---- companies -------------------------------------------------------------------------------------

void TfrmFormaReporte::LlenarEmpresas(const rtl::TStringList& codigos, const rtl::TStringList& nombres) {
    cmbEmpresa->Codigos().Clear();
    cmbEmpresa->Items().Clear();
    for (int i = 0; i < codigos.Count(); ++i) {
        cmbEmpresa->Codigos().Add(codigos[i]);
        cmbEmpresa->Items().Add(nombres[i]);
    }
}

void TfrmFormaReporte::SeleccionarEmpresa() {
    int index = cmbEmpresa->IndiceDeCodigo(gStEmpresa);
    if (index < 0) index = 0;
    cmbEmpresa->SetItemIndex(index);
    vcl::Application().Tag = rtl::StrToInt(cmbEmpresa->CodigoActual());
}

void TfrmFormaReporte::InicializarQBE() {
    // A form without a selection dataset has no selection to initialise.
    if (DBQbe1->Dataset()) DBQbe1->Inicializar(gBoAdministrador);
    if (cmbEmpresa->OnChange) cmbEmpresa->OnChange(cmbEmpresa);
}

void TfrmFormaReporte::cmbEmpresaChange(vcl::TObject*) {
    vcl::TApplication& app = vcl::Application();
    gStEmpresa = cmbEmpresa->CodigoActual();
    app.Tag = rtl::StrToInt(gStEmpresa);
    Variant empresa = Variant::CreateArray(0, 0);
    empresa[0] = Variant(static_cast<int>(app.Tag));
    DCOMCnction->AppServer().Call("AsignaEmpresa", {&empresa});
    DBQbe1->Empresa = gStEmpresa;
    if (DBQbe1->Dataset()) DBQbe1->Vquery(" AND 1=0 ");
    CdsGnEmpre->Close();
    CdsGnEmpre->ParamByName("PSM_COD_EMPR").SetAsSmallInt(app.Tag);
    CdsGnEmpre->Open();
    ColorearBarraEstado(gStEmpresaInicial != gStEmpresa ? vcl::clInfoBk : vcl::clBtnFace);
    InicializarIdioma();
}

void TfrmFormaReporte::ColorearBarraEstado(vcl::TColor color) {
    PnlHint->SetColor(color);
    pnlUsuario->SetColor(color);
    pnlPrograma->SetColor(color);
    pnlEmpresa->SetColor(color);
}

void TfrmFormaReporte::InicializarIdioma() {
    try {
        YClientDataSet cds("CdsIdioma");
        cds.RemoteServer = DCOMCnction.get();
        InicLanguage(&cds, static_cast<int16_t>(vcl::Application().Tag), gStPrograma);
        Traducir(this);
        for (vcl::TComponent* c : vcl::Application().ComponentList())
            if (c->InheritsFrom("TDataModule")) Traducir(c);
    } catch (...) {
        // The language texts are optional: a failure never stops the company change.
    }
}

// ---- window services -------------------------------------------------------------------------------

void TfrmFormaReporte::InicializarComponentes() {
    vcl::TBitmap glyph;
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
    for (vcl::TComponent* c : ComponentList()) {
        if (auto* f = dynamic_cast<TVPField*>(c)) {
            estilo(f, "VPFIELD", true);
        } else if (auto* n = dynamic_cast<TVNotas*>(c)) {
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
            if (qbe != DBQbe1) estilo(qbe, "QBE", true);
        } else if (auto* nv = dynamic_cast<TVNivel*>(c)) {
            estilo(nv, "VNivel", false);
        } else if (auto* nav = dynamic_cast<TVNavegador*>(c)) {
            nav->SetHeight(28);
            nav->AsignarHints();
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
        auto* item = new vcl::TMenuItem(this);
        // A second start-up adds the items again; only the first ones carry the names.
        if (!FindComponent(name)) item->SetName(name);
        item->Caption = caption;
        item->ShortCut = shortCut;
        item->OnClick = std::move(onClick);
        Exportar1->Add(item);
        return item;
    };
    vcl::TMenuItem* admonTareas = agregar("AdministradorTareas1", "Administrador de Tareas", vcl::ShortCut('Q', vcl::ssAlt),
            [this](vcl::TObject* s) { MostrarAdmonTareas(s); });
    // Without a task-manager window the item has nothing to show.
    admonTareas->Enabled = gHwAdmonTareas != 0;
    agregar("QBE1", "QBE", vcl::ShortCut('Q', vcl::ssCtrl), [this](vcl::TObject* s) { ActivarQBE(s); });
}

void TfrmFormaReporte::ActualizarIconoNotas() {
    vcl::TBitmap glyph;
    glyph.LoadFromResourceName(NotasTolvex->ExistenNotas() ? "NOTASB" : "NOTAS");
    NotasTolvex->Glyph().Assign(glyph);
    NotasTolvex->PeerChanged(vcl::TPeerChange::Picture); // repainted
}

void TfrmFormaReporte::FormKeyPress(vcl::TObject*, char& Key) {
    if (dynamic_cast<vcl::TCustomDBGrid*>(ActiveControl())) return;
    const bool shift = EstadoShift ? EstadoShift() : (vcl::KeyboardShiftState() & vcl::ssShift) != 0;
    if (Key == '\t') {
        SelectNext(ActiveControl(), !shift, true);
        Key = 0;
    }
}

void TfrmFormaReporte::FormResize(vcl::TObject*) {
    if (PnlOkCancel) PnlOkCancel->SetLeft((ClientWidth() - PnlOkCancel->Width()) / 2);
}

void TfrmFormaReporte::CambiarAltura(int Alto) {
    Constraints().SetMaxHeight(Alto - 18);
}

void TfrmFormaReporte::CambiarTamano(int Alto, int Ancho) {
    Constraints().SetMaxHeight(Alto - 18);
    Constraints().SetMaxWidth(Ancho - 2);
}

void TfrmFormaReporte::MostrarAyuda(vcl::TObject*) {
    PnlHint->SetCaption(vcl::Application().Hint());
}

void TfrmFormaReporte::MostrarHintControl(vcl::TControl* control) {
    if (control && !control->Hint.empty()) PnlHint->SetCaption(control->Hint);
}

void TfrmFormaReporte::RestaurarHint() {
    PnlHint->SetCaption(kTextoHintDefecto);
}

void TfrmFormaReporte::ObjectMouseEnter(vcl::TObject* Sender) {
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
    FrmGnAcerc = vcl::Create<TFrmGnAcerc>(this);
    try {
        FrmGnAcerc->PGn_Acercade(NotasTolvex->TituloForma, gStPrograma, gStParFechaVersion, gStParVersion,
                                 gStSvrDate, gStSvrVersion);
        FrmGnAcerc->ShowModal();
    } catch (...) {
        if (FrmGnAcerc) FrmGnAcerc->Free();
        FrmGnAcerc = nullptr;
        vcl::Screen().SetCursor(vcl::crDefault);
        throw;
    }
    if (FrmGnAcerc) FrmGnAcerc->Free();
    FrmGnAcerc = nullptr;
    vcl::Screen().SetCursor(vcl::crDefault);
}

void TfrmFormaReporte::BitBtnAyudaClick(vcl::TObject*) {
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
        app.HelpContext(app.MainForm ? app.MainForm->HelpContext : 0);
    } else {
        vcl::MessageDlg("No Existe Seccion en Archivo " + archivo + kCR + "Para Modulo " + modulo,
                        vcl::mtInformation, {vcl::mbOK}, 0);
        vcl::Screen().SetCursor(vcl::crDefault);
    }
}

void TfrmFormaReporte::MostrarAdmonTareas(vcl::TObject*) {
    vcl::TWinControl* ventana = gHwAdmonTareas ? vcl::FindControl(gHwAdmonTareas) : nullptr;
    if (!ventana) return;
    ventana->Show();
    if (ventana->CanFocus()) ventana->SetFocus();
}

void TfrmFormaReporte::ActivarQBE(vcl::TObject*) {
    DBQbe1->Click();
}

void TfrmFormaReporte::QBE1Click(vcl::TObject* Sender) {
    ActivarQBE(Sender);
}

void TfrmFormaReporte::CvAsignarRptPreview(const std::vector<vcl::TComponent*>& modulos) {
    for (vcl::TComponent* modulo : modulos) {
        if (!modulo) continue;
        for (vcl::TComponent* c : modulo->ComponentList())
            if (auto* rpt = dynamic_cast<TfrxReport*>(c))
                rpt->OnPreview = [this](vcl::TObject* s) { CvRptPreview(s); };
    }
}

void TfrmFormaReporte::CvRptPreview(vcl::TObject* Sender) {
    auto* rpt = dynamic_cast<TfrxReport*>(Sender);
    if (!rpt) return;
    if (report::PreviewForm* preview = rpt->Report.previewForm()) {
        preview->borderIcons = {report::BorderIcon::SystemMenu};
        preview->caption = vcl::Application().Title;
    }
}

int TfrmFormaReporte::ExecRemoteFunction(const std::string& FunctionName, const rtl::Variant& pDataIn,
                                         rtl::Variant& pDataOut, std::string& pStError) {
    return TFrmCliAncestro::ExecRemoteFunction(*DCOMCnction, FunctionName, pDataIn, pDataOut, pStError);
}

// ---- error display ---------------------------------------------------------------------------------

void TfrmFormaReporte::AppException(vcl::TObject*, const rtl::Exception* E) {
    try {
        if (!gHVQuError) gHVQuError = os::LoadLibrary("VQuError.dll");
        if (!gHVQuError) throw rtl::Exception(kMsgSinLibreriaErrores);
        auto mostrar =
            reinterpret_cast<PGnMostrarErrorFunc>(os::GetProcAddress(gHVQuError, "PGnMostrarError"));
        if (!mostrar) {
            // No display in the host library: the failure is not lost, the default display shows it.
            vcl::Application().ShowException(E);
        } else {
            const std::string clase = ClaseDeError(E);
            if (clase.empty()) throw rtl::EOutOfMemory(E->Message());
            const std::u16string titulo = rtl::Utf8ToUtf16(NotasTolvex->TituloForma);
            const std::u16string tipo = rtl::Utf8ToUtf16(clase);
            const std::u16string nombreClase = rtl::Utf8ToUtf16(E ? E->ClassName() : "");
            const std::u16string mensaje = rtl::Utf8ToUtf16(E ? E->Message() : "");
            const TolvexErrorInfo info{nombreClase.c_str(), mensaje.c_str()};
            mostrar(Handle(), titulo.c_str(), tipo.c_str(), 0, E ? &info : nullptr);
        }
    } catch (...) {
        vcl::Screen().SetCursor(vcl::crDefault);
        throw;
    }
    vcl::Screen().SetCursor(vcl::crDefault);
}

// ---- grid colours, closing and export ----------------------------------------------------------------

void TfrmFormaReporte::CustomColor(vcl::TObject* Sender) {
    if (!ColorGrilla->Execute()) return;
    const Variant color(static_cast<int>(ColorGrilla->Color));
    if (Sender == ColorFoco1)
        DBGFrm->EstablecerColores(false, 'F', color);
    else if (Sender == ColorFilaA1)
        DBGFrm->EstablecerColores(false, 'A', color);
    else if (Sender == ColorFilaB1)
        DBGFrm->EstablecerColores(false, 'B', color);
    gBoColoresCambiados = true;
}

void TfrmFormaReporte::ColorFoco1Click(vcl::TObject* Sender) {
    CustomColor(Sender);
}
void TfrmFormaReporte::ColorFilaA1Click(vcl::TObject* Sender) {
    CustomColor(Sender);
}
void TfrmFormaReporte::ColorFilaB1Click(vcl::TObject* Sender) {
    CustomColor(Sender);
}

void TfrmFormaReporte::ColoresDefault1Click(vcl::TObject*) {
    DBGFrm->EstablecerColores(false, 'G', Variant::Null());
    gBoColoresCambiados = true;
}

void TfrmFormaReporte::DesactivarColores1Click(vcl::TObject*) {
    DBGFrm->EstablecerColores(true, 'G', Variant::Null());
    gBoColoresCambiados = true;
}

void TfrmFormaReporte::GuardarColoresGrilla() {
    os::ForceDirectories(os::VersionFolder());
    os::TIniFile ini(os::VersionFile("textos.ini"));
    ini.WriteString("GRILLA", "ColorFilaA", ColorATexto(DBGFrm->ColorFilaA));
    ini.WriteString("GRILLA", "ColorFilaB", ColorATexto(DBGFrm->ColorFilaB));
    ini.WriteString("GRILLA", "ColorFoco", ColorATexto(DBGFrm->ColorFoco));
}

void TfrmFormaReporte::FormClose(vcl::TObject*, vcl::TCloseAction&) {
    if (gBoColoresCambiados && vcl::MessageDlg("Desea Guardar La Nueva Configuración de Colores de La Grilla",
                                               vcl::mtConfirmation, {vcl::mbYes, vcl::mbNo}, 0) == vcl::mrYes)
        GuardarColoresGrilla();
    // The exit report to the server; a session that never connected has nothing to report.
    try {
        if (DCOMCnction->Connected()) {
            Variant programa(gStPrograma);
            DCOMCnction->AppServer().Call("ActualizarSalidas", {&programa});
        }
    } catch (...) {
        // Ignored: the program closes whether or not the server takes the report.
    }
}

void TfrmFormaReporte::BitBtnCancelarClick(vcl::TObject*) {
    Close();
}

void TfrmFormaReporte::Texto1Click(vcl::TObject*) {
    Exportar->DefaultExt = "txt";
    Exportar->Filter = "Texto|*.txt";
    if (Exportar->Execute()) ExportarDatos(1, Exportar->FileName);
}

bool TfrmFormaReporte::CampoExportable(const data::TField& Campo) const {
    if (Campo.FieldKind == data::TFieldKind::Calculated || Campo.FieldKind == data::TFieldKind::Lookup)
        return false;
    if (gBoAdministrador) return true;
    const bool mayusculas = DBQbe1->Mayusculas;
    for (const char* auditoria : {"act_usua", "act_hora", "act_esta"}) {
        const std::string nombre = mayusculas ? rtl::UpperCase(auditoria) : std::string(auditoria);
        if (Campo.FieldName == nombre) return false;
    }
    return true;
}

void TfrmFormaReporte::ExportarDatos(int pInTipo, const std::string& pStArchivo) {
    data::TDataSet* ds = DtsFrm->DataSet();
    if (pInTipo == 1) {
        rtl::TStringList lineas;
        vcl::Screen().SetCursor(vcl::crHourGlass);
        std::exception_ptr fallo;
        data::TBookmark marca;
        bool congelado = false;
        try {
            if (!ds) throw rtl::EDatabaseError("La grilla no tiene datos para exportar");
            ds->DisableControls();
            congelado = true;
            marca = ds->GetBookmark();
            ds->First();
            while (!ds->Eof()) {
                std::string linea;
                bool primero = true;
                for (int i = 0; i < ds->FieldCount(); ++i) {
                    const data::TField& campo = ds->Fields(i);
                    if (!CampoExportable(campo)) continue;
                    if (!primero) linea += '\t';
                    linea += campo.DisplayText();
                    primero = false;
                }
                lineas.Add(linea);
                ds->Next();
            }
        } catch (...) {
            fallo = std::current_exception();
        }
        // What was collected is written also after a failure, then the failure goes on.
        try {
            std::string contenido;
            for (const std::string& l : lineas.Items())
                contenido += l + "\r\n";
            escribirArchivo(pStArchivo, contenido);
        } catch (...) {
            if (!fallo) fallo = std::current_exception();
        }
        if (ds && congelado) {
            try {
                if (marca.Valid() && ds->BookmarkValid(marca)) ds->GotoBookmark(marca);
            } catch (...) {
            }
            ds->FreeBookmark(marca);
            ds->EnableControls();
        }
        vcl::Screen().SetCursor(vcl::crDefault);
        if (fallo) std::rethrow_exception(fallo);
    } else if (pInTipo == 2) {
        vcl::Screen().SetCursor(vcl::crHourGlass);
        try {
            if (!ds) throw rtl::EDatabaseError("La grilla no tiene datos para exportar");
            const data::DataPacket packet = ds->ToPacket();
            std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<DATAPACKET "
                              "Version=\"2.0\"><METADATA><FIELDS>";
            for (const data::FieldDef& f : packet.fields)
                xml += "<FIELD attrname=\"" + xmlEscape(f.name) + "\" fieldtype=\"" +
                       std::to_string(static_cast<int>(f.type)) + "\" WIDTH=\"" + std::to_string(f.size) +
                       "\"/>";
            xml += "</FIELDS></METADATA><ROWDATA>";
            for (const auto& row : packet.rows) {
                xml += "<ROW";
                for (size_t i = 0; i < packet.fields.size() && i < row.size(); ++i)
                    if (!row[i].IsEmptyOrNull())
                        xml += " " + xmlEscape(packet.fields[i].name) + "=\"" + xmlEscape(row[i].AsString()) +
                               "\"";
                xml += "/>";
            }
            xml += "</ROWDATA></DATAPACKET>\r\n";
            escribirArchivo(pStArchivo, xml);
        } catch (...) {
            vcl::Screen().SetCursor(vcl::crDefault);
            throw;
        }
        vcl::Screen().SetCursor(vcl::crDefault);
    }
}
