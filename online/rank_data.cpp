#include "online/rank_data.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/json/json_text.h"
#include "platform/json/record_json.h"
#include "platform/log/log.h"

bool RankListDatas::Import(const std::string& json) {
    // A fresh record, so that nothing of an earlier reply survives a field that fails to read.
    *this = RankListDatas{};
    // Read like every other reply: a number beyond double or nesting deeper than any record is
    // no JSON, not an exception or a stack overflow.
    std::string error;
    std::optional<nlohmann::ordered_json> parsed = platform::json::ParseText(json, &error);
    if (!parsed) {
        platform::Log::Error("Error: the leaderboard reply is not JSON: " + error);
        return false;
    }
    const nlohmann::ordered_json& reply = *parsed;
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
