/*
 * Plays the start-up scene on a simulated clock and checks what it leaves behind: the stored
 * profile, the scene loads and their times, and the managers that stay alive across loads.
 * RunUntil takes absolute world times, so the tests step to one frame before an event and then
 * onto it. Some tests register a scene builder of their own, which has to happen before that scene
 * is loaded.
 */
#include <string>

#include "app/object_holder.h"
#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "app/velo_services_manager.h"
#include "monetisation/velo_admob.h"
#include "monetisation/velo_in_app.h"
#include "online/velo_gs.h"
#include "platform/log/log.h"
#include "tests/app/game_fixture.h"

namespace {

// Compared as a whole string, so field order, spacing and defaults all count. A new profile field
// has to be added here at the place where it is written.
const std::string kNewProfile =
    R"({"saved":true,"merged":false,"versionCode":0,"user_Name":"Penguin","user_Gold":1000,)"
    R"("user_Diamond":100,"sound":1,"surfID":"surf_default","scarfID":"","headItemID":"",)"
    R"("gender":1,"gamePlayed":0,"highestPoint":0,"surfBought":0,"country":0,)"
    R"("itemsInBag":["surf_default"],"timer":{"timeRemaining":4,"day":22,"hour":19,)"
    R"("minute":30,"second":5},"missions":[]})";

using StartupTest = GameFixture;

}  // namespace

TEST_F(StartupTest, FirstStartWritesTheNewProfileAndRequestsTheMenusTwice) {
    world.LoadSceneNow(kStartupScene);
    // Loading the scene writes nothing yet; the record appears during the first frame.
    EXPECT_FALSE(store->HasKey("skull"));
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(Stored(), kNewProfile);

    // The second check, half a second in, reads the record back; a loaded record is not "saved".
    RunUntil(0.5);
    UserProfile* profile = UserProfile::Instance();
    ASSERT_NE(profile, nullptr);
    std::string expected = kNewProfile;
    // The first "true" in the text is the value of "saved", so only that flag changes.
    expected.replace(expected.find("true"), 4, "false");
    EXPECT_EQ(profile->datas.SaveToString(), expected);

    const int loadsAtStart = world.SceneLoadCount();
    // One frame before the two-second mark the count must still be unchanged, which pins the load
    // to that frame and not merely to some time before it.
    RunUntil(2.0 - 1.0 / 60);
    EXPECT_EQ(world.SceneLoadCount(), loadsAtStart);
    RunUntil(2.0);
    EXPECT_EQ(world.SceneLoadCount(), loadsAtStart + 1);
    EXPECT_EQ(world.ActiveSceneIndex(), kMenuScene);
    RunUntil(2.5 - 1.0 / 60);
    EXPECT_EQ(world.SceneLoadCount(), loadsAtStart + 1);
    RunUntil(2.5);
    EXPECT_EQ(world.SceneLoadCount(), loadsAtStart + 2);

    // Everything of the start-up scene survived both loads, with the record.
    EXPECT_EQ(UserProfile::Instance(), profile);
    EXPECT_NE(Velo_ServicesManager::Instance(), nullptr);
    EXPECT_NE(SoundManager::Instance(), nullptr);
    EXPECT_EQ(profile->datas.user_Gold, 1000);
    RunUntil(4);
    EXPECT_EQ(world.SceneLoadCount(), loadsAtStart + 2);
}

TEST_F(StartupTest, MissingProfilesReferenceLogsAndStartUpGoesOn) {
    world.RegisterScene(kStartupScene, [](platform::World& w) {
        BuildStartupScene(w);
        // Only the reference is cleared; the rest of the scene is built as usual. The exception is
        // logged and the menus still load, but once instead of twice.
        w.FindComponent<Velo_ServicesManager>()->profiles.Reset();
    });
    platform::LogCapture log;
    world.LoadSceneNow(kStartupScene);
    RunUntil(2.5);
    EXPECT_TRUE(log.Contains("NullReferenceException"));
    EXPECT_EQ(world.ActiveSceneIndex(), kMenuScene);
    EXPECT_EQ(world.SceneLoadCount(), 2);  // start-up, then the menus once
}

TEST_F(StartupTest, SecondCopiesOfKeptManagersRemoveThemselves) {
    world.LoadSceneNow(kStartupScene);
    world.RunFrame(1.0 / 60);
    SoundManager* sound = SoundManager::Instance();
    ObjectHolder* holder = ObjectHolder::Instance();
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(holder, nullptr);
    Velo_GS* gs = Velo_GS::Instance();
    Velo_InApp* inApp = Velo_InApp::Instance();
    Velo_Admob* admob = Velo_Admob::Instance();
    // This replaces the menu scene with one that holds nothing but second copies, so the load puts
    // them beside the managers kept from start-up.
    world.RegisterScene(kMenuScene, [](platform::World& w) {
        w.CreateObject("SoundManager").AddComponent<SoundManager>();
        w.CreateObject("ObjectHolder").AddComponent<ObjectHolder>();
        w.CreateObject("Velo_GS").AddComponent<Velo_GS>();
        w.CreateObject("Velo_InApp").AddComponent<Velo_InApp>();
        w.CreateObject("Velo_Admob").AddComponent<Velo_Admob>();
    });
    world.LoadScene(kMenuScene);
    world.RunFrame(1.0 / 60);  // the load
    world.RunFrame(1.0 / 60);  // the copies' first frame
    world.RunFrame(1.0 / 60);  // their destroy has taken effect
    // Comparing pointers proves that the survivor is the first object, where a count of one would
    // also accept the copy.
    EXPECT_EQ(world.FindComponents<SoundManager>(), std::vector<SoundManager*>{sound});
    EXPECT_EQ(world.FindComponents<ObjectHolder>(), std::vector<ObjectHolder*>{holder});
    EXPECT_EQ(world.FindComponents<Velo_GS>(), std::vector<Velo_GS*>{gs});
    EXPECT_EQ(world.FindComponents<Velo_InApp>(), std::vector<Velo_InApp*>{inApp});
    EXPECT_EQ(world.FindComponents<Velo_Admob>(), std::vector<Velo_Admob*>{admob});
}

TEST_F(StartupTest, QuitAndGoingToTheBackgroundWriteTheProfile) {
    world.LoadSceneNow(kStartupScene);
    // Past the check at half a second, which reads the stored record back and would replace the
    // gold set below.
    RunUntil(0.6);
    UserProfile::Instance()->datas.user_Gold = 4321;
    world.EnterBackground();
    EXPECT_NE(Stored().find("\"user_Gold\":4321"), std::string::npos);
    // A different amount from the one before, so the text found after Quit cannot come from the
    // earlier background write.
    UserProfile::Instance()->datas.user_Gold = 1234;
    world.Quit();
    EXPECT_NE(Stored().find("\"user_Gold\":1234"), std::string::npos);
}
