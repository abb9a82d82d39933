#include "server/app_server.h"

#include <unistd.h>

#include <cctype>
#include <mutex>

#include "platform/rtl/classes.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/runtime/yprovider.h"
#include "platform/sql/connection.h"
#include "platform/sql/sql_text.h"
#include "server/dsn.h"
#include "server/secret_hash.h"

namespace server {

// The database connection that the sessions of one registration share. Every use holds `mutex`.
class SharedDatabase {
public:
    explicit SharedDatabase(ServerSettings settings) : settings_(std::move(settings)) {}

    std::mutex mutex;

    // Connects at the first use (the caller holds the mutex).
    sql::TConnection& connection() {
        if (!connection_.Connected()) {
            connection_.Connect(DatabaseConnectionSettings(settings_));
            engine_ = connection_.DriverName();
            if (engine_ == "PG") {
                databaseName_ =
                    rtl::VarToStr(connection_.Query("SELECT current_database()").rows.at(0).at(0));
                serverName_ = DsnValue(settings_.dsn, "host");
                if (serverName_.empty()) serverName_ = DsnValue(settings_.dsn, "hostaddr");
                if (serverName_.empty()) serverName_ = "localhost";
            } else {
                databaseName_ = settings_.database;
                char host[256] = {};
                serverName_ = ::gethostname(host, sizeof host - 1) == 0 && host[0] ? host : "localhost";
            }
        }
        return connection_;
    }

    const std::string& engine() const { return engine_; }
    const std::string& databaseName() const { return databaseName_; }
    const std::string& serverName() const { return serverName_; }

private:
    ServerSettings settings_;
    sql::TConnection connection_{"ServidorVQelvan"};
    std::string engine_, databaseName_, serverName_;
};

namespace {

using rtl::Variant;

const char* const kBadLogin = "Usuario o clave incorrectos";
const char* const kNotLoggedIn = "No ha iniciado sesión en el servidor de aplicaciones";

std::string upper(const std::string& s) {
    return rtl::UpperCase(rtl::Trim(s));
}

// A hash to check a secret against when the user does not exist, so that an unknown user takes as
// long to refuse as a wrong secret.
const std::string& decoyHash() {
    static const std::string hash = HashSecret("decoy-secret-never-matches");
    return hash;
}

// The elements of a variant array (empty for anything else).
std::vector<Variant> elements(const Variant& v) {
    if (!v.IsArray()) return {};
    return v.Items();
}

std::string shortDate(rtl::TDateTime when) {
    return rtl::FormatDateTime("dd/mm/yyyy", when, rtl::TFormatSettings::Defaults());
}

data::DataPacket runQuery(sql::TConnection& connection, const std::string& statement,
                          const data::TParams& params) {
    return runtime::QueryReadOnly(connection, statement, params);
}

data::TParams paramsOf(const std::string& statement) {
    data::TParams p;
    p.ParseSQL(statement);
    return p;
}

// The request's value for a parameter name (letter case ignored); Null when absent.
Variant requestValue(const runtime::ProviderRequest& request, const std::string& name) {
    for (const runtime::ProviderParam& p : request.params)
        if (upper(p.name) == upper(name)) return p.value;
    return Variant::Null();
}

int64_t executeWrite(sql::TConnection& connection, const std::string& statement,
                     const data::TParams& params) {
    connection.StartTransaction();
    try {
        const int64_t rows = connection.ExecSQL(statement, params);
        connection.Commit();
        return rows;
    } catch (...) {
        try {
            connection.Rollback();
        } catch (...) {
        }
        throw;
    }
}

size_t skipBlanksAndComments(const std::string& s, size_t i) {
    while (i < s.size()) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
        } else if (s[i] == '\'' || s[i] == '"' || !sql::SkipNonCode(s, i)) {
            break; // a quoted literal or code
        }
    }
    return i;
}

} // namespace

// --- Statement rules -------------------------------------------------------------------------------

std::string NormalizeBlanks(const std::string& sql) {
    std::string out;
    bool blank = false;
    for (char c : sql) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

bool IsSingleQuery(const std::string& sql) {
    size_t i = skipBlanksAndComments(sql, 0);
    while (i < sql.size() && sql[i] == '(')
        i = skipBlanksAndComments(sql, i + 1);
    std::string word;
    while (i < sql.size() && (std::isalpha(static_cast<unsigned char>(sql[i])) || sql[i] == '_'))
        word += sql[i++];
    word = rtl::UpperCase(word);
    if (word != "SELECT" && word != "WITH") return false;
    // Nothing may follow a top-level ";" but blanks and comments.
    while (i < sql.size()) {
        const char c = sql[i];
        if ((c == '\'' || c == '"') && sql::QuotedEnd(sql, i) == std::string::npos)
            return true; // the database refuses the open literal
        if (sql::SkipNonCode(sql, i)) continue;
        if (c == ';') return skipBlanksAndComments(sql, i + 1) >= sql.size();
        ++i;
    }
    return true;
}

const std::vector<std::string>& CleanUpStatements() {
    static const std::vector<std::string> statements = {
        " DELETE FROM GN_DLOGE  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)    AND "
        "(UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND (UPPER(RTRIM(COD_PROG)) = "
        "UPPER(RTRIM(:PST_COD_PROG))) ",
        " DELETE FROM GN_LOGPR  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = :PIN_RMT_LOGP)    AND "
        "(UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND (UPPER(RTRIM(COD_PROG)) = "
        "UPPER(RTRIM(:PST_COD_PROG))) ",
        " DELETE FROM GN_RGPRO  WHERE (COD_EMPR = :PSM_COD_EMPR) AND        (RMT_IPRO = :PIN_RMT_IPRO) AND   "
        "     "
        "(UPPER (COD_USUA) = UPPER (:PST_COD_USUA)) AND        (UPPER (COD_PROG) = UPPER (:PST_COD_PROG)) ",
    };
    return statements;
}

// --- The server object -----------------------------------------------------------------------------

AppServer::AppServer(std::shared_ptr<SharedDatabase> database, runtime::AppServerContext context)
    : db_(std::move(database)), context_(std::move(context)) {
    {
        // A database that cannot be reached fails the connection itself.
        std::lock_guard lock(db_->mutex);
        db_->connection();
    }
    DefineMethod("ProgramLogin", 3,
                 [this](const runtime::CallArgs& a) { return Variant(ProgramLogin(*a[0], *a[1], *a[2])); });
    DefineMethod("Set_Appserver", 2, [this](const runtime::CallArgs& a) {
        Set_Appserver(*a[0], *a[1]);
        return Variant();
    });
    DefineMethod("AsignaEmpresa", 1, [this](const runtime::CallArgs& a) {
        AsignaEmpresa(*a[0]);
        return Variant();
    });
    DefineMethod("ActualizarSalidas", 1, [this](const runtime::CallArgs& a) {
        ActualizarSalidas(*a[0]);
        return Variant();
    });
    DefineMethod("EjecutarSQL", 3,
                 [this](const runtime::CallArgs& a) { return Variant(EjecutarSQL(*a[0], *a[1], *a[2])); });
    DefineMethod("DiviPol", 3,
                 [this](const runtime::CallArgs& a) { return Variant(DiviPol(*a[0], *a[1], *a[2])); });
}

AppServer::~AppServer() = default;

void AppServer::requireLogin() const {
    if (!loggedIn_) throw rtl::EOleException(kNotLoggedIn);
}

bool AppServer::companyAllowed(int company) {
    sql::TConnection& c = db_->connection();
    data::TParams p;
    std::string statement;
    if (userType_ == 'A') {
        statement = "SELECT COD_EMPR FROM GN_EMPRE WHERE COD_EMPR = :COD_EMPR";
        p = paramsOf(statement);
    } else {
        statement = "SELECT E.COD_EMPR FROM GN_EMPRE E, GN_UEMPR U WHERE U.COD_EMPR = E.COD_EMPR"
                    " AND E.COD_EMPR = :COD_EMPR AND UPPER(U.COD_USUA) = UPPER(:COD_USUA)";
        p = paramsOf(statement);
        p.ParamByName("COD_USUA").SetAsString(user_);
    }
    p.ParamByName("COD_EMPR").SetAsSmallInt(company);
    return !runQuery(c, statement, p).rows.empty();
}

int AppServer::ProgramLogin(const Variant& request, Variant& answer, Variant& errorText) {
    loggedIn_ = false;
    errorText = Variant(std::string());
    const std::vector<Variant> r = elements(request);
    if (r.size() < 8) {
        errorText = Variant(std::string("Solicitud de inicio de sesión inválida"));
        return kLoginFailed;
    }
    const std::string sessionValue = rtl::Trim(rtl::VarToStr(r[0]));
    const std::string userCode = rtl::Trim(rtl::VarToStr(r[1]));
    const std::string secret = rtl::VarToStr(r[2]);
    int company = 0;
    try {
        company = r[4].AsInteger();
    } catch (const rtl::Exception&) {
        errorText = Variant("Código de empresa inválido: " + rtl::VarToStr(r[4]));
        return kLoginFailed;
    }
    if (company < -32768 || company > 32767) {
        errorText = Variant("Código de empresa inválido: " + rtl::VarToStr(r[4]));
        return kLoginFailed;
    }

    std::lock_guard lock(db_->mutex);
    try {
        sql::TConnection& c = db_->connection();
        const std::string findUser =
            "SELECT COD_USUA, HAS_CLAV, TIP_USUA, PER_USUA, IND_BLOQ, MEN_BLOQ FROM GN_USUAR"
            " WHERE UPPER(COD_USUA) = UPPER(:COD_USUA)";
        data::TParams p = paramsOf(findUser);
        p.ParamByName("COD_USUA").SetAsString(userCode);
        const data::DataPacket users = userCode.empty() ? data::DataPacket{} : runQuery(c, findUser, p);
        if (users.rows.size() != 1 || secret.empty()) {
            VerifySecret(decoyHash(), secret);
            errorText = Variant(std::string(kBadLogin));
            return kLoginFailed;
        }
        const std::vector<Variant>& u = users.rows[0];
        if (!VerifySecret(rtl::VarToStr(u[1]), secret)) {
            errorText = Variant(std::string(kBadLogin));
            return kLoginFailed;
        }
        const std::string code = rtl::Trim(rtl::VarToStr(u[0]));
        const std::string type = rtl::Trim(rtl::VarToStr(u[2]));
        const std::string flags = rtl::Trim(rtl::VarToStr(u[3]));
        const bool blocked = upper(rtl::VarToStr(u[4])) == "S";
        const std::string blockMessage = rtl::Trim(rtl::VarToStr(u[5]));

        // The companies the user may use: every company for an administrator.
        std::string listCompanies;
        data::TParams cp;
        if (type == "A") {
            listCompanies = "SELECT COD_EMPR, NOM_EMPR FROM GN_EMPRE ORDER BY COD_EMPR";
        } else {
            listCompanies =
                "SELECT E.COD_EMPR, E.NOM_EMPR FROM GN_UEMPR U, GN_EMPRE E WHERE E.COD_EMPR = U.COD_EMPR"
                " AND UPPER(U.COD_USUA) = UPPER(:COD_USUA) ORDER BY E.COD_EMPR";
            cp = paramsOf(listCompanies);
            cp.ParamByName("COD_USUA").SetAsString(code);
        }
        rtl::TStringList codes, names;
        for (const auto& row : runQuery(c, listCompanies, cp).rows) {
            codes.Add(rtl::IntToStr(row[0].AsInt64()));
            names.Add(rtl::Trim(rtl::VarToStr(row[1])));
        }

        Variant a = Variant::CreateArray(0, 15);
        a[0] = Variant(db_->engine());
        a[1] = Variant(db_->databaseName());
        a[2] = Variant(db_->serverName());
        a[3] = Variant(blocked ? blockMessage : std::string());
        a[4] = Variant(blocked);
        a[5] = Variant(false);
        a[6] = Variant(codes.Count() > 0);
        a[7] = Variant(codes.CommaText());
        a[8] = Variant(names.CommaText());
        a[9] = Variant(std::string(kServerVersion));
        a[10] = Variant(shortDate(rtl::Now()));
        a[11] = Variant(rtl::IntToStr(company) + type + flags);
        a[12] = Variant(static_cast<int>(context_.sessionId & 0x7FFFFFFF));
        a[13] = Variant(std::string("dd/mm/yyyy"));
        a[14] = Variant(static_cast<int16_t>(1));
        a[15] = Variant(false);
        answer = a;

        user_ = code;
        userType_ = type.empty() ? 0 : type[0];
        program_ = rtl::Trim(rtl::VarToStr(r[5]));
        loggedIn_ = !blocked;
        company_ = 0;
        for (int i = 0; i < codes.Count(); ++i)
            if (codes[i] == rtl::IntToStr(company)) company_ = company;
    } catch (const rtl::Exception& e) {
        loggedIn_ = false;
        errorText = Variant(e.Message());
        return kLoginFailed;
    }
    return sessionValue.empty() ? kLoginNoSession : kLoginOk;
}

void AppServer::Set_Appserver(const Variant& protocol, const Variant& host) {
    protocol_ = rtl::VarToStr(protocol);
    host_ = rtl::VarToStr(host);
}

void AppServer::AsignaEmpresa(const Variant& company) {
    requireLogin();
    const Variant value =
        company.IsArray() ? (company.ArrayCount() > 0 ? company[company.LowBound()] : Variant()) : company;
    int code = 0;
    try {
        code = value.AsInteger();
    } catch (const rtl::Exception&) {
        throw rtl::EOleException("Código de empresa inválido: " + rtl::VarToStr(value));
    }
    std::lock_guard lock(db_->mutex);
    if (code < -32768 || code > 32767 || !companyAllowed(code))
        throw rtl::EOleException("El usuario " + user_ + " no tiene acceso a la empresa " +
                                 rtl::IntToStr(code));
    company_ = code;
}

void AppServer::ActualizarSalidas(const Variant& programCode) {
    requireLogin();
    std::string program = rtl::Trim(rtl::VarToStr(programCode));
    if (program.empty()) program = program_;
    if (program.empty() || program.size() > 8)
        throw rtl::EOleException("Código de programa inválido: \"" + program + "\"");
    const std::string insert = "INSERT INTO GN_SALPR (COD_USUA, COD_PROG, COD_EMPR, FEC_SALI)"
                               " VALUES (:COD_USUA, :COD_PROG, :COD_EMPR, :FEC_SALI)";
    data::TParams p = paramsOf(insert);
    p.ParamByName("COD_USUA").SetAsString(user_);
    p.ParamByName("COD_PROG").SetAsString(program);
    if (company_ != 0)
        p.ParamByName("COD_EMPR").SetAsSmallInt(company_);
    else {
        p.ParamByName("COD_EMPR").SetDataType(data::TFieldType::SmallInt);
        p.ParamByName("COD_EMPR").Clear();
    }
    p.ParamByName("FEC_SALI").SetAsDateTime(rtl::Now());
    std::lock_guard lock(db_->mutex);
    try {
        executeWrite(db_->connection(), insert, p);
    } catch (const rtl::Exception& e) {
        throw rtl::EOleException(e.Message());
    }
}

int AppServer::EjecutarSQL(const Variant& request, Variant& answer, Variant& errorText) {
    errorText = Variant(std::string());
    auto refuse = [&](const std::string& why) {
        errorText = Variant(why);
        return 1;
    };
    if (!loggedIn_) return refuse(kNotLoggedIn);
    const std::vector<Variant> r = elements(request);
    if (r.empty())
        return refuse("Solicitud inválida: se esperaba la sentencia y los valores de sus parámetros");
    const std::string asked = NormalizeBlanks(rtl::VarToStr(r[0]));
    const std::string* statement = nullptr;
    for (const std::string& s : CleanUpStatements())
        if (NormalizeBlanks(s) == asked) statement = &s;
    if (!statement) return refuse("Sentencia no permitida en el servidor de aplicaciones");

    data::TParams p = paramsOf(*statement);
    if (static_cast<size_t>(p.Count()) != r.size() - 1)
        return refuse("La sentencia tiene " + std::to_string(p.Count()) + " parámetros y se recibieron " +
                      std::to_string(r.size() - 1) + " valores");
    for (int i = 0; i < p.Count(); ++i)
        p[i].SetValue(r[static_cast<size_t>(i) + 1]);

    std::lock_guard lock(db_->mutex);
    try {
        // Only the session's own records: its user, in a company the user may use.
        int company = 0;
        try {
            company = p.ParamByName("PSM_COD_EMPR").AsInteger();
        } catch (const rtl::Exception&) {
            return refuse("Código de empresa inválido: " +
                          rtl::VarToStr(p.ParamByName("PSM_COD_EMPR").Value()));
        }
        if (company < -32768 || company > 32767 || !companyAllowed(company))
            return refuse("El usuario " + user_ + " no tiene acceso a la empresa " + rtl::IntToStr(company));
        if (upper(p.ParamByName("PST_COD_USUA").AsString()) != upper(user_))
            return refuse("Solo se pueden borrar los registros del usuario de la sesión");
        answer = Variant(executeWrite(db_->connection(), *statement, p));
    } catch (const rtl::Exception& e) {
        return refuse(e.Message());
    }
    return 0;
}

int AppServer::DiviPol(const Variant& codes, Variant& names, Variant& errorText) {
    errorText = Variant(std::string());
    auto refuse = [&](const std::string& why) {
        errorText = Variant(why);
        return 1;
    };
    if (!loggedIn_) return refuse(kNotLoggedIn);
    const std::vector<Variant> in = elements(codes);
    if (in.empty() || in.size() > 4)
        return refuse("Se esperaban de 1 a 4 códigos: país, departamento, municipio y localidad");
    std::vector<int> code;
    for (const Variant& v : in) {
        try {
            const int c = v.IsEmptyOrNull() ? 0 : v.AsInteger();
            if (c < -32768 || c > 32767) throw rtl::EConvertError("fuera de rango");
            code.push_back(c);
        } catch (const rtl::Exception&) {
            return refuse("Código de división política inválido: " + rtl::VarToStr(v));
        }
    }
    // One statement per level; a row with a zero code at its own level never matches.
    static const char* const statements[] = {
        "SELECT NOM_PAIS FROM GN_PAISE WHERE COD_PAIS = :P0 AND COD_PAIS > 0",
        "SELECT NOM_MPIO FROM GN_DIVIP WHERE COD_PAIS = :P0 AND COD_DPTO = :P1 AND COD_MPIO = 0 AND COD_DPTO "
        "> 0",
        "SELECT NOM_MPIO FROM GN_DIVIP WHERE COD_PAIS = :P0 AND COD_DPTO = :P1 AND COD_MPIO = :P2 AND "
        "COD_LOCA = 0"
        " AND COD_MPIO > 0",
        "SELECT NOM_MPIO FROM GN_DIVIP WHERE COD_PAIS = :P0 AND COD_DPTO = :P1 AND COD_MPIO = :P2"
        " AND COD_LOCA = :P3 AND COD_LOCA > 0",
    };
    std::vector<Variant> out;
    std::lock_guard lock(db_->mutex);
    try {
        sql::TConnection& c = db_->connection();
        for (size_t level = 0; level < code.size(); ++level) {
            // A locality of code 0 (or none) has no name rather than a missing one.
            if (level == 3 && code[3] == 0) {
                out.emplace_back(std::string());
                continue;
            }
            data::TParams p = paramsOf(statements[level]);
            for (size_t k = 0; k <= level; ++k)
                p.ParamByName("P" + std::to_string(k)).SetAsSmallInt(code[k]);
            const data::DataPacket rows = runQuery(c, statements[level], p);
            out.emplace_back(rows.rows.empty() ? std::string("NO EXISTE")
                                               : rtl::Trim(rtl::VarToStr(rows.rows[0][0])));
        }
    } catch (const rtl::Exception& e) {
        return refuse(e.Message());
    }
    names = Variant::ArrayOf(std::move(out));
    return 0;
}

data::DataPacket AppServer::GetProviderData(const runtime::ProviderRequest& request) {
    if (!loggedIn_) throw rtl::EDatabaseError(kNotLoggedIn);
    const std::string name = upper(request.provider);
    // The session's company stands in for a company parameter that the client left unset.
    auto companyParam = [&](const std::string& param) {
        const Variant v = requestValue(request, param);
        return v.IsEmptyOrNull() ? company_ : v.AsInteger();
    };

    std::lock_guard lock(db_->mutex);
    sql::TConnection& c = db_->connection();
    if (name == "DTSGNEMPRE") {
        const std::string s =
            "SELECT COD_EMPR, INI_EMPR, NOM_EMPR, BMP_REPO, NIT_EMPR, PAI_EMPR FROM GN_EMPRE"
            " WHERE COD_EMPR = :PSM_COD_EMPR";
        data::TParams p = paramsOf(s);
        p.ParamByName("PSM_COD_EMPR").SetAsSmallInt(companyParam("PSM_COD_EMPR"));
        return runQuery(c, s, p);
    }
    if (name == "DTSPGNDLOGE") {
        std::string s =
            "SELECT COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, FEC_PROC, RMT_ERRO, TXT_ERRO FROM GN_DLOGE"
            " WHERE COD_EMPR = :PSM_COD_EMPR AND RMT_LOGP = :PIN_RMT_LOGP";
        const Variant program = requestValue(request, "PST_COD_PROG");
        const bool byProgram = !rtl::Trim(rtl::VarToStr(program)).empty();
        if (byProgram) s += " AND UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(:PST_COD_PROG))";
        s += " ORDER BY RMT_ERRO";
        data::TParams p = paramsOf(s);
        p.ParamByName("PSM_COD_EMPR").SetAsSmallInt(companyParam("PSM_COD_EMPR"));
        const Variant session = requestValue(request, "PIN_RMT_LOGP");
        p.ParamByName("PIN_RMT_LOGP").SetAsInteger(session.IsEmptyOrNull() ? 0 : session.AsInteger());
        if (byProgram) p.ParamByName("PST_COD_PROG").SetAsString(rtl::VarToStr(program));
        return runQuery(c, s, p);
    }
    if (name == "DTSPGNUEMPR") {
        const std::string s =
            "SELECT COD_USUA, COD_EMPR FROM GN_UEMPR WHERE UPPER(COD_USUA) = UPPER(:P_COD_USUA)"
            " ORDER BY COD_EMPR";
        data::TParams p = paramsOf(s);
        const Variant user = requestValue(request, "P_COD_USUA");
        p.ParamByName("P_COD_USUA").SetAsString(user.IsEmptyOrNull() ? user_ : rtl::VarToStr(user));
        return runQuery(c, s, p);
    }
    if (name.rfind("DTSP", 0) == 0) {
        if (rtl::Trim(request.commandText).empty())
            throw rtl::EDatabaseError("El proveedor " + request.provider + " no recibió ninguna sentencia");
        if (!IsSingleQuery(request.commandText))
            throw rtl::EDatabaseError("El proveedor " + request.provider +
                                      " solo ejecuta consultas (una sentencia SELECT o WITH)");
        return runQuery(c, request.commandText, request.ToParams());
    }
    throw rtl::EDatabaseError("El proveedor " + request.provider +
                              " no existe en el servidor de aplicaciones");
}

// --- Registration ----------------------------------------------------------------------------------

namespace {

std::vector<std::string> identitiesOf(const ServerSettings& settings) {
    std::vector<std::string> ids = {kRemoteDataModuleId, kLocalBridgeId};
    for (const std::string& guid : settings.classGuids)
        ids.push_back(rtl::Trim(guid));
    return ids;
}

} // namespace

void RegisterInProcessServer(const ServerSettings& settings) {
    ValidateServerSettings(settings);
    auto database = std::make_shared<SharedDatabase>(settings);
    runtime::AppServerFactory factory = [database](const runtime::AppServerContext& context) {
        return std::make_unique<AppServer>(database, context);
    };
    for (const std::string& id : identitiesOf(settings))
        runtime::RegisterAppServerFactory(id, factory);
}

void UnregisterInProcessServer(const ServerSettings& settings) {
    for (const std::string& id : identitiesOf(settings))
        runtime::UnregisterAppServerFactory(id);
}

} // namespace server
