#include "server/api.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "server/form.h"
#include "server/names.h"
#include "server/web_page.h"

namespace server {
namespace {

using Json = nlohmann::ordered_json;

ApiReply JsonReply(unsigned status, const Json& body) {
    ApiReply reply;
    reply.status = status;
    // Names come back from the store; should one ever not be UTF-8, it is mended, not a crash.
    reply.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    return reply;
}

/// An error that is neither a yes nor a no: no "success" key, so the game does nothing with it.
ApiReply Error(unsigned status, std::string_view reason) {
    return JsonReply(status, Json{{"error", reason}});
}

ApiReply Success(bool success) {
    return JsonReply(200, Json{{"success", success}});
}

/// Plain decimal digits only (no sign, blank, point or exponent), at most `max`.
std::optional<int32_t> ParseWholeNumber(std::string_view text, int32_t max) {
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > max) return std::nullopt;  // stops before it could overflow
    }
    return static_cast<int32_t>(value);
}

enum class Route { CheckDevice, AddUser, UserInfo, UpdateScore, Leaderboard, Health, Page };

struct RouteInfo {
    std::string_view path;
    std::string_view method;
    Route route;
};

constexpr RouteInfo kRoutes[] = {
    {"/api/checkdevice", "POST", Route::CheckDevice},
    {"/api/postadduser", "POST", Route::AddUser},
    {"/api/getinforuser", "POST", Route::UserInfo},
    {"/api/updatescore", "POST", Route::UpdateScore},
    {"/api/getleaderboard", "GET", Route::Leaderboard},
    {"/health", "GET", Route::Health},
    {"/", "GET", Route::Page},
};

/// The board's reply as last written, with the entries it was written from.
struct Board {
    std::vector<LeaderEntry> entries;
    std::string body;
};

bool SameEntries(const std::vector<LeaderEntry>& a, const std::vector<LeaderEntry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const LeaderEntry& x, const LeaderEntry& y) {
                          return x.idLeader == y.idLeader && x.idUsers == y.idUsers &&
                                 x.score == y.score && x.name == y.name;
                      });
}

std::string WriteBoard(const std::vector<LeaderEntry>& entries) {
    Json data = Json::array();
    for (const LeaderEntry& entry : entries) {
        data.push_back(Json{{"id_leader", entry.idLeader},
                            {"score", entry.score},
                            {"id_users", entry.idUsers},
                            {"name", entry.name},
                            {"icon", ""}});
    }
    return JsonReply(200, Json{{"success", true}, {"data", std::move(data)}}).body;
}

}  // namespace

struct Api::State {
    std::optional<RateLimiter> limiter;  ///< none when the rate is off

    // The board is read far more often than it changes, and writing its JSON costs a hundred
    // times more than comparing it, so the last reply is kept while the store's entries match.
    std::mutex boardMutex;
    std::shared_ptr<const Board> board;

    const WebPage web;
};

Api::Api(Store& store, ApiLimits limits) : Api(store, limits, &std::chrono::steady_clock::now) {}

Api::Api(Store& store, ApiLimits limits, RateLimiter::Clock clock)
    : m_Store(store), m_Limits(limits), m_State(std::make_unique<State>()) {
    if (m_Limits.requestsPerSecond > 0) {
        m_State->limiter.emplace(m_Limits.requestsPerSecond, m_Limits.burst, std::move(clock));
    }
}

Api::~Api() = default;

std::vector<LeaderEntry> Api::BoardEntries() {
    if (m_Limits.leaderboardSize <= 0) return {};
    return m_Store.Leaderboard(m_Limits.leaderboardSize);
}

ApiReply Api::LeaderboardReply() {
    std::vector<LeaderEntry> entries = BoardEntries();
    std::shared_ptr<const Board> board;
    {
        std::lock_guard lock(m_State->boardMutex);
        board = m_State->board;
    }
    if (!board || !SameEntries(board->entries, entries)) {
        auto fresh = std::make_shared<Board>();
        fresh->body = WriteBoard(entries);
        fresh->entries = std::move(entries);
        board = fresh;
        std::lock_guard lock(m_State->boardMutex);
        m_State->board = board;
    }
    ApiReply reply;
    reply.body = board->body;
    return reply;
}

ApiReply Api::Handle(const ApiRequest& request) {
    const std::string_view target = request.target;
    const std::string_view path = target.substr(0, target.find('?'));
    const RouteInfo* route = nullptr;
    for (const RouteInfo& candidate : kRoutes) {
        if (candidate.path == path) route = &candidate;
    }

    // The health path is for the load balancer, which asks often from one address.
    if (route && route->route == Route::Health) {
        if (request.method != route->method) return Error(405, "method not allowed");
        bool healthy = false;
        try {
            healthy = m_Store.Healthy();
        } catch (const StoreError& error) {
            std::fprintf(stderr, "starfloe-server: health check: %s\n", error.what());
        }
        return healthy ? JsonReply(200, Json{{"status", "ok"}})
                       : JsonReply(503, Json{{"status", "store unavailable"}});
    }

    // The web page's stylesheet, script and art come from memory, and a browser keeps each for
    // as long as its version lasts, so they pass the rate unchecked: a classroom behind one
    // address opening the board at once must not get it half drawn. The page itself reads the
    // store, and is held to the rate like the game's calls.
    if (const WebPage::File* file = m_State->web.Find(path)) {
        if (request.method != "GET") return Error(405, "method not allowed");
        return m_State->web.Serve(*file, target);
    }

    // The form is read before the rate check because the client is the address and the device:
    // players behind one address (a school, a carrier's gateway) each get their own rate.
    std::optional<Form> form;
    if (request.method == "POST" && IsFormContentType(request.contentType)) {
        form = ParseForm(request.body);
    }
    if (m_State->limiter) {
        std::string client = request.remoteAddress;
        client += '\n';
        // Only a well-formed token makes a client of its own: junk tokens share their address's
        // bucket, so they neither dodge the rate nor fill memory with kilobyte-long keys.
        const auto token = form ? FindField(*form, "device_token") : std::nullopt;
        if (token && CheckToken(*token)) client += *token;
        if (!m_State->limiter->Allow(client)) return Error(429, "too many requests");
    }

    if (!route) return Error(404, "unknown path");
    if (request.method != route->method) return Error(405, "method not allowed");

    try {
        if (route->route == Route::Leaderboard) return LeaderboardReply();
        if (route->route == Route::Page) {
            return m_State->web.Page(BoardEntries(), ChoosePageLanguage(request.acceptLanguage));
        }

        if (!IsFormContentType(request.contentType)) return Error(400, "not a form");
        if (!form) return Error(400, "malformed form");
        const auto token = FindField(*form, "device_token");
        if (!token) return Error(400, "missing device_token");

        switch (route->route) {
            case Route::CheckDevice:
                return Success(CheckToken(*token) && m_Store.IsRegistered(*token));

            case Route::AddUser: {
                const auto name = FindField(*form, "name");
                if (!name) return Error(400, "missing name");
                if (!CheckToken(*token)) return Success(false);
                const auto checked = CheckName(*name);
                if (!checked) return Success(false);
                return Success(m_Store.AddUser(*token, checked->name, checked->key) ==
                               AddUserResult::Added);
            }

            case Route::UserInfo: {
                const auto player = CheckToken(*token) ? m_Store.FindByToken(*token) : std::nullopt;
                if (!player)
                    return JsonReply(200, Json{{"success", false}, {"data", Json::array()}});
                return JsonReply(200, Json{{"success", true},
                                           {"data", Json::array({Json{{"score", player->score},
                                                                      {"id_users", player->id},
                                                                      {"name", player->name},
                                                                      {"email", ""}}})}});
            }

            case Route::UpdateScore: {
                const auto idText = FindField(*form, "id_users");
                const auto scoreText = FindField(*form, "score");
                if (!idText) return Error(400, "missing id_users");
                if (!scoreText) return Error(400, "missing score");
                const auto id = ParseWholeNumber(*idText, std::numeric_limits<int32_t>::max());
                const auto score = ParseWholeNumber(*scoreText, m_Limits.maxScore);
                if (!id || !score || !CheckToken(*token)) return Success(false);
                return Success(m_Store.PostScore(*id, *token, *score) != ScoreResult::NotOwner);
            }

            case Route::Leaderboard:
            case Route::Health:
            case Route::Page:
                break;
        }
    } catch (const StoreError& error) {
        std::fprintf(stderr, "starfloe-server: store failed on %s %s: %s\n", request.method.c_str(),
                     std::string(route->path).c_str(), error.what());
        return Error(503, "store unavailable");
    }
    return Error(404, "unknown path");
}

}  // namespace server
