// Political divisions, statement and dataset helpers, the installation's server settings in textos.ini,
// the server-side clean-up of logs and process registers, and file-name sequences.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include "library/UGnLibre.h"
#include "library/sentencias_gnlibre.h"
#include "platform/data/statement_scan.h"
#include "platform/os/inifiles.h"
#include "platform/os/paths.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace {

using rtl::Variant;

const char* const kNoExiste = "NO EXISTE";

// The 0-based position of `palabra` in `texto` (letter case ignored), skipping the inside of quoted
// literals ('..' and ".."), from `desde`; npos when absent.
size_t buscarFueraDeComillas(const std::string& texto, const std::string& palabra, size_t desde = 0) {
    const std::string mayusculas = rtl::UpperCase(texto);
    const std::string buscada = rtl::UpperCase(palabra);
    for (size_t i = 0; i < mayusculas.size();) {
        if (data::SkipQuotedLiteral(mayusculas, i)) continue;
        if (i >= desde && mayusculas.compare(i, buscada.size(), buscada) == 0) return i;
        ++i;
    }
    return std::string::npos;
}

// The name in the dataset's field, or "NO EXISTE" when no row of the dataset has those codes.
std::string nombreDe(data::TDataSet& ds, const char* llaves, const std::vector<Variant>& codigos) {
    const Variant valores = codigos.size() == 1 ? codigos[0] : Variant::ArrayOf(codigos);
    if (!ds.Locate(llaves, valores)) return kNoExiste;
    return ds.FieldByName(ds.FindField("nom_pais") ? "nom_pais" : "nom_mpio").AsString();
}

std::string textosIni() {
    return os::VersionFile("textos.ini");
}

// Runs one delete on the server; a result of 1 raises the prefix and the server's error text.
void ejecutarEnServidor(YDCOMConnection& conexion, const std::string& sentencia, int16_t empresa,
                        int32_t numero, const std::string& usuario, const std::string& programa,
                        const std::string& prefijo) {
    Variant peticion = Variant::ArrayOf(
        {Variant(sentencia), Variant(empresa), Variant(numero), Variant(usuario), Variant(programa)});
    Variant respuesta;
    Variant error("");
    const Variant resultado = conexion.AppServer().Call("EjecutarSQL", {&peticion, &respuesta, &error});
    if (resultado == Variant(1)) throw rtl::Exception(prefijo + rtl::VarToStr(error));
}

bool existe(const std::string& ruta) {
    std::error_code ec;
    return std::filesystem::exists(ruta, ec);
}

// Creates the file when no file of that name exists, in one step, so that a name found free is the
// caller's and no other process can take it as well. False when a file of the name exists; a name that
// cannot be created for another reason (a missing folder, no rights) is free as far as the sequence
// goes, and the caller's write reports the problem.
bool reservar(const std::string& ruta) {
    const int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno != EEXIST;
}

} // namespace

// ---- political divisions

void TDtmGnLibre::LocalQuerys(YDCOMConnection& DComConnection, const Variant& Pais, const Variant& Dpto,
                              const Variant& Mpio, const Variant& Loca, std::string& NomPais,
                              std::string& NomDpto, std::string& NomMpio, std::string& NomLoca) {
    for (YClientDataSet* ds : {&QryPais, &QryDpto, &QryMpio, &QryLoca}) {
        if (ds->Active()) continue;
        ds->RemoteServer = &DComConnection;
        ds->ProviderName = "DtsPTemporal";
        ds->Open();
    }
    NomPais = nombreDe(QryPais, "cod_pais", {Pais});
    NomDpto = nombreDe(QryDpto, "cod_pais;cod_dpto", {Pais, Dpto});
    NomMpio = nombreDe(QryMpio, "cod_pais;cod_dpto;cod_mpio", {Pais, Dpto, Mpio});
    NomLoca.clear();
    if (!Loca.IsNull()) {
        NomLoca = nombreDe(QryLoca, "cod_pais;cod_dpto;cod_mpio;cod_loca", {Pais, Dpto, Mpio, Loca});
        if (NomLoca == kNoExiste && Loca == Variant(0)) NomLoca.clear();
    }
}

void TDtmGnLibre::DiviPol(YDCOMConnection& pDComConnection, data::TDataSet& pDataSet,
                          const std::vector<Variant>& pVaCodigos, const std::vector<std::string>& pStCampos) {
    std::vector<Variant> codigos;
    for (const Variant& c : pVaCodigos)
        codigos.push_back(c.IsNull() ? Variant(0) : c);
    Variant dataIn = Variant::ArrayOf(codigos);
    Variant dataOut = Variant::ArrayOf({});
    Variant error("");
    const Variant resultado = pDComConnection.AppServer().Call("DiviPol", {&dataIn, &dataOut, &error});
    if (resultado != Variant(0)) throw rtl::Exception(rtl::VarToStr(error));
    for (size_t i = 0; i < pStCampos.size(); ++i)
        pDataSet.FieldByName(pStCampos[i]).SetValue(Variant(rtl::VarToStr(dataOut[static_cast<int>(i)])));
}

// ---- statement, dataset and server-setting helpers

std::string TDtmGnLibre::SentenciaWhere(YClientDataSet& pQry) const {
    const std::string texto = pQry.CommandText();
    const size_t inicio = buscarFueraDeComillas(texto, "WHERE");
    if (inicio == std::string::npos) return {};
    size_t fin = buscarFueraDeComillas(texto, "GROUP BY");
    if (fin == std::string::npos) fin = buscarFueraDeComillas(texto, "ORDER BY");
    if (fin == std::string::npos) fin = texto.size();
    if (fin < inicio) return {};
    return texto.substr(inicio, fin - inicio);
}

void TDtmGnLibre::VerOrden(YQuery& pQuery, const std::string& pStFiltro) {
    pQuery.Close();
    const std::string texto = pQuery.SQL().Text();
    const size_t orden = buscarFueraDeComillas(texto, "ORDER BY");
    if (orden != std::string::npos) {
        pQuery.SQL().Clear();
        pQuery.SQL().Add(texto.substr(0, orden));
    }
    if (!rtl::Trim(pStFiltro).empty()) pQuery.SQL().Add(" ORDER BY " + pStFiltro);
    pQuery.Open();
}

namespace {

// The form or data module among the application's components (at any depth) that holds the dataset
// as a member.
vcl::TComponent* duenoDe(const vcl::TComponent& raiz, const data::TDataSet& dataset) {
    for (vcl::TComponent* c : raiz.ComponentList()) {
        if (auto* dueno = dynamic_cast<DataSetOwner*>(c);
            dueno && dueno->FindDataSet(dataset.Name) == &dataset)
            return c;
        if (vcl::TComponent* hallado = duenoDe(*c, dataset)) return hallado;
    }
    return nullptr;
}

} // namespace

data::TDataSet* TDtmGnLibre::BuscarDataset(data::TDataSet& pDataset) {
    vcl::TComponent* dueno = duenoDe(vcl::Application(), pDataset);
    // A further instance of a form or data module is named with "_" and a number.
    if (!dueno || dueno->Name().find('_') == std::string::npos) return &pDataset;
    vcl::TComponent* instancia = vcl::Application().FindComponent(dueno->Name());
    if (!instancia) return &pDataset;
    if (auto* conjuntos = dynamic_cast<DataSetOwner*>(instancia)) {
        if (data::TDataSet* hallado = conjuntos->FindDataSet(pDataset.Name)) return hallado;
        if (conjuntos->HasOtherMember(pDataset.Name)) throw EInvalidCast();
    }
    if (instancia->FindComponent(pDataset.Name)) throw EInvalidCast();
    return nullptr;
}

data::TDataSet* TDtmGnLibre::FindDataSet(std::string_view name) const {
    for (const data::TDataSet* ds : std::initializer_list<const data::TDataSet*>{
             &QryTemporal, &QryInsGnDloge, &QryUpdGnDloge, &QryGnProgr, &QryGnDlogeCount, &QryGnDlogeIns,
             &QryInsGnDlogeCache, &QryGnDloge, &CdsRptErrores, &CdsRptErrorAux, &QryPais, &QryDpto, &QryMpio,
             &QryLoca})
        if (rtl::SameText(ds->Name, name)) return const_cast<data::TDataSet*>(ds);
    return nullptr;
}

bool TDtmGnLibre::HasOtherMember(std::string_view name) const {
    for (const char* otro : {"DBGnLibre", "RptErrores", "frxDtsErrorres", "frxDtsGnEmpre", "frxDtsGnDloge"})
        if (rtl::SameText(otro, name)) return true;
    return false;
}

int TDtmGnLibre::NumeroColumna(vcl::TDBGrid& Grilla, const std::string& NomCampo) const {
    for (int i = 0; i < Grilla.Columns().Count(); ++i)
        if (Grilla.Columns()[i].FieldName == NomCampo) return i;
    return 0;
}

std::string TDtmGnLibre::FechaServidor(rtl::TDateTime pDTFecha) const {
    const std::string formato = os::TIniFile(textosIni()).ReadString("FormatoFechaServidor", "Formato", "");
    if (formato.empty()) throw rtl::Exception("No se ha configurado un formato para fecha de servidor");
    return rtl::FormatDateTime(formato, pDTFecha);
}

int16_t TDtmGnLibre::VersionMSSQL() const {
    const std::string version = os::TIniFile(textosIni()).ReadString("VERSION", "MSSQL", "65");
    const int numero = rtl::StrToIntDef(rtl::Trim(version), 65);
    return numero < INT16_MIN || numero > INT16_MAX ? int16_t{65} : static_cast<int16_t>(numero);
}

// ---- server-side clean-up

void TDtmGnLibre::LimpiarLogErrores(YDCOMConnection& pDcomCnction, int16_t pSmCodEmpr, int32_t pInSessionID,
                                    const std::string& pStCodUsua, const std::string& pStCodProg) {
    const std::string usuario = rtl::UpperCase(rtl::Trim(pStCodUsua));
    const std::string programa = rtl::UpperCase(rtl::Trim(pStCodProg));
    ejecutarEnServidor(pDcomCnction, gnlibre::kSqlBorrarDetalleLog, pSmCodEmpr, pInSessionID, usuario,
                       programa, "Error al Borrar el Detalle del Log de Errores: ");
    ejecutarEnServidor(pDcomCnction, gnlibre::kSqlBorrarLog, pSmCodEmpr, pInSessionID, usuario, programa,
                       "Error al Borrar el Log de Errores: ");
}

void TDtmGnLibre::LimpiarRegistroProc(YDCOMConnection& pDcomCnction, int16_t pSmCodEmpr, int32_t pInSessionID,
                                      const std::string& pStCodUsua, const std::string& pStCodProg) {
    ejecutarEnServidor(pDcomCnction, gnlibre::kSqlBorrarRegistroProc, pSmCodEmpr, pInSessionID, pStCodUsua,
                       pStCodProg, "Error al Borrar el Registro del Proceso: ");
}

// ---- file-name sequences

std::string TDtmGnLibre::GenerarSecuenciaArchivo(const std::string& pStFileName, bool pBoUseExist) {
    // Folder with its separator, base name, and extension with its dot (from the last dot of the name).
    const size_t barra = pStFileName.find_last_of('/');
    const std::string carpeta = barra == std::string::npos ? "" : pStFileName.substr(0, barra + 1);
    const std::string nombre = pStFileName.substr(carpeta.size());
    const size_t punto = nombre.find_last_of('.');
    const std::string base = punto == std::string::npos ? nombre : nombre.substr(0, punto);
    const std::string extension = punto == std::string::npos ? "" : nombre.substr(punto);
    for (int n = 1; n <= INT16_MAX; ++n) {
        char numero[16];
        std::snprintf(numero, sizeof numero, "%.3d", n);
        const std::string candidato = carpeta + base + "_" + numero + extension;
        if (reservar(candidato)) return candidato;
        if (pBoUseExist && !ArchivoenUso(candidato)) return candidato;
    }
    throw rtl::Exception("No hay un nombre libre para el archivo " + pStFileName +
                         ": ya existen del _001 al _" + std::to_string(INT16_MAX));
}

void TDtmGnLibre::GenerarSecuenciaArchivo(const std::string& pStFileName, const std::string& pStFileExt,
                                          std::string& pStArchivoError) {
    std::mt19937 azar(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> numero(0, 99);
    // 100 names only: after many draws that all find a file that cannot be written, give up clearly.
    for (int intento = 0; intento < 10000; ++intento) {
        pStArchivoError = pStFileName + rtl::FormatFloat("00#", numero(azar)) + "." + pStFileExt;
        if (reservar(pStArchivoError)) return;
        const int fd = ::open(pStArchivoError.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return;
        }
    }
    throw rtl::Exception("No se pudo obtener un nombre de archivo libre para " + pStFileName + "*." +
                         pStFileExt);
}

bool TDtmGnLibre::ArchivoenUso(const std::string& pStFileName) {
    if (!existe(pStFileName)) return false;
    const int fd = ::open(pStFileName.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return true;
    // No sharing modes here: a lock held by another process on the file counts as the file in use.
    bool enUso = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!enUso) {
        struct flock bloqueo {};
        bloqueo.l_type = F_WRLCK;
        bloqueo.l_whence = SEEK_SET;
        enUso = ::fcntl(fd, F_SETLK, &bloqueo) != 0;
    }
    ::close(fd); // closing releases both locks
    return enUso;
}
