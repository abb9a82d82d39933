// The process error log (server rows, batched server rows, or the in-memory error list) and the
// process flags with their sequence counter.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "library/UGnLibre.h"
#include "library/sentencias_gnlibre.h"
#include "platform/os/paths.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace {

using data::TFieldType;
using rtl::Variant;

// Limit passed to Utf8Left for the texts of the error list and for server texts written with
// cortar set.
constexpr int kLargoTexto = 1024;
// Pending rows at which grabarServidor sends the batch by itself.
constexpr int kLote = 50;

// The driver name as the connection was given it (letter case kept), for the log's exact comparisons.
std::string driverExacto(YDatabase& db) {
    // A blank DriverID falls back to DriverName(). The callers compare the result with "ORA" and
    // "MSSQL" letter by letter.
    const std::string dado = rtl::Trim(db.Params.Values("DriverID"));
    return dado.empty() ? db.DriverName() : dado;
}

// The process's executable name without its folder and without any ".exe".
std::string nombreEjecutable() {
    // With the error code passed in, a link that cannot be read gives an empty path and so an
    // empty name instead of an exception; InicLog tests for that.
    std::error_code ec;
    const std::string nombre = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
    return rtl::StringReplace(nombre, ".exe", "", rtl::rfReplaceAll | rtl::rfIgnoreCase);
}

// Data types of a statement's parameters by their name's prefix.
void tiparParametros(data::TParams& params) {
    // Has to run after the statement text is set, because the parameters come from that text.
    // PST_COD_USUA becomes a String and PIN_RMT_LOGP an Integer; a name with none of the four
    // prefixes keeps the type it had.
    for (int i = 0; i < params.Count(); ++i) {
        data::TParam& p = params[i];
        const std::string n = rtl::UpperCase(p.Name());
        if (rtl::StartsStr("PST", n))
            p.SetDataType(TFieldType::String);
        else if (rtl::StartsStr("PSM", n))
            p.SetDataType(TFieldType::SmallInt);
        else if (rtl::StartsStr("PIN", n))
            p.SetDataType(TFieldType::Integer);
        else if (rtl::StartsStr("PDT", n))
            p.SetDataType(TFieldType::DateTime);
    }
}

} // namespace

// Removes the driver and schema marks wherever they stand, in any letter case: "[Microsoft][SQL
// Server]Error en dbo.GN_DLOGE" becomes "Error en GN_DLOGE".
std::string TDtmGnLibre::LimpiarMensajeError(const std::string& texto) const {
    std::string limpio = texto;
    for (const char* marca : {"[Phys]", "[ODBC]", "[Microsoft]", "[SQL Server Native Client 10.0]",
                              "[SQL Server Native Client 11.0]", "[SQL Server Native Client 12.0]",
                              "[SQL Server]", "dbo.", "[Firedac]"})
        limpio = rtl::StringReplace(limpio, marca, "", rtl::rfReplaceAll | rtl::rfIgnoreCase);
    return limpio;
}

// EmptyDataSet needs an open dataset, so the list is created first when it is closed. A list
// already open is reused and only loses its rows.
void TDtmGnLibre::iniciarListaErrores() {
    if (!CdsRptErrores.Active()) CdsRptErrores.CreateDataSet();
    CdsRptErrores.EmptyDataSet();
}

void TDtmGnLibre::agregarError(const std::string& texto) {
    // The list is created on demand, so client entries and CopiarErrores also work when no InicLog
    // has run.
    if (!CdsRptErrores.Active()) CdsRptErrores.CreateDataSet();
    CdsRptErrores.Append();
    CdsRptErrores.FieldByName("TXT_ERRO").SetValue(Variant(rtl::Utf8Left(texto, kLargoTexto)));
    CdsRptErrores.Post();
}

namespace {

// The code as the log writes it: a whole number when it is a number, its text otherwise.
std::string textoCodigo(const TDtmGnLibre& lib, const Variant& codigo) {
    return lib.EsNumero(codigo) ? rtl::FormatFloat("0", codigo.AsDouble()) : rtl::VarToStr(codigo);
}

// The bold tags are part of the stored text: code 15 with "Sin saldo" is written as "<b>15:</b>
// Sin saldo".
std::string lineaLog(const std::string& codigo, const std::string& mensaje) {
    return "<b>" + codigo + ":</b>  " + mensaje;
}

} // namespace

void TDtmGnLibre::InicLog(const std::string& pStNomProg, int16_t pSmCodigoEmpresa, int32_t pInSessionID,
                          YDatabase& pDataBase, const std::string& pStCodUsua, rtl::TDateTime pDtFecProc,
                          const std::string& /*pStSqlQbe*/, int32_t pInThreadID) {
    // Back to one row per key; InicLogCache turns batching on again after this call. The batch's
    // own connection is dropped too, since it may lead to the database of an earlier start.
    gBoCacheLogErrores = false;
    conexionLog_.reset();
    // A user code set before the start wins over the parameter, while program and company are
    // replaced at each start.
    if (rtl::Trim(gStCodUsua).empty()) gStCodUsua = pStCodUsua;
    gStCodProg = pStNomProg;
    gSmCodigoEmpresa = pSmCodigoEmpresa;
    gBoIndErro = false;
    iniciarListaErrores();
    for (YQuery* q :
         {&QryTemporal, &QryInsGnDloge, &QryUpdGnDloge, &QryGnProgr, &QryGnDlogeCount, &QryGnDlogeIns})
        q->Connection = &pDataBase;
    // Bound apart from the loop because it is an sql::TQuery, not a YQuery.
    QryInsGnDlogeCache.Connection = &pDataBase;
    // A blank program name falls back to the executable's name, and only when that is blank too
    // does the start raise. By then the queries are already bound and the error list emptied.
    if (rtl::Trim(gStCodProg).empty()) gStCodProg = nombreEjecutable();
    if (rtl::Trim(gStCodProg).empty())
        throw rtl::Exception(
            "Error al iniciar Log de Errores: El código de programa no ha sido encontrado en el "
            "maestro de programas.");
    // The code found in the table replaces the one given, without its padding. The query is closed
    // on both ways out, so a failed lookup does not leave it open for the next start.
    try {
        QryGnProgr.Close();
        QryGnProgr.ParamByName("PSTCODPROG").SetAsString(gStCodProg);
        QryGnProgr.Open();
        gStCodProg = QryGnProgr.IsEmpty() ? "" : rtl::Trim(QryGnProgr.FieldByName("COD_PROG").AsString());
    } catch (...) {
        QryGnProgr.Close();
        throw;
    }
    QryGnProgr.Close();
    gDtFecProc = pDtFecProc;
    gInRmtLogP = pInSessionID;
    gInRmtThrd = pInThreadID;

    const std::string driver = driverExacto(pDataBase);
    QryUpdGnDloge.Close();
    // The text is rebuilt at each start because joining texts differs by engine, and the new text
    // brings new parameters that need their types again.
    QryUpdGnDloge.SQL().SetText(gnlibre::SentenciaActualizarLog(driver));
    tiparParametros(QryUpdGnDloge.Params());

    QryGnDlogeIns.Close();
    // The cast holds because the loop above has just bound this query to pDataBase.
    const bool oracle = driverExacto(*static_cast<YDatabase*>(QryGnDlogeIns.Connection)) == "ORA";
    QryGnDlogeIns.SQL().SetText(gnlibre::SentenciaInsertarLog(oracle));
    tiparParametros(QryGnDlogeIns.Params());
}

void TDtmGnLibre::InicLogCache(const std::string& pStNomProg, int16_t pSmCodigoEmpresa, int32_t pInSessionID,
                               YDatabase& pDataBase, const std::string& pStCodUsua, rtl::TDateTime pDtFecProc,
                               const std::string& pStSqlQbe, int32_t pInThreadID) {
    // InicLog must come first: it binds the queries and clears the batching flag. The flag is set
    // only at the end, so a start that raises leaves batching off.
    InicLog(pStNomProg, pSmCodigoEmpresa, pInSessionID, pDataBase, pStCodUsua, pDtFecProc, pStSqlQbe,
            pInThreadID);
    // The field is changed only while the dataset is closed. Clearing ReadOnly is also the signal
    // by which grabarServidor knows that it has to fill this column.
    if (driverExacto(pDataBase) == "ORA" && !QryInsGnDlogeCache.Active()) {
        data::TField& numero = QryInsGnDlogeCache.FieldByName("RMT_ERRO");
        numero.DataType = TFieldType::Integer; // an ordinary column: every row carries 0
        numero.ReadOnly = false;
    }
    gBoCacheLogErrores = true;
}

void TDtmGnLibre::InicLog() {
    gBoCacheLogErrores = false;
    gBoIndErro = false;
    iniciarListaErrores();
}

// Two ways to the table. With batching on, each entry is a new pending row; otherwise the first
// entry of a key (company, session, user, program and thread) inserts its row and later entries
// are appended to that row's text.
void TDtmGnLibre::grabarServidor(const std::string& texto, bool cortar) {
    const std::string cortado = cortar ? rtl::Utf8Left(texto, kLargoTexto) : texto;
    if (gBoCacheLogErrores) {
        sql::TQuery& q = QryInsGnDlogeCache;
        if (!q.Active()) q.Open();
        q.Append();
        q.FieldByName("ACT_USUA").SetValue(Variant(gStCodUsua));
        q.FieldByName("ACT_HORA").SetValue(Variant::FromDateTime(rtl::Now()));
        q.FieldByName("ACT_ESTA").SetValue(Variant("A"));
        q.FieldByName("COD_EMPR").SetValue(Variant(gSmCodigoEmpresa));
        q.FieldByName("RMT_LOGP").SetValue(Variant(gInRmtLogP));
        q.FieldByName("COD_USUA").SetValue(Variant(gStCodUsua));
        q.FieldByName("COD_PROG").SetValue(Variant(gStCodProg));
        q.FieldByName("FEC_PROC").SetValue(Variant::FromDateTime(gDtFecProc));
        if (!q.FieldByName("RMT_ERRO").ReadOnly) q.FieldByName("RMT_ERRO").SetValue(Variant(0));
        q.FieldByName("RMT_THRD").SetValue(Variant(gInRmtThrd));
        q.FieldByName("TXT_ERRO").SetValue(Variant(cortado));
        q.Post();
        // The fiftieth pending row triggers the send. If the send fails the rows stay, the count
        // remains at 50 or more, and the next entry tries again.
        if (q.ChangeCount() >= kLote) AplicarLogCache();
        return;
    }
    try {
        // The count and the update look the key up in capitals and trimmed, while the insert below
        // stores the codes as they were given; the update's UPPER(RTRIM(...)) makes the two meet.
        const std::string usuario = rtl::UpperCase(rtl::Trim(gStCodUsua));
        const std::string programa = rtl::UpperCase(rtl::Trim(gStCodProg));
        // Binds the five key parameters that the count, insert and update statements share, so the
        // three cannot drift apart.
        auto llave = [&](YQuery& q, const std::string& u, const std::string& p) {
            q.ParamByName("PSM_COD_EMPR").SetAsSmallInt(gSmCodigoEmpresa);
            q.ParamByName("PIN_RMT_LOGP").SetAsInteger(gInRmtLogP);
            q.ParamByName("PST_COD_USUA").SetAsString(u);
            q.ParamByName("PST_COD_PROG").SetAsString(p);
            q.ParamByName("PIN_RMT_THRD").SetAsInteger(gInRmtThrd);
        };
        QryGnDlogeCount.Close();
        llave(QryGnDlogeCount, usuario, programa);
        QryGnDlogeCount.Open();
        const int conteo = QryGnDlogeCount.FieldByName("CONTEO").AsInteger();
        QryGnDlogeCount.Close();
        if (conteo <= 0) {
            QryGnDlogeIns.Close();
            QryGnDlogeIns.ParamByName("PST_ACT_USUA").SetAsString(gStCodUsua);
            QryGnDlogeIns.ParamByName("PDT_ACT_HORA").SetAsDateTime(rtl::Now());
            QryGnDlogeIns.ParamByName("PST_ACT_ESTA").SetAsString("A");
            llave(QryGnDlogeIns, gStCodUsua, gStCodProg);
            QryGnDlogeIns.ParamByName("PDT_FEC_PROC").SetAsDateTime(gDtFecProc);
            QryGnDlogeIns.ParamByName("PST_TXT_ERRO").SetAsString(cortado);
            // Only the Oracle form of the insert has this parameter, so it is looked for before it
            // is bound.
            if (QryGnDlogeIns.Params().FindParam("PIN_RMT_ERRO"))
                QryGnDlogeIns.ParamByName("PIN_RMT_ERRO").SetAsInteger(0);
            QryGnDlogeIns.ExecSQL();
        } else {
            QryUpdGnDloge.Close();
            // The update appends the message uncut; the cut text serves only for a new row.
            QryUpdGnDloge.ParamByName("PST_TXT_ERRO").SetAsString(texto);
            llave(QryUpdGnDloge, usuario, programa);
            QryUpdGnDloge.ExecSQL();
        }
    } catch (rtl::Exception& e) {
        // The same exception object goes on with a prefix, so its class is kept for the caller's
        // handlers. The batched path above returns before this block and gets no prefix.
        e.SetMessage("Error GrabarLog: " + e.Message());
        throw;
    }
}

void TDtmGnLibre::GrabarLog(Variant& pVaCodigo, const std::string& pStMenErro) {
    const std::string mensaje = LimpiarMensajeError(pStMenErro);
    // Set before writing, so the error mark stands even when the write raises. The line is cut as
    // a whole, so the code and the tags use up part of the limit.
    gBoIndErro = true;
    grabarServidor(lineaLog(textoCodigo(*this, pVaCodigo), mensaje), true);
}

// Writes the message with no code in front and asks for no cut, whether the log is batched or not.
void TDtmGnLibre::GrabarLogQ2(const std::string& pStMenErro) {
    const std::string mensaje = LimpiarMensajeError(pStMenErro);
    gBoIndErro = true;
    grabarServidor(mensaje, false);
}

// Goes to the in-memory list and needs no connection. Unlike GrabarLog it also trims the message
// before joining it to the code.
void TDtmGnLibre::GrabarLogCli(Variant& pVaCodigo, const std::string& pStMenErro) {
    gBoIndErro = true;
    const std::string mensaje = LimpiarMensajeError(pStMenErro);
    agregarError(lineaLog(textoCodigo(*this, pVaCodigo), rtl::Trim(mensaje)));
}

void TDtmGnLibre::GrabarLogQ2Cli(const std::string& pStMenErro) {
    const std::string mensaje = LimpiarMensajeError(pStMenErro);
    gBoIndErro = true;
    agregarError(rtl::Trim(mensaje));
}

void TDtmGnLibre::GrabarTitulo(const std::string& pStMenErro) {
    if (!gTxArcErro.is_open()) throw rtl::EInOutError("El archivo de errores no está abierto");
    // A space and a line end follow the text. The stream is not flushed here, so a disk failure
    // may show only on a later line.
    gTxArcErro << pStMenErro << " " << '\n';
    if (!gTxArcErro) throw rtl::EInOutError("No se pudo escribir en el archivo de errores");
}

// Only hands back the closing time. Fewer than 50 pending rows remain unsent until AplicarLogCache
// is called.
void TDtmGnLibre::CerrarLog(rtl::TDateTime /*pDtHorInic*/, rtl::TDateTime& pDtHorFina) {
    pDtHorFina = rtl::Now();
}

void TDtmGnLibre::AplicarLogCache() {
    sql::TQuery& q = QryInsGnDlogeCache;
    // Without pending rows, or before a start has bound the query, there is nothing to send and no
    // connection is opened.
    if (q.ChangeCount() == 0 || !q.Connection) return;
    sql::TConnection* const llamador = q.Connection;
    sql::TConnection* conexion = llamador;
    if (llamador->InTransaction()) {
        // The caller's work is still open: the log must be kept whether that work commits or rolls
        // back, so it goes on a connection of its own. That connection does not wait for a writer:
        // on SQLite the caller's transaction may hold the database until it ends.
        try {
            // The second connection is kept between applies and opened again only when it is
            // missing or has dropped. The 0 is the waiting time that the comment above refers to.
            if (!conexionLog_ || !conexionLog_->Connected()) conexionLog_ = llamador->OpenAnother(0);
            conexion = conexionLog_.get();
        } catch (...) {
            return; // the rows stay pending for an apply after the caller's transaction
        }
    }
    // From here on each way out must put the caller's connection back, or later entries would use
    // the log's own. The early return above leaves before the change.
    q.Connection = conexion;
    // Remembered so that the clean-up rolls back only what this call opened: if StartTransaction
    // itself fails, the level has not risen and no transaction of somebody else is undone.
    const int nivel = conexion->TransactionLevel();
    try {
        conexion->StartTransaction();
        // -1 sets no limit on failed rows, and the result is the number of failures; anything but
        // 0 falls through to the rollback.
        if (q.ApplyUpdates(-1) == 0) {
            q.CommitUpdates();
            conexion->Commit();
            q.Connection = llamador;
            return;
        }
    } catch (...) {
    }
    // Some row failed: nothing of the batch is kept and every row stays pending for the next apply.
    try {
        // A failed rollback is swallowed like the failure before it: errors in sending the log do
        // not reach the process that is being logged.
        if (conexion->TransactionLevel() > nivel) conexion->Rollback();
    } catch (...) {
    }
    q.Connection = llamador;
}

void TDtmGnLibre::CopiarErrores(const data::DataPacket& pStErrores) {
    // The auxiliary dataset is closed before loading so that it holds only this packet. The error
    // list is not emptied: the new texts follow those already there, each cut to the limit, and
    // gBoIndErro is not touched.
    if (CdsRptErrorAux.Active()) CdsRptErrorAux.Close();
    CdsRptErrorAux.LoadFromPacket(pStErrores);
    CdsRptErrorAux.First();
    while (!CdsRptErrorAux.Eof()) {
        agregarError(CdsRptErrorAux.FieldByName("TEX_EROR").AsString());
        CdsRptErrorAux.Next();
    }
}

// ---- process flags and sequence counters

void TDtmGnLibre::InicBanderas(const std::string& pStArchivoBanderas, YDatabase& pDataBase,
                               const std::string& pStCodUsua, rtl::TDateTime pDtFecProc) {
    const std::filesystem::path archivo(pStArchivoBanderas);
    // A bare file name has no parent folder and skips the creation.
    if (archivo.has_parent_path() && !os::ForceDirectories(archivo.parent_path().string()))
        throw rtl::EInOutError("No se pudo crear la carpeta " + archivo.parent_path().string());
    for (YQuery* q :
         {&QryTemporal, &QryInsGnDloge, &QryUpdGnDloge, &QryGnProgr, &QryGnDlogeCount, &QryGnDlogeIns})
        q->Connection = &pDataBase;
    gQrTemporalB = std::make_unique<YQuery>("gQrTemporalB");
    gQrTemporalB->Connection = &DBGnLibre;
    // The name is taken as it is, with no lookup in GN_PROGR; codes left by an earlier InicLog are
    // kept.
    if (gStCodProg.empty()) gStCodProg = nombreEjecutable();
    if (gStCodUsua.empty()) gStCodUsua = pStCodUsua;
    gDtFecProc = pDtFecProc;
    // The argument GenerarRMT expects: company, table, column. The company is copied now, so
    // gSmCodigoEmpresa must be set before this call.
    gDataIB = Variant::ArrayOf({Variant(gSmCodigoEmpresa), Variant("GN_DLOGF"), Variant("RMT_FLAG")});
    // The flag file is opened here, for appending, so that the flags of a process are never lost.
    if (gTxArcBand.is_open()) gTxArcBand.close();
    gTxArcBand.clear();
    gTxArcBand.open(pStArchivoBanderas, std::ios::app);
    if (!gTxArcBand) throw rtl::EInOutError("No se pudo abrir el archivo de banderas " + pStArchivoBanderas);
    gBoBanderasAbierto = true;
}

void TDtmGnLibre::GenerarBandera(const std::string& pStMenBand) {
    if (!gQrTemporalB) throw rtl::Exception("Las banderas del proceso no se han iniciado (InicBanderas)");
    if (!gTxArcBand.is_open()) throw rtl::EInOutError("El archivo de banderas no está abierto");
    // The file is written and flushed before the database is touched, so the flag stays in the
    // file even if the connection or the insert fails.
    gTxArcBand << pStMenBand << '\n';
    gTxArcBand.flush();
    if (!gTxArcBand) throw rtl::EInOutError("No se pudo escribir en el archivo de banderas");
    conexionGnLibre();
    YQuery& q = *gQrTemporalB;
    q.Close();
    q.SQL().SetText(gnlibre::kSqlInsertarBandera);
    q.ParamByName("PSTACT_USUA").SetAsString(gStCodUsua);
    q.ParamByName("PDTACT_HORA").SetAsDateTime(rtl::Now());
    q.ParamByName("PSTACT_ESTA").SetAsString("A");
    q.ParamByName("PSMCOD_EMPR").SetAsSmallInt(gSmCodigoEmpresa);
    // The session number comes from InicLog; InicBanderas does not set it.
    q.ParamByName("PINRMT_LOGP").SetAsInteger(gInRmtLogP);
    q.ParamByName("PSTCOD_USUA").SetAsString(gStCodUsua);
    q.ParamByName("PSTCOD_PROG").SetAsString(gStCodProg);
    q.ParamByName("PDTFEC_PROC").SetAsDateTime(gDtFecProc);
    // The number is drawn and committed in a transaction of its own before the insert runs, so a
    // failed insert leaves a gap in the sequence.
    q.ParamByName("PINRMT_FLAG").SetAsInteger(GenerarRMT(gDataIB));
    q.ParamByName("PSTTXT_FLAG").SetAsString(pStMenBand);
    q.ExecSQL();
}

void TDtmGnLibre::CerrarBanderas(rtl::TDateTime /*pDtHorInic*/, rtl::TDateTime /*pDtHorFina*/) {
    // The flag and the writer are reset on both ways out, so after closing GenerarBandera raises
    // until InicBanderas runs again. A second call finds nothing to close.
    if (gBoBanderasAbierto) {
        gTxArcBand.close();
        if (!gTxArcBand) {
            gBoBanderasAbierto = false;
            gQrTemporalB.reset();
            throw rtl::EInOutError("No se pudo cerrar el archivo de banderas");
        }
    }
    gBoBanderasAbierto = false;
    gQrTemporalB.reset();
}

int32_t TDtmGnLibre::GenerarRMT(Variant& pDataIn) {
    const int16_t empresa = static_cast<int16_t>(pDataIn[0].AsInteger());
    const std::string tabla = pDataIn[1].AsString();
    const std::string columna = pDataIn[2].AsString();
    // The table and column enter the statement as names: only plain (optionally qualified) identifiers.
    static const std::regex identificador("[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?");
    // Names cannot be bound as parameters, so they are checked before they are joined into the
    // text: GN_DLOGF passes, a name with a space or a semicolon raises before the connection is
    // used.
    if (!std::regex_match(tabla, identificador) || !std::regex_match(columna, identificador))
        throw rtl::Exception("Nombre de tabla o columna inválido para el consecutivo: " + tabla + "." +
                             columna);

    YDatabase& db = conexionGnLibre();
    YQuery q("QryConsecutivo");
    q.Connection = &db;
    // To be called after each change of text. The query for the largest number has no P_NOM_TABL,
    // hence the test.
    auto parametros = [&]() {
        q.ParamByName("P_COD_EMPR").SetAsSmallInt(empresa);
        if (q.Params().FindParam("P_NOM_TABL")) q.ParamByName("P_NOM_TABL").SetAsString(tabla);
    };
    // A draw is one write transaction: on SQLite it holds the write lock from its start (waiting for
    // another process's draw up to the busy timeout); on PostgreSQL the update locks the counter row,
    // so that a concurrent draw waits and then increments the number this one left.
    db.StartWriteTransaction();
    try {
        // At most three rounds: each return leaves with a committed number, and the third round
        // without one raises.
        for (int intento = 0;; ++intento) {
            q.Close();
            q.SQL().SetText(gnlibre::SentenciaMayorNumero(tabla, columna));
            parametros();
            q.Open();
            const Variant v = q.FieldByName("SECUENCIAL").Value();
            // MAX over no rows is null; it counts as 0, so the first number of an empty table is
            // 1.
            const int32_t secuencial = v.IsEmptyOrNull() ? 0 : v.AsInteger();
            q.Close();

            // The counter, raised to the table's largest number when it is below it or null, plus one.
            q.SQL().SetText(gnlibre::kSqlIncrementarContador);
            parametros();
            q.ParamByName("P_SECUENCIAL").SetAsInteger(secuencial);
            q.Open();
            // A row comes back only if the counter exists. With the counter at 7 and the table's
            // largest number at 9, the draw gives 10.
            if (!q.IsEmpty()) {
                int32_t n = 0;
                for (q.First(); !q.Eof(); q.Next())
                    n = std::max(n, q.FieldByName("RMT_MAXI").AsInteger());
                q.Close();
                db.Commit();
                return n;
            }
            q.Close();

            // The company's first draw for the table. A process that creates the row at the same
            // moment wins the key; this draw then goes round again and increments that row.
            q.SQL().SetText(gnlibre::kSqlCrearContador);
            parametros();
            // The new counter starts at the number being handed out: with 9 as the table's largest
            // it is created with 10, and 10 is returned.
            q.ParamByName("P_RMT_MAXI").SetAsInteger(secuencial + 1);
            q.ExecSQL();
            if (q.RowsAffected() > 0) {
                db.Commit();
                return secuencial + 1;
            }
            if (intento >= 2)
                throw rtl::Exception("No se pudo generar el consecutivo de " + tabla + " para la empresa " +
                                     std::to_string(empresa));
        }
    } catch (...) {
        // Also reached by the exception thrown above, so the write transaction never stays open
        // after a failure.
        db.Rollback();
        throw;
    }
}

// ---- the statements that depend on the driver or on names

namespace gnlibre {

namespace {

// Each piece ends in a line break, so the clauses stay separated when joined.
std::string lineasUnidas(std::initializer_list<std::string> lineas) {
    std::string texto;
    for (const std::string& l : lineas)
        texto += l + "\n";
    return texto;
}

} // namespace

// The driver name is compared exactly: "MSSQL" joins with +, the others with ||. The cast to
// NVARCHAR(MAX) keeps the growing text from being held to the length of a short string type. User
// and program are compared without case or trailing blanks.
std::string SentenciaActualizarLog(const std::string& driver) {
    return lineasUnidas(
        {" UPDATE GN_DLOGE SET ",
         driver == "MSSQL"
             ? " TXT_ERRO = CAST(TXT_ERRO AS NVARCHAR(MAX)) + CHAR(13) + CHAR(10) + :PST_TXT_ERRO "
             : " TXT_ERRO = TXT_ERRO || CHR(13)||CHR(10) || :PST_TXT_ERRO ",
         " WHERE COD_EMPR = :PSM_COD_EMPR ", "   AND RMT_LOGP = :PIN_RMT_LOGP ",
         "   AND UPPER(RTRIM(COD_USUA)) = UPPER(:PST_COD_USUA) ",
         "   AND UPPER(RTRIM(COD_PROG)) = UPPER(:PST_COD_PROG) ", "   AND RMT_THRD = :PIN_RMT_THRD "});
}

std::string SentenciaInsertarLog(bool oracle) {
    std::string texto = lineasUnidas({" INSERT INTO GN_DLOGE (ACT_USUA, ACT_HORA, ACT_ESTA, ",
                                      "                       COD_EMPR, RMT_LOGP, COD_USUA, ",
                                      "                       COD_PROG, FEC_PROC, ",
                                      "                       RMT_THRD, TXT_ERRO  "});
    // Column and value are added under the same condition, here and below; one without the other
    // would leave the lists uneven.
    if (oracle) texto += ", RMT_ERRO \n";
    texto +=
        lineasUnidas({") ", " VALUES (:PST_ACT_USUA, :PDT_ACT_HORA, :PST_ACT_ESTA, ",
                      "         :PSM_COD_EMPR, :PIN_RMT_LOGP, :PST_COD_USUA, ",
                      "         :PST_COD_PROG, :PDT_FEC_PROC, ", "         :PIN_RMT_THRD, :PST_TXT_ERRO  "});
    if (oracle) texto += ", :PIN_RMT_ERRO \n";
    return texto + ") \n";
}

// Table and column go into the text as they come, so the caller must have checked them, as
// GenerarRMT does. The company is bound as a parameter.
std::string SentenciaMayorNumero(const std::string& tabla, const std::string& columna) {
    return " SELECT MAX (" + columna + ") AS SECUENCIAL  FROM " + tabla +
           " WHERE (COD_EMPR = :P_COD_EMPR) \n";
}

} // namespace gnlibre
