#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/http_types.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/time/task.h"

/// The game server client: the device check on the main menu, the user-name registration and
/// the player's record, which it brings into the profile. Every call is a task of this
/// component, which survives scene changes, so a reply is not lost when the menus go.
class Velo_Services : public platform::Component {
public:
    /// The server's paths, after the base address (the setting "server.base_url").
    static constexpr const char* checkDevicePath = "/api/checkdevice";
    static constexpr const char* addUserPath = "/api/postadduser";
    static constexpr const char* userInfoPath = "/api/getinforuser";
    static constexpr const char* leaderboardPath = "/api/getleaderboard";
    static constexpr const char* updateScorePath = "/api/updatescore";

    /// A flag and a text; nothing reads or writes it.
    struct Callback {
        bool flag = false;
        std::string text;
    };

    /// The live server component, or null.
    static Velo_Services* Instance();

    Callback callback;

    /// The full address of `path` on the game server named by `world`'s settings.
    static std::string Address(const platform::World& world, const char* path);
    /// The device token: the application id followed directly by the device id; empty when
    /// the world knows no device (then nothing is sent to the server).
    static std::string DeviceToken(platform::World& world);
    /// A POST of `fields`, in order, as a URL-encoded form with its Content-Type header.
    static platform::HttpRequest Form(std::string url, std::vector<platform::HttpField> fields);
    /// The boolean `success` of a reply body, or none (and a log line naming `call`) when the
    /// body is not a JSON object holding one: an error reply without it is no refusal.
    static std::optional<bool> ReadSuccess(std::string_view call, const platform::HttpReply& reply);

    /// Starts the device check.
    void CheckDevice();
    /// Starts the device check: a registered device gets its player record, an unknown one
    /// the user-name dialogue. The main menu calls it on its first frame.
    void RequestDevice();
    /// This device's token (see DeviceToken).
    std::string GetUniqueID() const;
    /// Asks the server to register this device under `userName`, sent as typed. The name
    /// becomes the profile's only once the server has taken it.
    void AddUser(const std::string& userName);
    /// Starts the user-information call.
    void GetUserInfo();
    /// Fetches the leaderboard and drops it; returns "" at once.
    std::string GetLeaderboard();
    /// Writes "Error: " and the reason ("True" for no reply at all) to the log.
    static void Error(bool reason);

protected:
    void OnFirstFrame() override;

private:
    platform::Task DeviceCheck();
    platform::Task RequestAddUser(std::string userName);
    platform::Task UserInfoRequest();
    platform::Task Get(std::string url, std::string jsons);
};
