// The base report form's life: the session globals, its creation, its closing with the exit report to
// the server, its destruction.
#include "shell/UPARAREP.h"

#include "platform/runtime/rntm_comps.h"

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

TfrmFormaReporte::TfrmFormaReporte(vcl::TComponent* AOwner) : TFrmCliAncestro(AOwner) {
    crearComponentes();
}

TfrmFormaReporte::~TfrmFormaReporte() {
    if (DCOMCnction) DCOMCnction->Close();
}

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
