#pragma once
// The options of `tolvex run`, read by the command and handed to the session library, which holds
// the forms, the screen and the program's loading (so that the other commands load none of them).
#include <string>

namespace host {

struct RunOptions {
    std::string program;
    std::string protocol = "LOCAL";
    std::string login1;
    std::string server = "localhost";
    bool serverGiven = false; // --server was given: a network server at HOST:PORT
    std::string user;
    std::string permissions;
    std::string filter;
    std::string version;
    std::string script;
    std::string out = "./tolvex-out";
    std::string passwordFile;
    std::string handover;
    std::string settings;
    std::string serverCa;
    bool screen = false;
    bool noScreen = false;
    std::string screenshots;
};

// The exit status of `tolvex run` (listed in its --help and in the README).
enum RunStatus {
    kSessionOk = 0,    // the session ended without an error
    kScriptFailed = 1, // a script action failed, or the program could not be closed
    kNotStarted = 2,   // the session could not start: options, secret, settings, database, program
    kErrorShown = 3,   // the program showed an error or refused the session (login, company, command,
                       // date, a locked database, write); after one while it opens no action runs
};

// The session library's entry: runs the session with the secret already read, and wipes the secret
// once the program has its copy. Returns a RunStatus.
using RunSessionFunc = int (*)(const RunOptions& options, std::string& secret);
inline constexpr const char* kRunSessionEntry = "TolvexRunSession";

} // namespace host
