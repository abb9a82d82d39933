/*
 * Answers the application server's calls: login, session upkeep, company changes, program exits, a
 * fixed set of deletions, place names and the clients' queries. After login, calls go through
 * withConnection and serve, which lease a pooled connection, find the session by the digest of its
 * token and turn library failures into one exception type. Sessions live in a map of the process
 * or in the sessions table, and a PG engine forces the table. Provider queries run on reader_
 * instead, and a session found moments ago can be held so that its next query skips the separate
 * lookup. Code that changes or deletes a session must therefore also release its held copy.
 */
#include "server/service.h"

#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/data/field.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/runtime/yprovider.h"
#include "platform/sql/sql_text.h"
#include "server/dsn.h"
#include "server/init_database.h"
#include "server/schema.h"
#include "server/secret_hash.h"

namespace server {

namespace {

using rtl::Variant;

// The common form for comparing codes and names: " ana " and "ANA" become equal, so they also
// share one login count.
std::string upper(const std::string& s) {
    return rtl::UpperCase(rtl::Trim(s));
}

// sodium_init returns 0 the first time, 1 when the library is already initialised and a negative
// number on failure, so calling it before each use is harmless.
void ensureSodium() {
    if (sodium_init() < 0) throw rtl::EOutOfResources("No se pudo iniciar la biblioteca criptográfica");
}

// sodium_bin2hex writes two digits per byte and a closing zero, hence the extra byte that is
// removed afterwards. 32 bytes need a buffer of 65 and give 64 characters.
std::string hex(const unsigned char* bytes, size_t size) {
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}

std::string newToken() {
    // The library must be initialised before its random generator is used. The 32 bytes become 64
    // lower-case hex digits, the one form that wellFormedToken accepts.
    ensureSodium();
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    return hex(raw, sizeof raw);
}

// Turns away text that newToken cannot have made before any hashing or query. Upper-case digits
// are refused too: the digest is taken over the characters, so they would name a different
// session.
bool wellFormedToken(const std::string& token) {
    if (token.size() != 64) return false;
    // The casts are needed because the character tests are undefined for negative values, which a
    // plain char can hold for bytes above 127.
    for (char c : token)
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The hash that an unknown user's secret is checked against, so that refusing an unknown user costs
// what refusing a wrong secret costs. Made once, before the first login.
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

// Fills the parameter list from the names in the statement, so ParamByName finds them. Pass the
// same text that will be executed, and parse only once that text is complete.
data::TParams paramsOf(const std::string& statement) {
    data::TParams p;
    p.ParseSQL(statement);
    return p;
}

data::DataPacket runQuery(sql::TConnection& connection, const std::string& statement,
                          const data::TParams& params) {
    return runtime::QueryReadOnly(connection, statement, params);
}

// The request's value for a parameter name (letter case ignored); Null when absent.
Variant requestValue(const runtime::ProviderRequest& request, const std::string& name) {
    for (const runtime::ProviderParam& p : request.params)
        if (upper(p.name) == upper(name)) return p.value;
    return Variant::Null();
}

// Holds references, not copies: the statement and its parameters must outlive the executeWrites
// call. Local variables of the caller do.
struct Write {
    const std::string& statement;
    const data::TParams& params;
};

// Runs the statements in one transaction that takes the write lock at its start: all or none.
// Returns the rows they changed.
int64_t executeWrites(sql::TConnection& connection, std::initializer_list<Write> writes) {
    // Taking the write lock at the start means a transaction does not begin as a reader and then
    // fail to become a writer halfway through its statements.
    connection.StartWriteTransaction();
    try {
        int64_t rows = 0;
        for (const Write& w : writes)
            rows += connection.ExecSQL(w.statement, w.params);
        connection.Commit();
        return rows;
    } catch (...) {
        // On a lost connection the rollback can fail as well. Its error is swallowed so that the
        // throw below still rethrows the first failure, which tells the cause.
        try {
            connection.Rollback();
        } catch (...) {
        }
        throw;
    }
}

int64_t executeWrite(sql::TConnection& connection, const std::string& statement, const data::TParams& params) {
    return executeWrites(connection, {{statement, params}});
}

// Returns the position of the first character of code at or after i, or the text's length when
// nothing but blanks and comments remains.
size_t skipBlanksAndComments(const std::string& s, size_t i) {
    while (i < s.size()) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            // Quotes are tested before SkipNonCode, which would otherwise jump over a whole
            // literal; a literal counts as content here and ends the scan.
            ++i;
        } else if (s[i] == '\'' || s[i] == '"' || !sql::SkipNonCode(s, i)) {
            break; // a quoted literal or code
        }
    }
    return i;
}

// The company part of a host permission text (before the user-type letter, found as the program's
// start-up finds it: the first "C", else the first "D", else the first "A"); "" when none.
std::string launchCompanyText(const std::string& permissions) {
    // The order of the letters matters more than their position: a "C" anywhere wins over an
    // earlier "D" or "A". "003CSNNNS" gives "003"; a text that starts with the letter gives "", as
    // does one with a non-digit before it.
    size_t pos = permissions.find('C');
    if (pos == std::string::npos) pos = permissions.find('D');
    if (pos == std::string::npos) pos = permissions.find('A');
    if (pos == std::string::npos || pos == 0) return "";
    const std::string text = permissions.substr(0, pos);
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return "";
    // Nine digits are at most 999999999, which fits a 32-bit integer, so Login can convert the
    // text without overflow.
    return text.size() <= 9 ? text : "";
}

// The program's own access rule on the permission string: type A and D may use the program; type C
// when the fifth flag after the type letter is "S".
bool programAllowed(char type, const std::string& flags) {
    // With type C, "NNNNS" allows the program, while "SSSSN" and any text shorter than five flags
    // do not. A missing type arrives as 0 and is refused.
    if (type == 'A' || type == 'D') return true;
    return type == 'C' && flags.size() >= 5 && flags[4] == 'S';
}

int companyCode(const Variant& value) {
    // Accepts what fits the SMALLINT company columns: 32767 passes and 32768 is refused. Text that
    // is no number and a number out of range raise the same message.
    int code = 0;
    try {
        code = value.AsInteger();
    } catch (const rtl::Exception&) {
        throw rtl::EOleException("Código de empresa inválido: " + rtl::VarToStr(value));
    }
    if (code < -32768 || code > 32767)
        throw rtl::EOleException("Código de empresa inválido: " + rtl::VarToStr(value));
    return code;
}

} // namespace

// The same token gives the same digest, so the digest serves as the lookup key in the map, in the
// table and among the held sessions, and the token itself is not stored. It has 64 hex digits, the
// width of HAS_SESI.
std::string SessionDigest(const std::string& token) {
    ensureSodium();
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    return hex(out, sizeof out);
}

// --- Statement rules -------------------------------------------------------------------------------

std::string NormalizeBlanks(const std::string& sql) {
    // A blank is remembered and written just before the next character, so leading and trailing
    // blanks vanish: "  DELETE   FROM X " becomes "DELETE FROM X". Blanks are shortened but not
    // removed, so "UPPER (X)" and "UPPER(X)" remain different.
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
    // Accepts "SELECT 1; -- end" and "(SELECT 1)", and refuses "SELECT 1; SELECT 2". Opening
    // parentheses are skipped because a query may begin with them, with blanks or comments
    // between.
    size_t i = skipBlanksAndComments(sql, 0);
    while (i < sql.size() && sql[i] == '(')
        i = skipBlanksAndComments(sql, i + 1);
    std::string word;
    // The underscore belongs to the word, so a name such as SELECT_X is not taken for SELECT.
    while (i < sql.size() && (std::isalpha(static_cast<unsigned char>(sql[i])) || sql[i] == '_'))
        word += sql[i++];
    word = rtl::UpperCase(word);
    if (word != "SELECT" && word != "WITH") return false;
    // Nothing may follow a top-level ";" but blanks and comments.
    while (i < sql.size()) {
        // An open literal must be looked for before SkipNonCode, since there is no closing quote
        // to move to.
        const char c = sql[i];
        if ((c == '\'' || c == '"') && sql::QuotedEnd(sql, i) == std::string::npos)
            return true; // the database refuses the open literal
        if (sql::SkipNonCode(sql, i)) continue;
        // Semicolons inside literals and comments were skipped above, so this one ends the
        // statement: "SELECT ';'" passes through without reaching this test.
        if (c == ';') return skipBlanksAndComments(sql, i + 1) >= sql.size();
        ++i;
    }
    return true;
}

const std::vector<std::string>& CleanUpStatements() {
    // EjecutarSQL runs these texts and no others. The order of the parameters is part of the
    // contract with the client, which sends values by position: company, number, user, program.
    // Each statement needs PSM_COD_EMPR and PST_COD_USUA, because the access checks read them by
    // name.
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

// --- Login throttle --------------------------------------------------------------------------------

LoginThrottle::Count& LoginThrottle::count(std::map<std::string, Count>& counts, const std::string& key,
                                           Clock::time_point now) {
    // Call with mutex_ held. The lookup creates a missing entry, which Reserve removes again when
    // it refuses an attempt and the entry is still empty.
    Count& c = counts[key];
    // Failures are dropped from the oldest end, and one exactly as old as the window no longer
    // counts.
    while (!c.failures.empty() && now - c.failures.front() >= limits_.window)
        c.failures.pop_front();
    return c;
}

// Looks without reserving, so another attempt may take the place before the caller acts. Attempts
// still being checked count as if they had failed.
bool LoginThrottle::Allowed(const std::string& user, const std::string& address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    const Count& u = count(users_, user, now);
    const Count& a = count(addresses_, address, now);
    return static_cast<int>(u.failures.size()) + u.inProgress < limits_.perUser &&
           static_cast<int>(a.failures.size()) + a.inProgress < limits_.perAddress;
}

// Refuses at once when the recorded failures alone reach a limit, and waits when only the attempts
// in progress fill it, since their outcome decides. With a limit of 5, 3 failures and 2 attempts
// in progress a new one waits: if both fail it is refused, if one is abandoned it enters (3 + 1 <
// 5).
bool LoginThrottle::Reserve(const std::string& user, const std::string& address, Clock::time_point now) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Looked up again on every turn: the wait gives up the mutex, and release may have erased
        // the entries meanwhile. Adding the second entry leaves the reference to the first valid,
        // because they live in a std::map.
        Count& u = count(users_, user, now);
        Count& a = count(addresses_, address, now);
        const int userFailures = static_cast<int>(u.failures.size());
        const int addressFailures = static_cast<int>(a.failures.size());
        if (userFailures >= limits_.perUser || addressFailures >= limits_.perAddress) {
            // Nothing kept for a code or an address that has no count (a client sends any codes).
            if (u.failures.empty() && u.inProgress == 0) users_.erase(user);
            if (a.failures.empty() && a.inProgress == 0) addresses_.erase(address);
            return false;
        }
        // Both places are taken together under the same lock, so an attempt is counted for its
        // user and its address or for neither.
        if (userFailures + u.inProgress < limits_.perUser && addressFailures + a.inProgress < limits_.perAddress) {
            ++u.inProgress;
            ++a.inProgress;
            return true;
        }
        released_.wait(lock);
    }
}

// Call with mutex_ held. Gives back one place of the user and one of the address, and erases an
// entry left with neither failures nor attempts, so the maps don't grow with every code tried.
void LoginThrottle::release(const std::string& user, const std::string& address) {
    for (auto [counts, key] : {std::pair{&users_, &user}, std::pair{&addresses_, &address}}) {
        auto it = counts->find(*key);
        if (it == counts->end()) continue;
        if (--it->second.inProgress <= 0 && it->second.failures.empty()) counts->erase(it);
    }
    // Wakes all the waiters because they wait for different users and addresses; a single wake-up
    // could go to one that still has no place.
    released_.notify_all();
}

void LoginThrottle::Failed(const std::string& user, const std::string& address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    // The failure is recorded before the place is given back. In the other order the entry could
    // be erased and the failure would start a new one.
    users_[user].failures.push_back(now);
    addresses_[address].failures.push_back(now);
    release(user, address);
}

void LoginThrottle::Succeeded(const std::string& user, const std::string& address) {
    std::lock_guard lock(mutex_);
    // A right secret clears the user's failures but leaves those of the address, which go when the
    // window passes.
    users_[user].failures.clear();
    release(user, address);
}

// For an attempt that ended without a verdict on the secret, such as a database failure: it counts
// neither as a failure nor as a success.
void LoginThrottle::Abandoned(const std::string& user, const std::string& address) {
    std::lock_guard lock(mutex_);
    release(user, address);
}

// --- The service -----------------------------------------------------------------------------------

Service::Service(ServerSettings settings, LoginThrottle::Limits limits, SessionStore store)
    : settings_(std::move(settings)), throttle_(limits),
      store_(rtl::SameText(rtl::Trim(settings_.engine), "PG") ? SessionStore::Database : store),
      connections_(
          kServerConnections, kServerConnections, [this] { return connect(); },
          [](sql::TConnection& c) {
              // A connection that dropped is reported as lost rather than kept, so the pool does
              // not take it for a usable one.
              return c.Connected() ? Pool<sql::TConnection>::Verdict::Keep : Pool<sql::TConnection>::Verdict::Lost;
          }),
      reader_(settings_) {
    // Computes the slow hash during construction, so that no login's duration includes making it.
    decoyHash();
}

Service::~Service() = default;

void Service::SetSessionClock(SessionClock clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

// Takes no lock itself, because session calls it while already holding mutex_.
rtl::TDateTime Service::now() const {
    return clock_ ? clock_() : rtl::Now();
}

// Dates count in days, so the minutes are divided by 1440. Each use moves the end forward by the
// idle time, but not beyond kSessionDays after the start, however busy the session is.
rtl::TDateTime Service::endAfterUse(rtl::TDateTime starts, rtl::TDateTime when) const {
    return std::min(starts + kSessionDays, when + settings_.sessionIdleMinutes / (24.0 * 60.0));
}

bool Service::worthMoving(rtl::TDateTime stored, rtl::TDateTime end) const {
    // The step is one minute or a tenth of the idle time, whichever is shorter: 30 idle minutes
    // give 1 minute, 5 give half a minute. Smaller moves are not worth a database write on each
    // call.
    const double step = std::min(1.0, settings_.sessionIdleMinutes / 10.0) / (24.0 * 60.0);
    return end - stored > step;
}

// Makes a connection for the pool. The first one to succeed also records the engine and the names
// and checks the tables; later ones return as soon as they are connected.
std::unique_ptr<sql::TConnection> Service::connect() {
    auto c = std::make_unique<sql::TConnection>("ServidorVQelvan");
    bool users = true;
    // Locked only after connecting, so that a slow connection does not hold up the others. From
    // there one thread at a time does the description.
    std::unique_lock lock(describeMutex_, std::defer_lock);
    try {
        c->Connect(DatabaseConnectionSettings(settings_));
        lock.lock();
        if (described_) return c;
        engine_ = c->DriverName();
        if (engine_ == "PG") {
            databaseName_ = rtl::VarToStr(c->Query("SELECT current_database()").rows.at(0).at(0));
            serverName_ = DsnValue(settings_.dsn, "host");
            if (serverName_.empty()) serverName_ = DsnValue(settings_.dsn, "hostaddr");
            if (serverName_.empty()) serverName_ = "localhost";
        } else {
            databaseName_ = settings_.database;
            // gethostname may leave a truncated name without its closing zero; the last byte of
            // the zeroed buffer is kept out of its reach to supply one.
            char host[256] = {};
            serverName_ = ::gethostname(host, sizeof host - 1) == 0 && host[0] ? host : "localhost";
        }
        // A database made before the sessions were kept gets their table; one without the users' table
        // holds none of the program's and is said so (nothing is created in it). Only a table found
        // missing is created: a failure of the look itself (a database locked by another process
        // beyond the wait) is reported as it is, with no second wait, and the next call looks again.
        const std::string look =
            engine_ == "PG" ? std::string("SELECT UPPER(tablename) FROM pg_catalog.pg_tables WHERE schemaname = "
                                          "current_schema() AND UPPER(tablename) IN ('GN_USUAR', '") +
                                  kSessionsTable + "')"
                            : std::string("SELECT UPPER(name) FROM sqlite_master WHERE type = 'table' AND "
                                          "UPPER(name) IN ('GN_USUAR', '") +
                                  kSessionsTable + "')";
        bool sessions = false;
        users = false;
        // The query returns at most these two names, already in upper case, so plain comparison is
        // enough on both engines.
        for (const auto& row : c->Query(look).rows) {
            users = users || rtl::VarToStr(row.at(0)) == "GN_USUAR";
            sessions = sessions || rtl::VarToStr(row.at(0)) == kSessionsTable;
        }
        // The result of FindTable is dereferenced without a test, so the name in kSessionsTable
        // must stay in the schema's list.
        if (users && !sessions) c->ExecSQL(CreateTableSql(*FindTable(kSessionsTable), DialectOfDriver(engine_)));
        if (users) useWriteAheadLog(*c);
    } catch (const rtl::EDatabaseError& e) {
        // rfind with position 0 tests for a prefix. Messages that already say the database is down
        // or locked pass unchanged; the others are put into the database-down wording.
        if (e.Message().rfind(kDatabaseDown, 0) == 0 || e.Message().rfind(sql::kDatabaseLocked, 0) == 0) throw;
        throw rtl::EDatabaseError(DatabaseDownText(e.Message()));
    }
    // Thrown outside the try block, so that this message is not reworded as a database that is
    // down.
    if (!users)
        throw rtl::EDatabaseError("La base de datos " + databaseName_ +
                                  " no tiene las tablas del programa: créela con tolvex init");
    // Set last: after any failure above it stays false, and the next connection repeats the whole
    // check.
    described_ = true;
    return c;
}

// The connection may be null, and the message is then returned as it is. The prefix tests keep a
// message from being wrapped twice.
std::string Service::failureText(const rtl::Exception& e, const sql::TConnection* c) {
    // A failure of the database on a connection that was lost is the database's absence.
    const bool lost = dynamic_cast<const rtl::EDatabaseError*>(&e) && c && !c->Connected() &&
                      e.Message().rfind(kDatabaseDown, 0) != 0 && e.Message().rfind(sql::kDatabaseLocked, 0) != 0;
    return lost ? DatabaseDownText(e.Message()) : e.Message();
}

Service::Connection Service::connection() {
    // While the change of journal is pending, each lease tries it again, so it happens on the
    // first call after the database becomes free.
    Connection c = connections_.Acquire();
    if (walPending_) useWriteAheadLog(*c);
    return c;
}

void Service::SetNotices(Notices notices) {
    notices_ = std::move(notices);
}

void Service::useWriteAheadLog(sql::TConnection& c) {
    const WriteAheadLog result = UseWriteAheadLog(c);
    // exchange stores the new state and returns the old one, so a notice goes out on a change
    // alone: the first Busy is announced, repeated ones are silent, and On is announced only after
    // a Busy.
    const bool waited = walPending_.exchange(result == WriteAheadLog::Busy);
    if (!notices_) return;
    if (result == WriteAheadLog::Busy && !waited)
        notices_("la base de datos " + settings_.database +
                 " sigue con su diario de reversión (otro programa la tenía abierta): pasará al registro de "
                 "escritura anticipada (WAL) en cuanto quede libre");
    else if (result == WriteAheadLog::On && waited)
        notices_("la base de datos " + settings_.database + " usa ya el registro de escritura anticipada (WAL)");
}

// Runs the body on a leased connection and raises library failures as Failure, the type the
// caller's protocol expects. Exceptions not derived from rtl::Exception pass through unchanged.
template <typename Failure, typename Body> auto Service::withConnection(Body&& body) {
    std::string text;
    try {
        Connection c = connection();
        // The inner handler is needed because failureText asks the connection whether it is still
        // up, and the outer one has no connection to ask.
        try {
            return body(*c);
        } catch (const rtl::Exception& e) {
            text = failureText(e, &*c);
        }
    } catch (const rtl::Exception& e) {
        text = e.Message(); // no connection could be made
    }
    // Reached only after a failure. By then the lease has gone out of scope and the connection is
    // back in the pool.
    throw Failure(text);
}

void Service::Connect() {
    // Leasing a connection runs the checks of connect, so a missing or unusable database shows
    // here rather than at the first client's call.
    withConnection<rtl::EDatabaseError>([&](sql::TConnection& c) {
        if (!reader_.Connected()) reader_.Connect(c);
    });
}

std::optional<Service::Found> Service::session(sql::TConnection& c, const std::string& token,
                                               std::string& why, std::string* user) {
    // The reason is set before any test, so every early return has one. It changes to
    // kSessionExpired only when the session was found but its time is over.
    why = kNotLoggedIn;
    if (!wellFormedToken(token)) return std::nullopt;
    const std::string digest = SessionDigest(token);
    if (store_ == SessionStore::Process) {
        std::lock_guard lock(mutex_);
        auto it = kept_.find(digest);
        if (it == kept_.end()) return std::nullopt;
        const rtl::TDateTime when = now();
        // A session whose end equals the present moment is already over; the database branch uses
        // the same comparison.
        if (it->second.ends <= when) {
            why = kSessionExpired;
            kept_.erase(it);
            return std::nullopt;
        }
        // Moved on each call without the worthMoving test, since changing the map costs no
        // database write.
        it->second.ends = endAfterUse(it->second.starts, when);
        if (user) *user = it->second.info.user;
        return Found{it->second.info, digest};
    }
    const std::string find = std::string("SELECT COD_USUA, TIP_USUA, PER_SESI, COD_EMPR, IND_PERM, COD_PROG, "
                                         "FEC_VENC, FEC_CREA FROM ") +
                             kSessionsTable + " WHERE HAS_SESI = :HAS_SESI";
    data::TParams p = paramsOf(find);
    p.ParamByName("HAS_SESI").SetAsString(digest);
    data::DataPacket rows;
    try {
        rows = c.Query(find, p);
    } catch (const rtl::EDatabaseError&) {
        // If the connection still stands, the error belongs to the query and is passed on.
        // Otherwise the lookup is repeated a single time, and a second failure reaches the caller.
        if (c.Connected()) throw;
        // A connection lost while idle (the database restarted): once more, connected again.
        c.Connect(DatabaseConnectionSettings(settings_));
        rows = c.Query(find, p);
    }
    if (rows.rows.size() != 1) return std::nullopt;
    const auto& r = rows.rows[0];
    const rtl::TDateTime when = now();
    // The columns are read by their position in the SELECT: 6 is FEC_VENC and 7 is FEC_CREA. A
    // change to the column list must change these indexes too.
    if (r[6].AsDateTime() <= when) {
        why = kSessionExpired;
        deleteSession(c, digest);
        return std::nullopt;
    }
    // A call keeps the session from ending idle.
    if (const rtl::TDateTime end = endAfterUse(r[7].AsDateTime(), when); worthMoving(r[6].AsDateTime(), end)) {
        const std::string move = std::string("UPDATE ") + kSessionsTable +
                                 " SET FEC_VENC = :FEC_VENC WHERE HAS_SESI = :HAS_SESI";
        data::TParams mp = paramsOf(move);
        mp.ParamByName("FEC_VENC").SetAsDateTime(end);
        mp.ParamByName("HAS_SESI").SetAsString(digest);
        executeWrite(c, move, mp);
    }
    Found f;
    f.digest = digest;
    f.info.user = rtl::Trim(rtl::VarToStr(r[0]));
    const std::string type = rtl::Trim(rtl::VarToStr(r[1]));
    f.info.type = type.empty() ? 0 : type[0];
    f.info.permission = rtl::Trim(rtl::VarToStr(r[2]));
    // NULL becomes company 0, the mark for a session without a company; Login writes 0 back as
    // NULL.
    f.info.company = r[3].IsEmptyOrNull() ? 0 : r[3].AsInteger();
    f.info.programAllowed = upper(rtl::VarToStr(r[4])) == "S";
    f.info.program = rtl::Trim(rtl::VarToStr(r[5]));
    if (user) *user = f.info.user;
    return f;
}

// Gives nullopt for an unknown and for an expired session alike. As it goes through session, a
// successful look counts as use and can postpone the idle end.
std::optional<SessionInfo> Service::FindSession(const std::string& token) {
    return withConnection<rtl::EDatabaseError>([&](sql::TConnection& c) -> std::optional<SessionInfo> {
        std::string why;
        auto f = session(c, token, why);
        if (!f) return std::nullopt;
        return f->info;
    });
}

// Returns the code of the user whose session was ended, or "" when the token is malformed or its
// session is not in force. An expired one has already been deleted by session at that point.
std::string Service::EndSession(const std::string& token) {
    if (!wellFormedToken(token)) return "";
    return withConnection<rtl::EDatabaseError>([&](sql::TConnection& c) {
        std::string why, user;
        auto s = session(c, token, why, &user);
        if (s) deleteSession(c, s->digest);
        return user;
    });
}

void Service::deleteSession(sql::TConnection& c, const std::string& digest) {
    // The held copy goes first, in both kinds of store, so that a later query looks the session up
    // again instead of finding the copy.
    release(digest);
    if (store_ == SessionStore::Process) {
        std::lock_guard lock(mutex_);
        kept_.erase(digest);
        return;
    }
    const std::string end = std::string("DELETE FROM ") + kSessionsTable + " WHERE HAS_SESI = :HAS_SESI";
    data::TParams p = paramsOf(end);
    p.ParamByName("HAS_SESI").SetAsString(digest);
    executeWrite(c, end, p);
}

// For type A it is enough that the company exists; other users also need a row in GN_UEMPR. The
// parameters are parsed in each branch because COD_USUA exists only in the second statement.
bool Service::companyAllowed(sql::TConnection& c, const SessionInfo& s, int company) {
    data::TParams p;
    std::string statement;
    if (s.type == 'A') {
        statement = "SELECT COD_EMPR FROM GN_EMPRE WHERE COD_EMPR = :COD_EMPR";
        p = paramsOf(statement);
    } else {
        statement = "SELECT E.COD_EMPR FROM GN_EMPRE E, GN_UEMPR U WHERE U.COD_EMPR = E.COD_EMPR"
                    " AND E.COD_EMPR = :COD_EMPR AND UPPER(U.COD_USUA) = UPPER(:COD_USUA)";
        p = paramsOf(statement);
        p.ParamByName("COD_USUA").SetAsString(s.user);
    }
    p.ParamByName("COD_EMPR").SetAsSmallInt(company);
    return !c.Query(statement, p).rows.empty();
}

// Reads the request by position: 0 session value, 1 user, 2 secret, 4 company, 5 program, 6 the
// address used when the caller gives none. It reserves a place in the throttle, verifies the
// secret, lists the companies, builds the answer and stores the session. Library failures raised
// after the reservation come back as a failed result, not as an exception.
Service::LoginResult Service::Login(const Variant& request, const std::string& address,
                                    const std::string& launchPermissions) {
    LoginResult result;
    // Clears the token, so a failed result carries none even when the failure comes after one was
    // made.
    auto fail = [&](const std::string& why) {
        result.code = kLoginFailed;
        result.error = why;
        result.token.clear();
        return result;
    };
    const std::vector<Variant> r = elements(request);
    if (r.size() < 8) return fail("Solicitud de inicio de sesión inválida");
    const std::string sessionValue = rtl::Trim(rtl::VarToStr(r[0]));
    const std::string userCode = rtl::Trim(rtl::VarToStr(r[1]));
    const std::string secret = rtl::VarToStr(r[2]);
    int company = 0;
    try {
        // Checked before a place is reserved, so a malformed company code does not count as a
        // login attempt.
        company = companyCode(r[4]);
    } catch (const rtl::Exception& e) {
        return fail(e.Message());
    }
    const std::string from = address.empty() ? rtl::Trim(rtl::VarToStr(r[6])) : address;
    // The query compares user codes without regard to case, so the count must as well; otherwise
    // "ana" and "ANA" would each have their own limit.
    const std::string who = upper(userCode);
    const auto attempted = LoginThrottle::Clock::now();
    // The attempt is counted before its secret is checked; whatever ends it gives its place back
    // unless it failed.
    if (!throttle_.Reserve(who, from, attempted)) return fail(kTooManyLogins);
    // Gives the place back on every way out that has no verdict, exceptions included. open is
    // cleared just before Failed or Succeeded, which release the place themselves, so it is not
    // given back twice.
    struct Place {
        LoginThrottle& throttle;
        const std::string &who, &from;
        bool open = true;
        ~Place() {
            if (open) throttle.Abandoned(who, from);
        }
    } place{throttle_, who, from};

    // Declared outside the try block so that the handler at the end can still ask the connection
    // whether it was lost.
    Connection lease;
    try {
        const std::string findUser =
            "SELECT COD_USUA, HAS_CLAV, TIP_USUA, PER_USUA, IND_BLOQ, MEN_BLOQ FROM GN_USUAR"
            " WHERE UPPER(COD_USUA) = UPPER(:COD_USUA)";
        data::DataPacket users;
        // An empty user code skips the query, leaves the result without rows and goes on to the
        // check against the decoy.
        if (!userCode.empty()) {
            lease = connection();
            data::TParams p = paramsOf(findUser);
            p.ParamByName("COD_USUA").SetAsString(userCode);
            users = runQuery(*lease, findUser, p);
            // Returns the connection to the pool before the slow hash, so that logins being
            // verified do not keep other calls waiting for one.
            lease = Connection();
        }
        // One verification on every path, holding no connection: the user's hash, or the decoy.
        const bool known = users.rows.size() == 1 && !secret.empty();
        const std::string storedHash = known ? rtl::VarToStr(users.rows[0][1]) : decoyHash();
        const bool matches = VerifySecret(storedHash, secret);
        // An unknown user, an empty secret and a wrong secret end here with the same message and
        // are counted as the same failure.
        if (!known || !matches) {
            place.open = false;
            throttle_.Failed(who, from, attempted);
            return fail(kBadLogin);
        }
        place.open = false;
        // Recorded as soon as the secret is right, so a blocked user with the right secret does
        // not collect failures.
        throttle_.Succeeded(who, from);

        const std::vector<Variant>& u = users.rows[0];
        const std::string code = rtl::Trim(rtl::VarToStr(u[0]));
        const std::string typeText = rtl::Trim(rtl::VarToStr(u[2]));
        const char type = typeText.empty() ? 0 : typeText[0];
        const std::string flags = rtl::Trim(rtl::VarToStr(u[3]));
        const bool blocked = upper(rtl::VarToStr(u[4])) == "S";
        const std::string blockMessage = rtl::Trim(rtl::VarToStr(u[5]));

        lease = connection();
        sql::TConnection& c = *lease;
        // The companies the user may use: every company for an administrator.
        std::string listCompanies;
        data::TParams cp;
        if (type == 'A') {
            listCompanies = "SELECT COD_EMPR, NOM_EMPR FROM GN_EMPRE ORDER BY COD_EMPR";
        } else {
            listCompanies =
                "SELECT E.COD_EMPR, E.NOM_EMPR FROM GN_UEMPR U, GN_EMPRE E WHERE E.COD_EMPR = U.COD_EMPR"
                " AND UPPER(U.COD_USUA) = UPPER(:COD_USUA) ORDER BY E.COD_EMPR";
            cp = paramsOf(listCompanies);
            cp.ParamByName("COD_USUA").SetAsString(code);
        }
        rtl::TStringList codes, names;
        // Stays 0 when the requested company is not in the user's list. The login still succeeds,
        // and the session has no company until AsignaEmpresa sets one.
        int sessionCompany = 0;
        for (const auto& row : runQuery(c, listCompanies, cp).rows) {
            codes.Add(rtl::IntToStr(row[0].AsInt64()));
            names.Add(rtl::Trim(rtl::VarToStr(row[1])));
            if (row[0].AsInteger() == company) sessionCompany = company;
        }

        // The permission string keeps the layout of the host's text: its company part when it names
        // the requested company (a code with leading zeros stays as written), then the server's own
        // user type and flags.
        std::string companyText = launchCompanyText(launchPermissions);
        // With company 7, a launch text "007C..." keeps "007"; with company 12 the same text is
        // ignored and "12" is used.
        if (companyText.empty() || rtl::StrToInt(companyText) != company) companyText = rtl::IntToStr(company);
        const std::string permission = companyText + typeText + flags;
        // A blocked user gets an empty token and no stored session; the answer still carries the
        // block message and the blocked mark.
        const std::string token = blocked ? std::string() : newToken();

        // The bounds are inclusive, so the array has 16 elements. The client reads them by
        // position.
        Variant a = Variant::CreateArray(0, 15);
        {
            // connect writes these three under the same mutex, possibly on another thread.
            std::lock_guard lock(describeMutex_);
            a[0] = Variant(engine_);
            a[1] = Variant(databaseName_);
            a[2] = Variant(serverName_);
        }
        a[3] = Variant(blocked ? blockMessage : std::string());
        a[4] = Variant(blocked);
        a[5] = Variant(false);
        a[6] = Variant(codes.Count() > 0);
        a[7] = Variant(codes.CommaText());
        a[8] = Variant(names.CommaText());
        a[9] = Variant(std::string(kServerVersion));
        a[10] = Variant(shortDate(rtl::Now()));
        a[11] = Variant(permission);
        // Seven hex digits are 28 bits, at most 268435455, so the number fits a positive int.
        // Without a token it is 0.
        a[12] = Variant(token.empty() ? 0 : static_cast<int>(std::stoul(token.substr(0, 7), nullptr, 16)));
        a[13] = Variant(std::string("dd/mm/yyyy"));
        a[14] = Variant(static_cast<int16_t>(1));
        a[15] = Variant(false);

        const rtl::TDateTime when = now();
        if (!blocked && store_ == SessionStore::Process) {
            std::lock_guard lock(mutex_);
            // Each login clears out the sessions that have ended, so the ones nobody uses again do
            // not pile up in the map.
            std::erase_if(kept_, [&](const auto& k) { return k.second.ends <= when; });
            Kept k;
            k.info.user = code;
            k.info.type = type;
            k.info.permission = permission;
            k.info.company = sessionCompany;
            k.info.programAllowed = programAllowed(type, flags);
            k.info.program = rtl::Trim(rtl::VarToStr(r[5])).substr(0, 8);
            k.starts = when;
            k.ends = endAfterUse(when, when);
            kept_[SessionDigest(token)] = k;
        } else if (!blocked) {
            const std::string purge = std::string("DELETE FROM ") + kSessionsTable + " WHERE FEC_VENC <= :NOW";
            data::TParams pp = paramsOf(purge);
            pp.ParamByName("NOW").SetAsDateTime(when);
            const std::string insert =
                std::string("INSERT INTO ") + kSessionsTable +
                " (HAS_SESI, COD_USUA, TIP_USUA, PER_SESI, COD_EMPR, IND_PERM, COD_PROG, FEC_CREA, FEC_VENC)"
                " VALUES (:HAS_SESI, :COD_USUA, :TIP_USUA, :PER_SESI, :COD_EMPR, :IND_PERM, :COD_PROG, "
                ":FEC_CREA, :FEC_VENC)";
            data::TParams ip = paramsOf(insert);
            ip.ParamByName("HAS_SESI").SetAsString(SessionDigest(token));
            ip.ParamByName("COD_USUA").SetAsString(code);
            ip.ParamByName("TIP_USUA").SetAsString(typeText);
            // PER_SESI holds 40 characters, so a longer permission string is cut here. The answer
            // to the client carries it whole.
            ip.ParamByName("PER_SESI").SetAsString(permission.substr(0, 40));
            if (sessionCompany != 0) {
                ip.ParamByName("COD_EMPR").SetAsSmallInt(sessionCompany);
            } else {
                // A cleared parameter has no value to take a type from, so the type is set first
                // and the NULL is sent as a SMALLINT.
                ip.ParamByName("COD_EMPR").SetDataType(data::TFieldType::SmallInt);
                ip.ParamByName("COD_EMPR").Clear();
            }
            ip.ParamByName("IND_PERM").SetAsString(programAllowed(type, flags) ? "S" : "N");
            ip.ParamByName("COD_PROG").SetAsString(rtl::Trim(rtl::VarToStr(r[5])).substr(0, 8));
            ip.ParamByName("FEC_CREA").SetAsDateTime(when);
            ip.ParamByName("FEC_VENC").SetAsDateTime(endAfterUse(when, when));
            // The ended sessions go with the new one's insert, in one write.
            executeWrites(c, {{purge, pp}, {insert, ip}});
        }
        result.answer = a;
        result.token = token;
        // The login succeeds in both cases; the code tells the client whether its request carried
        // a session value.
        result.code = sessionValue.empty() ? kLoginNoSession : kLoginOk;
        return result;
    } catch (const rtl::Exception& e) {
        // The lease is empty between its two uses and when no connection could be had; failureText
        // then returns the plain message.
        return fail(failureText(e, lease ? &*lease : nullptr));
    }
}

template <typename Failure, typename Body>
auto Service::serve(const std::string& token, std::string* user, Body&& body) {
    // Looks the session up and runs the body on the same lease. The refusal is thrown inside
    // withConnection, which raises it again as Failure with the same text. The user is filled in
    // once the session is found, so the caller knows it even when the body fails.
    return withConnection<Failure>([&](sql::TConnection& c) {
        std::string why;
        std::optional<Found> s = session(c, token, why, user);
        if (!s) throw Failure(why);
        return body(*s, c);
    });
}

namespace {

// A method that answers 1 and the failure's text in its error argument, 0 when it succeeded.
template <typename Body> int answered(Variant& errorText, Body&& body) {
    // Cleared first, so that a success leaves an empty text and not an earlier error.
    errorText = Variant(std::string());
    try {
        body();
        return 0;
    } catch (const rtl::Exception& e) {
        errorText = Variant(e.Message());
        return 1;
    }
}

// Company 0 stands for none and is written as a typed NULL.
template <typename Param> void setCompany(Param&& param, int company) {
    if (company != 0) {
        param.SetAsSmallInt(company);
    } else {
        param.SetDataType(data::TFieldType::SmallInt);
        param.Clear();
    }
}

} // namespace

void Service::AsignaEmpresa(const std::string& token, const Variant& company, std::string* user) {
    // The client may send the code alone or inside an array. The first element is taken at the
    // array's own lower bound, which need not be 0.
    const Variant value =
        company.IsArray() ? (company.ArrayCount() > 0 ? company[company.LowBound()] : Variant()) : company;
    serve<rtl::EOleException>(token, user, [&](const Found& s, sql::TConnection& c) {
        // Released before the change, since the held copy carries the old company and a query
        // could still run with it. If a check below refuses the new company, the cost is one more
        // lookup.
        release(s.digest); // its company changes
        const int code = companyCode(value);
        if (!companyAllowed(c, s.info, code))
            throw rtl::EOleException("El usuario " + s.info.user + " no tiene acceso a la empresa " +
                                     rtl::IntToStr(code));
        if (store_ == SessionStore::Process) {
            std::lock_guard lock(mutex_);
            kept_[s.digest].info.company = code;
            return;
        }
        const std::string update =
            std::string("UPDATE ") + kSessionsTable + " SET COD_EMPR = :COD_EMPR WHERE HAS_SESI = :HAS_SESI";
        data::TParams p = paramsOf(update);
        p.ParamByName("COD_EMPR").SetAsSmallInt(code);
        p.ParamByName("HAS_SESI").SetAsString(s.digest);
        executeWrite(c, update, p);
    });
}

void Service::ActualizarSalidas(const std::string& token, const Variant& programCode, std::string* user) {
    serve<rtl::EOleException>(token, user, [&](const Found& s, sql::TConnection& c) {
        std::string program = rtl::Trim(rtl::VarToStr(programCode));
        // A blank code means the program named at login. More than 8 characters are refused
        // because COD_PROG is CHAR(8).
        if (program.empty()) program = s.info.program;
        if (program.empty() || program.size() > 8)
            throw rtl::EOleException("Código de programa inválido: \"" + program + "\"");
        const std::string insert = "INSERT INTO GN_SALPR (COD_USUA, COD_PROG, COD_EMPR, FEC_SALI)"
                                   " VALUES (:COD_USUA, :COD_PROG, :COD_EMPR, :FEC_SALI)";
        data::TParams p = paramsOf(insert);
        p.ParamByName("COD_USUA").SetAsString(s.info.user);
        p.ParamByName("COD_PROG").SetAsString(program);
        setCompany(p.ParamByName("COD_EMPR"), s.info.company);
        p.ParamByName("FEC_SALI").SetAsDateTime(rtl::Now());
        executeWrite(c, insert, p);
    });
}

// Returns 0 with the number of deleted rows in answer, or 1 with the reason in errorText; answer
// is not touched on failure.
int Service::EjecutarSQL(const std::string& token, const Variant& request, Variant& answer,
                         Variant& errorText, std::string* user) {
    return answered(errorText, [&] {
        serve<rtl::EOleException>(token, user, [&](const Found& s, sql::TConnection& c) {
            const std::vector<Variant> r = elements(request);
            if (r.empty())
                throw rtl::EOleException(
                    "Solicitud inválida: se esperaba la sentencia y los valores de sus parámetros");
            const std::string asked = NormalizeBlanks(rtl::VarToStr(r[0]));
            const std::string* statement = nullptr;
            // Both sides are normalised, so different spacing still matches, but letter case must
            // agree. The pointer refers to the static list, so the server's own text is executed
            // and it stays valid after the loop.
            for (const std::string& st : CleanUpStatements())
                if (NormalizeBlanks(st) == asked) statement = &st;
            if (!statement) throw rtl::EOleException("Sentencia no permitida en el servidor de aplicaciones");

            data::TParams p = paramsOf(*statement);
            // Element 0 of the request is the statement itself, so one with 4 parameters needs an
            // array of 5 elements.
            if (static_cast<size_t>(p.Count()) != r.size() - 1)
                throw rtl::EOleException("La sentencia tiene " + std::to_string(p.Count()) +
                                         " parámetros y se recibieron " + std::to_string(r.size() - 1) +
                                         " valores");
            for (int i = 0; i < p.Count(); ++i)
                p[i].SetValue(r[static_cast<size_t>(i) + 1]);

            // Only the session's own records: its user, in a company the user may use.
            int company = 0;
            try {
                // Read from the bound parameters, not from the request, so the values checked are
                // the ones that will be executed.
                company = p.ParamByName("PSM_COD_EMPR").AsInteger();
            } catch (const rtl::Exception&) {
                throw rtl::EOleException("Código de empresa inválido: " +
                                         rtl::VarToStr(p.ParamByName("PSM_COD_EMPR").Value()));
            }
            // The range is tested first because companyAllowed binds the code as a 16-bit value.
            if (company < -32768 || company > 32767 || !companyAllowed(c, s.info, company))
                throw rtl::EOleException("El usuario " + s.info.user + " no tiene acceso a la empresa " +
                                         rtl::IntToStr(company));
            if (upper(p.ParamByName("PST_COD_USUA").AsString()) != upper(s.info.user))
                throw rtl::EOleException("Solo se pueden borrar los registros del usuario de la sesión");
            answer = Variant(executeWrite(c, *statement, p));
        });
    });
}

// Takes 1 to 4 codes, from the country down to the locality, and returns one name per code in the
// same order. The result is 0 or 1, as in EjecutarSQL.
int Service::DiviPol(const std::string& token, const Variant& codes, Variant& names, Variant& errorText,
                     std::string* user) {
    return answered(errorText, [&] {
        const std::vector<Variant> in = elements(codes);
        serve<rtl::EOleException>(token, user, [&](const Found&, sql::TConnection& c) {
            if (in.empty() || in.size() > 4)
                throw rtl::EOleException(
                    "Se esperaban de 1 a 4 códigos: país, departamento, municipio y localidad");
            std::vector<int> code;
            for (const Variant& v : in) {
                try {
                    const int n = v.IsEmptyOrNull() ? 0 : v.AsInteger();
                    // Caught by the handler just below, so a code out of range and one that is no
                    // number give the same message.
                    if (n < -32768 || n > 32767) throw rtl::EConvertError("fuera de rango");
                    code.push_back(n);
                } catch (const rtl::Exception&) {
                    throw rtl::EOleException("Código de división política inválido: " + rtl::VarToStr(v));
                }
            }
            // One statement per level; a row with a zero code at its own level never matches.
            static const char* const statements[] = {
                "SELECT NOM_PAIS FROM GN_PAISE WHERE COD_PAIS = :P0 AND COD_PAIS > 0",
                "SELECT NOM_MPIO FROM GN_DIVIP WHERE COD_PAIS = :P0 AND COD_DPTO = :P1 AND COD_MPIO = 0 AND "
                "COD_DPTO > 0",
                "SELECT NOM_MPIO FROM GN_DIVIP WHERE COD_PAIS = :P0 AND COD_DPTO = :P1 AND COD_MPIO = :P2 "
                "AND "
                "COD_LOCA = 0 AND COD_MPIO > 0",
                "SELECT NOM_MPIO FROM GN_DIVIP WHERE COD_PAIS = :P0 AND COD_DPTO = :P1 AND COD_MPIO = :P2"
                " AND COD_LOCA = :P3 AND COD_LOCA > 0",
            };
            std::vector<Variant> out;
            // Each level is asked with its own code and all those above it. The codes {1, 5, 2}
            // run three queries: country 1, department 5 of it, then municipality 2 of that
            // department. Rows with 0 below their own level carry the name.
            for (size_t level = 0; level < code.size(); ++level) {
                // A locality of code 0 (or none) has no name rather than a missing one.
                if (level == 3 && code[3] == 0) {
                    out.emplace_back(std::string());
                    continue;
                }
                data::TParams p = paramsOf(statements[level]);
                // The statement of a level has the parameters P0 to P<level>, so no others are
                // bound.
                for (size_t k = 0; k <= level; ++k)
                    p.ParamByName("P" + std::to_string(k)).SetAsSmallInt(code[k]);
                const data::DataPacket rows = runQuery(c, statements[level], p);
                // A code without a row gives this text in its place, and the call still succeeds.
                out.emplace_back(rows.rows.empty() ? std::string("NO EXISTE")
                                                   : rtl::Trim(rtl::VarToStr(rows.rows[0][0])));
            }
            names = Variant::ArrayOf(std::move(out));
        });
    });
}

// Returns a copy, so the caller can use it without the lock while another thread releases the
// entry.
std::optional<Service::Found> Service::heldSession(const std::string& digest, rtl::TDateTime when) {
    std::lock_guard lock(heldMutex_);
    auto it = held_.find(digest);
    if (it == held_.end()) return std::nullopt;
    // The age is measured twice. The steady clock gives the real time elapsed, and the session
    // clock shows whether the dates moved meanwhile; a negative difference means it went back.
    // Days times 24 * 3600 are seconds.
    const double age = std::chrono::duration<double>(std::chrono::steady_clock::now() - it->second.at).count();
    const double sessionAge = (when - it->second.when) * 24 * 3600;
    if (age > kHeldSeconds || sessionAge < 0 || sessionAge > kHeldSeconds) {
        held_.erase(it);
        return std::nullopt;
    }
    return it->second.found;
}

// Sweeps out the stale entries on each insertion, so the map keeps to recently used sessions
// without a timer. An entry with the same digest is replaced and its time starts again.
void Service::hold(const Found& found, rtl::TDateTime when) {
    std::lock_guard lock(heldMutex_);
    const auto at = std::chrono::steady_clock::now();
    for (auto it = held_.begin(); it != held_.end();) // the ones past their time go
        it = std::chrono::duration<double>(at - it->second.at).count() > kHeldSeconds ? held_.erase(it)
                                                                                      : std::next(it);
    held_[found.digest] = Held{found, at, when};
}

// Harmless when the digest is not held, so callers need not ask first.
void Service::release(const std::string& digest) {
    std::lock_guard lock(heldMutex_);
    held_.erase(digest);
}

template <typename Run>
auto Service::provider(const std::string& token, const runtime::ProviderRequest& request, std::string* user,
                       Run&& run) {
    const std::string name = upper(request.provider);
    // A provider that runs the client's statement, for a session found a moment ago: the database
    // checks the session in the statement's own round trip.
    const bool clientStatement = name.rfind("DTSP", 0) == 0 && name != "DTSPGNDLOGE" && name != "DTSPGNUEMPR";
    // Holding needs the sessions in the PostgreSQL database, where the statement and the session
    // check can travel together. With any other store each call looks the session up first.
    const bool holding = clientStatement && store_ == SessionStore::Database &&
                         rtl::SameText(rtl::Trim(settings_.engine), "PG") && wellFormedToken(token);
    rtl::TDateTime when = 0;
    if (holding) {
        {
            // Read once and used for the age test, for the check inside the statement and for the
            // new held entry, so that all three agree on the moment.
            std::lock_guard lock(mutex_);
            when = now();
        }
        const std::string digest = SessionDigest(token);
        if (std::optional<Found> held = heldSession(digest, when)) {
            try {
                // The program's permission is not tested again, because a session is held only
                // after passing that test below. The date text asks the reader to check the
                // session at that moment.
                auto rows = run(*held, providerCall(*held, name, request), data::IsoDateTimeText(when));
                if (user) *user = held->info.user;
                return rows;
            } catch (const rtl::EDatabaseError& e) {
                // Any other error belongs to the statement and goes to the caller. If the session
                // is no longer in force, the copy is dropped and the full lookup below finds it
                // anew or gives the exact reason.
                if (e.Message() != kSessionNotInForce) {
                    if (user) *user = held->info.user;
                    throw;
                }
                release(digest);
            }
        }
    }
    // The session and the program's permission; then the statement, on the reader, outside the
    // server's connection.
    const Found s = serve<rtl::EDatabaseError>(token, user, [&](const Found& found, sql::TConnection& c) {
        // Tested before the reader is connected, so a user without permission starts no query.
        if (!found.info.programAllowed) throw rtl::EDatabaseError(kNoProgramPermission);
        if (!reader_.Connected()) reader_.Connect(c);
        return found;
    });
    if (holding) hold(s, when);
    // The empty date tells the reader that no session check is needed, since the lookup above has
    // just made it.
    return run(s, providerCall(s, name, request), std::string());
}

data::DataPacket Service::ProviderData(const std::string& token, const runtime::ProviderRequest& request,
                                       std::string* user, const CallerGone& gone) {
    // Returns the rows as one packet. ProviderStream takes the same path but hands them to the
    // receiver and returns the field definitions.
    return provider(token, request, user, [&](const Found& s, const ProviderCall& c, const std::string& validAt) {
        return reader_.Query(s.digest, s.info.company, c.statement, c.params, validAt, gone);
    });
}

std::vector<data::FieldDef> Service::ProviderStream(const std::string& token, const runtime::ProviderRequest& request,
                                                    sql::RowReceiver& receiver, std::string* user,
                                                    const CallerGone& gone) {
    return provider(token, request, user, [&](const Found& s, const ProviderCall& c, const std::string& validAt) {
        return reader_.Stream(s.digest, s.info.company, c.statement, c.params, receiver, validAt, gone);
    });
}

// Chooses the statement and binds its parameters without running anything. The name arrives
// trimmed and in upper case. DTSPGNDLOGE and DTSPGNUEMPR also start with DTSP, so they must be
// tested before the general prefix, or they would be treated as carrying a statement of the
// client's.
Service::ProviderCall Service::providerCall(const Found& s, const std::string& name,
                                            const runtime::ProviderRequest& request) {
    // The session's company stands in for a company parameter that the client left unset.
    auto companyParam = [&](const std::string& param) {
        const Variant v = requestValue(request, param);
        return v.IsEmptyOrNull() ? s.info.company : v.AsInteger();
    };
    auto run = [&](const std::string& statement, const data::TParams& params) {
        return ProviderCall{statement, params};
    };

    if (name == "DTSGNEMPRE") {
        const std::string st =
            "SELECT COD_EMPR, INI_EMPR, NOM_EMPR, BMP_REPO, NIT_EMPR, PAI_EMPR FROM GN_EMPRE"
            " WHERE COD_EMPR = :PSM_COD_EMPR";
        data::TParams p = paramsOf(st);
        p.ParamByName("PSM_COD_EMPR").SetAsSmallInt(companyParam("PSM_COD_EMPR"));
        return run(st, p);
    }
    if (name == "DTSPGNDLOGE") {
        std::string st =
            "SELECT COD_EMPR, RMT_LOGP, COD_USUA, COD_PROG, FEC_PROC, RMT_ERRO, TXT_ERRO FROM GN_DLOGE"
            " WHERE COD_EMPR = :PSM_COD_EMPR AND RMT_LOGP = :PIN_RMT_LOGP";
        const Variant program = requestValue(request, "PST_COD_PROG");
        // A blank program means the log of every program. The condition and its parameter are
        // added together, because binding a name that the statement lacks would not work.
        const bool byProgram = !rtl::Trim(rtl::VarToStr(program)).empty();
        if (byProgram) st += " AND UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(:PST_COD_PROG))";
        st += " ORDER BY RMT_ERRO";
        data::TParams p = paramsOf(st);
        p.ParamByName("PSM_COD_EMPR").SetAsSmallInt(companyParam("PSM_COD_EMPR"));
        const Variant logSession = requestValue(request, "PIN_RMT_LOGP");
        // Without a log number the query asks for log 0 instead of failing.
        p.ParamByName("PIN_RMT_LOGP").SetAsInteger(logSession.IsEmptyOrNull() ? 0 : logSession.AsInteger());
        if (byProgram) p.ParamByName("PST_COD_PROG").SetAsString(rtl::VarToStr(program));
        return run(st, p);
    }
    if (name == "DTSPGNUEMPR") {
        const std::string st =
            "SELECT COD_USUA, COD_EMPR FROM GN_UEMPR WHERE UPPER(COD_USUA) = UPPER(:P_COD_USUA)"
            " ORDER BY COD_EMPR";
        data::TParams p = paramsOf(st);
        const Variant user = requestValue(request, "P_COD_USUA");
        // Without a user in the request, the companies listed are those of the session's own user.
        p.ParamByName("P_COD_USUA").SetAsString(user.IsEmptyOrNull() ? s.info.user : rtl::VarToStr(user));
        return run(st, p);
    }
    if (name.rfind("DTSP", 0) == 0) {
        if (rtl::Trim(request.commandText).empty())
            throw rtl::EDatabaseError("El proveedor " + request.provider + " no recibió ninguna sentencia");
        // The text is checked but not rewritten: the client's statement goes on as sent, with the
        // request's own parameters.
        if (!IsSingleQuery(request.commandText))
            throw rtl::EDatabaseError("El proveedor " + request.provider +
                                      " solo ejecuta consultas (una sentencia SELECT o WITH)");
        return run(request.commandText, request.ToParams());
    }
    // Reached by names that match no provider above, whatever the request carries.
    throw rtl::EDatabaseError("El proveedor " + request.provider +
                              " no existe en el servidor de aplicaciones");
}

} // namespace server
