#pragma once
// The general library shared by the report programs: a data module with its own database connection,
// the queries and client datasets its operations work on and the session fields its callers set; the
// re-query of parameterised datasets, calendar and date arithmetic, rounding and number and text
// formatting, stopwatches and time arithmetic, the process error log and its report.
#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/client_dataset.h"
#include "platform/report/dataset_link.h"
#include "platform/report/report.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/variant.h"
#include "platform/runtime/yclient_dataset.h"
#include "platform/runtime/ydatabase.h"
#include "platform/runtime/yquery.h"
#include "platform/sql/query.h"
#include "platform/vcl/dbgrids.h"
#include "platform/vcl/forms.h"

enum TTipoRedondeo { trNormal, trPorArriba, trPorAbajo };

// A range's two ends: index 0 the left end, index 1 the right end.
using TArrayVar = std::array<rtl::Variant, 2>;
using TArrayPalabras = std::vector<std::string>;

// The statements a connection runs right after it connects, by its driver name (compared in capitals):
// the session settings of SQL Server and Oracle; nothing for any other engine.
std::vector<std::string> SentenciasDeSesion(const std::string& driverName);

// Runs those statements on a connection: anything with DriverName() and ExecSQL(text).
template <class Conexion> void EjecutarSentenciasDeSesion(Conexion& conexion) {
    for (const std::string& sentencia : SentenciasDeSesion(conexion.DriverName()))
        conexion.ExecSQL(sentencia);
}

// The runtime's failure for a component taken as a class it is not.
class EInvalidCast : public rtl::Exception {
public:
    EInvalidCast() : rtl::Exception("Invalid class typecast") {}
    const char* ClassName() const override { return "EInvalidCast"; }
    bool InheritsFrom(const std::string& className) const override {
        return className == "EInvalidCast" || rtl::Exception::InheritsFrom(className);
    }
};

// A form or data module whose datasets are members rather than owned components: it finds them by
// name, so that a dataset can be looked up in another instance of the same module.
class DataSetOwner {
public:
    virtual ~DataSetOwner() = default;
    // The member dataset of that name (case ignored), nullptr when none.
    virtual data::TDataSet* FindDataSet(std::string_view name) const = 0;
    // Whether a member of that name exists that is not a dataset (a connection, a report...).
    virtual bool HasOtherMember(std::string_view) const { return false; }
};

class TDtmGnLibre : public vcl::TDataModule, public DataSetOwner {
    VCL_CLASS(TDtmGnLibre, vcl::TDataModule)
    // The module with its components in their design state. The connection DBGnLibre is not opened.
    // Named "DtmGnLibre", or "DtmGnLibre_1", "DtmGnLibre_2"... when the owner already holds that name.
    explicit TDtmGnLibre(vcl::TComponent* AOwner = nullptr);
    ~TDtmGnLibre() override;

    // ---- components
    YDatabase DBGnLibre{"DBGnLibre"};
    YQuery QryTemporal{"QryTemporal"};
    YQuery QryInsGnDloge{"QryInsGnDloge"};
    YQuery QryUpdGnDloge{"QryUpdGnDloge"};
    YQuery QryGnProgr{"QryGnProgr"};
    YQuery QryGnDlogeCount{"QryGnDlogeCount"};
    YQuery QryGnDlogeIns{"QryGnDlogeIns"};
    sql::TQuery QryInsGnDlogeCache{"QryInsGnDlogeCache"};
    YClientDataSet QryGnDloge{"QryGnDloge"};
    data::TClientDataSet CdsRptErrores{"CdsRptErrores"};
    data::TClientDataSet CdsRptErrorAux{"CdsRptErrorAux"};
    YClientDataSet QryPais{"QryPais"};
    YClientDataSet QryDpto{"QryDpto"};
    YClientDataSet QryMpio{"QryMpio"};
    YClientDataSet QryLoca{"QryLoca"};
    // The error report and its dataset links: the error list, the caller's company (bound by
    // GenerarRptError) and the server-side log rows.
    report::Report RptErrores{"RptErrores"};
    report::DataSetLink frxDtsErrorres{"CdsRptErrores", CdsRptErrores};
    std::optional<report::DataSetLink> frxDtsGnEmpre;
    report::DataSetLink frxDtsGnDloge{"QryGnDloge", QryGnDloge};

    // AfterConnect of DBGnLibre: the session statements of the connection's engine.
    void DBGnLibreAfterConnect(sql::TConnection& Sender);

    // DBGnLibre, connected: on first use it takes its settings from the server settings
    // ($TOLVEX_HOME/server.json, read as the server reads it: server/settings.h) and connects. A missing or bad
    // settings file, or a refused connection, raises with a Spanish message naming the cause.
    YDatabase& conexionGnLibre();
    // Where conexionGnLibre reads the settings; empty: the default file.
    std::string serverSettingsPath;

    // ---- re-query of parameterised datasets
    // Binds pVaValores to the parameters by position and opens the dataset, going back to the server
    // only when it is closed, a value differs from what its parameter holds, or pBoForzar is true.
    // An empty or null value leaves its parameter as it is. Always ends on the first row.
    void ReConsultar(YClientDataSet& pQuery, const std::vector<rtl::Variant>& pVaValores);
    void ReConsultar(YClientDataSet& pQuery, const std::vector<rtl::Variant>& pVaValores, bool pBoForzar);
    void ReConsultar(YQuery& pQuery, const std::vector<rtl::Variant>& pVaValores);
    void ReConsultar(YQuery& pQuery, const std::vector<rtl::Variant>& pVaValores, bool pBoForzar);

    // ---- process error log
    // Starts the server log on pDataBase, one row of GN_DLOGE per key (InicLog) or one row per entry
    // sent in batches of 50 (InicLogCache); both also prepare the error list. The program code is
    // looked up in GN_PROGR; without one (nor from the executable's name) the start raises.
    void InicLog(const std::string& pStNomProg, int16_t pSmCodigoEmpresa, int32_t pInSessionID,
                 YDatabase& pDataBase, const std::string& pStCodUsua, rtl::TDateTime pDtFecProc,
                 const std::string& pStSqlQbe, int32_t pInThreadID);
    void InicLogCache(const std::string& pStNomProg, int16_t pSmCodigoEmpresa, int32_t pInSessionID,
                      YDatabase& pDataBase, const std::string& pStCodUsua, rtl::TDateTime pDtFecProc,
                      const std::string& pStSqlQbe, int32_t pInThreadID);
    // Starts the client log: the error list CdsRptErrores, emptied.
    void InicLog();
    void GrabarLog(rtl::Variant& pVaCodigo, const std::string& pStMenErro);
    void GrabarLogQ2(const std::string& pStMenErro);
    void GrabarLogCli(rtl::Variant& pVaCodigo, const std::string& pStMenErro);
    void GrabarLogQ2Cli(const std::string& pStMenErro);
    // A line of the error text file gTxArcErro; raises EInOutError when it is not open or fails.
    void GrabarTitulo(const std::string& pStMenErro);
    void CerrarLog(rtl::TDateTime pDtHorInic, rtl::TDateTime& pDtHorFina);
    // Sends the pending batched rows in one transaction of their own; on any failure they stay
    // pending. While the log connection's caller has a transaction open, the rows go on a second
    // connection to the same database, so that the caller's rollback does not take them away; where
    // that connection cannot write at once (SQLite, while the caller holds the database), they stay
    // pending until an apply after the caller's transaction has ended.
    void AplicarLogCache();
    // Appends the TEX_EROR texts of an error list received as a data packet to the error list.
    void CopiarErrores(const data::DataPacket& pStErrores);

    // ---- error report
    // Shows the preview of the error report: the error list, then the server log rows of the log's
    // company and the session pInSessionID (read through pQryGnEmpre's server), under the company
    // pQryGnEmpre is positioned on. pBoCliente is not used.
    void GenerarRptError(int32_t pInSessionID, YClientDataSet& pQryGnEmpre, bool pBoCliente);
    // The report's value event: the user, the program, the title and the definition line; any other
    // name is left as it came.
    void RptErroresGetValue(const std::string& VarName, rtl::Variant& Value);

    // ---- process flags and sequence counters (on DBGnLibre)
    // Creates the flag file's folder and opens the file for appending; binds the module's queries to
    // pDataBase and makes the flag writer on DBGnLibre.
    void InicBanderas(const std::string& pStArchivoBanderas, YDatabase& pDataBase,
                      const std::string& pStCodUsua, rtl::TDateTime pDtFecProc);
    void GenerarBandera(const std::string& pStMenBand);
    void CerrarBanderas(rtl::TDateTime pDtHorInic, rtl::TDateTime pDtHorFina);
    // The next number for [company, table, column]: above the counter in GN_CORMT and above the largest
    // number the table holds for the company (a null counter counts as none). One atomic increment:
    // processes that draw at the same moment get distinct consecutive numbers. Table and column must
    // be plain names.
    int32_t GenerarRMT(rtl::Variant& pDataIn);

    // ---- political divisions
    // The names of a country, department, municipality and locality from the division tables, loaded
    // once through DComConnection (provider "DtsPTemporal") and searched locally afterwards. A code not
    // found reads "NO EXISTE"; a locality that is Null, or 0 and not found, reads "".
    void LocalQuerys(YDCOMConnection& DComConnection, const rtl::Variant& Pais, const rtl::Variant& Dpto,
                     const rtl::Variant& Mpio, const rtl::Variant& Loca, std::string& NomPais,
                     std::string& NomDpto, std::string& NomMpio, std::string& NomLoca);
    // Asks the server's DiviPol for the names of the codes (Null sent as 0) and writes element i of
    // its answer, as text, into the field pStCampos[i] of the caller's dataset (which must be in Edit
    // or Insert state). A non-zero result raises the server's error text before any field is written.
    void DiviPol(YDCOMConnection& pDComConnection, data::TDataSet& pDataSet,
                 const std::vector<rtl::Variant>& pVaCodigos, const std::vector<std::string>& pStCampos);

    // ---- statement, dataset and server-setting helpers
    // From the first WHERE up to just before GROUP BY, else ORDER BY, else the end ("" without WHERE).
    std::string SentenciaWhere(YClientDataSet& pQry) const;
    // Closes the query, replaces its ordering clause by " ORDER BY " + pStFiltro (none when blank) and
    // reopens it.
    void VerOrden(YQuery& pQuery, const std::string& pStFiltro);
    // The dataset of the same name in the application's component named like pDataset's owner, when
    // that owner's name contains "_" (a further instance of a form or data module); nullptr when that
    // component holds none of the name, EInvalidCast when what it holds is not a dataset. Otherwise
    // (also without an owner among the application's components) pDataset itself.
    data::TDataSet* BuscarDataset(data::TDataSet& pDataset);
    // The index from 0 of the grid's first column that shows the field (exact name), 0 when none.
    int NumeroColumna(vcl::TDBGrid& Grilla, const std::string& NomCampo) const;
    // The date in the pattern of [FormatoFechaServidor] Formato of textos.ini in the version folder.
    std::string FechaServidor(rtl::TDateTime pDTFecha) const;
    // [VERSION] MSSQL of textos.ini as a whole number; 65 when missing or not a number.
    int16_t VersionMSSQL() const;

    // ---- server-side clean-up, through the server's EjecutarSQL
    void LimpiarLogErrores(YDCOMConnection& pDcomCnction, int16_t pSmCodEmpr, int32_t pInSessionID,
                           const std::string& pStCodUsua, const std::string& pStCodProg);
    void LimpiarRegistroProc(YDCOMConnection& pDcomCnction, int16_t pSmCodEmpr, int32_t pInSessionID,
                             const std::string& pStCodUsua, const std::string& pStCodProg);

    // ---- file-name sequences
    // The first of name_001, name_002... (beside the given name, same extension) that does not exist,
    // created empty so that no other process takes the same name, or, with pBoUseExist, that exists
    // and is not in use.
    std::string GenerarSecuenciaArchivo(const std::string& pStFileName, bool pBoUseExist);
    // pStFileName + a random number 000..099 + "." + pStFileExt that does not exist (created empty, as
    // above) or can be written.
    void GenerarSecuenciaArchivo(const std::string& pStFileName, const std::string& pStFileExt,
                                 std::string& pStArchivoError);
    // Whether the file exists and cannot be opened for reading and writing and locked exclusively.
    bool ArchivoenUso(const std::string& pStFileName);

    // ---- calendar and date arithmetic
    uint16_t Year(rtl::TDateTime pTDFecha) const;
    uint16_t Month(rtl::TDateTime pTDFecha) const;
    uint16_t Day(rtl::TDateTime pTDFecha) const;
    rtl::TDateTime EneroPrimero(rtl::TDateTime pDTFecha) const;
    rtl::TDateTime DiciembreUltimo(rtl::TDateTime pDTFecha) const;
    rtl::TDateTime PrimerDiaDelMes(rtl::TDateTime pDTFecha) const;
    rtl::TDateTime UltimoDiaDelMes(rtl::TDateTime pDTFecha) const;
    bool EsBisiesto(uint16_t Year) const;
    rtl::TDateTime EncodeDateC(int16_t pSmAno, int16_t pSmMes, int16_t pSmDia) const;
    rtl::TDateTime SumaAFecha(int16_t pSmCantidad, char pChUnidad, rtl::TDateTime pTDFecha,
                              bool pBoAjusteUnDia) const;
    rtl::TDateTime SumaAFechaComerc(int16_t pSmCantidad, char pChUnidad, rtl::TDateTime pTDFecha,
                                    bool pBoAjusteUnDia, char pChTipoCalen) const;
    void ValidarLimFecCalComInic(uint16_t& pWoYear, uint16_t& pWoMonth, uint16_t& pWoDay) const;
    void ValidarLimFecCalCom(uint16_t& pWoYear, uint16_t& pWoMonth, uint16_t& pWoDay) const;
    int16_t DiasEntre(rtl::TDateTime pDTFechaIni, rtl::TDateTime pDTFechaFin,
                      const std::string& pStTipoDeCalentario) const;
    int16_t DiasEntreConsol(rtl::TDateTime pDTFechaIni, rtl::TDateTime pDTFechaFin,
                            const std::string& pStTipoDeCalentario) const;
    bool EsFecha(const rtl::Variant& pVrFecha) const;
    std::string NombreMes(int16_t pSmMes, char pChTipo) const;
    std::string FormatearFecha(rtl::TDateTime pTDFecha, const std::string& pStFormato) const;

    // ---- rounding and number and text formatting
    double RedondearFloat(double pExNumero, int16_t pSmPotenciaDiez) const;
    double RedondearValor(double pNumeroARedondear, int32_t pNumeroDeRedondeo,
                          TTipoRedondeo pTipoRedondeo) const;
    double RedondearVenez(double pExNumero) const;
    double FormatearFloat(const std::string& pStFormato, double pExNumero) const;
    std::string FormatFloatDef(const std::string& Format, const rtl::Variant& Value, double Default) const;
    std::string FStFormatearFlotante(double PExValFlot) const;
    std::string FormatearNumero(double pExNumero, const std::string& pStSeparador,
                                int16_t pSmDecimales) const;
    bool EsNumero(const rtl::Variant& pVrNumero) const;
    std::string CorregirLongitud(int16_t pSmLongitud, const std::string& pStCadena, char pChTruncamiento,
                                 char pChRelleno, char pChJustificacion) const;
    TArrayVar IntersecRangNum(const rtl::Variant& pVrRango1Izq, const rtl::Variant& pVrRango1Der,
                              const rtl::Variant& pVrRango2Izq, const rtl::Variant& pVrRango2Der) const;
    TArrayPalabras SepararPalabras(const std::string& pStFrase) const;

    // ---- stopwatches (numbers 1 to 5, shared by every instance) and time arithmetic
    rtl::TDateTime Cronometro(uint8_t pByCronometro, char pChAccion);
    void IniciarCronometro(uint8_t pByCronometro);
    rtl::TDateTime GetTiempoCronometro(uint8_t pByCronometro);
    rtl::TDateTime SumaATiempo(int16_t pSmCantidad, char pChUnidad, rtl::TDateTime pTDTiempo) const;
    std::string TimeEllapsed(rtl::TDateTime pDtHorInic, rtl::TDateTime pDtHorFina) const;

    int16_t gSmCodigoEmpresa = 0;
    std::ofstream gTxArcErro;
    std::ofstream gTxArcBand;
    bool gBoBanderasAbierto = false;
    bool gBoIndErro = false;
    std::unique_ptr<YQuery> gQrTemporalB;
    std::string gStCodUsua;
    std::string gStCodProg;
    std::string gStRptDefinicion;
    std::string gStTituloRpt;
    rtl::TDateTime gDtFecProc = 0;
    int32_t gInRmtLogP = 0;
    int32_t gInRmtThrd = 0;
    rtl::Variant gDataIB;

    data::TDataSet* FindDataSet(std::string_view name) const override;
    bool HasOtherMember(std::string_view name) const override;

private:
    bool gBoCacheLogErrores = false;
    // The batched log's own connection to the caller's database (opened on first need, closed by every
    // start of the log).
    std::unique_ptr<sql::TConnection> conexionLog_;

    void disenoComponentes();
    std::string LimpiarMensajeError(const std::string& texto) const;
    void iniciarListaErrores();
    void agregarError(const std::string& texto);
    void grabarServidor(const std::string& texto, bool cortar);
    void reConsultar(data::TDataSet& dataset, data::TParams& params, const std::vector<rtl::Variant>& valores,
                     bool forzar);
};

// The instance the program creates at open and frees at close (nullptr while closed).
extern TDtmGnLibre* DtmGnLibre;
