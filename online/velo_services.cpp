/*
 * Talks to the game server in coroutine tasks and carries its answers into the player's profile.
 * The device check leads on: a registered device goes on to fetch its player record, an
 * unregistered one gets the user-name dialogue, and a name the server accepts leads to the same
 * record fetch. The three form posts share one course: take the device token and stop if it is
 * empty, build the form, await the reply, log a transport failure, then read the JSON strictly.
 * Scene objects are looked up after the await, since they may have gone in the meantime.
 */
#include "online/velo_services.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "app/current_world.h"
#include "app/game_settings.h"
#include "app/user_profile.h"
#include "online/user_json.h"
#include "online/velo_gs.h"
#include "platform/device/device_info.h"
#include "platform/json/json_text.h"
#include "platform/json/record_json.h"
#include "platform/log/log.h"
#include "platform/net/http.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/settings/settings.h"
#include "ui/dialgoue_create_username.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"

namespace {

using Json = nlohmann::ordered_json;

// Enough of a reply for a log line to say what came back.
std::string Excerpt(const platform::HttpReply& reply) {
    // The status comes first, so a reply without a body still gives a readable line, such as
    // "status 502, empty body".
    const std::string line = "status " + std::to_string(reply.status) + ", ";
    if (reply.body.empty()) return line + "empty body";
    return line + platform::json::Cut(reply.body, 120);
}

// For transport failures only; a reply that did arrive, whatever its status, goes on to the JSON
// checks instead.
void NoReply(std::string_view call, const platform::HttpRequest& request,
             const platform::HttpReply& reply) {
    Velo_Services::Error(true);
    platform::Log::Warning(std::string(call) + ": no reply from " + request.url + " (" +
                           reply.error + ")");
}

// The unsigned case must come first: nlohmann also counts unsigned numbers as integers, and
// reading 18446744073709551615 as int64_t would give -1, which would pass the range test.
// 2147483647 is accepted, 2147483648 is not, and a float such as 3.0 is refused.
bool IsInt32(const Json& value) {
    if (value.is_number_unsigned()) {
        return value.get<uint64_t>() <= uint64_t{std::numeric_limits<int32_t>::max()};
    }
    if (!value.is_number_integer()) return false;
    const auto number = value.get<int64_t>();
    return number >= std::numeric_limits<int32_t>::min() &&
           number <= std::numeric_limits<int32_t>::max();
}

// The reply as a JSON object, or none; a body nested too deep for anyone's recursion is none.
std::optional<Json> ReadObject(const platform::HttpReply& reply) {
    std::optional<Json> root = platform::json::ParseText(reply.body);
    if (!root || !root->is_object()) return std::nullopt;
    return root;
}

// The player record of a user-information reply, or none (with its log line) when the reply
// names no player: no JSON object, no `data` list, an empty one, or a first entry that is not
// a player.
std::optional<UserJson> ReadPlayer(const platform::HttpReply& reply) {
    // Keeps the parsed document alive for the references `root` and `first` taken from it below.
    const std::optional<Json> parsed = ReadObject(reply);
    if (!parsed) {
        platform::Log::Warning("User information: the reply is not a JSON object; nothing done (" +
                               Excerpt(reply) + ")");
        return std::nullopt;
    }
    const Json& root = *parsed;
    const auto data = root.find("data");
    if (data == root.end() || !data->is_array() || data->empty()) {
        platform::Log::Info("User information: the server sent no player; the profile is kept (" +
                            Excerpt(reply) + ")");
        return std::nullopt;
    }
    const Json& first = data->front();
    // The order of the tests matters: on a const object, operator[] with an absent key is
    // undefined behaviour, so each contains() has to come before its lookup.
    if (!first.is_object() || !first.contains("id_users") || !IsInt32(first["id_users"]) ||
        !first.contains("score") || !IsInt32(first["score"]) || !first.contains("name") ||
        !first["name"].is_string()) {
        platform::Log::Warning(
            "User information: the first entry is not a player with id_users, score and name; "
            "nothing done (" +
            Excerpt(reply) + ")");
        return std::nullopt;
    }
    UserJson record;
    // The whole reply is converted, not just the checked entry, so the caller finds the player at
    // data.front(). Entries after the first are not checked here.
    platform::json::FromValue(root, record);
    return record;
}

}  // namespace

Velo_Services* Velo_Services::Instance() {
    return platform::Instance<Velo_Services>(CurrentWorld());
}

void Velo_Services::OnFirstFrame() {
    platform::KeepSingleInstance(*this);
}

std::string Velo_Services::Address(const platform::World& world, const char* path) {
    std::string base = world.GetSettings().Get(game_settings::kServerBaseUrl);
    // "http://host:8080/" in a settings file must not turn into "//api/...".
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + path;
}

std::string Velo_Services::DeviceToken(platform::World& world) {
    const platform::DeviceInfo* device = world.Services().device;
    if (!device) return {};
    return device->ApplicationId() + device->UniqueId();
}

// Only builds the request; PostForm sends it. The values are stored as given, without any encoding
// at this point.
platform::HttpRequest Velo_Services::Form(std::string url,
                                          std::vector<platform::HttpField> fields) {
    platform::HttpRequest request;
    request.url = std::move(url);
    request.form = std::move(fields);
    request.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    return request;
}

// Has three outcomes, which callers must keep apart: true, false and no usable answer. The test is
// strict, so {"success": 1} counts as no answer. The HTTP status decides nothing here; it only
// appears in the log line.
std::optional<bool> Velo_Services::ReadSuccess(std::string_view call,
                                               const platform::HttpReply& reply) {
    if (const std::optional<Json> root = ReadObject(reply)) {
        const auto success = root->find("success");
        if (success != root->end() && success->is_boolean()) return success->get<bool>();
    }
    platform::Log::Warning(std::string(call) +
                           ": the reply is not a JSON object with a boolean success; nothing "
                           "done (" +
                           Excerpt(reply) + ")");
    return std::nullopt;
}

std::string Velo_Services::GetUniqueID() const {
    return DeviceToken(GetWorld());
}

void Velo_Services::Error(bool reason) {
    platform::Log::Error(std::string("Error: ") + (reason ? "True" : "False"));
}

void Velo_Services::CheckDevice() {
    RequestDevice();
}

void Velo_Services::RequestDevice() {
    StartTask(DeviceCheck());
}

void Velo_Services::AddUser(const std::string& userName) {
    platform::Log::Info("AddUser: asking the game server for the typed name");
    StartTask(RequestAddUser(userName));
}

void Velo_Services::GetUserInfo() {
    StartTask(UserInfoRequest());
}

// Returns before the request has finished, so the empty string says nothing about the board.
std::string Velo_Services::GetLeaderboard() {
    StartTask(Get(Address(GetWorld(), leaderboardPath), ""));
    return "";
}

platform::Task Velo_Services::DeviceCheck() {
    const std::string token = GetUniqueID();
    if (token.empty()) {
        platform::Log::Warning("Device check: this device has no id; the game server is not asked");
        co_return;
    }
    // A named local rather than a temporary, because NoReply still needs the address after the
    // co_await.
    const platform::HttpRequest request =
        Form(Address(GetWorld(), checkDevicePath), {{"device_token", token}});
    const platform::HttpReply reply = co_await platform::Http::Of(GetWorld()).PostForm(request);
    if (reply.transportError) {
        NoReply("Device check", request, reply);
        co_return;
    }
    const std::optional<bool> registered = ReadSuccess("Device check", reply);
    // Without a clear answer nothing happens: asking for a name here could trouble a player whose
    // device is already registered.
    if (!registered) co_return;
    if (*registered) {
        // Starts a task of its own; this one ends without waiting for the record.
        GetUserInfo();
        co_return;
    }
    if (DialogueManager* dialogues = DialogueManager::Instance()) {
        dialogues->DisplayDialogue(DialogueString::createusername, 1);
    } else {
        platform::Log::Warning(
            "Device check: the device is not registered, but there is no "
            "dialogue manager to ask for a name");
    }
}

// Takes the name by value: the coroutine goes on after AddUser has returned, when a reference to
// the caller's string might no longer hold.
platform::Task Velo_Services::RequestAddUser(std::string userName) {
    // Whatever ends the call without an answer on the name lets the player send again.
    auto entryEnded = [] {
        // Looked up at the moment of use, as the name entry may have closed while the request was
        // under way.
        if (DialgoueCreateUsername* entry = DialgoueCreateUsername::Instance()) {
            entry->RequestEnded();
        }
    };
    const std::string token = GetUniqueID();
    if (token.empty()) {
        platform::Log::Warning("AddUser: this device has no id; the game server is not asked");
        entryEnded();
        co_return;
    }
    const platform::HttpRequest request =
        Form(Address(GetWorld(), addUserPath), {{"device_token", token}, {"name", userName}});
    const platform::HttpReply reply = co_await platform::Http::Of(GetWorld()).PostForm(request);
    if (reply.transportError) {
        NoReply("AddUser", request, reply);
        entryEnded();
        co_return;
    }
    const std::optional<bool> accepted = ReadSuccess("AddUser", reply);
    // An unreadable answer is neither acceptance nor refusal, so the entry is released without a
    // warning about the name.
    if (!accepted) {
        entryEnded();
        co_return;
    }
    // A refusal is an answer on the name, so it reaches the entry through ShowWarning and not
    // through RequestEnded.
    if (!*accepted) {
        platform::Log::Info("AddUser: the game server refused the name");
        if (DialgoueCreateUsername* entry = DialgoueCreateUsername::Instance()) {
            entry->ShowWarning();
        } else {
            platform::Log::Warning("AddUser: the name was refused, but the name entry is gone");
        }
        co_return;
    }
    // Only a name the server has taken is the player's.
    if (UserProfile* profile = UserProfile::Instance()) profile->datas.user_Name = userName;
    // The name is stored before this call because the record, when it comes, replaces it with the
    // server's own version of the name.
    GetUserInfo();
    entryEnded();
    if (DialogueManager* dialogues = DialogueManager::Instance()) {
        dialogues->DisplayDialogue(DialogueString::createusername, 0);
    }
}

platform::Task Velo_Services::UserInfoRequest() {
    const std::string token = GetUniqueID();
    if (token.empty()) {
        platform::Log::Warning(
            "User information: this device has no id; the game server is not asked");
        co_return;
    }
    const platform::HttpRequest request =
        Form(Address(GetWorld(), userInfoPath), {{"device_token", token}});
    const platform::HttpReply reply = co_await platform::Http::Of(GetWorld()).PostForm(request);
    if (reply.transportError) {
        NoReply("User information", request, reply);
        co_return;
    }
    std::optional<UserJson> record = ReadPlayer(reply);
    // Leaving here keeps the stored name, record and best distance untouched when the reply held
    // no valid player.
    if (!record) co_return;
    UserProfile* profile = UserProfile::Instance();
    if (!profile) {
        platform::Log::Warning("User information: no profile to take the player record");
        co_return;
    }
    // The record must be in the profile before PostScore is called below, since the score post
    // sends nothing without it.
    profile->servicesProfile = std::move(*record);
    // Read from the profile because `record` has been moved from. front() is valid, as ReadPlayer
    // returns no record for an empty list.
    const JsonInformation& player = profile->servicesProfile.data.front();
    profile->datas.user_Name = player.name;
    // The server never lowers the best distance: one set offline, or whose post failed, is
    // posted now so that it reaches the board.
    if (player.score >= profile->datas.highestPoint) {
        // A server score of 800 raises a stored 500 to 800, and equal scores also end here without
        // a post. A stored 900 would stay and be posted.
        profile->datas.highestPoint = player.score;
    } else if (Velo_GS* gs = Velo_GS::Instance()) {
        platform::Log::Info("User information: the stored best distance " +
                            std::to_string(profile->datas.highestPoint) + " beats the server's " +
                            std::to_string(player.score) + "; posting it");
        gs->PostScore();
    } else {
        platform::Log::Warning("User information: no game service to post the stored best");
    }
}

// A plain GET without the device token. `jsons` comes in empty and serves as a local: it receives
// the body, whose size is then logged.
platform::Task Velo_Services::Get(std::string url, std::string jsons) {
    platform::HttpRequest request;
    request.url = std::move(url);
    const platform::HttpReply reply = co_await platform::Http::Of(GetWorld()).Get(request);
    if (reply.transportError) {
        NoReply("Leaderboard", request, reply);
        co_return;
    }
    // Nothing takes the board from here; the Rank screen fetches its own.
    jsons = reply.body;
    platform::Log::Info("Leaderboard: " + std::to_string(jsons.size()) + " bytes fetched");
}
