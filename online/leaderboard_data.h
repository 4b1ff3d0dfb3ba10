#pragma once

#include <cstdint>
#include <string>

/// A score entry: a player's server id and best distance in metres. Never sent as it is: the
/// score post sends form fields.
class LeaderboardData {
public:
    int32_t id_users = 0;
    int32_t score = 0;

    LeaderboardData() = default;
    LeaderboardData(int32_t id, int32_t best) : id_users(id), score(best) {}

    /// {"id_users": …, "score": …}
    std::string SaveToString() const;

    /// The keys, in order.
    template <class V>
    void Fields(V& v) {
        v("id_users", id_users);
        v("score", score);
    }
};
