/*
 * Reads the options and then either carries out one moderator command or runs the game server
 * until SIGTERM or SIGINT. The server path opens the store, builds the API on it and binds the
 * port, and each failure on the way ends the process with a message and the same exit code. A
 * second thread waits for the signals, because the main thread is itself one of the server's
 * threads. Once the server has stopped, that thread is joined before anything it refers to goes
 * away.
 */
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "server/admin.h"
#include "server/api.h"
#include "server/http_server.h"
#include "server/open_store.h"
#include "server/options.h"

namespace {

constexpr int kExitBadStart = 2;

int Fail(const std::string& line) {
    std::fprintf(stderr, "starfloe-server: %s\n", line.c_str());
    return kExitBadStart;
}

/// A moderator's command, on its own connection beside any servers running on the store.
int Moderate(const server::ServerOptions& options, const server::AdminCommand& command) {
    std::unique_ptr<server::Store> store;
    try {
        store = server::OpenStore(options.db, 1, server::StoreUse::Moderate);
    } catch (const std::exception& e) {
        return Fail(std::string("cannot open the store: ") + e.what());
    }
    const server::AdminReport report = server::RunAdmin(*store, command);
    std::fprintf(report.exitCode == server::kAdminDone ? stdout : stderr, "%s\n",
                 report.line.c_str());
    return report.exitCode;
}

// A host with a colon is taken for an IPv6 literal and put in brackets, or its colons would run
// into the one before the port. "localhost" and 8080 give "localhost:8080".
std::string ListenAddress(const std::string& host, unsigned port) {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace

int main(int argc, char** argv) {
    using server::ParsedOptions;
    const ParsedOptions parsed = server::ParseOptions(argc, argv);
    if (parsed.outcome == ParsedOptions::Outcome::Help) {
        std::fputs(parsed.message.c_str(), stdout);
        return 0;
    }
    if (parsed.outcome == ParsedOptions::Outcome::Error) {
        return Fail(parsed.message + " (see --help)");
    }
    const server::ServerOptions& options = parsed.options;

    // A reader of our log that goes away must not take the server with it.
    std::signal(SIGPIPE, SIG_IGN);

    // Leaves before the data folder is made, so a moderator's command never creates one.
    if (parsed.outcome == ParsedOptions::Outcome::Admin) return Moderate(options, parsed.admin);

    if (options.createDataDir) {
        std::error_code ec;
        std::filesystem::create_directories(options.dataDir, ec);
        if (ec)
            return Fail("cannot create the data folder " + options.dataDir + ": " + ec.message());
    }

    // The store, the API and the server each refer to the one before. Locals are destroyed in
    // reverse order, so nothing outlives what it uses.
    std::unique_ptr<server::Store> store;
    try {
        store = server::OpenStore(options.db, options.threads);
    } catch (const std::exception& e) {
        return Fail(std::string("cannot open the store: ") + e.what());
    }
    server::Api api(*store, options.limits);

    server::HttpServerConfig config;
    config.host = options.host;
    config.port = options.port;
    config.threads = options.threads;
    config.idleTimeout = options.idleTimeout;
    std::unique_ptr<server::HttpServer> http;
    try {
        http = std::make_unique<server::HttpServer>(
            config, [&api](const server::ApiRequest& request) { return api.Handle(request); });
    } catch (const std::exception& e) {
        return Fail(std::string(e.what()));
    }

    // Signals are watched before the line goes out, so a stop sent as soon as it is read counts.
    boost::asio::io_context signalContext;
    boost::asio::signal_set signals(signalContext, SIGTERM, SIGINT);
    // Armed once, so the signal thread's run() returns after the first signal. The callback runs
    // on an ordinary thread and not in a signal handler, so Stop() may take locks.
    signals.async_wait([&http](const boost::system::error_code& ec, int) {
        if (!ec) http->Stop();
    });
    std::thread signalThread([&signalContext] { signalContext.run(); });

    // The port is asked of the server because the option may be 0. The flush below sends the line
    // out at once even when stdout is a pipe.
    std::printf("Listening on http://%s\n", ListenAddress(options.host, http->Port()).c_str());
    std::fflush(stdout);

    http->Run();

    signalContext.stop();
    // The thread must be joined before `http` is destroyed, since its callback uses it.
    signalThread.join();
    std::fflush(stdout);
    return 0;
}
