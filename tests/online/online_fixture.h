/*
 * Puts the whole game and a server in one test, so that what the player does on screen can be
 * checked against what the server holds. A test chooses a server and perhaps a stored profile,
 * then calls ToMenu, and afterwards acts through the dialogues. The helpers that post and get talk
 * to the real server directly, past the game, and need StartServer first.
 */
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/user_profile.h"
#include "online/velo_services.h"
#include "platform/device/device_info.h"
#include "platform/log/log.h"
#include "platform/settings/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "tests/app/game_fixture.h"
#include "tests/support/game_server.h"
#include "ui/dialgoue_create_username.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"

// The game in-process with a device of its own, talking to a server on loopback: our real
// server (`server`, started by StartServer) or a fixed responder.
class OnlineFixture : public GameFixture {
protected:
    using json = nlohmann::json;
    static constexpr const char* kAppId = "com.starfloe.test";

    OnlineFixture() {
        world.Services().device = &device;
        world.Services().settings = &settings;
    }

    void UseServer(const std::string& url) { settings.Set("server.base_url", url); }
    void StartServer() {
        ASSERT_TRUE(server.Start());
        UseServer(server.Url());
    }
    // The stored profile the game starts from.
    void StoreProfile(const std::string& name, int highestPoint) {
        // Has to be stored before ToMenu loads the start-up scene. Only these two fields are
        // written.
        store->SetString("skull", json{{"user_Name", name}, {"highestPoint", highestPoint}}.dump());
    }
    // Start-up, splash and the main menu's first frame with its device check answered.
    void ToMenu() {
        // RunUntil takes a point in world time, not a length, so this runs up to second 6 from a
        // fresh world.
        world.LoadSceneNow(kStartupScene);
        RunUntil(6);
    }
    void RunFor(double seconds) { RunUntil(world.Time().Time() + seconds); }
    std::string Token() const { return kAppId + device.UniqueId(); }

    UserProfile& Profile() { return *UserProfile::Instance(); }
    // Also false while there is no dialogue manager yet.
    bool NameEntryOpen() {
        DialogueManager* dialogues = DialogueManager::Instance();
        return dialogues && dialogues->CheckEnableDialogue(DialogueString::createusername);
    }
    DialgoueCreateUsername* NameEntry() { return world.FindComponent<DialgoueCreateUsername>(); }
    // Goes through the text field and button as a player would, then runs 0.1 s of frames for the
    // click to take effect.
    void Submit(const std::string& name) {
        DialgoueCreateUsername* entry = NameEntry();
        ASSERT_NE(entry, nullptr) << "the name entry is not open";
        entry->txtUsername->SetText(name);
        entry->btnSubmit->Click();
        RunFor(0.1);
    }

    // The real server as a plain client sees it.
    json Call(const char* path, const testsupport::PlainForm& form) const {
        // Parsing without exceptions turns a reply that is not JSON into a discarded value, which
        // fails the caller's comparison instead of throwing.
        const testsupport::PlainReply reply = testsupport::PlainPost(server.Url() + path, form);
        return json::parse(reply.body, nullptr, false);
    }
    void Register(const std::string& token, const std::string& name) const {
        ASSERT_EQ(Call(Velo_Services::addUserPath, {{"device_token", token}, {"name", name}}),
                  json({{"success", true}}));
    }
    // Gives null when the reply has no data or an empty list.
    json Player(const std::string& token) const {
        const json info = Call(Velo_Services::userInfoPath, {{"device_token", token}});
        return info.contains("data") && !info["data"].empty() ? info["data"][0] : json();
    }
    // Register the token first: -1 covers only a player without id_users, while value() throws on
    // the null that Player gives for an unknown token.
    void PostScore(const std::string& token, int score) const {
        const int id = Player(token).value("id_users", -1);
        ASSERT_EQ(Call(Velo_Services::updateScorePath, {{"id_users", std::to_string(id)},
                                                        {"score", std::to_string(score)},
                                                        {"device_token", token}}),
                  json({{"success", true}}));
    }
    json Board() const {
        const testsupport::PlainReply reply =
            testsupport::PlainGet(server.Url() + Velo_Services::leaderboardPath);
        // Any reply that is not an object, or has no data, reads as an empty board.
        const json board = json::parse(reply.body, nullptr, false);
        return board.is_object() ? board.value("data", json::array()) : json::array();
    }
    static size_t Count(const platform::LogCapture& log, const std::string& line) {
        size_t n = 0;
        // Only whole lines count, and each match adds 1.
        for (const std::string& l : log.Lines()) n += l == line;
        return n;
    }

    platform::Settings settings;
    platform::DeviceInfo device{dir.path, kAppId, true};
    // Keeps its files in a subfolder, apart from the device's in the same temporary directory. It
    // does not run until StartServer is called.
    testsupport::GameServer server{dir.path / "server"};
};
