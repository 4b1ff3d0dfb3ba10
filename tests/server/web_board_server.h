#pragma once

// The real server on loopback with its board filled through the game's own calls, for the tests
// of the web board. No rate limit: a test registers a hundred and more players from one address.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/server/http_client.h"
#include "tests/server/scratch_dir.h"
#include "tests/server/server_process.h"

namespace servertest {

class WebBoardServer {
public:
    WebBoardServer()
        : m_Dir("sf-web"),
          m_Server(
              {"--listen", "127.0.0.1:0", "--data-dir", m_Dir.Path().string(), "--rate", "0"}) {
        if (!m_Server.WaitListening()) {
            ADD_FAILURE() << "the server did not listen\n" << m_Server.Transcript();
        }
        m_Http.emplace(m_Server.BaseUrl());
    }

    std::string BaseUrl() const { return m_Server.BaseUrl(); }
    HttpClient& Http() { return *m_Http; }
    const ScratchDir& Dir() const { return m_Dir; }

    /// Registers `name` on a device of its own, as the game does, and posts `best` for it.
    void AddPlayer(const std::string& name, int best) {
        const std::string token = "com.starfloe.web" + std::to_string(100000 + m_Devices++);
        const HttpReply added =
            m_Http->PostForm("/api/postadduser", {{"device_token", token}, {"name", name}});
        ASSERT_EQ(added.Json(), nlohmann::json({{"success", true}})) << name << added.body;
        const nlohmann::json info =
            m_Http->PostForm("/api/getinforuser", {{"device_token", token}}).Json();
        ASSERT_TRUE(info.is_object() && info["data"].is_array() && !info["data"].empty()) << name;
        const int id = info["data"][0].value("id_users", 0);
        const HttpReply posted =
            m_Http->PostForm("/api/updatescore", {{"id_users", std::to_string(id)},
                                                  {"score", std::to_string(best)},
                                                  {"device_token", token}});
        ASSERT_EQ(posted.Json(), nlohmann::json({{"success", true}})) << name << posted.body;
    }

private:
    ScratchDir m_Dir;
    ServerProcess m_Server;
    std::optional<HttpClient> m_Http;
    int m_Devices = 0;
};

/// One row of the board as a page shows it, with its text as the HTML holds it (escaped).
struct BoardRow {
    std::string rank;
    std::string name;
    std::string best;
    bool operator==(const BoardRow&) const = default;
    friend void PrintTo(const BoardRow& row, std::ostream* out) {
        *out << row.rank << " | " << row.name << " | " << row.best;
    }
};

/// The rows of a page's board, from the server's HTML or from a browser's rendered DOM.
inline std::vector<BoardRow> BoardRows(const std::string& html) {
    static const std::regex row(
        R"re(<tr[^>]*>\s*<td class="rank">([^<]*)</td>\s*<td class="name">([^<]*)</td>\s*<td class="best">([^<]*)</td>\s*</tr>)re");
    std::vector<BoardRow> rows;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), row);
         it != std::sregex_iterator(); ++it) {
        rows.push_back({(*it)[1], (*it)[2], (*it)[3]});
    }
    return rows;
}

}  // namespace servertest
