#pragma once
// The base report form: the session start-up against the application server (login, launch hand-over
// check, user type and permissions, connection status), the company list and the company change,
// the window services every report form shares (status hints, Tab movement, centred command panel,
// modal lock, run-time menu items, glyphs, notes, About box, module help, preview windows), the grid
// colours, the close report to the server, the text export of the grid and the error display through
// the host's error library.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/report_component.h"
#include "platform/os/library.h"
#include "platform/report/report.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/variant.h"
#include "platform/runtime/frm_cli_ancestro.h"
#include "platform/runtime/jxcmbcodigo.h"
#include "platform/runtime/jxdbqbe.h"
#include "platform/runtime/tolvex_dbgrid.h"
#include "platform/runtime/vlngdefi.h"
#include "platform/runtime/vnotas.h"
#include "platform/runtime/yclient_dataset.h"
#include "platform/runtime/ydcom_connection.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/db.h"
#include "platform/vcl/dbctrls.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdctrls.h"

// ---- session globals written by the open entry
extern std::string gStParProtocolo;
extern std::string gStParLogin1;
extern std::string gStParServidor;
extern std::string gStParUsuario;
extern std::string gStParLogin2;
extern std::string gStParPermisos;
extern std::string gStParFiltro;
extern rtl::TStringList* gSlParametros;
extern std::string gStParVersion;
extern std::string gStParFechaVersion;
extern std::string gStGuidDcom;
extern std::string gStNombreDcom;
extern std::string gStGuidNet;
extern std::string gStNombreNet;
extern std::string gStTokenNet;

// ---- session globals of the start-up
extern std::string gStPrograma;
extern std::string gStUsuario;
extern std::string gStUsuarioRed;
extern std::string gStLogin2;
extern std::string gStEmpresa;
extern std::string gStEmpresaInicial;
extern int16_t gSmPosTipo;
extern std::string gStTipoUsuario;
extern bool gBoAdministrador;
extern bool gBoColoresCambiados;
extern std::string gStMotor;
extern std::string gStBaseDatos;
extern std::string gStServidorBD;
extern int32_t gInDatoLogin12;
extern std::string gStDireccionIP;
extern vcl::HWND gHwAdmonTareas;

// Messages of the start-up and the services.
inline constexpr const char* kMsgTipoUsuarioInvalido = "Tipo de Usuario Invalido";
inline constexpr const char* kMsgErrorLogin = "Error al iniciar sesión: ";
inline constexpr const char* kMsgSinTraspaso =
    "No ha ejecutado el programa a través del Menú TOLVEX HCM o el tiempo de sesión ha sido superado.";
inline constexpr const char* kMsgSinUsuario = "No Existe Usuario de Conexión a TolveX!!";
inline constexpr const char* kMsgBloqueado = "Verifique Permisos de Usuarios y Empresas. Bloqueado Acceso!";
inline constexpr const char* kMsgSinPermisos = "El usuario No Tiene Permisos Para Acceder Al programa";
inline constexpr const char* kMsgSinLibreriaErrores =
    "No se ha sido posible cargar la librería de Errores: VQuError.dll.";
inline constexpr const char* kTextoHintDefecto = "TolveX - Gestión y Administración de Recursos Humanos";

// Colours of the connection panel.
inline constexpr vcl::TColor kColorMotorOra = 0x0000FF;
inline constexpr vcl::TColor kColorMotorMssql = 0xFF0000;
inline constexpr vcl::TColor kColorMotorPg = 0x008000;
inline constexpr vcl::TColor kColorTraza = 0x0006FFFF;

// The one-letter kind under which the host's error display shows a failure; "" for an out-of-memory
// failure, which is not shown there but raised again.
std::string ClaseDeError(const rtl::Exception* E);

// Whether the permission string grants access at `posicion` (1-based, the user type's position);
// sets `administrador` for type "A".
bool AccesoPorPermisos(const std::string& permisos, int posicion, bool& administrador);

class TfrmFormaReporte : public TFrmCliAncestro {
    VCL_CLASS(TfrmFormaReporte, TFrmCliAncestro)
    explicit TfrmFormaReporte(vcl::TComponent* AOwner);
    ~TfrmFormaReporte() override;

    // ---- components
    std::unique_ptr<YDCOMConnection> DCOMCnction;
    TVNotas* NotasTolvex;
    TJXDBQbe* DBQbe1;
    TJxCmbCodigo* cmbEmpresa;
    vcl::TPanel* PnlStatus; // the status bar
    vcl::TPanel* PnlHint;
    vcl::TPanel* pnlEmpresa;
    vcl::TDBText* dbtEmpresa;
    vcl::TPanel* pnlUsuario;
    vcl::TPanel* pnlPrograma;
    vcl::TPanel* pnlMotor;
    vcl::TPanel* PnlOkCancel;
    vcl::TBitBtn* BitBtnPrelimin;
    vcl::TBitBtn* BitBtnImprimir;
    vcl::TBitBtn* BitBtnAyuda;
    vcl::TBitBtn* BitBtnCancelar;
    vcl::TImage* ImgTolvex;
    vcl::TLabel* LblTitulo;
    vcl::TEdit* EdtTitulo;
    vcl::TMainMenu* MnPrincipal;
    vcl::TMenuItem* Archivo1;
    vcl::TMenuItem* PresentacionPreliminar1;
    vcl::TMenuItem* PrepararPagina1;
    vcl::TMenuItem* Imprimir1;
    vcl::TMenuItem* Exportar1;
    vcl::TMenuItem* Texto1;
    vcl::TMenuItem* Dbase1;
    vcl::TMenuItem* Paradox1;
    vcl::TMenuItem* Espacio1;
    vcl::TMenuItem* InfoBde;
    vcl::TApplicationEvents* ApplicationEvents;
    std::unique_ptr<YClientDataSet> CdsGnEmpre;
    vcl::TDataSource* DtsGnEmpre;
    TTolvexDBgrid* DBGFrm;
    vcl::TDataSource* DtsFrm;
    vcl::TColorDialog* ColorGrilla;
    vcl::TPopupMenu* PpMGrilla;
    vcl::TMenuItem* ColorFoco1;
    vcl::TMenuItem* DesactivarColores1;
    vcl::TMenuItem* ColoresDefault1;
    vcl::TMenuItem* ColorFilaA1;
    vcl::TMenuItem* ColorFilaB1;
    vcl::TSaveDialog* Exportar;

    // ---- published handlers (bound by name; a derived form overrides and calls them as inherited steps)
    virtual void GnParaRepFormCreate(vcl::TObject* Sender); // creation
    virtual void FormCreate(vcl::TObject* Sender);          // the start-up, bound as the show handler
    virtual void FormDestroy(vcl::TObject* Sender);
    virtual void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
    virtual void FormKeyPress(vcl::TObject* Sender, char& Key);
    virtual void FormResize(vcl::TObject* Sender);
    virtual void cmbEmpresaChange(vcl::TObject* Sender);
    virtual void MostrarAyuda(vcl::TObject* Sender);
    virtual void ObjectMouseEnter(vcl::TObject* Sender);
    virtual void ObjectMouseLeave(vcl::TObject* Sender);
    virtual void ApplicationEventsModalBegin(vcl::TObject* Sender);
    virtual void ApplicationEventsModalEnd(vcl::TObject* Sender);
    virtual void NotasTolvexClick(vcl::TObject* Sender);
    virtual void ImgTolveXClick(vcl::TObject* Sender);
    virtual void BitBtnAyudaClick(vcl::TObject* Sender);
    virtual void BitBtnCancelarClick(vcl::TObject* Sender);
    virtual void MostrarAdmonTareas(vcl::TObject* Sender);
    virtual void ActivarQBE(vcl::TObject* Sender);
    virtual void QBE1Click(vcl::TObject* Sender);
    virtual void CvRptPreview(vcl::TObject* Sender);
    virtual void AppException(vcl::TObject* Sender, const rtl::Exception* E);
    virtual void ColorFoco1Click(vcl::TObject* Sender);
    virtual void ColorFilaA1Click(vcl::TObject* Sender);
    virtual void ColorFilaB1Click(vcl::TObject* Sender);
    virtual void ColoresDefault1Click(vcl::TObject* Sender);
    virtual void DesactivarColores1Click(vcl::TObject* Sender);
    virtual void Texto1Click(vcl::TObject* Sender);

    // ---- public methods
    void CambiarAltura(int Alto);
    void CambiarTamano(int Alto, int Ancho);
    void CvAsignarRptPreview(const std::vector<vcl::TComponent*>& modulos);
    int ExecRemoteFunction(const std::string& FunctionName, const rtl::Variant& pDataIn,
                           rtl::Variant& pDataOut, std::string& pStError);
    void CustomColor(vcl::TObject* Sender);
    void ExportarDatos(int pInTipo, const std::string& pStArchivo);
    bool CampoExportable(const data::TField& Campo) const;

    // ---- start-up steps (public so that a derived form and the tests can run them on their own)
    void ObtenerDireccionesIP();
    void InicializarUsuarioConexion();
    void AsignarEventosAplicacion();
    void ObtenerNombreMaquina();
    void ValidarTraspaso(int resultadoLogin);
    bool ValidarAcceso(const std::string& mensajeBloqueo, bool bloqueado, bool dato5);
    void ValidarPermisos();
    void AsignarServidorComponentes();
    void AsignarInfoConexion(const std::string& motor, const std::string& baseDatos,
                             const std::string& servidor);
    void AsignarFormatoFecha(const std::string& formato);
    void LlenarEmpresas(const rtl::TStringList& codigos, const rtl::TStringList& nombres);
    void SeleccionarEmpresa();
    void InicializarQBE();
    void ColorearBarraEstado(vcl::TColor color);
    void InicializarIdioma();
    void InicializarComponentes();
    void InicializarMenus();
    void ActualizarIconoNotas();
    void GuardarColoresGrilla();

    bool TrazaActiva() const { return gBoTraza; }
    const std::string& ServerVersion() const { return gStSvrVersion; }
    const std::string& ServerDate() const { return gStSvrDate; }
    // The login answer of the last start-up.
    const rtl::Variant& RespuestaLogin() const { return respuestaLogin_; }
    // Whether the last start-up was refused (no user, blocked, no permission).
    bool SesionRechazada() const { return rechazada_; }

    // The state of the Shift key (a test may set it); none: the keyboard's state as the screen knows it.
    std::function<bool()> EstadoShift;

    uint32_t gWrTamano = 50;
    char16_t* gStMachine = nullptr;
    std::string gStMaquina;
    int16_t gSmCantHilos = 0;

protected:
    void MostrarHintControl(vcl::TControl* control);
    void RestaurarHint();

private:
    bool gBoTraza = false;
    std::string gStSvrVersion;
    std::string gStSvrDate;
    os::HMODULE gHVQuGnFunci = nullptr;
    os::HMODULE gHVQuError = nullptr;

    rtl::Variant respuestaLogin_;
    bool rechazada_ = false;

    void crearComponentes();
    // Refusal: the application is asked to end, the form stays disabled and the start-up stops.
    [[noreturn]] void rechazarSesion();
};

std::string ColorATexto(vcl::TColor color);
