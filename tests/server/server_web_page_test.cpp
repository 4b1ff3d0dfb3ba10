// The leaderboard's web page as a browser receives it from the real server on loopback: the board
// in order, names as text, the browser's language, and the page's own files.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "server/api.h"
#include "server/sqlite_store.h"
#include "server/web_page.h"
#include "server/web_texts.h"
#include "tests/server/http_client.h"
#include "tests/server/scratch_dir.h"
#include "tests/server/web_board_server.h"

namespace servertest {
namespace {

using server::PageLanguage;

// pattern is a regular expression searched for anywhere in text, so characters such as a dot must
// be escaped to stand for themselves.
bool Contains(const std::string& text, const std::string& pattern) {
    return std::regex_search(text, std::regex(pattern));
}

// Compares names exactly, case included, and returns the first match. A missing field gives
// nullopt, which equals no string, so an EXPECT_EQ on it fails.
std::optional<std::string> FieldOf(const server::ApiReply& reply, const std::string& name) {
    for (const auto& [field, value] : reply.headers) {
        if (field == name) return value;
    }
    return std::nullopt;
}

/// The page's replies as the server hands them to its transport, on a real SQLite file.
class ServerWebPageReply : public ::testing::Test {
protected:
    ServerWebPageReply()
        : m_Store((m_Dir.Path() / "starfloe.db").string()), m_Api(m_Store, server::ApiLimits{}) {}

    // Calls the Api directly, with no socket between; the language stays empty unless a test gives
    // one.
    server::ApiReply Get(const std::string& target, const std::string& acceptLanguage = "") {
        server::ApiRequest request{"GET", target, "", "", "127.0.0.1"};
        request.acceptLanguage = acceptLanguage;
        return m_Api.Handle(request);
    }

    // Members are built in this order and destroyed in reverse: the directory must exist before
    // the store opens its file there, and the store before the Api that is built on it.
    ScratchDir m_Dir;
    server::SqliteStore m_Store;
    server::Api m_Api;
};

TEST_F(ServerWebPageReply, GuardsAndCachesThePageAndItsFiles) {
    const server::ApiReply page = Get("/");
    std::smatch css;
    // The version is read from the page itself, so the test holds no fixed value that would need
    // changing with the stylesheet.
    ASSERT_TRUE(std::regex_search(page.body, css, std::regex(R"(/board\.css\?v=[0-9a-f]+)")));
    const std::string versioned = css[0];

    const std::string forever = "public, max-age=31536000, immutable";
    const std::vector<std::pair<server::ApiReply, std::string>> cases = {
        {page, "no-cache"},                     // the board changes with every new best
        {Get(versioned), forever},              // this version's address never changes
        {Get("/board.css"), "no-cache"},        // an address without a version may
        {Get("/board.css?v=0ld"), "no-cache"},  // and so may another version's
    };
    // The same guard headers are expected on the page and on its files; only the caching differs
    // from case to case.
    for (const auto& [reply, caching] : cases) {
        SCOPED_TRACE(reply.contentType);
        EXPECT_EQ(reply.status, 200u);
        EXPECT_EQ(
            FieldOf(reply, "Content-Security-Policy"),
            "default-src 'none'; style-src 'self'; script-src 'self'; img-src 'self'; "
            "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
        EXPECT_EQ(FieldOf(reply, "X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(FieldOf(reply, "Cache-Control"), caching);
    }
    // The same address answers in two languages, so a cache must keep the replies apart by this
    // request header.
    EXPECT_EQ(FieldOf(page, "Vary"), "Accept-Language");
}

TEST_F(ServerWebPageReply, SpeaksVietnameseToABrowserThatAsks) {
    ASSERT_EQ(m_Store.AddUser("com.starfloe.web100001", "Minh", "minh"),
              server::AddUserResult::Added);
    // The score needs the id of the user added above. The ASSERT before it stops the test if
    // adding failed, ahead of this lookup.
    ASSERT_EQ(m_Store.PostScore(m_Store.FindByToken("com.starfloe.web100001")->id,
                                "com.starfloe.web100001", 123456),
              server::ScoreResult::Raised);

    const server::ApiReply english = Get("/", "en-GB,en;q=0.9");
    EXPECT_TRUE(Contains(english.body, R"(<html lang="en">)"));
    EXPECT_TRUE(Contains(english.body, "<h1>Leaderboard</h1>"));
    EXPECT_TRUE(Contains(english.body, R"(<td class="best">123,456 m</td>)"));

    const server::ApiReply vietnamese = Get("/", "vi-VN,vi;q=0.9,en;q=0.5");
    EXPECT_TRUE(Contains(vietnamese.body, R"(<html lang="vi">)"));
    // The Rank screen's own title, and digits grouped the Vietnamese way.
    EXPECT_TRUE(Contains(vietnamese.body, "<h1>Bảng xếp hạng</h1>"));
    // The dot is escaped because a bare one would match any character, and the English "123,456"
    // would pass too.
    EXPECT_TRUE(Contains(vietnamese.body, R"(<td class="best">123\.456 m</td>)"));
    EXPECT_TRUE(Contains(vietnamese.body, "Người chơi"));
}

TEST(ServerWebPage, NamesAreTextNeverMarkup) {
    WebBoardServer server;
    // The last name already holds an entity: its ampersand must be escaped again, or the browser
    // would show "&" where the player typed "&amp;".
    const std::vector<std::pair<std::string, std::string>> names = {
        {"<script>boo()</script>", "&lt;script&gt;boo()&lt;/script&gt;"},
        {"Tom & Jerry", "Tom &amp; Jerry"},
        {"\"Ace\" O'Brien", "&quot;Ace&quot; O&#39;Brien"},
        {"<img src=x onerror=1>", "&lt;img src=x onerror=1&gt;"},
        {"&amp; already", "&amp;amp; already"},
    };
    // Distances fall from 900 to 896, so the board lists the players in the order of names and row
    // i can be compared with names[i].
    int best = 900;
    for (const auto& [name, escaped] : names) server.AddPlayer(name, best--);

    const HttpReply page = server.Http().Get("/");
    ASSERT_EQ(page.status, 200);
    const std::vector<BoardRow> rows = BoardRows(page.body);
    // An ASSERT, because the loop below indexes rows by the size of names.
    ASSERT_EQ(rows.size(), names.size()) << page.body;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].first);
        EXPECT_EQ(rows[i].name, names[i].second);
    }
    // The page's one script is its own file; no name opened an element.
    EXPECT_FALSE(Contains(page.body, "<script>|<img src=x"));
    EXPECT_TRUE(
        Contains(page.body, R"(<script type="module" src="/board\.js\?v=[0-9a-f]+"></script>)"));
}

TEST(ServerWebPage, AnEmptyBoardSaysSoInsteadOfAnEmptyTable) {
    WebBoardServer server;
    const HttpReply page = server.Http().Get("/");
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(BoardRows(page.body).empty());
    // [^>]* keeps the match within the table's own tag, so a hidden attribute on a later element
    // does not count.
    EXPECT_TRUE(Contains(page.body, R"(<table id="board"[^>]* hidden>)")) << page.body;
    // The tag must close right after its class, so the message fails this check if it carries the
    // hidden attribute that the full board expects.
    EXPECT_TRUE(Contains(page.body, R"(<p id="empty" class="empty">Nobody is on the board yet)"))
        << page.body;
}

TEST(ServerWebPage, ShowsTheBestHundredInOrder) {
    WebBoardServer server;
    // Registered in a shuffled order of distances, so the order shown can only be the board's.
    std::vector<std::pair<int, std::string>> players;
    for (int i = 0; i < 150; ++i) {
        // 53 and 150 share no factor, so i * 53 % 150 takes each value from 0 to 149 once and no
        // two players tie. The first four distances are 7, 53007, 106007 and 9007.
        players.emplace_back((i * 53) % 150 * 1000 + 7, "Surfer " + std::to_string(i));
        server.AddPlayer(players.back().second, players.back().first);
    }
    // Sorting through reverse iterators puts the longest distance first, so players[i] is the one
    // expected at place i + 1. The last 50 must not appear.
    std::sort(players.rbegin(), players.rend());

    const HttpReply page = server.Http().Get("/");
    const std::vector<BoardRow> rows = BoardRows(page.body);
    ASSERT_EQ(rows.size(), 100u);
    const nlohmann::json board = server.Http().Get("/api/getleaderboard").Json();
    ASSERT_EQ(board["data"].size(), 100u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("place " + std::to_string(i + 1));
        const auto& [best, name] = players[i];
        EXPECT_EQ(rows[i],
                  (BoardRow{std::to_string(i + 1), name, server::FormatDistance(best, ',')}));
        EXPECT_EQ(board["data"][i]["name"], name);  // the same list the game reads
    }
    // Written out by hand, since the loop builds its expected text with FormatDistance and would
    // not notice a mistake there. Place 100 is 149,007 less 99 steps of 1,000, which is 50,007.
    EXPECT_EQ(rows[0].best, "149,007 m");
    EXPECT_EQ(rows[99].best, "50,007 m");
    EXPECT_TRUE(Contains(page.body, R"(<p id="empty" class="empty" hidden>)"));
}

TEST(ServerWebPage, LinksOnlyItsOwnFilesEachWithItsType) {
    WebBoardServer server;
    const HttpReply page = server.Http().Get("/");
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.Header("content-type"), "text/html; charset=utf-8");

    // Each pattern is anchored at the start and asks for ?v=, so a link to another host, or to an
    // own file without a version, matches none of them.
    const std::vector<std::pair<std::regex, std::string>> types = {
        {std::regex(R"(^/board\.css\?v=)"), "text/css; charset=utf-8"},
        {std::regex(R"(^/board\.js\?v=)"), "application/javascript; charset=utf-8"},
        {std::regex(R"(^/art/[a-z_0-9]+\.svg\?v=)"), "image/svg+xml"},
    };
    std::vector<std::string> links;
    // The pattern itself contains a parenthesis followed by a quote, which would end a plain raw
    // string; hence the re delimiter.
    static const std::regex link(R"re((?:href|src)="([^"]*)")re");
    for (auto it = std::sregex_iterator(page.body.begin(), page.body.end(), link);
         it != std::sregex_iterator(); ++it) {
        links.push_back((*it)[1]);
    }
    // The stylesheet's pictures are the page's files too: the badges and the space behind.
    const HttpReply css = server.Http().Get("/board.css");
    // Takes what stands between the parentheses as it is. An address in quotes would keep them and
    // match none of the types.
    static const std::regex picture(R"(url\(([^)]*)\))");
    for (auto it = std::sregex_iterator(css.body.begin(), css.body.end(), picture);
         it != std::sregex_iterator(); ++it) {
        links.push_back((*it)[1]);
    }
    // Guards against an empty pass: if the patterns above stopped finding links, the loop below
    // would check nothing and still succeed.
    EXPECT_GE(links.size(), 8u);
    for (const std::string& address : links) {
        SCOPED_TRACE(address);
        const auto type = std::find_if(types.begin(), types.end(), [&](const auto& entry) {
            return std::regex_search(address, entry.first);
        });
        // Must be an ASSERT, because type is dereferenced below and end() has no entry.
        ASSERT_NE(type, types.end()) << "not one of the page's own files";
        const HttpReply file = server.Http().Get(address);
        EXPECT_EQ(file.status, 200);
        EXPECT_EQ(file.Header("content-type"), type->second);
        EXPECT_FALSE(file.body.empty());
    }

    // A name in the art folder that does not exist is not found, while a known address asked with
    // another method is refused as such, for the page and for a file alike.
    EXPECT_EQ(server.Http().Get("/art/nothing.svg").status, 404);
    EXPECT_EQ(server.Http().Send("POST", "/", "").status, 405);
    EXPECT_EQ(server.Http().Send("DELETE", "/board.css", "").status, 405);
}

// Repeats the main checks of the ServerWebPageReply tests through a real connection, so a header
// lost between the Api and the socket shows here. Field names are looked up in lower case.
TEST(ServerWebPage, ItsGuardsAndTheBrowsersLanguageGoOverTheWire) {
    WebBoardServer server;
    const HttpReply vietnamese =
        server.Http().Send("GET", "/", "", {"Accept-Language: vi-VN,vi;q=0.9,en;q=0.5"});
    EXPECT_TRUE(Contains(vietnamese.body, R"(<html lang="vi">)"));
    EXPECT_TRUE(Contains(vietnamese.body, "<h1>Bảng xếp hạng</h1>"));
    EXPECT_TRUE(Contains(server.Http().Get("/").body, R"(<html lang="en">)"));
    EXPECT_EQ(vietnamese.Header("vary"), "Accept-Language");

    std::smatch css;
    // css points into vietnamese.body, which therefore has to outlive it; css.str() makes the copy
    // that is requested below.
    ASSERT_TRUE(std::regex_search(vietnamese.body, css, std::regex(R"(/board\.css\?v=[0-9a-f]+)")));
    const std::vector<std::pair<HttpReply, std::string>> cases = {
        {vietnamese, "no-cache"},
        {server.Http().Get(css.str()), "public, max-age=31536000, immutable"},
    };
    for (const auto& [reply, caching] : cases) {
        // Header gives an optional, and the trace needs text even when the type is missing.
        SCOPED_TRACE(reply.Header("content-type").value_or("no type"));
        EXPECT_EQ(
            reply.Header("content-security-policy"),
            "default-src 'none'; style-src 'self'; script-src 'self'; img-src 'self'; "
            "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
        EXPECT_EQ(reply.Header("x-content-type-options"), "nosniff");
        EXPECT_EQ(reply.Header("cache-control"), caching);
    }
}

TEST(ServerWebPage, DistancesReadAsOnTheBoard) {
    // 999 and 1000 sit on either side of the first separator. 2147483647 is the largest 32-bit int
    // and needs three separators, with a single digit in front.
    const std::vector<std::pair<std::pair<int, char>, std::string>> cases = {
        {{845, ','}, "845 m"},
        {{0, ','}, "0 m"},
        {{999, ','}, "999 m"},
        {{1000, ','}, "1,000 m"},
        {{12345, '.'}, "12.345 m"},
        {{1000000, ','}, "1,000,000 m"},
        {{2147483647, '.'}, "2.147.483.647 m"},
    };
    for (const auto& [input, shown] : cases) {
        EXPECT_EQ(server::FormatDistance(input.first, input.second), shown);
    }
}

TEST(ServerPageLanguage, FollowsTheBrowsersWeights) {
    // A language without q weighs 1, so "vi-VN" wins the third case and "en-US" the fourth. With
    // "vi;q=0.2, en;q=0.7" the later entry wins, so order decides only between equal weights.
    // Broken or unknown entries must fall back to English, and "vietnamese" must not pass for "vi"
    // just because it starts the same way.
    const std::vector<std::pair<std::string, PageLanguage>> cases = {
        {"", PageLanguage::English},
        {"vi", PageLanguage::Vietnamese},
        {"vi-VN,vi;q=0.9,en-US;q=0.8,en;q=0.7", PageLanguage::Vietnamese},
        {"en-US,en;q=0.9,vi;q=0.8", PageLanguage::English},
        {"fr-FR, fr;q=0.9, vi;q=0.5", PageLanguage::Vietnamese},  // the only one of ours named
        {"vi;q=0.2, en;q=0.7", PageLanguage::English},
        {"en;q=0.3 , VI-vn ; Q=0.6", PageLanguage::Vietnamese},  // case and blanks do not count
        {"vi;q=0.5, en;q=0.5", PageLanguage::Vietnamese},        // equal weights: the first
        {"vi;q=0, *;q=0.1", PageLanguage::English},              // refused, and any will do
        {"vi;q=1.5", PageLanguage::English},                     // no such weight
        {"vi;q=abc", PageLanguage::English},
        {"vietnamese, de", PageLanguage::English},
        {";;,,q=1,vi;q=", PageLanguage::English},
    };
    for (const auto& [header, language] : cases) {
        SCOPED_TRACE(header);
        EXPECT_EQ(server::ChoosePageLanguage(header), language);
    }
}

}  // namespace
}  // namespace servertest
