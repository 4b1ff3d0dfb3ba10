// The server's calls over a real SQLite store: the first byte picks the call, the rest is the
// form body. Players registered by earlier inputs stay, so names and scores meet again.
#include <nlohmann/json.hpp>

#include "fuzz/fuzz_support.h"
#include "server/api.h"
#include "server/sqlite_store.h"

namespace {

struct Server {
    server::SqliteStore store{(fuzz::Scratch::Get().Root() / "server.db").string()};
    // No rate limit: every input must reach the store.
    server::Api api{store, server::ApiLimits{.requestsPerSecond = 0}};
};

Server& Get() {
    static Server server;
    return server;
}

constexpr const char* kPaths[] = {"/api/checkdevice", "/api/postadduser",    "/api/getinforuser",
                                  "/api/updatescore", "/api/getleaderboard", "/health"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    server::ApiRequest request;
    const uint8_t pick = data[0];
    request.target = kPaths[pick % std::size(kPaths)];
    request.method = pick & 0x80 ? "GET" : "POST";
    request.contentType = pick & 0x40 ? "text/plain" : "application/x-www-form-urlencoded";
    request.body = std::string(fuzz::Text(data + 1, size - 1));
    request.remoteAddress = "127.0.0.1";
    const server::ApiReply reply = Get().api.Handle(request);
    if (reply.contentType == "application/json" &&
        !nlohmann::json::accept(reply.body.begin(), reply.body.end()))
        fuzz::Fail("a reply is not JSON");
    return 0;
}
