#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/rate_limiter.h"
#include "server/store.h"

namespace server {

/// One HTTP request as the transport hands it over: the body is whole (the transport has already
/// refused bodies over its limit).
struct ApiRequest {
    std::string method;       ///< "GET", "POST", ...
    std::string target;       ///< path and query as sent, e.g. "/api/getleaderboard"
    std::string contentType;  ///< the Content-Type header, "" when absent
    std::string body;
    std::string remoteAddress;     ///< the peer's address, for rate limiting and the access log
    std::string acceptLanguage{};  ///< the Accept-Language header, "" when absent
};

/// The reply the transport sends back.
struct ApiReply {
    unsigned status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers{};  ///< further fields, in order
};

/// The server's rules, all of them settings of the command line.
struct ApiLimits {
    int32_t maxScore = 1'000'000;   ///< a posted best distance above this is refused
    int leaderboardSize = 100;      ///< entries in a leaderboard reply
    double requestsPerSecond = 20;  ///< per client (address and device token); 0 turns it off
    double burst = 40;              ///< requests a client may send at once before the rate holds
};

/// The game's calls: routes a request, checks its fields, asks the store and writes the reply
/// records the game reads. Safe to call from every transport thread at once.
class Api {
public:
    Api(Store& store, ApiLimits limits);
    /// The same, with the clock the rate limit reads (tests drive it).
    Api(Store& store, ApiLimits limits, RateLimiter::Clock clock);
    ~Api();
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

    ApiReply Handle(const ApiRequest& request);

private:
    std::vector<LeaderEntry> BoardEntries();
    ApiReply LeaderboardReply();

    struct State;
    Store& m_Store;
    ApiLimits m_Limits;
    std::unique_ptr<State> m_State;
};

}  // namespace server
