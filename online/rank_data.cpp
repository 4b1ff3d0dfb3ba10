#include "online/rank_data.h"

#include <nlohmann/json.hpp>

#include "platform/json/record_json.h"
#include "platform/log/log.h"

bool RankListDatas::Import(const std::string& json) {
    // A fresh record, so that nothing of an earlier reply survives a field that fails to read.
    *this = RankListDatas{};
    nlohmann::ordered_json reply;
    try {
        reply = nlohmann::ordered_json::parse(json);
    } catch (const nlohmann::ordered_json::parse_error& error) {
        platform::Log::Error(std::string("Error: the leaderboard reply is not JSON: ") +
                             error.what());
        return false;
    }
    if (!reply.is_object()) {
        platform::Log::Error(std::string("Error: the leaderboard reply is not an object but ") +
                             reply.type_name());
        return false;
    }
    platform::json::FromValue(reply, *this);
    const auto list = reply.find("data");
    if (list == reply.end() || !list->is_array()) {
        std::string why = "Error: the leaderboard reply has no list of entries";
        const auto error = reply.find("error");
        if (error != reply.end()) {
            std::string said =
                error->dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
            if (said.size() > 80) said = said.substr(0, 77) + "...";
            why += " (the server said " + said + ")";
        }
        platform::Log::Error(why);
        data.clear();
    }
    return true;
}
