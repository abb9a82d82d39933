// The start-up of a report session: the login to the application server, the launch hand-over check,
// the user, user type and permissions, the connection status and the date format.
#include "shell/UPARAREP.h"

#include "host/host_abi.h"
#include "platform/os/library.h"
#include "platform/os/registry.h"
#include "platform/os/sysinfo.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/runtime/vpfield.h"
#include "platform/runtime/vpquery.h"

using rtl::Variant;

namespace {

constexpr const char* kCR = "\r";

std::string texto(const Variant& v) {
    return rtl::VarToStr(v);
}

} // namespace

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
