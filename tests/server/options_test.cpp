/*
 * Checks the server's command line in two ways: by calling ParseOptions in-process, and by
 * starting the real program. The ServerOptions tests go through Parse, which supplies arguments,
 * environment and hardware thread count as plain values, so the results do not depend on the
 * machine. The larger ones are tables whose rows are parsed one by one. The ServerProgram tests
 * start processes on loopback, wait for them to listen or exit, and then compare exit codes and
 * output lines.
 */
#include "server/options.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/server/http_client.h"
#include "tests/server/scratch_dir.h"
#include "tests/server/server_process.h"

namespace {

using server::ParsedOptions;
using server::ServerOptions;
using Outcome = ParsedOptions::Outcome;

using Env = std::map<std::string, std::string>;

// Builds the argv that main would get and answers environment lookups from env, not from the
// process. Parse({"--threads", "2"}) passes an argc of 3, as the program name takes the first
// place.
ParsedOptions Parse(const std::vector<std::string>& args, const Env& env = {{"HOME", "/home/p"}},
                    unsigned hardwareThreads = 8) {
    std::vector<const char*> argv = {"starfloe-server"};
    // The pointers borrow from args, which the caller keeps alive during this call. No null entry
    // closes the array, so argc alone marks its end.
    for (const auto& arg : args) argv.push_back(arg.c_str());
    return server::ParseOptions(
        static_cast<int>(argv.size()), argv.data(),
        [&env](const char* name) -> const char* {
            const auto found = env.find(name);
            // A missing name gives null, as getenv does, so unset and set-but-empty stay
            // different.
            return found == env.end() ? nullptr : found->second.c_str();
        },
        hardwareThreads);
}

TEST(ServerOptions, DefaultsServeTheGameOnThisMachine) {
    const ParsedOptions parsed = Parse({});
    // Fatal, because the options are worth reading only after a Run outcome.
    ASSERT_EQ(parsed.outcome, Outcome::Run) << parsed.message;
    const ServerOptions& o = parsed.options;
    EXPECT_EQ(o.host, "127.0.0.1");
    EXPECT_EQ(o.port, 8080);
    EXPECT_EQ(o.dataDir, "/home/p/.local/share/starfloe-server");
    // The store lies inside the data folder, which is why createDataDir is set: the folder must
    // exist before the file can.
    EXPECT_EQ(o.db, "/home/p/.local/share/starfloe-server/starfloe.db");
    EXPECT_TRUE(o.createDataDir);
    // Not the hardware count itself: 8 gives 12 here, and a row in the next test has 0 giving 1.
    EXPECT_EQ(o.threads, 12);
    EXPECT_EQ(o.limits.maxScore, 1'000'000);
    EXPECT_EQ(o.limits.leaderboardSize, 100);
    EXPECT_EQ(o.limits.requestsPerSecond, 20);
    EXPECT_EQ(o.limits.burst, 40);
    EXPECT_EQ(o.idleTimeout, std::chrono::seconds(30));
}

TEST(ServerOptions, GoodCommandLines) {
    struct Case {
        std::vector<std::string> args;
        Env env;
        unsigned hardwareThreads;
        // Each row brings its own check, so it looks just at the fields its arguments bear on.
        std::function<void(const ServerOptions&)> check;
    };
    const Env home = {{"HOME", "/home/p"}};
    const std::vector<Case> cases = {
        {{"--listen", "0.0.0.0:0"},
         home,
         8,
         [](const ServerOptions& o) {
             EXPECT_EQ(o.host, "0.0.0.0");
             // Port 0 is a valid request: the system then picks a free port, which the
             // ServerProgram tests below depend on.
             EXPECT_EQ(o.port, 0);
         }},
        {{"--listen=[::1]:65535"},
         home,
         8,
         [](const ServerOptions& o) {
             // The brackets set the IPv6 address apart from the port and are not part of host.
             // 65535 is the highest port; 65536 is refused in the next test.
             EXPECT_EQ(o.host, "::1");
             EXPECT_EQ(o.port, 65535);
         }},
        {{"--listen", "localhost:9000"},
         home,
         8,
         [](const ServerOptions& o) { EXPECT_EQ(o.host, "localhost"); }},
        {{},
         {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}},
         8,
         [](const ServerOptions& o) {
             // An absolute XDG_DATA_HOME wins over HOME and is the data root itself, so no
             // .local/share goes in between.
             EXPECT_EQ(o.dataDir, "/xdg/starfloe-server");
             EXPECT_EQ(o.db, "/xdg/starfloe-server/starfloe.db");
         }},
        // A relative XDG_DATA_HOME is to be ignored.
        {{},
         {{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/p"}},
         8,
         [](const ServerOptions& o) {
             EXPECT_EQ(o.dataDir, "/home/p/.local/share/starfloe-server");
         }},
        {{"--data-dir", "/srv/floe"},
         {},
         8,
         [](const ServerOptions& o) {
             // The environment is empty, so a folder named outright needs no HOME.
             EXPECT_EQ(o.dataDir, "/srv/floe");
             EXPECT_EQ(o.db, "/srv/floe/starfloe.db");
             EXPECT_TRUE(o.createDataDir);
         }},
        // A store elsewhere needs no data folder at all.
        {{"--db", "postgresql://floe@db/starfloe"},
         {},
         8,
         [](const ServerOptions& o) {
             EXPECT_EQ(o.db, "postgresql://floe@db/starfloe");
             EXPECT_FALSE(o.createDataDir);
         }},
        {{"--db", "host=db dbname=starfloe"},
         home,
         8,
         [](const ServerOptions& o) {
             // The keyword form of a connection string passes unchanged too. HOME is set here, so
             // it is the store given, not a missing home, that turns createDataDir off.
             EXPECT_EQ(o.db, "host=db dbname=starfloe");
             EXPECT_FALSE(o.createDataDir);
         }},
        {{"--threads", "1"}, home, 8, [](const ServerOptions& o) { EXPECT_EQ(o.threads, 1); }},
        {{"--threads=1024"}, home, 8, [](const ServerOptions& o) { EXPECT_EQ(o.threads, 1024); }},
        // Unknown hardware still serves on one thread.
        {{}, home, 0, [](const ServerOptions& o) { EXPECT_EQ(o.threads, 1); }},
        {{"--max-score", "0"},
         home,
         8,
         [](const ServerOptions& o) { EXPECT_EQ(o.limits.maxScore, 0); }},
        {{"--max-score", "2147483647"},
         home,
         8,
         [](const ServerOptions& o) { EXPECT_EQ(o.limits.maxScore, 2147483647); }},
        {{"--leaderboard-size", "10000"},
         home,
         8,
         [](const ServerOptions& o) { EXPECT_EQ(o.limits.leaderboardSize, 10000); }},
        {{"--rate", "0"},
         home,
         8,
         [](const ServerOptions& o) { EXPECT_EQ(o.limits.requestsPerSecond, 0); }},
        {{"--rate", "0.5", "--burst", "1"},
         home,
         8,
         [](const ServerOptions& o) {
             // The rate may be a fraction. Comparing exactly is fine because 0.5 has an exact
             // binary form.
             EXPECT_EQ(o.limits.requestsPerSecond, 0.5);
             EXPECT_EQ(o.limits.burst, 1);
         }},
        {{"--idle-timeout", "3600"},
         home,
         8,
         [](const ServerOptions& o) { EXPECT_EQ(o.idleTimeout, std::chrono::seconds(3600)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ParsedOptions parsed = Parse(c.args, c.env, c.hardwareThreads);
        // An unexpected outcome ends the whole test here, so the rows after it go unchecked.
        ASSERT_EQ(parsed.outcome, Outcome::Run) << parsed.message;
        c.check(parsed.options);
    }
}

TEST(ServerOptions, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        // A part of the message is enough: "--rate takes" pins down which option was blamed and
        // leaves the rest of the wording free.
        std::string said;
    };
    // Numbers are plain decimals: a plus sign, a leading space, a trailing letter, hex and an
    // exponent are turned down, and --rate needs digits on both sides of a point. Range rows sit
    // just outside a limit, such as 1025 against 1024 or 2147483648 against the largest 32-bit
    // int; the row of nines does not even fit 64 bits and must not wrap into range. Without
    // brackets, the last colon of ::1:8080 could belong to the address.
    const std::vector<Case> cases = {
        {{"--port", "80"}, "unknown option '--port'"},
        {{"serve"}, "unexpected argument 'serve'"},
        {{"--listen"}, "--listen needs a value"},
        {{"--listen", "8080"}, "--listen takes HOST:PORT"},
        {{"--listen", ":8080"}, "--listen takes HOST:PORT"},
        {{"--listen", "127.0.0.1:65536"}, "--listen takes HOST:PORT"},
        {{"--listen", "127.0.0.1:-1"}, "--listen takes HOST:PORT"},
        {{"--listen", "::1:8080"}, "--listen takes HOST:PORT"},
        {{"--data-dir="}, "--data-dir takes a folder"},
        {{"--db", ""}, "--db takes"},
        {{"--threads", "0"}, "--threads takes a whole number from 1 to 1024, not '0'"},
        {{"--threads", "1025"}, "--threads takes"},
        {{"--threads", "+4"}, "--threads takes"},
        {{"--threads", " 4"}, "--threads takes"},
        {{"--threads", "4x"}, "--threads takes"},
        {{"--threads", "0x10"}, "--threads takes"},
        {{"--max-score", "-1"}, "--max-score takes"},
        {{"--max-score", "2147483648"}, "--max-score takes"},
        {{"--max-score", "99999999999999999999999"}, "--max-score takes"},
        {{"--leaderboard-size", "0"}, "--leaderboard-size takes"},
        {{"--rate", "-1"}, "--rate takes"},
        {{"--rate", "1e3"}, "--rate takes"},
        {{"--rate", "inf"}, "--rate takes"},
        {{"--rate", ".5"}, "--rate takes"},
        {{"--rate", "5."}, "--rate takes"},
        {{"--burst", "0"}, "--burst takes"},
        {{"--idle-timeout", "0"}, "--idle-timeout takes"},
        {{"--threads", "2", "--threads", "3"}, "--threads is given more than once"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // HOME and the hardware count keep their good defaults, so the error can come only from
        // the arguments.
        const ParsedOptions parsed = Parse(c.args);
        EXPECT_EQ(parsed.outcome, Outcome::Error);
        EXPECT_THAT(parsed.message, testing::HasSubstr(c.said));
        // ABadStartExitsWith2AndOneLine expects a bad flag to give one line on stderr, which a
        // line break in the message would split.
        EXPECT_EQ(parsed.message.find('\n'), std::string::npos) << "one line";
    }
}

TEST(ServerOptions, NoHomeAndNoStoreGivenIsAnError) {
    // The second argument is an empty environment; if it were left out, Parse would supply a HOME
    // and a default folder would be found.
    const ParsedOptions parsed = Parse({}, {});
    EXPECT_EQ(parsed.outcome, Outcome::Error);
    EXPECT_THAT(parsed.message, testing::HasSubstr("--data-dir"));
}

TEST(ServerOptions, HelpEndsTheCommandLineAndListsEveryFlag) {
    // Parsing stops at --help, so the unknown --bogus after it is not reported, and the valid
    // option before it does not keep help from winning.
    const ParsedOptions parsed = Parse({"--threads", "2", "--help", "--bogus"});
    ASSERT_EQ(parsed.outcome, Outcome::Help);
    // This list is kept by hand: a new option has to be added here before its absence from the
    // help text can be noticed.
    for (const char* flag :
         {"--listen", "--data-dir", "--db", "--threads", "--max-score", "--leaderboard-size",
          "--rate", "--burst", "--idle-timeout", "--help"}) {
        EXPECT_THAT(parsed.message, testing::HasSubstr(flag));
    }
}

TEST(ServerOptions, AdminCommandsTakeTheStoreOptionsBeforeThem) {
    using Action = server::AdminCommand::Action;
    struct Case {
        std::vector<std::string> args;
        Action action;
        int32_t id;
        // Empty for remove, which takes no name.
        std::string newName;
        std::string db;
    };
    // Options ahead of admin settle the store as they do for serving, so the first row falls back
    // to the folder under HOME. 2147483647 is the largest id that fits 32 bits.
    const std::vector<Case> cases = {
        {{"admin", "rename", "7", "Ice Queen"},
         Action::Rename,
         7,
         "Ice Queen",
         "/home/p/.local/share/starfloe-server/starfloe.db"},
        {{"--db", "postgresql://floe@db/starfloe", "admin", "remove", "2147483647"},
         Action::Remove,
         2147483647,
         "",
         "postgresql://floe@db/starfloe"},
        // Everything after the command is its own, so a name may look like an option.
        {{"--data-dir=/srv/floe", "admin", "rename", "1", "--help"},
         Action::Rename,
         1,
         "--help",
         "/srv/floe/starfloe.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ParsedOptions parsed = Parse(c.args);
        ASSERT_EQ(parsed.outcome, Outcome::Admin) << parsed.message;
        EXPECT_EQ(parsed.admin.action, c.action);
        EXPECT_EQ(parsed.admin.id, c.id);
        EXPECT_EQ(parsed.admin.newName, c.newName);
        EXPECT_EQ(parsed.options.db, c.db);
        EXPECT_FALSE(parsed.options.createDataDir);  // a moderator never makes a store
    }

    // An unquoted Ice Queen arrives as two arguments, so the count gives the mistake away.
    // --listen is valid for serving but means nothing to admin, and is refused instead of ignored.
    const std::pair<std::vector<std::string>, std::string> bad[] = {
        {{"admin"}, "admin needs a command"},
        {{"admin", "rename", "7", "Ice", "Queen"}, "admin rename takes ID NEWNAME"},
        {{"admin", "remove", "-7"}, "ID is a player's id"},
        {{"--listen", "0.0.0.0:80", "admin", "remove", "7"}, "--listen is not for admin"},
    };
    for (const auto& [args, said] : bad) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ParsedOptions parsed = Parse(args);
        EXPECT_EQ(parsed.outcome, Outcome::Error);
        EXPECT_THAT(parsed.message, testing::HasSubstr(said));
    }
    // Directly after admin, --help asks for the usage; in the place of NEWNAME, as in the table
    // above, it is a name.
    const ParsedOptions help = Parse({"admin", "--help"});
    ASSERT_EQ(help.outcome, Outcome::Help);
    EXPECT_THAT(help.message, testing::HasSubstr("admin rename ID NEWNAME"));
    EXPECT_THAT(help.message, testing::HasSubstr("admin remove ID"));
}

// Counts the lines that announce a ready server. The match stops before the port, which the system
// chooses when a test listens on port 0.
int CountListening(const std::vector<std::string>& lines) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("Listening on http://127.0.0.1:");
    }));
}

TEST(ServerProgram, ServesItsDataFolderAndExitsCleanlyOnEitherStopSignal) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        // A new folder for each signal, so the second server cannot find the first one's store. It
        // is declared ahead of the server and so removed after the server object is gone.
        servertest::ScratchDir dir{"floe-opts"};
        // Neither level exists yet, so the server has to create the parent folder as well.
        const auto data = dir.Path() / "not" / "yet";
        servertest::ServerProcess server(
            {"--listen", "127.0.0.1:0", "--data-dir", data.string(), "--threads", "2"});
        // The port is chosen when the server binds, so BaseUrl is asked for only after this
        // succeeds.
        ASSERT_TRUE(server.WaitListening()) << server.Transcript();
        EXPECT_TRUE(std::filesystem::exists(data / "starfloe.db"));

        servertest::HttpClient client(server.BaseUrl());
        const auto health = client.Get("/health");
        EXPECT_EQ(health.status, 200) << server.Transcript();

        ::kill(server.Pid(), signal);
        // Exit code 0 shows that the signal was handled; its default action would kill the process
        // instead of letting it exit.
        EXPECT_EQ(server.WaitExit(), 0) << server.Transcript();
        const auto out = server.StdoutLines();
        EXPECT_EQ(CountListening(out), 1) << server.Transcript();
        EXPECT_THAT(out, testing::Contains(testing::HasSubstr("\"GET /health\" 200")));
    }
}

TEST(ServerProgram, ABadStartExitsWith2AndOneLine) {
    servertest::ScratchDir dir{"floe-opts"};
    // An address somebody else holds.
    const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Releases the port on every way out, including the early returns of the ASSERT lines below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{taken};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is still 0, so the system picks a free port. getsockname then reads it back in
    // network byte order, hence the ntohs.
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string takenAddress = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    // A store file that is already served.
    const std::string db = (dir.Path() / "shared.db").string();
    // Stays up for the whole table, because the last row needs shared.db to be in use.
    servertest::ServerProcess first({"--listen", "127.0.0.1:0", "--db", db});
    ASSERT_TRUE(first.WaitListening()) << first.Transcript();

    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::string said;
    };
    // Each row breaks one thing: the store rows listen on port 0, so the address cannot be at
    // fault, and the address row has a store file of its own. /proc takes no new folders, even
    // from root, so a store there cannot be created.
    const std::vector<Case> cases = {
        {"bad flag", {"--threads", "zero"}, "--threads"},
        {"address taken",
         {"--listen", takenAddress, "--db", (dir.Path() / "a.db").string()},
         takenAddress},
        {"store cannot open", {"--listen", "127.0.0.1:0", "--db", "/proc/floe/none.db"}, "store"},
        {"store already served", {"--listen", "127.0.0.1:0", "--db", db}, "store"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        servertest::ServerProcess server(c.args);
        EXPECT_EQ(server.WaitExit(), 2) << server.Transcript();
        const auto err = server.StderrLines();
        // Fatal because err[0] is read next, which must not happen on an empty list.
        ASSERT_EQ(err.size(), 1u) << server.Transcript();
        EXPECT_THAT(err[0], testing::StartsWith("starfloe-server: "));
        EXPECT_THAT(err[0], testing::HasSubstr(c.said));
        // A start that fails must not announce itself first, or whoever waits for that line would
        // take the server for ready.
        EXPECT_EQ(CountListening(server.StdoutLines()), 0);
    }
}

TEST(ServerProgram, HelpPrintsTheUsageAndExits0) {
    servertest::ServerProcess server({"--help"});
    EXPECT_EQ(server.WaitExit(), 0);
    EXPECT_THAT(server.StdoutLines(), testing::Contains(testing::HasSubstr("--listen HOST:PORT")));
    // Help that was asked for is normal output, so it leaves stderr empty.
    EXPECT_TRUE(server.StderrLines().empty()) << server.Transcript();
}

}  // namespace
