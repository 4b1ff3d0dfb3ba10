/*
 * Registers the object templates and scene builders with a world, and builds the start-up scene:
 * profile, services, sound sources and splash. RegisterGameScenes has to run before the first
 * scene load, which relies on the builders registered there. The start-up builder creates its
 * objects first and then links them through plain pointers, so the order of its steps matters.
 */
#include "app/game_scenes.h"

#include <string>

#include "app/object_holder.h"
#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "app/velo_services_manager.h"
#include "bag/bag_templates.h"
#include "missions/quest_templates.h"
#include "monetisation/velo_admob.h"
#include "monetisation/velo_in_app.h"
#include "online/rank_templates.h"
#include "online/velo_gs.h"
#include "online/velo_services.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "results/result_templates.h"
#include "rewards/reward_templates.h"
#include "run/run_templates.h"
#include "shop/shop_templates.h"
#include "ui/menu_templates.h"
#include "ui/screens.h"

namespace {

using platform::GameObject;
using platform::World;

// Puts the source on a child object of its own, so that each one has its own clip and loop flag.
// The caller keeps the address of the returned component, so the child has to live as long as that
// pointer is used.
platform::AudioSource& AddSourceChild(World& world, GameObject& parent, const char* name,
                                      bool loop) {
    GameObject& child = world.CreateObject(name, &parent);
    auto& source = child.AddComponent<platform::AudioSource>();
    source.loop = loop;
    return source;
}

// The three sources are made and linked even when there is no audio device; only the clips are
// then left unassigned. Effects go through a source that does not loop, while the menu and in-game
// music each have a looping one.
void BuildSoundManager(World& world) {
    GameObject& object = world.CreateObject("SoundManager");
    auto& sound = object.AddComponent<SoundManager>();
    sound.source = &AddSourceChild(world, object, "source", false);
    sound.bgMusic = &AddSourceChild(world, object, "bgMusic", true);
    sound.musicIngame = &AddSourceChild(world, object, "musicIngame", true);

    const platform::AudioDevice* audio = world.Services().audio;
    if (!audio) return;
    auto clip = [audio](const char* name) { return audio->Clip(name); };
    // A variant whose lookup gives null is left out, so getFish holds only usable clips: with
    // getFish_2 missing it has two entries. The single clips below are stored as they come, null
    // included.
    for (const char* name : {"getFish_1", "getFish_2", "getFish_3"}) {
        if (const auto* c = clip(name)) sound.getFish.push_back(c);
    }
    sound.buttonClick = clip("buttonClick");
    sound.buttonBack = clip("buttonBack");
    sound.tapToContinue = clip("tapToContinue");
    sound.surfSelect = clip("surfSelect");
    sound.genderSelect = clip("genderSelect");
    sound.buttonBuy = clip("buttonBuy");
    sound.penguineExplosion = clip("penguineExplosion");
    sound.penguineRevival = clip("penguineRevival");
    sound.openChest = clip("openChest");
    sound.goldSound = clip("goldSound");
    sound.dead = clip("dead");
    sound.giftFlying = clip("giftFlying");
    sound.giftStop = clip("giftStop");
    sound.laserPrepare = clip("laserPrepare");
    sound.laserShoot = clip("laserShoot");
    // The music is set on the sources themselves rather than on fields of the manager, so the
    // sources must exist by now.
    sound.bgMusic->clip = clip("music_menu");
    sound.musicIngame->clip = clip("music_ingame");
}

// The splash's picture from the very first frame, while the profile is read and the menus wait
// their turn. It is kept through the menu scene's load and goes when the screen manager's own
// splash has drawn its first frame beneath it.
void BuildStartupSplash(World& world) {
    GameObject& root = world.CreateObject("StartupSplash");
    root.AddComponent<platform::Canvas>().sortingOrder = 1;  // over the menus until it goes
    world.KeepAcrossScenes(root);
    // Switched on explicitly, so the picture shows whatever active state the clone starts with. If
    // no clone is made, the root stays empty and start-up goes on.
    if (GameObject* splash = world.Clone(Screens::splash, &root)) splash->SetActive(true);
}

}  // namespace

// The profile comes first because both the services manager and the splash depend on it.
void BuildStartupScene(World& world) {
    GameObject& profileObject = world.CreateObject("UserProfile");
    auto& profile = profileObject.AddComponent<UserProfile>();

    GameObject& holder = world.CreateObject("ObjectHolder");
    holder.AddComponent<ObjectHolder>();
    // These two are kept by reference because Velo_ServicesManager is handed pointers to them
    // below; Velo_GS and Velo_Services are not linked that way here.
    auto& admob = world.CreateObject("Velo_Admob", &holder).AddComponent<Velo_Admob>();
    auto& inApp = world.CreateObject("Velo_InApp", &holder).AddComponent<Velo_InApp>();
    world.CreateObject("Velo_GS", &holder).AddComponent<Velo_GS>();
    world.CreateObject("Velo_Services", &holder).AddComponent<Velo_Services>();

    GameObject& servicesObject = world.CreateObject("Velo_ServicesManager");
    auto& services = servicesObject.AddComponent<Velo_ServicesManager>();
    // These links are filled in after AddComponent has returned, so the component's constructor
    // cannot use them yet.
    services.profiles = &profile;
    services.ads_Admob = &admob;
    services.store_InApp = &inApp;

    BuildSoundManager(world);
    // After the profile: its first frame reads the record that the picture follows.
    BuildStartupSplash(world);
}

// The world's services must already hold the assets folder, since the outfit art is looked up
// under it during this call. The application loads the start-up scene right afterwards.
void RegisterGameScenes(World& world) {
    RegisterMenuTemplates(world);
    RegisterRunTemplates(world);
    RegisterResultTemplates(world);
    RegisterShopTemplates(world);
    RegisterBagTemplates(world);
    RegisterQuestTemplates(world);
    RegisterRankTemplates(world);
    RegisterRewardTemplates(world);
    world.RegisterScene(kStartupScene, BuildStartupScene);
    // The art folder is read once; the menu scene is built again after every run.
    const OutfitSprites outfit = OutfitSprites::Find(world.Services().assets / "sprites");
    // Each builder holds its own copy of the outfit, because the local one is gone by the time a
    // scene is loaded; capturing it by reference would leave it dangling.
    world.RegisterScene(kMenuScene, [outfit](World& w) { BuildMenuScene(w, outfit); });
    world.RegisterScene(kRunScene, [outfit](World& w) { BuildRunScene(w, outfit); });
}
