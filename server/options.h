#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "server/api.h"

namespace server {

/// How starfloe-server was asked to run.
struct ServerOptions {
    std::string host = "127.0.0.1";
    uint16_t port = 8080;
    std::string dataDir;
    /// Whether the data folder is ours to create: it was given, or the store defaults into it.
    bool createDataDir = true;
    std::string db;  ///< a SQLite path or a PostgreSQL connection string
    int threads = 1;
    ApiLimits limits;
    std::chrono::seconds idleTimeout{30};
};

/// A moderator's command: "admin rename ID NEWNAME" or "admin remove ID".
struct AdminCommand {
    enum class Action { Rename, Remove };
    Action action = Action::Rename;
    int32_t id = 0;
    std::string newName;  ///< as typed; the store's name rules decide
};

struct ParsedOptions {
    enum class Outcome { Run, Admin, Help, Error };
    Outcome outcome = Outcome::Run;
    ServerOptions options;  ///< complete when Run; its data folder and store when Admin
    AdminCommand admin;     ///< when Admin
    std::string message;    ///< the usage for Help; one line saying what is wrong for Error
};

/// Reads an environment variable; nullptr when unset.
using EnvLookup = std::function<const char*(const char*)>;

/// The command line of starfloe-server: options, then for a moderator's command "admin" and its
/// words (everything after "admin" is the command's, so a new name may start with "--"). The
/// defaults of the data folder come from `env`
/// (XDG_DATA_HOME, HOME); the default thread count is `hardwareThreads` (0 when unknown).
ParsedOptions ParseOptions(int argc, const char* const* argv, const EnvLookup& env,
                           unsigned hardwareThreads);

/// As above, with the process's environment and this machine's threads.
ParsedOptions ParseOptions(int argc, const char* const* argv);

/// What --help prints.
std::string Usage();

}  // namespace server
