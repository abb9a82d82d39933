// The general library's data module: its components in their design state, its own connection and
// the session statements that connection runs after connecting.
#include "library/UGnLibre.h"

#include "library/sentencias_gnlibre.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "server/settings.h"

// The constructor does not set this pointer; code that creates the module assigns it. The
// destructor resets it only when it points to the instance being destroyed.
TDtmGnLibre* DtmGnLibre = nullptr;

namespace {

using data::TFieldType;

// Looks the parameter up by name instead of creating it, so each query gets its SQL text before
// this is called, and the name must match the marker in that text.
template <class Consulta> void tipoParametro(Consulta& consulta, const char* nombre, TFieldType tipo) {
    consulta.ParamByName(nombre).SetDataType(tipo);
}

// The key parameters shared by the log queries.
template <class Consulta> void parametrosLlaveLog(Consulta& q) {
    tipoParametro(q, "PSM_COD_EMPR", TFieldType::SmallInt);
    tipoParametro(q, "PIN_RMT_LOGP", TFieldType::Integer);
    tipoParametro(q, "PST_COD_USUA", TFieldType::String);
    tipoParametro(q, "PST_COD_PROG", TFieldType::String);
    tipoParametro(q, "PIN_RMT_THRD", TFieldType::Integer);
}

// Returns the new field by reference so a caller can adjust it further, as camposLog does to make
// RMT_ERRO read-only. A largo of 0 is passed for types that carry no length.
data::TField& campo(data::TDataSet& ds, const char* nombre, TFieldType tipo, int largo = 0,
                    bool requerido = false, const char* etiqueta = "") {
    data::TField& f = ds.AddField(nombre, tipo, largo, etiqueta);
    f.Required = requerido;
    return f;
}

// The columns of GN_DLOGE as the log queries declare them; RMT_ERRO is numbered by the database.
void camposLog(data::TDataSet& ds) {
    campo(ds, "ACT_USUA", TFieldType::String, 8, true);
    campo(ds, "ACT_HORA", TFieldType::DateTime, 0, true);
    campo(ds, "ACT_ESTA", TFieldType::FixedChar, 1, true);
    campo(ds, "COD_EMPR", TFieldType::SmallInt, 0, true);
    campo(ds, "RMT_LOGP", TFieldType::Integer, 0, true);
    campo(ds, "COD_USUA", TFieldType::FixedChar, 8, true);
    campo(ds, "COD_PROG", TFieldType::FixedChar, 8, true);
    campo(ds, "FEC_PROC", TFieldType::DateTime, 0, true);
    campo(ds, "RMT_ERRO", TFieldType::AutoInc, 0, true).ReadOnly = true;
    campo(ds, "RMT_THRD", TFieldType::Integer, 0, true);
    campo(ds, "TXT_ERRO", TFieldType::Memo);
}

// Finds a component name not yet used under the owner: with "DtmGnLibre" and "DtmGnLibre_1" taken,
// it returns "DtmGnLibre_2". Without an owner nothing can clash, so the base name is returned as
// is.
std::string nombreLibre(vcl::TComponent* owner, const std::string& base) {
    if (!owner || !owner->FindComponent(base)) return base;
    for (int n = 1;; ++n) {
        std::string nombre = base + "_" + std::to_string(n);
        if (!owner->FindComponent(nombre)) return nombre;
    }
}

} // namespace

// The driver name is compared in upper case, so "mssql" works too; an unknown driver gets an empty
// list. Both date statements put the day first, so the text 05/03/2024 means 5 March on either
// server. NOCOUNT OFF makes SQL Server report affected row counts.
std::vector<std::string> SentenciasDeSesion(const std::string& driverName) {
    const std::string driver = rtl::UpperCase(driverName);
    if (driver == "MSSQL") return {"SET NOCOUNT OFF", "SET DATEFORMAT dmy"};
    if (driver == "ORA") return {"ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'"};
    return {};
}

TDtmGnLibre::TDtmGnLibre(vcl::TComponent* AOwner) : vcl::TDataModule(AOwner) {
    SetName(nombreLibre(AOwner, "DtmGnLibre"));
    disenoComponentes();
}

TDtmGnLibre::~TDtmGnLibre() {
    if (DtmGnLibre == this) DtmGnLibre = nullptr;
}

void TDtmGnLibre::disenoComponentes() {
    // The library's own connection: no login prompt, no automatic transaction, the server's isolation.
    // Its parameters come from the server settings when it is first used (conexionGnLibre).
    DBGnLibre.LoginPrompt = false;
    DBGnLibre.YTransac = false;
    DBGnLibre.YIsolationLevel = 0;
    DBGnLibre.AfterConnect = [this](sql::TConnection& conexion) { DBGnLibreAfterConnect(conexion); };

    // QryGnDloge is not in this list because it reads through a provider, not through this
    // connection. QryGnDlogeIns gets only its connection in this method, no statement.
    for (YQuery* q : {&QryInsGnDloge, &QryUpdGnDloge, &QryGnProgr, &QryGnDlogeCount, &QryGnDlogeIns})
        q->Connection = &DBGnLibre;
    QryInsGnDlogeCache.Connection = &DBGnLibre;

    QryInsGnDloge.SQL().SetText(gnlibre::kSqlFilasLog);
    parametrosLlaveLog(QryInsGnDloge);
    camposLog(QryInsGnDloge);

    QryUpdGnDloge.SQL().SetText(gnlibre::kSqlActualizarLogDiseno);
    parametrosLlaveLog(QryUpdGnDloge);
    tipoParametro(QryUpdGnDloge, "PST_TXT_ERRO", TFieldType::String);
    tipoParametro(QryUpdGnDloge, "PDT_FEC_PROC", TFieldType::DateTime);

    QryGnProgr.SQL().SetText(gnlibre::kSqlPrograma);
    // This name has no underscores, unlike the log parameters; it must stay spelled as in the
    // statement.
    tipoParametro(QryGnProgr, "PSTCODPROG", TFieldType::String);
    campo(QryGnProgr, "COD_PROG", TFieldType::FixedChar, 8, true);

    QryGnDlogeCount.SQL().SetText(gnlibre::kSqlConteoLog);
    parametrosLlaveLog(QryGnDlogeCount);

    QryInsGnDlogeCache.SQL().SetText(gnlibre::kSqlLogEnLotes);
    // Posted rows stay in memory until the updates are applied, and GN_DLOGE is the table they are
    // then written to.
    QryInsGnDlogeCache.CachedUpdates = true;
    QryInsGnDlogeCache.UpdateTableName = "GN_DLOGE";
    camposLog(QryInsGnDlogeCache);

    // Server-side log rows for the error report; the statement lives with the provider.
    QryGnDloge.ProviderName = "DtsPGnDloge";
    // With no local SQL text to take parameters from, they are created by hand, and their names
    // must agree with the provider's statement.
    QryGnDloge.Params().CreateParam(TFieldType::SmallInt, "PSM_COD_EMPR");
    QryGnDloge.Params().CreateParam(TFieldType::Integer, "PIN_RMT_LOGP");
    QryGnDloge.Params().CreateParam(TFieldType::String, "PST_COD_PROG");
    campo(QryGnDloge, "COD_EMPR", TFieldType::SmallInt, 0, true);
    campo(QryGnDloge, "RMT_LOGP", TFieldType::Integer, 0, true);
    campo(QryGnDloge, "COD_USUA", TFieldType::FixedChar, 8, true);
    campo(QryGnDloge, "COD_PROG", TFieldType::FixedChar, 8, true);
    campo(QryGnDloge, "FEC_PROC", TFieldType::DateTime, 0, true);
    // A plain Integer here, since this set only reads the number, while camposLog declares it
    // AutoInc.
    campo(QryGnDloge, "RMT_ERRO", TFieldType::Integer, 0, true);
    campo(QryGnDloge, "TXT_ERRO", TFieldType::Memo);

    CdsRptErrores.FieldDefs() = {{"TXT_ERRO", TFieldType::String, 1024, false}};
    CdsRptErrorAux.FieldDefs() = {{"TEX_EROR", TFieldType::Memo, 0, false}};

    // Countries and political divisions, each with a filter that hides the zero code of its level.
    QryPais.SetCommandText(gnlibre::kSqlPaises);
    campo(QryPais, "cod_pais", TFieldType::SmallInt, 0, false, "Pais");
    campo(QryPais, "nom_pais", TFieldType::String, 40, false, "Nombre Pais");
    campo(QryPais, "abr_pais", TFieldType::String, 8);
    campo(QryPais, "ind_pais", TFieldType::Integer);
    campo(QryPais, "cod_mone", TFieldType::SmallInt);
    campo(QryPais, "act_usua", TFieldType::String, 8);
    campo(QryPais, "act_hora", TFieldType::DateTime);
    campo(QryPais, "act_esta", TFieldType::String, 1);
    QryPais.SetFilter("cod_pais > 0");

    QryDpto.SetCommandText(gnlibre::kSqlDepartamentos);
    campo(QryDpto, "cod_dpto", TFieldType::SmallInt);
    // The department's name arrives in the column nom_mpio, the same name the municipality query
    // uses; only the label tells them apart.
    campo(QryDpto, "nom_mpio", TFieldType::String, 30, false, "Nombre Departamento");
    campo(QryDpto, "cod_pais", TFieldType::SmallInt);
    QryDpto.SetFilter("cod_dpto > 0");

    QryMpio.SetCommandText(gnlibre::kSqlMunicipios);
    campo(QryMpio, "cod_pais", TFieldType::SmallInt);
    campo(QryMpio, "cod_dpto", TFieldType::SmallInt);
    campo(QryMpio, "cod_mpio", TFieldType::SmallInt);
    campo(QryMpio, "nom_mpio", TFieldType::String, 30);
    QryMpio.SetFilter("cod_mpio > 0");

    // Localities declare no columns here, unlike the three queries above.
    QryLoca.SetCommandText(gnlibre::kSqlLocalidades);
    QryLoca.SetFilter("cod_loca > 0");

    // A filter text has no effect until filtering is switched on, so this step is what hides the
    // zero codes: of rows 0, 5 and 8, only 5 and 8 remain visible.
    for (YClientDataSet* c : {&QryPais, &QryDpto, &QryMpio, &QryLoca}) {
        c->SetFiltered(true);
        c->Company = 0;
        c->YAuditFields = false;
    }

    // The error report: the error list and the server log are linked now, the company when it runs.
    RptErrores.setDataLink(frxDtsErrorres);
    RptErrores.setDataLink(frxDtsGnDloge);
    // The handler captures this module, so the report must not ask for values after the module is
    // destroyed.
    RptErrores.onGetValue = [this](const std::string& nombre, rtl::Variant& valor) {
        RptErroresGetValue(nombre, valor);
    };
    RptErrores.previewOptions.allowEdit = false;
    RptErrores.previewOptions.zoomPercent = 100;
}

// Session settings end with the connection, so they are sent again after every connect, to the
// connection that raised the event.
void TDtmGnLibre::DBGnLibreAfterConnect(sql::TConnection& Sender) {
    EjecutarSentenciasDeSesion(Sender);
}

// Opens the connection on first use and returns the open one afterwards. Settings are read only
// while it is closed, so a changed serverSettingsPath has no effect until the next connect. Call
// this before using the queries bound to DBGnLibre, because their connection has no parameters
// until then.
YDatabase& TDtmGnLibre::conexionGnLibre() {
    if (DBGnLibre.Connected()) return DBGnLibre;
    const server::ServerSettings settings =
        server::ReadServerSettings(serverSettingsPath.empty() ? server::DefaultSettingsPath() : serverSettingsPath);
    const sql::ConnectionSettings conexion = server::DatabaseConnectionSettings(settings);
    // Clearing first keeps values from an earlier attempt out of the new connection.
    DBGnLibre.Params.Clear();
    DBGnLibre.Params.SetValues("DriverID", conexion.driver);
    DBGnLibre.Params.SetValues("Database", conexion.database);
    // The password is handed to the driver only for the connect and not kept in the parameter lines.
    DBGnLibre.Params.SetValues("Password", conexion.password);
    // A failed connect must blank the password as well; the bare throw then passes the original
    // exception on to the caller unchanged.
    try {
        DBGnLibre.Open();
    } catch (...) {
        DBGnLibre.Params.SetValues("Password", "");
        throw;
    }
    // With the password blanked, a later reconnect has to come through this method, which reads it
    // again from the settings.
    DBGnLibre.Params.SetValues("Password", "");
    return DBGnLibre;
}
