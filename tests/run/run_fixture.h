#pragma once

#include <string>

#include "app/game_scenes.h"
#include "platform/scene/game_object.h"
#include "run/game.h"
#include "run/game_play.h"
#include "run/player.h"
#include "tests/app/game_fixture.h"
#include "ui/dialogue_manager.h"
#include "ui/screens.h"
#include "ui/uis_manager.h"

// The game started as a player starts it: start-up, the menus, then Go into the run scene.
// `runStart` is the game time of the run scene's first frame.
class RunFixture : public GameFixture {
protected:
    void StartRun(double dt = 1.0 / 60) {
        audio->LoadFolder(std::string(STARFLOE_BUILD_ASSETS) + "/audio");
        // A test may have started the game already, to change the profile first.
        if (world.ActiveSceneIndex() < 0) world.LoadSceneNow(kStartupScene);
        RunUntil(2.6, dt);  // past the second request for the menus, at 2.5 s
        ASSERT_EQ(world.ActiveSceneIndex(), kMenuScene);
        UIsManager::Instance()->DisplayScreen(Screens::gamePlay);
        while (world.ActiveSceneIndex() != kRunScene) world.RunFrame(dt);
        world.RunFrame(dt);  // the run scene's first frame
        runStart = Now() - dt;
        game = Game::Instance();
        player = Player::Instance();
        hud = GamePlay::Instance();
        ASSERT_TRUE(game && player && hud);
    }
    // A run whose hazards stand still, so that the controller and the dialogues alone decide
    // what happens.
    void StartCalmRun(double dt = 1.0 / 60) {
        StartRun(dt);
        for (const char* name : {"WavesManager", "LaserSystem", "FoodsManager"}) {
            if (platform::GameObject* o = world.FindObject(name)) o->SetActive(false);
        }
    }
    double Now() const { return world.Time().Time(); }
    // Runs frames until `seconds` after the run scene's first frame.
    void RunTo(double seconds, double dt = 1.0 / 60) { RunUntil(runStart + seconds, dt); }
    bool DialogueOpen(const char* name) {
        DialogueManager* d = DialogueManager::Instance();
        return d && d->CheckEnableDialogue(name);
    }

    double runStart = 0;
    Game* game = nullptr;
    Player* player = nullptr;
    GamePlay* hud = nullptr;
};
