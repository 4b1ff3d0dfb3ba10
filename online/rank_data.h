#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// One entry of the game server's leaderboard.
class RankData {
public:
    int32_t id_leader = 0;
    /// Best distance, in metres.
    int32_t score = 0;
    /// The player's server id.
    int32_t id_users = 0;
    std::string name;
    /// Not shown by the game.
    std::string icon;

    /// The keys of the server's reply, in order.
    template <class V>
    void Fields(V& v) {
        v("id_leader", id_leader);
        v("score", score);
        v("id_users", id_users);
        v("name", name);
        v("icon", icon);
    }
};

/// The game server's leaderboard reply; its entries come in any order.
class RankListDatas {
public:
    bool success = false;
    std::vector<RankData> data;

    /// The keys of the server's reply, in order.
    template <class V>
    void Fields(V& v) {
        v("success", success);
        v("data", data);
    }

    /// Replaces the record with the reply `json`. False, with one log line and the record
    /// emptied, when the text is not a JSON object; an object without a `data` list reads as
    /// no entries (also logged: it is how the server reports its own errors).
    bool Import(const std::string& json);
};
