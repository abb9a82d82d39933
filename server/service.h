#pragma once
// The application server's service: the login, the sessions and every method and provider, over
// the database that the settings name. The in-process server (app_server.h) and the network server
// both call it; neither decides anything of its own.
//
// Sessions. A login that succeeds for a user who is not blocked opens a session kept in the
// database (GN_SESIO): the user, the user type, the permission string of the answer, the current
// company and whether the program may be used. The client holds the session's token (256 random
// bits, in hexadecimal); the database holds only a digest of it. Every later call carries the
// token; a token that is absent, unknown, malformed or past its end is refused. Because the
// sessions live in the database, any server process in front of it serves any session, and a
// restarted server goes on serving them.
//
// Login. An unknown user and a wrong secret cost the same work (one Argon2id verification against
// the stored hash or against a decoy hash made when the service is created) and read the same.
// Failed attempts are counted per user code and per client address; past the limit, attempts are
// refused for a while without checking the secret.
//
// Providers run only for a session whose user may use the program (the permission check of the
// program's start-up, made here with the server's own user type and flags), through the reader of
// reader.h: read-only, only the session's company, never the secrets.
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/data_packet.h"
#include "platform/rtl/variant.h"
#include "platform/runtime/app_server.h"
#include "platform/sql/connection.h"
#include "server/reader.h"
#include "server/settings.h"

namespace server {

inline constexpr const char* kServerVersion = "1.0.0";

// Result codes of ProgramLogin.
inline constexpr int kLoginOk = 0;
inline constexpr int kLoginFailed = 1;
inline constexpr int kLoginNoSession = 2;

inline constexpr const char* kBadLogin = "Usuario o clave incorrectos";
inline constexpr const char* kTooManyLogins =
    "Demasiados intentos fallidos de inicio de sesión: espere unos minutos antes de intentarlo de nuevo";
inline constexpr const char* kNotLoggedIn = "No ha iniciado sesión en el servidor de aplicaciones";
inline constexpr const char* kSessionExpired =
    "La sesión en el servidor de aplicaciones ha terminado: vuelva a abrir el programa";
inline constexpr const char* kNoProgramPermission =
    "El usuario no tiene permiso para usar el programa: el servidor de aplicaciones no entrega sus datos";

// A session as the database keeps it.
struct SessionInfo {
    std::string user;
    char type = 0;
    std::string permission; // the answer's permission string
    int company = 0;        // 0 until a company is chosen
    bool programAllowed = false;
    std::string program;
};

// Counts failed logins per user code and per address in a sliding window.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    struct Limits {
        int perUser = 5;
        int perAddress = 20;
        std::chrono::seconds window{15 * 60};
    };
    LoginThrottle() = default;
    explicit LoginThrottle(Limits limits) : limits_(limits) {}

    bool Allowed(const std::string& user, const std::string& address, Clock::time_point now);
    void Failed(const std::string& user, const std::string& address, Clock::time_point now);
    void Succeeded(const std::string& user);

private:
    void prune(std::deque<Clock::time_point>& times, Clock::time_point now) const;

    Limits limits_;
    std::mutex mutex_;
    std::map<std::string, std::deque<Clock::time_point>> users_, addresses_;
};

// Where the sessions are kept: in the database (any server process over it serves them), or in this
// process only (the embedded server over a SQLite file, which no other process serves; it then writes
// nothing at login). On PostgreSQL they are always in the database, where its row-level security
// reads them.
enum class SessionStore { Database, Process };

class Service {
public:
    // Builds the decoy hash; connects to the database at the first call (or Connect()).
    explicit Service(ServerSettings settings, LoginThrottle::Limits limits = {},
                     SessionStore store = SessionStore::Database);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Connects the server's connection and the providers' reader when they are not connected;
    // raises rtl::EDatabaseError when the database cannot be reached (DatabaseDownText). Every
    // call connects again after a lost connection, so a database that comes back is served again.
    void Connect();

    struct LoginResult {
        int code = kLoginFailed;
        rtl::Variant answer;
        std::string error;
        std::string token; // empty unless a session was opened
    };
    // ProgramLogin with the request of the program's start-up. `address` is the client's address
    // as the transport sees it (in process: the request's own element 6). `launchPermissions` is the
    // permission text the host launched the program with ("" when unknown): its company part, when it
    // names the requested company, keeps its layout (leading zeros) in the answer.
    LoginResult Login(const rtl::Variant& request, const std::string& address,
                      const std::string& launchPermissions);

    // The methods; a token without a valid session raises rtl::EOleException (the 1-argument
    // methods) or answers 1 with the reason (the others). Each looks the session up once; `user`,
    // when given, receives the session's user code (left as it was when there is no session), for
    // the caller's log.
    void AsignaEmpresa(const std::string& token, const rtl::Variant& company, std::string* user = nullptr);
    void ActualizarSalidas(const std::string& token, const rtl::Variant& programCode,
                           std::string* user = nullptr);
    int EjecutarSQL(const std::string& token, const rtl::Variant& request, rtl::Variant& answer,
                    rtl::Variant& errorText, std::string* user = nullptr);
    int DiviPol(const std::string& token, const rtl::Variant& codes, rtl::Variant& names,
                rtl::Variant& errorText, std::string* user = nullptr);
    // A provider's rows; raises rtl::EDatabaseError when refused.
    data::DataPacket ProviderData(const std::string& token, const runtime::ProviderRequest& request,
                                  std::string* user = nullptr);

    // The session of a token, when valid.
    std::optional<SessionInfo> FindSession(const std::string& token);
    // Ends the session of a token (nothing when there is none); returns its user code ("" when none).
    std::string EndSession(const std::string& token);

    // How long a session lasts after its login.
    static constexpr double kSessionDays = 12.0 / 24.0;

private:
    struct Found {
        SessionInfo info;
        std::string digest;
    };
    // The session or the refusal's text (the caller holds the mutex); `user` as in the methods.
    std::optional<Found> session(const std::string& token, std::string& why, std::string* user = nullptr);
    // The session for a one-argument method: a failure of the database raises rtl::EOleException.
    std::optional<Found> methodSession(const std::string& token, std::string& why, std::string* user);
    // A failure's text for the client: a lost or unreachable database as DatabaseDownText (the
    // caller holds the mutex).
    std::string failureText(const rtl::Exception& e);
    sql::TConnection& owner();
    void deleteSession(const std::string& digest); // the caller holds the mutex
    bool companyAllowed(const SessionInfo& s, int company);

    struct Kept {
        SessionInfo info;
        rtl::TDateTime ends = 0;
    };

    ServerSettings settings_;
    LoginThrottle throttle_;
    SessionStore store_;
    std::map<std::string, Kept> kept_; // SessionStore::Process; key: digest
    std::mutex mutex_; // the server's own connection
    sql::TConnection owner_{"ServidorVQelvan"};
    ProviderReader reader_;
    std::string engine_, databaseName_, serverName_;
};

// The digest under which the database keeps a session token.
std::string SessionDigest(const std::string& token);

// Statement rules, shared with the tests.
// The text with every run of blanks (spaces, tabs, line ends) made one space, trimmed at both ends.
std::string NormalizeBlanks(const std::string& sql);
// True for one statement that begins with SELECT or WITH (after blanks, comments and opening
// parentheses), with nothing after a ";" outside quotes and comments.
bool IsSingleQuery(const std::string& sql);
// The general library's clean-up statements that EjecutarSQL runs, as it sends them.
const std::vector<std::string>& CleanUpStatements();

} // namespace server
