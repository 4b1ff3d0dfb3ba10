/*
 * Turns the command line and two environment variables into a ParsedOptions, reporting bad input
 * as a result with a one-line message instead of throwing. One pass over the arguments checks each
 * value before storing it, and the first problem ends the parsing. The word "admin" ends that pass
 * too and hands the remaining words to their own parser. The data folder and the store are settled
 * only afterwards, because their defaults depend on which flags were given.
 */
#include "server/options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

namespace server {

namespace {

// Bounds both the default and --threads. The usage and the error message spell the number out, so
// they must change with it.
constexpr int kMaxThreads = 1024;

// Plain decimal digits only: no sign, no blanks, no hex, nothing after.
std::optional<long long> ParseWhole(std::string_view text, long long low, long long high) {
    // Eighteen digits stay below 10^18 and fit a long long, so the conversion cannot overflow and
    // its error code needs no look. Leading zeros count towards the length.
    if (text.empty() || text.size() > 18) return std::nullopt;
    // from_chars alone would accept a leading minus and stop quietly at the first foreign
    // character, reading "80x" as 80.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    long long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value < low || value > high) return std::nullopt;
    return value;
}

// Digits with an optional fraction ("20", "0.5"); no exponent, no "inf".
std::optional<double> ParseRate(std::string_view text, double high) {
    // Without a dot, find gives npos and the whole part is the entire text. A dot needs digits on
    // both sides, so ".5" and "5." are refused, and so is "1.2.3", whose fraction would be "2.3".
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    auto digits = [](std::string_view part) {
        return !part.empty() && part.size() <= 18 &&
               std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(whole) || (dot != std::string_view::npos && !digits(fraction))) {
        return std::nullopt;
    }
    double value = 0;
    // This from_chars would also take exponents, "inf" and a minus sign; the digit check has ruled
    // them out, which is why only the upper bound is tested. It ignores the locale, so the
    // separator is a dot everywhere.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > high) return std::nullopt;
    return value;
}

// "HOST:PORT", the host of an IPv6 address in brackets ("[::1]:8080").
bool ParseListen(std::string_view text, ServerOptions& options) {
    // The last colon is the separator: "[::1]:8080" splits into "[::1]" and "8080".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return false;
    std::string_view host = text.substr(0, colon);
    // The size test keeps front and back off an empty host, as in ":8080". "[]" gets through here,
    // becomes empty and is refused below.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string_view::npos) {
        return false;  // an IPv6 address needs its brackets
    }
    const auto port = ParseWhole(text.substr(colon + 1), 0, 65535);
    // Both parts are checked before either is stored, so a refused text leaves the options as they
    // were.
    if (host.empty() || !port) return false;
    options.host = std::string(host);
    options.port = static_cast<uint16_t>(*port);
    return true;
}

// Starts from a fresh ParsedOptions, so an error carries default options, not those read before
// it.
ParsedOptions Failure(std::string message) {
    ParsedOptions parsed;
    parsed.outcome = ParsedOptions::Outcome::Error;
    parsed.message = std::move(message);
    return parsed;
}

// Makes a variable that is set but empty count as unset.
const char* NonEmpty(const char* value) {
    return value && *value ? value : nullptr;
}

/// The words after "admin"; Admin, or Error saying what is wrong.
ParsedOptions ParseAdmin(int argc, const char* const* argv, int first) {
    std::vector<std::string_view> words;
    for (int i = first; i < argc; ++i) words.emplace_back(argv[i] ? argv[i] : "");
    ParsedOptions parsed;
    // Help is recognised only as the first word. In "admin rename 5 --help" the last word is the
    // new name.
    if (!words.empty() && (words[0] == "--help" || words[0] == "-h")) {
        parsed.outcome = ParsedOptions::Outcome::Help;
        parsed.message = Usage();
        return parsed;
    }
    if (words.empty()) return Failure("admin needs a command: rename ID NEWNAME, or remove ID");
    AdminCommand& command = parsed.admin;
    // Counts the command word itself, so "rename ID NEWNAME" is 3 and "remove ID" is 2.
    size_t wanted = 0;
    if (words[0] == "rename") {
        command.action = AdminCommand::Action::Rename;
        wanted = 3;
    } else if (words[0] == "remove") {
        command.action = AdminCommand::Action::Remove;
        wanted = 2;
    } else {
        return Failure("unknown admin command '" + std::string(words[0]) +
                       "' (rename ID NEWNAME, or remove ID)");
    }
    const std::string usage =
        wanted == 3 ? "admin rename takes ID NEWNAME" : "admin remove takes ID";
    if (words.size() != wanted) {
        // Options after the command are its words: say where they belong.
        const bool option = words.size() > wanted && words[wanted].starts_with("--");
        return Failure(usage + (option ? "; options go before admin" : ""));
    }
    // The upper bound is that of int32_t, so the cast below keeps the value. An ID of 0 is
    // refused.
    const auto id = ParseWhole(words[1], 1, std::numeric_limits<int32_t>::max());
    if (!id) {
        return Failure(usage + ": ID is a player's id from 1 to 2147483647, not '" +
                       std::string(words[1]) + "'");
    }
    command.id = static_cast<int32_t>(*id);
    if (wanted == 3) command.newName = std::string(words[2]);
    parsed.outcome = ParsedOptions::Outcome::Admin;
    return parsed;
}

}  // namespace

// The ranges and defaults are plain text here; a change to a check in ParseOptions or to a default
// must be repeated by hand.
std::string Usage() {
    return "Usage: starfloe-server [options]\n"
           "       starfloe-server [--data-dir DIR] [--db DB] admin rename ID NEWNAME\n"
           "       starfloe-server [--data-dir DIR] [--db DB] admin remove ID\n"
           "\n"
           "The Starfloe game server: players, user names and the leaderboard over HTTP.\n"
           "\n"
           "Options:\n"
           "  --listen HOST:PORT      address to serve on (default 127.0.0.1:8080; port 0 takes\n"
           "                          a free port; an IPv6 host in brackets, [::1]:8080)\n"
           "  --data-dir DIR          data folder, created if missing (default\n"
           "                          $XDG_DATA_HOME/starfloe-server, else\n"
           "                          ~/.local/share/starfloe-server)\n"
           "  --db DB                 a SQLite file, or a PostgreSQL connection string\n"
           "                          (postgresql://... or \"host=... dbname=...\");\n"
           "                          default DIR/starfloe.db\n"
           "  --threads N             threads serving requests, 1 to 1024 (default: one and a\n"
           "                          half per hardware thread)\n"
           "  --max-score N           the highest best distance accepted (default 1000000)\n"
           "  --leaderboard-size N    entries in the leaderboard, 1 to 10000 (default 100)\n"
           "  --rate N                requests per second per client, 0 for no limit\n"
           "                          (default 20)\n"
           "  --burst N               requests a client may send at once, 1 or more\n"
           "                          (default 40)\n"
           "  --idle-timeout SECONDS  closes a kept-alive connection idle this long, 1 to 3600\n"
           "                          (default 30)\n"
           "  --help                  shows this and exits\n"
           "\n"
           "Once it serves, it prints \"Listening on http://HOST:PORT\". SIGTERM or SIGINT\n"
           "finishes the requests under way and exits.\n"
           "\n"
           "Moderation, on the store of --db or --data-dir (the options come first), also while\n"
           "servers run on it; the board changes at once:\n"
           "  admin rename ID NEWNAME gives player ID another name, under the rules of\n"
           "                          registration (1 to 24 characters, unique without case)\n"
           "  admin remove ID         removes player ID from the board and the game; their\n"
           "                          device may register again, and their name is free\n"
           "Each prints one line of what it changed. Exit code 0 when done, 1 when there is\n"
           "no such player or the name is refused, 2 on bad usage or a store that fails.\n";
}

// The default thread count uses whole-number arithmetic: 8 hardware threads give 12, 1 gives 1,
// and an unknown count of 0 is raised to 1.
ParsedOptions ParseOptions(int argc, const char* const* argv, const EnvLookup& env,
                           unsigned hardwareThreads) {
    ParsedOptions parsed;
    ServerOptions& options = parsed.options;
    // A request's thread waits on the database (a sync, a round trip), so more threads than
    // cores keep the cores busy; many more only add switching to every read.
    options.threads =
        static_cast<int>(std::clamp(hardwareThreads * 3 / 2, 1u, unsigned{kMaxThreads}));
    // Whether a flag was given is kept apart from its value, since creating the folder depends on
    // who chose it and not on what it is.
    bool dataDirGiven = false;
    bool dbGiven = false;
    // Holds the flags met so far, both to refuse repeats and to check which ones came before
    // "admin".
    std::set<std::string, std::less<>> seen;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        // Takes effect as soon as it is reached, so a mistake further along goes unreported, while
        // one before it has already ended the parsing.
        if (arg == "--help" || arg == "-h") {
            parsed.outcome = ParsedOptions::Outcome::Help;
            parsed.message = Usage();
            return parsed;
        }
        // Matches only where an option could stand; in "--db admin" the word is the value of --db.
        if (arg == "admin") {
            ParsedOptions admin = ParseAdmin(argc, argv, i + 1);
            if (admin.outcome != ParsedOptions::Outcome::Admin) return admin;
            // The set is sorted, so with several unsuitable flags the message names the first by
            // alphabet: "--threads 4 --burst 2 admin remove 7" complains about --burst.
            for (const std::string& flag : seen) {
                if (flag != "--data-dir" && flag != "--db") {
                    return Failure(flag + " is not for admin, which takes --data-dir and --db");
                }
            }
            // `options` refers into `parsed`. Its contents move into `admin` and come back with
            // the next assignment, so the reference stays good and the defaults below still land
            // in the result.
            admin.options = std::move(options);
            parsed = std::move(admin);
            break;
        }
        if (arg.substr(0, 2) != "--")
            return Failure("unexpected argument '" + std::string(arg) + "'");

        std::string_view flag = arg;
        std::optional<std::string_view> value;
        // Only the first '=' splits, so "--db=host=h dbname=d" keeps "host=h dbname=d" as its
        // value.
        if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
            flag = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        // A new option needs its name here and a branch below; a name without a branch would be
        // accepted and have no effect.
        static const std::set<std::string_view> kFlags = {
            "--listen",           "--data-dir", "--db",    "--threads",     "--max-score",
            "--leaderboard-size", "--rate",     "--burst", "--idle-timeout"};
        if (!kFlags.count(flag)) return Failure("unknown option '" + std::string(flag) + "'");
        // Both spellings, "--db=x" and "--db x", count as the same flag.
        if (!seen.insert(std::string(flag)).second) {
            return Failure(std::string(flag) + " is given more than once");
        }
        // A separate value is taken whatever it looks like: "--db --help" names a store called
        // "--help". "--db=" does have a value, an empty one, which its branch refuses.
        if (!value) {
            if (i + 1 >= argc || !argv[i + 1]) return Failure(std::string(flag) + " needs a value");
            value = argv[++i];
        }
        const std::string_view text = *value;
        // Captures `flag` and `text` by reference, so it is usable only within the current turn of
        // the loop.
        auto bad = [&](std::string_view expected) {
            return Failure(std::string(flag) + " takes " + std::string(expected) + ", not '" +
                           std::string(text) + "'");
        };

        if (flag == "--listen") {
            if (!ParseListen(text, options)) return bad("HOST:PORT with a port 0 to 65535");
        } else if (flag == "--data-dir") {
            if (text.empty()) return bad("a folder");
            options.dataDir = std::string(text);
            dataDirGiven = true;
        } else if (flag == "--db") {
            if (text.empty()) return bad("a SQLite path or a PostgreSQL connection string");
            options.db = std::string(text);
            dbGiven = true;
        } else if (flag == "--threads") {
            const auto n = ParseWhole(text, 1, kMaxThreads);
            if (!n) return bad("a whole number from 1 to 1024");
            options.threads = static_cast<int>(*n);
        } else if (flag == "--max-score") {
            // Capped at the largest int32_t so that the cast cannot change the number.
            const auto n = ParseWhole(text, 0, std::numeric_limits<int32_t>::max());
            if (!n) return bad("a whole number from 0 to 2147483647");
            options.limits.maxScore = static_cast<int32_t>(*n);
        } else if (flag == "--leaderboard-size") {
            const auto n = ParseWhole(text, 1, 10'000);
            if (!n) return bad("a whole number from 1 to 10000");
            options.limits.leaderboardSize = static_cast<int>(*n);
        } else if (flag == "--rate") {
            const auto n = ParseRate(text, 1'000'000);
            if (!n) return bad("a number of requests per second from 0 to 1000000");
            options.limits.requestsPerSecond = *n;
        } else if (flag == "--burst") {
            // Whole numbers only, although the limit is stored as a double: "1.5" is refused here
            // but accepted by --rate.
            const auto n = ParseWhole(text, 1, 1'000'000);
            if (!n) return bad("a whole number from 1 to 1000000");
            options.limits.burst = static_cast<double>(*n);
        } else if (flag == "--idle-timeout") {
            const auto n = ParseWhole(text, 1, 3600);
            if (!n) return bad("a whole number of seconds from 1 to 3600");
            options.idleTimeout = std::chrono::seconds(*n);
        }
    }

    if (!dataDirGiven) {
        // XDG_DATA_HOME counts only as an absolute path; a relative one is passed over in favour
        // of HOME. "/srv/data" gives "/srv/data/starfloe-server".
        if (const char* xdg = NonEmpty(env("XDG_DATA_HOME")); xdg && xdg[0] == '/') {
            options.dataDir = (std::filesystem::path(xdg) / "starfloe-server").string();
        } else if (const char* home = NonEmpty(env("HOME"))) {
            options.dataDir =
                (std::filesystem::path(home) / ".local" / "share" / "starfloe-server").string();
        } else if (!dbGiven) {
            // With --db given, a missing HOME is no error: the data folder just stays empty.
            return Failure("no data folder: HOME is not set; give --data-dir or --db");
        }
    }
    // Must follow the choice of the folder, which cannot be empty here because that case has
    // failed above. "--data-dir /srv/d" gives "/srv/d/starfloe.db".
    if (!dbGiven) options.db = (std::filesystem::path(options.dataDir) / "starfloe.db").string();
    // With the store elsewhere, a default folder that nobody asked for is left alone; a
    // moderator's command only works on a store that is there.
    options.createDataDir =
        parsed.outcome == ParsedOptions::Outcome::Run && (dataDirGiven || !dbGiven);
    // For a run, the folder is marked for creation with no flags or with --data-dir, and not with
    // --db alone; for an admin command it is not marked.
    return parsed;
}

// The strings getenv returns are copied into paths during the call, so the result keeps no pointer
// into the environment.
ParsedOptions ParseOptions(int argc, const char* const* argv) {
    return ParseOptions(
        argc, argv, [](const char* name) { return std::getenv(name); },
        std::thread::hardware_concurrency());
}

}  // namespace server
