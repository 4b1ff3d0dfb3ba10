/*
 * Writes a score entry as JSON, with the keys Fields lists.
 */
#include "online/leaderboard_data.h"

#include "platform/json/record_json.h"

std::string LeaderboardData::SaveToString() const {
    return platform::json::ToJson(*this);
}
