/*
 * Turns the profile into JSON text and back; a failed read sets only `error` and returns nothing,
 * a good one sets only `rejected`, and either pointer may be null.
 */
#include "app/profile_data.h"

#include "platform/json/record_json.h"

std::string ProfileData::SaveToString() const {
    return platform::json::ToJson(*this);
}

std::optional<ProfileData> ProfileData::CreateFromJson(std::string_view jsons, std::string* error,
                                                       int* rejected) {
    ProfileData record;
    const platform::json::ReadResult result = platform::json::FromJson(jsons, record);
    if (!result.ok) {
        if (error) *error = result.error;
        return std::nullopt;
    }
    if (rejected) *rejected = result.rejected;
    return record;
}
