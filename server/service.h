#pragma once
// The application server's service: the login, the sessions and every method and provider, over
// the database that the settings name. The in-process server (app_server.h) and the network server
// both call it; neither decides anything of its own.
//
// Sessions. A login that succeeds for a user who is not blocked opens a session kept in the
// database (GN_SESIO): the user, the user type, the permission string of the answer, the current
// company and whether the program may be used. The client holds the session's token (256 random
// bits, in hexadecimal); the database holds only a digest of it. Every later call carries the
// token; a token that is absent, unknown, malformed or past its end is refused. A session ends when
// the client ends it, after `sessionIdleMinutes` of the settings without a call, or 12 hours after
// its login, whichever comes first. Because the sessions live in the database, any server process
// in front of it serves any session, and a restarted server goes on serving them.
//
// Login. An unknown user and a wrong secret cost the same work (one Argon2id verification against
// the stored hash or against a decoy hash made when the service is created) and read the same.
// Attempts are counted per user code and per client address before the secret is checked (see
// LoginThrottle); past the limit, attempts are refused for a while without checking the secret.
//
// Providers run only for a session whose user may use the program (the permission check of the
// program's start-up, made here with the server's own user type and flags), through the reader of
// reader.h: read-only, only the session's company, never the secrets.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/data_packet.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"
#include "platform/runtime/app_server.h"
#include "platform/sql/connection.h"
#include "server/pool.h"
#include "server/reader.h"
#include "server/settings.h"

namespace server {

inline constexpr const char* kServerVersion = "1.0.0";

// How many connections the server's own work (logins, sessions, methods) runs on at most.
inline constexpr int kServerConnections = 8;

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

// Counts login attempts per user code and per address in a sliding window. An attempt takes its
// place in the counts before its secret is checked (Reserve) and keeps it when it fails; a success
// gives it back and clears the user's failures. So at most `perUser` secrets of one user code and
// `perAddress` from one address are checked in the window, however many attempts arrive at once:
// while the places are held by attempts in progress, a further attempt waits for them to end.
class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    struct Limits {
        int perUser = 5;
        int perAddress = 20;
        std::chrono::milliseconds window{15 * 60 * 1000};
    };
    LoginThrottle() = default;
    explicit LoginThrottle(Limits limits) : limits_(limits) {}

    // Whether an attempt at `now` would be checked (failures and attempts in progress under the limits).
    bool Allowed(const std::string& user, const std::string& address, Clock::time_point now);
    // Takes a place for an attempt: false when the failures in the window reach a limit; while
    // attempts in progress fill the limit, waits for them.
    bool Reserve(const std::string& user, const std::string& address, Clock::time_point now);
    // The reserved attempt's end: its secret was wrong (the place stays counted, at `now`), it was
    // right, or no secret was checked.
    void Failed(const std::string& user, const std::string& address, Clock::time_point now);
    void Succeeded(const std::string& user, const std::string& address);
    void Abandoned(const std::string& user, const std::string& address);

private:
    struct Count {
        std::deque<Clock::time_point> failures;
        int inProgress = 0;
    };
    Count& count(std::map<std::string, Count>& counts, const std::string& key, Clock::time_point now);
    void release(const std::string& user, const std::string& address); // the caller holds the mutex

    Limits limits_;
    std::mutex mutex_;
    std::condition_variable released_;
    std::map<std::string, Count> users_, addresses_;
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

    // Connects the server's first connection and the providers' reader when they are not connected;
    // raises rtl::EDatabaseError when the database cannot be reached (DatabaseDownText). Every
    // call connects again after a lost connection, so a database that comes back is served again.
    // Calls run side by side, each on a connection of its own from a pool (kServerConnections at
    // most); a SQLite database is switched to a write-ahead log at its first connection, and when
    // another program held it then, at the first call that finds it free (see SetNotices).
    void Connect();

    // Where the service says what the server's operator should know of the database: a SQLite
    // database left with its rollback journal for a while (another program had it open), and its
    // switch to a write-ahead log later. Set before the first call; nothing is said without it.
    using Notices = std::function<void(const std::string&)>;
    void SetNotices(Notices notices);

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
    // A provider's rows; raises rtl::EDatabaseError when refused. `gone`, when given, tells whether
    // the caller has gone away: its statement is then stopped.
    data::DataPacket ProviderData(const std::string& token, const runtime::ProviderRequest& request,
                                  std::string* user = nullptr, const CallerGone& gone = {});
    // The same rows handed to `receiver` as the database produces them (see sql::RowReceiver); returns
    // the fields with the types of their values.
    std::vector<data::FieldDef> ProviderStream(const std::string& token, const runtime::ProviderRequest& request,
                                               sql::RowReceiver& receiver, std::string* user = nullptr,
                                               const CallerGone& gone = {});

    const ServerSettings& Settings() const { return settings_; }

    // The session of a token, when valid.
    std::optional<SessionInfo> FindSession(const std::string& token);
    // Ends the session of a token (nothing when there is none); returns its user code ("" when none).
    std::string EndSession(const std::string& token);

    // How long a session lasts after its login at most.
    static constexpr double kSessionDays = 12.0 / 24.0;

    // The clock of the sessions' times (rtl::Now unless replaced, for tests that age sessions).
    using SessionClock = std::function<rtl::TDateTime()>;
    void SetSessionClock(SessionClock clock);

private:
    struct Found {
        SessionInfo info;
        std::string digest;
    };
    // A connection of the server's own (logins, sessions, methods), leased from its pool; one that
    // cannot be made raises rtl::EDatabaseError with DatabaseDownText.
    using Connection = Pool<sql::TConnection>::Lease;
    Connection connection();
    std::unique_ptr<sql::TConnection> connect();
    // SQLite: the switch to a write-ahead log, tried on `c`; the notices say when it has to wait
    // for the database to be free, and when it came.
    void useWriteAheadLog(sql::TConnection& c);
    // A failure's text for the client: a failure of the database on a connection `c` that was lost
    // as DatabaseDownText.
    static std::string failureText(const rtl::Exception& e, const sql::TConnection* c);
    // `body(connection)` on a leased connection; any failure raises Failure with the text for the
    // client (a lost or unreachable database as DatabaseDownText).
    template <typename Failure, typename Body> auto withConnection(Body&& body);
    // Every method's opening and end: a connection, the session of the token, then
    // `body(session, connection)`, whose result it returns. No session, a refusal of the body and a
    // failure of the database all raise Failure (rtl::EOleException for the methods,
    // rtl::EDatabaseError for the providers) with the text for the client.
    template <typename Failure, typename Body>
    auto serve(const std::string& token, std::string* user, Body&& body);
    // The session or the refusal's text; `user` as in the methods.
    std::optional<Found> session(sql::TConnection& c, const std::string& token, std::string& why,
                                 std::string* user = nullptr);
    void deleteSession(sql::TConnection& c, const std::string& digest);
    bool companyAllowed(sql::TConnection& c, const SessionInfo& s, int company);

    struct Kept {
        SessionInfo info;
        rtl::TDateTime starts = 0;
        rtl::TDateTime ends = 0;
    };
    rtl::TDateTime now() const;
    // When a session used at `now` ends: after the idle time, and never past its 12 hours.
    rtl::TDateTime endAfterUse(rtl::TDateTime starts, rtl::TDateTime now) const;
    // Whether a session's stored end is to be moved on to `end` (it moved by more than a tenth of the
    // idle time, a minute at most, so that a busy session is not written at every call).
    bool worthMoving(rtl::TDateTime stored, rtl::TDateTime end) const;

    // What a provider runs for a session: the statement of the provider, or the client's.
    struct ProviderCall {
        std::string statement;
        data::TParams params;
    };
    ProviderCall providerCall(const Found& s, const std::string& name, const runtime::ProviderRequest& request);
    // A provider's call: the session (held, or looked up) and the program's permission, then
    // run(session, call, validAt), `validAt` as in ProviderReader::Query (`gone` too, in the callers).
    template <typename Run>
    auto provider(const std::string& token, const runtime::ProviderRequest& request, std::string* user, Run&& run);
    // Sessions that a providers' call found in the database in the last kHeldSeconds (PostgreSQL):
    // a call of a provider that runs the client's statement in that time has its session checked by
    // the database in the round trip of its statement, not by a look-up of its own. One that the
    // database finds ended, expired or without permission is looked up again, as the first time.
    static constexpr double kHeldSeconds = 2.0;
    struct Held {
        Found found;
        std::chrono::steady_clock::time_point at;
        rtl::TDateTime when = 0; // on the sessions' clock
    };
    // The session held for the digest, when it was found less than kHeldSeconds ago, by the clock
    // and by the sessions' clock (`when`).
    std::optional<Found> heldSession(const std::string& digest, rtl::TDateTime when);
    void hold(const Found& found, rtl::TDateTime when);
    void release(const std::string& digest);
    std::map<std::string, Held> held_; // key: digest
    std::mutex heldMutex_;

    ServerSettings settings_;
    LoginThrottle throttle_;
    SessionStore store_;
    std::map<std::string, Kept> kept_; // SessionStore::Process; key: digest
    SessionClock clock_;
    std::mutex mutex_; // kept_ and the clock; never held while the database works
    Pool<sql::TConnection> connections_;
    std::mutex describeMutex_; // the first connection's look at the database, and what it found
    bool described_ = false;   // engine_, databaseName_ and serverName_ are set
    ProviderReader reader_;
    std::string engine_, databaseName_, serverName_;
    Notices notices_;
    std::atomic<bool> walPending_{false}; // the switch was refused as busy: each call tries again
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
