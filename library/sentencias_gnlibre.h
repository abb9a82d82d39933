#pragma once
// The statements of the general library, as its queries and datasets hold them (each line followed by
// a line break) and as it sends them to the server. Conditional text "{IF NAME}...{fi}" is kept for the
// connection's driver only (see platform/sql/connection.h).
#include <string>

namespace gnlibre {

// ---- process error log (QryInsGnDloge, QryUpdGnDloge, QryGnProgr, QryGnDlogeCount, QryInsGnDlogeCache)

// The log rows of a key.
inline constexpr const char* kSqlFilasLog =
    "SELECT *\n"
    "FROM GN_DLOGE {IF MSSQL}WITH (NOLOCK){fi}\n"
    "WHERE COD_EMPR = :PSM_COD_EMPR\n"
    "  AND RMT_LOGP = :PIN_RMT_LOGP\n"
    "  AND UPPER(LTRIM(RTRIM(COD_USUA))) = UPPER(RTRIM(LTRIM(:PST_COD_USUA)))\n"
    "  AND UPPER(LTRIM(RTRIM(COD_PROG))) = UPPER(RTRIM(LTRIM(:PST_COD_PROG)))\n"
    "  AND RMT_THRD = :PIN_RMT_THRD\n";

// The design update of a key's text; InicLog replaces it by SentenciaActualizarLog.
inline constexpr const char* kSqlActualizarLogDiseno =
    "UPDATE GN_DLOGE\n"
    "SET\n"
    "TXT_ERRO = {IF MSSQL}CAST(TXT_ERRO AS NVARCHAR(MAX)) +CHAR(13)+CHAR(10) + {fi}\n"
    "           {IF ORA}TXT_ERRO || CHR(13)||CHR(10) || {fi} :PST_TXT_ERRO\n"
    "WHERE (COD_EMPR = :PSM_COD_EMPR)\n"
    "  AND (RMT_LOGP = :PIN_RMT_LOGP)\n"
    "  AND (UPPER (COD_USUA) LIKE UPPER (:PST_COD_USUA))\n"
    "  AND (UPPER (COD_PROG) LIKE UPPER (:PST_COD_PROG))\n"
    "  AND (FEC_PROC = :PDT_FEC_PROC)\n"
    "  AND (RMT_THRD = :PIN_RMT_THRD)\n";

// The program code as the program master holds it.
inline constexpr const char* kSqlPrograma = "SELECT COD_PROG\n"
                                            "FROM GN_PROGR\n"
                                            "WHERE UPPER (COD_PROG) = UPPER (:PSTCODPROG)\n";

// How many log rows a key has.
inline constexpr const char* kSqlConteoLog = "SELECT COUNT(COD_EMPR) AS CONTEO\n"
                                             "FROM GN_DLOGE\n"
                                             "WHERE COD_EMPR = :PSM_COD_EMPR\n"
                                             "  AND RMT_LOGP = :PIN_RMT_LOGP\n"
                                             "  AND UPPER(RTRIM(COD_USUA)) = UPPER(:PST_COD_USUA)\n"
                                             "  AND UPPER(RTRIM(COD_PROG)) = UPPER(:PST_COD_PROG)\n"
                                             "  AND RMT_THRD = :PIN_RMT_THRD\n";

// The empty row set that the batched log appends to.
inline constexpr const char* kSqlLogEnLotes = "SELECT ACT_USUA, ACT_HORA, ACT_ESTA,\n"
                                              "COD_EMPR, RMT_LOGP, COD_USUA,\n"
                                              "COD_PROG, FEC_PROC, RMT_ERRO,\n"
                                              "RMT_THRD, TXT_ERRO\n"
                                              "FROM GN_DLOGE\n"
                                              "WHERE 1 = 0\n";

// The text appended to a key's row, for the log connection's driver name (as given).
std::string SentenciaActualizarLog(const std::string& driver);
// A key's first row; Oracle also writes RMT_ERRO.
std::string SentenciaInsertarLog(bool oracle);

// ---- process flags and sequence counters

inline constexpr const char* kSqlInsertarBandera =
    "INSERT INTO GN_DLOGF(ACT_USUA, ACT_HORA, ACT_ESTA,                      COD_EMPR, RMT_LOGP, "
    "COD_USUA, COD_PROG,                      FEC_PROC, RMT_FLAG, TXT_FLAG )               "
    "VALUES(:PSTACT_USUA, :PDTACT_HORA,                      :PSTACT_ESTA, :PSMCOD_EMPR,          "
    "            :PINRMT_LOGP,                                    :PSTCOD_USUA, :PSTCOD_PROG,     "
    "                 :PDTFEC_PROC, :PINRMT_FLAG,                      :PSTTXT_FLAG ) \n";

// The largest number of a column of the company's rows; table and column are plain names.
std::string SentenciaMayorNumero(const std::string& tabla, const std::string& columna);
// The counter raised to the table's largest number (:P_SECUENCIAL) when below it or null, plus one.
inline constexpr const char* kSqlIncrementarContador =
    " UPDATE GN_CORMT SET RMT_MAXI = CASE WHEN RMT_MAXI IS NULL OR RMT_MAXI < :P_SECUENCIAL "
    "THEN :P_SECUENCIAL ELSE RMT_MAXI END + 1  WHERE (COD_EMPR = :P_COD_EMPR) AND  (UPPER "
    "(NOM_TABL) = UPPER (:P_NOM_TABL))  RETURNING RMT_MAXI \n";
// The company's first counter row of a table, unless another process has just created it.
inline constexpr const char* kSqlCrearContador = " INSERT INTO GN_CORMT  VALUES (:P_COD_EMPR, UPPER "
                                                 "(:P_NOM_TABL), :P_RMT_MAXI)  ON CONFLICT DO NOTHING \n";

// ---- political divisions (QryPais, QryDpto, QryMpio, QryLoca)

inline constexpr const char* kSqlPaises = "select * from gn_paise\n";
inline constexpr const char* kSqlDepartamentos =
    "select  cod_pais,cod_dpto,nom_mpio from gn_divip where  cod_mpio =  0\n";
inline constexpr const char* kSqlMunicipios =
    "select   cod_pais,cod_dpto,cod_mpio,nom_mpio from gn_divip where   cod_mpio  >  0 and cod_loca = 0\n";
inline constexpr const char* kSqlLocalidades =
    "select cod_pais,cod_dpto,cod_mpio,cod_loca,nom_mpio from gn_divip where cod_loca > 0\n";

// ---- server-side clean-up, sent to the server's EjecutarSQL

inline constexpr const char* kSqlBorrarDetalleLog =
    " DELETE FROM GN_DLOGE  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)    "
    "AND (UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND (UPPER(RTRIM(COD_PROG)) = "
    "UPPER(RTRIM(:PST_COD_PROG))) ";
inline constexpr const char* kSqlBorrarLog =
    " DELETE FROM GN_LOGPR  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)    "
    "AND (UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND (UPPER(RTRIM(COD_PROG)) = "
    "UPPER(RTRIM(:PST_COD_PROG))) ";
inline constexpr const char* kSqlBorrarRegistroProc =
    " DELETE FROM GN_RGPRO  WHERE (COD_EMPR = :PSM_COD_EMPR) AND        (RMT_IPRO = :PIN_RMT_IPRO) "
    "AND        (UPPER (COD_USUA) = UPPER (:PST_COD_USUA)) AND        (UPPER (COD_PROG) = UPPER "
    "(:PST_COD_PROG)) ";

} // namespace gnlibre
