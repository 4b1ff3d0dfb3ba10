// The stored profile through the start-up scene: whatever text is under "skull", the game starts,
// shows the splash that follows the profile, runs both profile checks and quits; text it could
// not take whole is kept under the backup key, a profile it could read keeps its progress, and
// what it writes reads back whole. The menus are left out: building them makes a run several
// times slower.
#include <memory>
#include <optional>
#include <string>

#include "app/current_world.h"
#include "app/game_scenes.h"
#include "app/json_id.h"
#include "app/profile_data.h"
#include "app/user_profile.h"
#include "fuzz/fuzz_support.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/storage/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "ui/menu_templates.h"

namespace {

const int64_t kStart = platform::WallClock::ToTicks({2026, 12, 22, 19, 30, 5, 0});

bool SameProgress(const ProfileData& a, const ProfileData& b) {
    return a.user_Name == b.user_Name && a.user_Gold == b.user_Gold &&
           a.user_Diamond == b.user_Diamond && a.highestPoint == b.highestPoint &&
           a.gamePlayed == b.gamePlayed && a.surfBought == b.surfBought &&
           a.itemsInBag == b.itemsInBag && a.surfID == b.surfID &&
           a.missions.size() == b.missions.size() && a.versionCode == b.versionCode;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::Text(data, size));
    const std::unique_ptr<platform::KeyValueStore> store = platform::KeyValueStore::OpenInMemory();
    if (!store->SetString(JsonID::profileID, text)) fuzz::Fail("the store refused the profile");
    int rejected = 0;
    const std::optional<ProfileData> expected =
        ProfileData::CreateFromJson(text, nullptr, &rejected);
    const bool wholeRead = expected && rejected == 0;

    platform::ManualWallClock clock{kStart};
    {
        platform::World world{1};
        platform::WorldServices& services = world.Services();
        services.store = store.get();
        services.clock = &clock;
        services.headless = true;
        services.assets = std::filesystem::path(STARFLOE_SOURCE_DIR) / "assets";
        RegisterMenuTemplates(world);  // the start-up scene's splash is one of them
        world.RegisterScene(kStartupScene, BuildStartupScene);
        const CurrentWorldScope current{world};
        world.LoadSceneNow(kStartupScene);
        world.RunFrame(0.25);  // the first profile check
        world.RunFrame(0.25);
        world.RunFrame(0.25);  // the second one, half a second in
        const UserProfile* profile = UserProfile::Instance();
        if (!profile) fuzz::Fail("the start-up scene has no profile");
        if (wholeRead && !SameProgress(profile->datas, *expected))
            fuzz::Fail("a readable profile lost progress at start-up");
        world.Quit();
    }

    const platform::KeyValueStore::ReadResult backup =
        store->Read(JsonID::unreadableProfilePrefix + std::to_string(kStart));
    const bool backedUp = backup.status == platform::KeyValueStore::ReadStatus::Found;
    if (wholeRead && backedUp) fuzz::Fail("a profile read whole was backed up");
    if (!wholeRead && (!backedUp || backup.value != text)) fuzz::Fail("the player's text is gone");
    const std::string saved = store->GetString(JsonID::profileID);
    std::string error;
    int savedRejected = 0;
    const std::optional<ProfileData> again =
        ProfileData::CreateFromJson(saved, &error, &savedRejected);
    if (!again || savedRejected != 0) fuzz::Fail("the written profile does not read back whole");
    if (again->SaveToString() != saved) fuzz::Fail("the written profile reads back different");
    if (wholeRead && !SameProgress(*again, *expected))
        fuzz::Fail("a readable profile lost progress on quit");
    return 0;
}
