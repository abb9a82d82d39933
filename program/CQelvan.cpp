// The program library's exported entries and the lifetime of its objects.
#include "program/CQelvan.h"

#include <memory>

#include "data/DQelvan.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/forms.h"
#include "selection/UNmRMenu.h"
#include "selection/UQelvan.h"
#include "shell/DLLUFORM.h"
#include "shell/UPARAREP.h"
#include "program/server_identity.h"
#include "program/wide_strings.h"

#define CQELVAN_EXPORT __attribute__((visibility("default")))

TfrmFormaReporte* gFrmReporte = nullptr;

namespace {

// What the open entry found on the application object, put back by the close entry.
struct TEstadoAplicacion {
    bool guardado = false;
    std::string title;
    vcl::TNotifyEvent onHint;
    vcl::TExceptionEvent onException;
};
TEstadoAplicacion gEstadoAplicacion;

std::unique_ptr<rtl::TStringList> gListaParametros;

// The bridge's values, read once and held for as long as the library is loaded.
const program::ServerIdentity& identidadFija() {
    static const program::ServerIdentity identity = program::ReadServerIdentity();
    return identity;
}

const std::u16string& textoFijo(int which) {
    static const std::u16string guid = rtl::Utf8ToUtf16(identidadFija().guidNet);
    static const std::u16string name = rtl::Utf8ToUtf16(identidadFija().nombreNet);
    static const std::u16string token = rtl::Utf8ToUtf16(identidadFija().tokenNet);
    return which == 0 ? guid : which == 1 ? name : token;
}

std::string sysText(const char16_t* text) {
    return rtl::Utf16ToUtf8(program::SysStringText(text));
}

bool hayObjetos() {
    return FrmQelvan || FrmMenu || Captura || DtmGnLibre || DtmQelvan;
}

// Frees the object a global points at; the global is cleared first, so that nothing reached while
// the object is freed sees it half destroyed.
template <class T> void liberar(T*& global) {
    if (T* objeto = global) {
        global = nullptr;
        objeto->Free();
    }
}

} // namespace

void SepararParametros(std::string& pStFiltro) {
    gListaParametros = std::make_unique<rtl::TStringList>();
    gSlParametros = gListaParametros.get();
    rtl::TStringList& lista = *gSlParametros;

    std::string texto = pStFiltro;
    while (!rtl::Trim(texto).empty()) {
        if (texto.front() == '"') {
            // A quoted phrase is one token, blanks included; without a closing quote it is empty and
            // the text after the opening quote goes on as usual.
            const size_t cierre = texto.find('"', 1);
            if (cierre == std::string::npos) {
                lista.Add("");
                texto = rtl::Trim(texto.substr(1));
            } else {
                lista.Add(rtl::Trim(texto.substr(1, cierre - 1)));
                texto = rtl::Trim(texto.substr(cierre + 1));
            }
            continue;
        }
        std::string token;
        const std::string restante = rtl::Trim(texto);
        size_t consumidos = texto.size();
        for (size_t i = 0; i < texto.size(); ++i) {
            const char c = texto[i];
            if (c == ' ') {
                consumidos = i;
                break;
            }
            if (c != '"') token += c;
            if (rtl::Trim(token) == restante) {
                consumidos = i + 1;
                break;
            }
        }
        // A double quote inside a word is dropped; the characters walked leave the text.
        lista.Add(rtl::Trim(token));
        texto = rtl::Trim(texto.substr(consumidos));
    }

    pStFiltro.clear();
    for (int i = lista.Count() - 1; i >= 0; --i) {
        if (rtl::StartsStr("AND", rtl::UpperCase(lista[i]))) {
            pStFiltro = lista[i];
            lista.Delete(i);
        }
    }
}

void CrearFormas() {
    vcl::TApplication* app = &vcl::Application();
    DtmQelvan = vcl::Create<TDtmQelvan>(app);
    DtmGnLibre = vcl::Create<TDtmGnLibre>(app);
    FrmQelvan = vcl::Create<TFrmQelvan>(app);
    FrmMenu = vcl::Create<TFrmMenu>(app);
    Captura = vcl::Create<TCaptura>(app);
    gFrmReporte = FrmQelvan;
}

void AsignarArgumentos(const TArgumentosApertura& args) {
    gStParServidor = args.servidor;
    gStParUsuario = args.usuario;
    gStParLogin2 = args.login2;
    gStParPermisos = args.permisos;
    gStParFiltro = args.filtro;
    gStParLogin1 = args.login1;
    if (!rtl::Trim(gStParFiltro).empty()) SepararParametros(gStParFiltro);
    gStParProtocolo = args.protocolo;

    const program::ServerIdentity identity = program::ReadServerIdentity();
    gStGuidDcom = identity.guidDcom;
    gStNombreDcom = identity.nombreDcom;
    gStGuidNet = identity.guidNet;
    gStNombreNet = identity.nombreNet;
    gStTokenNet = identity.tokenNet;

    // "version;date[;...]": without a ";" the whole text is the version and the date is empty.
    const size_t sep = args.version.find(';');
    if (sep == std::string::npos) {
        gStParVersion = args.version;
        gStParFechaVersion.clear();
    } else {
        gStParVersion = args.version.substr(0, sep);
        const size_t second = args.version.find(';', sep + 1);
        gStParFechaVersion =
            args.version.substr(sep + 1, second == std::string::npos ? std::string::npos : second - sep - 1);
    }
}

uint32_t AbrirPrograma(const TArgumentosApertura& args) {
    // A second open without a close: the objects of the first open go first.
    if (hayObjetos()) CerrarPrograma();

    vcl::TApplication& app = vcl::Application();
    gEstadoAplicacion.guardado = true;
    gEstadoAplicacion.title = app.Title;
    gEstadoAplicacion.onHint = app.OnHint;
    gEstadoAplicacion.onException = app.OnException;

    AsignarArgumentos(args);
    CrearFormas();
    return gFrmReporte ? gFrmReporte->Handle() : 0;
}

void CerrarPrograma() {
    if (FrmQelvan) {
        TFrmQelvan* form = FrmQelvan;
        // A failure of the close handler (saving the grid colours) is shown and the close goes on.
        try {
            form->Close();
        } catch (...) {
            vcl::Application().HandleException(form);
        }
        FrmQelvan = nullptr;
        gFrmReporte = nullptr;
        form->Free();
    }
    liberar(FrmMenu);
    liberar(Captura);
    liberar(DtmGnLibre);
    liberar(DtmQelvan);
    // A start-up that failed before the login request was built still holds the secret.
    rtl::WipeString(gStParLogin2);
    rtl::WipeString(gStLogin2);
    // Nothing may point at the freed form: the application's handlers and title come back.
    if (gEstadoAplicacion.guardado) {
        vcl::TApplication& app = vcl::Application();
        app.Title = gEstadoAplicacion.title;
        app.OnHint = gEstadoAplicacion.onHint;
        app.OnException = gEstadoAplicacion.onException;
        gEstadoAplicacion = TEstadoAplicacion{};
    }
}

namespace {

// The opening arguments; the secret among them is wiped when they go, however the opening ends.
struct ArgumentosSinSecreto {
    TArgumentosApertura valores;
    ~ArgumentosSinSecreto() { rtl::WipeString(valores.login2); }
};

} // namespace

extern "C" {

CQELVAN_EXPORT uint32_t VQuLoadDll(uint32_t, const char16_t* protocol, const char16_t* login1,
                                   const char16_t* server, const char16_t* user, const char16_t* login2,
                                   const char16_t* permissions, const char16_t* filter,
                                   const char16_t* version) {
    ArgumentosSinSecreto args{{sysText(protocol), sysText(login1), sysText(server), sysText(user),
                               sysText(login2), sysText(permissions), sysText(filter), sysText(version)}};
    return AbrirPrograma(args.valores);
}

CQELVAN_EXPORT uint32_t VQuLoadDllW(uint32_t, const char16_t* protocol, const char16_t* login1,
                                    const char16_t* server, const char16_t* user, const char16_t* login2,
                                    const char16_t* permissions, const char16_t* filter,
                                    const char16_t* version) {
    using program::ZeroTerminatedToUtf8;
    ArgumentosSinSecreto args{{ZeroTerminatedToUtf8(protocol), ZeroTerminatedToUtf8(login1),
                               ZeroTerminatedToUtf8(server), ZeroTerminatedToUtf8(user),
                               ZeroTerminatedToUtf8(login2), ZeroTerminatedToUtf8(permissions),
                               ZeroTerminatedToUtf8(filter), ZeroTerminatedToUtf8(version)}};
    return AbrirPrograma(args.valores);
}

CQELVAN_EXPORT void VQuUnLoadDll() {
    CerrarPrograma();
}

CQELVAN_EXPORT void getServerGuidNet(char16_t** value) {
    program::SysReAllocString(value, textoFijo(0));
}

CQELVAN_EXPORT void getServerNameNet(char16_t** value) {
    program::SysReAllocString(value, textoFijo(1));
}

CQELVAN_EXPORT void getServerPublicT(char16_t** value) {
    program::SysReAllocString(value, textoFijo(2));
}

CQELVAN_EXPORT const char16_t* getServerGuidNetW(const char16_t** value) {
    const char16_t* p = textoFijo(0).c_str();
    if (value) *value = p;
    return p;
}

CQELVAN_EXPORT const char16_t* getServerNameNetW(const char16_t** value) {
    const char16_t* p = textoFijo(1).c_str();
    if (value) *value = p;
    return p;
}

CQELVAN_EXPORT const char16_t* getServerPublicTW(const char16_t** value) {
    const char16_t* p = textoFijo(2).c_str();
    if (value) *value = p;
    return p;
}

// The resize entries act on the open form only; without one they do nothing.
CQELVAN_EXPORT void CambiarAltura(int32_t Alto) {
    if (gFrmReporte) gFrmReporte->CambiarAltura(Alto);
}

CQELVAN_EXPORT void CambiarTamano(int32_t Alto, int32_t Ancho) {
    if (gFrmReporte) gFrmReporte->CambiarTamano(Alto, Ancho);
}

CQELVAN_EXPORT void CambiarTamanoW(const char16_t* Alto, const char16_t* Ancho) {
    const int alto = rtl::StrToInt(rtl::Utf16ToUtf8(program::RuntimeStringText(Alto)));
    const int ancho = rtl::StrToInt(rtl::Utf16ToUtf8(program::RuntimeStringText(Ancho)));
    CambiarTamano(alto, ancho);
}

} // extern "C"
