/*
 * Loads the player's record at start-up, applies changes to it in memory and writes it back whole.
 * CheckSaved either copies the stored record into datas or builds a new one, then schedules the
 * menu scene. Wallet changes through GetReward and ProcessBuy refresh the top bar, which leads to
 * a save; plain setters only change memory until the next save point. SaveData guards the stored
 * text through two shared members: m_KeptAway blocks writing altogether, and m_PendingBackup must
 * be stored before the record may be overwritten. m_Unsaved and m_NoticeShown drive the single
 * warning to the player.
 */
#include "app/user_profile.h"

#include <array>
#include <cstdint>
#include <limits>
#include <utility>

#include "app/clamped_sum.h"
#include "app/current_world.h"
#include "app/json_id.h"
#include "monetisation/velo_admob.h"
#include "online/velo_gs.h"
#include "platform/audio/audio_device.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "platform/storage/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "ui/dialog_warning.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/game_texts.h"
#include "ui/top_bar.h"

namespace {

constexpr double kMenuSceneDelay = 2.0;

// A clock supplied by the world's services wins over the system clock. The fallback is static
// because a reference to it is returned.
const platform::WallClock& ClockOf(platform::World& world) {
    static const platform::SystemWallClock systemClock;
    const platform::WallClock* clock = world.Services().clock;
    return clock ? *clock : systemClock;
}

}  // namespace

UserProfile* UserProfile::Instance() {
    return platform::Instance<UserProfile>(CurrentWorld());
}

void UserProfile::OnFirstFrame() {
    GetWorld().KeepAcrossScenes(Object());
    CheckSaved();
}

void UserProfile::OnQuit() {
    SaveData();
}

// Phones end a game in the background without a quit, so what is in memory is written now.
void UserProfile::OnBackground() {
    SaveData();
}

void UserProfile::OnUpdate() {
    // A save can fail before the menus exist, when no dialogue can be opened. Asking again each
    // frame shows the notice as soon as one can.
    if (m_Unsaved && !m_NoticeShown) ShowSaveNotice();
}

bool UserProfile::BackUp(const std::string& text, std::string& key) {
    platform::KeyValueStore* store = GetWorld().Services().store;
    // The current tick count makes the key differ from that of earlier backups. The key is filled
    // in even when the store refuses the text, so callers go by the return value.
    key = std::string(JsonID::unreadableProfilePrefix) +
          std::to_string(ClockOf(GetWorld()).NowTicks());
    if (store && store->SetString(key, text)) {
        m_PendingBackup.clear();
        return true;
    }
    // Until the player's text is kept somewhere, no save may write over it.
    m_PendingBackup = text;
    return false;
}

void UserProfile::CheckSaved() {
    // Starts from defaults because UpdateProfile does not copy saved and merged; otherwise they
    // would carry over from an earlier check.
    datas = ProfileData();
    platform::KeyValueStore* store = GetWorld().Services().store;
    if (store && !store->IsWritable()) {
        // Play on what is there; the player is told once the menus are up.
        platform::Log::Error("Profile: the store is read-only, progress cannot be saved");
        m_Unsaved = true;
    }
    using platform::KeyValueStore;
    const KeyValueStore::ReadResult stored =
        store ? store->Read(JsonID::profileID) : KeyValueStore::ReadResult{};
    if (stored.status == KeyValueStore::ReadStatus::Unreadable) {
        // The player's profile may be in there: nothing this session earns is written over it,
        // even once the store can be read again. A later check that reads it plays on it.
        if (!m_KeptAway)
            platform::Log::Error(
                "Profile: the stored profile cannot be read; playing on a new profile that is not "
                "saved, so that it never replaces the stored one");
        // Must be set before DefineData, which ends in SaveData: the flag is what stops that save
        // from replacing the stored profile with the new one.
        m_KeptAway = true;
        m_Unsaved = true;
        DefineData();
    } else if (stored.status == KeyValueStore::ReadStatus::Found) {
        m_KeptAway = false;
        const std::string& text = stored.value;
        std::string error;
        int rejected = 0;
        if (auto loaded = ProfileData::CreateFromJson(text, &error, &rejected)) {
            if (rejected > 0) {
                // Those fields take their defaults, and the next save would write them over what
                // the player had.
                std::string backup;
                // The backup comes before UpdateProfile because refreshing the top bar there can
                // already save. If it fails, BackUp leaves the text in m_PendingBackup, and
                // SaveData holds back until it is stored.
                const bool kept = BackUp(text, backup);
                platform::Log::Warning(
                    "Profile under \"skull\" holds " + std::to_string(rejected) +
                    " value(s) of the wrong type; " +
                    (kept ? "kept its text under \"" + backup + "\""
                          : "could not back it up, so it is not overwritten until it is"));
            }
            UpdateProfile(*loaded);
        } else {
            // Keep the player's unreadable save where it can still be rescued by hand.
            std::string backup;
            // The same order matters here: DefineData saves at once, so the old text must be
            // stored or pending by then.
            const bool kept = BackUp(text, backup);
            platform::Log::Error(
                "Profile under \"skull\" is unreadable (" + error + "); " +
                (kept ? "kept it under \"" + backup + "\""
                      : "could not back it up, so it is not overwritten until it is") +
                " and started a new profile");
            DefineData();
        }
    } else {
        m_KeptAway = false;
        DefineData();
    }
    // Waits until either branch has filled datas.sound.
    ApplySoundVolume();
    // This runs at the end of every check, so calling CheckSaved again also asks for the menu
    // scene again.
    Invoke("LoadScene", kMenuSceneDelay, [this] { LoadScene(); });
}

void UserProfile::LoadScene() {
    GetWorld().LoadScene(1);
}

void UserProfile::DefineData() {
    datas.saved = true;
    datas.merged = false;
    datas.versionCode = 0;
    datas.user_Name = "Penguin";
    datas.user_Gold = 1000;
    datas.user_Diamond = 100;
    datas.country = Language::Country::England;
    datas.sound = 1;
    datas.gender = 1;
    datas.surfBought = 0;
    datas.highestPoint = 0;
    datas.gamePlayed = 0;
    datas.itemsInBag.clear();
    // The default board goes into the bag directly, not through AddItem, so surfBought stays 0 and
    // no achievement check runs.
    datas.itemsInBag.push_back("surf_default");
    datas.surfID = "surf_default";
    datas.scarfID = "";
    datas.headItemID = "";
    datas.missions.clear();
    // The stamp has to be taken before SaveData so that the first written record already holds the
    // creation time.
    GetTimeNow();
    SaveData();
}

// Copies field by field, so a new field in ProfileData must be added here or it is lost on load.
// The fields saved and merged are left as they are in datas.
void UserProfile::UpdateProfile(const ProfileData& fromcloud) {
    datas.versionCode = fromcloud.versionCode;
    datas.user_Name = fromcloud.user_Name;
    datas.user_Gold = fromcloud.user_Gold;
    datas.user_Diamond = fromcloud.user_Diamond;
    datas.country = fromcloud.country;
    datas.sound = fromcloud.sound;
    datas.gender = fromcloud.gender;
    datas.surfBought = fromcloud.surfBought;
    datas.highestPoint = fromcloud.highestPoint;
    datas.gamePlayed = fromcloud.gamePlayed;
    datas.itemsInBag = fromcloud.itemsInBag;
    datas.surfID = fromcloud.surfID;
    datas.scarfID = fromcloud.scarfID;
    datas.headItemID = fromcloud.headItemID;
    datas.missions = fromcloud.missions;
    // A fresh TimeSystem puts timeRemaining back to 4; only the day and the time of day come from
    // the loaded record.
    datas.timer = TimeSystem();
    datas.timer.day = fromcloud.timer.day;
    datas.timer.hour = fromcloud.timer.hour;
    datas.timer.minute = fromcloud.timer.minute;
    datas.timer.second = fromcloud.timer.second;
    if (TopBar* bar = TopBar::Instance()) bar->UpdateInformation();
}

void UserProfile::SaveData() {
    platform::KeyValueStore* store = GetWorld().Services().store;
    if (!store) {
        platform::Log::Error("SaveData: no key-value store, the profile is not written");
        return;
    }
    if (m_KeptAway) {
        // Counts as unsaved progress although no write was tried, so HasUnsavedProgress() is true
        // and OnUpdate keeps trying to show the notice.
        m_Unsaved = true;
        ShowSaveNotice();
        return;
    }
    std::string backup;
    // The order of the && is the safeguard: when the old text is still pending and its backup
    // fails, SetString for the profile is never reached. Once the backup succeeds, BackUp clears
    // m_PendingBackup and later saves go straight to the profile.
    const bool written = (m_PendingBackup.empty() || BackUp(m_PendingBackup, backup)) &&
                         store->SetString(JsonID::profileID, datas.SaveToString());
    if (written) {
        // The key is non-empty only when this call had a pending text to back up.
        if (!backup.empty())
            platform::Log::Info("SaveData: kept the old profile under \"" + backup + "\"");
        if (m_Unsaved) platform::Log::Info("SaveData: the profile is saved again");
        m_Unsaved = false;
        return;
    }
    // Logged on the change from saved to unsaved only, so a store that keeps failing does not fill
    // the log at each save point.
    if (!m_Unsaved)
        platform::Log::Error("SaveData: the profile cannot be saved; every later save tries again");
    m_Unsaved = true;
    ShowSaveNotice();
}

void UserProfile::ShowSaveNotice() {
    if (m_NoticeShown) return;
    DialogueManager* dialogues = DialogueManager::Instance();
    platform::GameObject* root =
        dialogues ? dialogues->GetDialogueTransform(DialogueString::warning) : nullptr;
    DialogWarning* warning = root ? root->GetComponent<DialogWarning>() : nullptr;
    if (!warning) return;  // before the menus; the next frame tries again
    // Set only once the dialogue has been found, so attempts made before the menus do not use up
    // the one notice.
    m_NoticeShown = true;
    // A store held by another program is never tried again this session; say so, and how to fix it.
    warning->ShowContents(
        GameTexts::Of(GetWorld()).Text(m_KeptAway ? "save.locked" : "save.failed"));
    dialogues->DisplayDialogue(DialogueString::warning, 1);
}

void UserProfile::UpdateVersionCode() {
    // The flag limits the count to one step: with versionCode 7, the first call makes it 8 and
    // later calls leave it at 8 while merged stays true. The record is written either way.
    if (!datas.merged) {
        datas.merged = true;
        // A stored count at the very top stays there rather than wrapping.
        if (datas.versionCode < std::numeric_limits<int64_t>::max()) ++datas.versionCode;
    }
    SaveData();
}

void UserProfile::GetTimeNow() {
    const platform::TimeOfDay now = ClockOf(GetWorld()).Now();
    datas.timer = TimeSystem();
    datas.timer.day = now.day;
    datas.timer.hour = now.hour;
    datas.timer.minute = now.minute;
    datas.timer.second = now.second;
}

void UserProfile::ApplySoundVolume() {
    if (platform::AudioDevice* audio = GetWorld().Services().audio) {
        audio->SetMasterVolume(static_cast<float>(datas.sound));
    }
}

bool UserProfile::CheckPriceToBuy(ItemType buyType, int price) const {
    switch (buyType) {
        case ItemType::Gold:
            return datas.user_Gold >= price;
        case ItemType::Diamond:
            return datas.user_Diamond >= price;
        // Kinds other than gold and diamonds have no balance here, so there is nothing to compare.
        default:
            return true;
    }
}

void UserProfile::GetReward(ItemType receiveType, int reward) {
    // A kind other than gold or diamonds changes no balance, but the refresh below still runs.
    if (receiveType == ItemType::Gold) datas.user_Gold = ClampedSum(datas.user_Gold, reward);
    if (receiveType == ItemType::Diamond)
        datas.user_Diamond = ClampedSum(datas.user_Diamond, reward);
    TopBarUpdateInformation();
}

void UserProfile::ProcessBuy(ItemType buyType, ItemType receiveType, int price, int value,
                             const std::string& itemID) {
    (void)itemID;  // items are owned through AddItem
    // The price is widened to 64 bits before the sign is flipped, since negating the lowest int
    // would overflow. The balance is not tested here; CheckPriceToBuy gives that answer
    // beforehand. Paying and receiving are separate steps, so buying 500 gold for 20 diamonds
    // lowers one balance and raises the other.
    if (buyType == ItemType::Gold) datas.user_Gold = ClampedSum(datas.user_Gold, -int64_t{price});
    if (buyType == ItemType::Diamond)
        datas.user_Diamond = ClampedSum(datas.user_Diamond, -int64_t{price});
    if (receiveType == ItemType::Gold) datas.user_Gold = ClampedSum(datas.user_Gold, value);
    if (receiveType == ItemType::Diamond)
        datas.user_Diamond = ClampedSum(datas.user_Diamond, value);
    TopBarUpdateInformation();
}

void UserProfile::UpdateDiamond(int diamonds) {
    // Changes memory only, unlike GetReward: neither the top bar nor the store is touched until a
    // caller asks for it.
    datas.user_Diamond = ClampedSum(datas.user_Diamond, diamonds);
}

void UserProfile::TopBarUpdateInformation() {
    if (TopBar* bar = TopBar::Instance()) {
        bar->UpdateInformation();
        return;
    }
    // The refresh is what writes a wallet change; without the bar, write it directly.
    platform::Log::Warning("TopBarUpdateInformation: no top bar, saving the profile directly");
    UpdateVersionCode();
}

void UserProfile::UpdateSound(bool isOn) {
    // Stored as a number because it is used directly as the master volume: 1 is full, 0 is silent.
    datas.sound = isOn ? 1 : 0;
    ApplySoundVolume();
}

void UserProfile::SetLanguage(Language::Country newCountry) {
    datas.country = newCountry;
}
void UserProfile::UpdateSurf(const std::string& id) {
    datas.surfID = id;
}
void UserProfile::UpdateScarf(const std::string& id) {
    datas.scarfID = id;
}
void UserProfile::UpdateHead(const std::string& id) {
    datas.headItemID = id;
}
void UserProfile::UpdateGender(int index) {
    datas.gender = index;
}

void UserProfile::ResetPhuKien() {
    datas.scarfID = "";
    datas.headItemID = "";
}

void UserProfile::UpdateUserName(const std::string& userName) {
    datas.user_Name = userName;
}

void UserProfile::AddItem(const std::string& id, bool addmany) {
    (void)addmany;  // an item is owned at most once
    for (const std::string& owned : datas.itemsInBag) {
        // Returning here also keeps an item that is already owned from raising surfBought a second
        // time.
        if (owned == id) return;
    }
    datas.itemsInBag.push_back(id);
    // Looks at the first four characters only, so "surf_default" matches, while a shorter id such
    // as "sur" simply compares unequal.
    if (id.compare(0, 4, "surf") == 0) {
        datas.surfBought = ClampedSum(datas.surfBought, 1);
        CheckReachSurf();
    }
}

int UserProfile::CountItemInBag(const std::string& itemType, int startCount, int endCount) const {
    int count = 0;
    // Both ends are included: 1 to 3 tests three ids, and a startCount above endCount gives 0.
    for (int i = startCount; i <= endCount; ++i) {
        const std::string id = "surf_" + itemType + "_" + std::to_string(i);
        for (const std::string& owned : datas.itemsInBag) {
            if (owned == id) {
                ++count;
                // Stops at the first match, so an id that appears twice in the bag still counts
                // once.
                break;
            }
        }
    }
    return count;
}

void UserProfile::UpdateHighestPoint(int point) {
    // Equalling the best is not a new best: nothing is checked or posted again.
    if (point <= datas.highestPoint) return;
    datas.highestPoint = point;
    CheckHighestPoint();
    if (Velo_GS* gs = Velo_GS::Instance()) {
        gs->PostScore();
    } else {
        platform::Log::Warning("UpdateHighestPoint: no game service, the score is not posted");
    }
}

void UserProfile::UpdateGamePlayed() {
    datas.gamePlayed = ClampedSum(datas.gamePlayed, 1);
    CheckGamePlayed();
}

void UserProfile::RecordAchievement(const std::string& id) {
    // A mission record with this id means the achievement was already handled, so neither the
    // service nor the list is touched again.
    if (GetMissionData(id)) return;
    if (Velo_GS* gs = Velo_GS::Instance()) {
        gs->CompleteAchievement(id);
        return;
    }
    platform::Log::Warning("Achievement " + id + ": no game service, recorded locally");
    // The 0 is the record's received value, the one MissionReceived later acts on through
    // OnReceive.
    AddNewMission(id, 0);
}

void UserProfile::CheckGamePlayed() {
    static const std::array<std::pair<int, const char*>, 3> kGames{{
        {3, "achievement_complete_3_games"},
        {10, "achievement_complete_10_games"},
        {50, "achievement_complete_50_games"},
    }};
    for (const auto& [count, id] : kGames) {
        // Equality works as a one-time trigger because UpdateGamePlayed raises the count by one:
        // the third run matches 3, the fourth matches nothing.
        if (datas.gamePlayed == count) RecordAchievement(id);
    }
    // Every second run asks for an interstitial: the counts 2, 4 and 6 do, 3 and 5 do not.
    if (datas.gamePlayed % 2 == 0) {
        if (Velo_Admob* ads = Velo_Admob::Instance()) {
            ads->ShowInterstitial();
        } else {
            platform::Log::Warning("CheckGamePlayed: no ads component, no interstitial");
        }
    }
}

void UserProfile::CheckHighestPoint() {
    if (datas.highestPoint == 1000) RecordAchievement("achievement_reach_1000_points");
    if (datas.highestPoint == 3000) RecordAchievement("achievement_reach_3000_points");
}

void UserProfile::CheckReachSurf() {
    // AddItem calls this after each new board, and the count rises by one, so each threshold is
    // met exactly as it is reached.
    if (datas.surfBought == 2) RecordAchievement("achievement_reach_2_surfs");
    if (datas.surfBought == 5) RecordAchievement("achievement_reach_5_surfs");
}

void UserProfile::CompleteBuyInApp() {
    RecordAchievement("achievement_buy_100_diamonds");
}

void UserProfile::AddNewMission(const std::string& id, int received) {
    // Keeps ids unique in the list, which GetMissionData relies on when it stops at the first
    // match. An existing record keeps its received value.
    if (GetMissionData(id)) return;
    datas.missions.emplace_back(id, received);
}

MissionData* UserProfile::GetMissionData(const std::string& id) {
    for (MissionData& mission : datas.missions) {
        // The pointer leads into datas.missions, so callers can change the record in place but
        // must not keep it across a reload or clearing of the list.
        if (mission.id == id) return &mission;
    }
    return nullptr;
}

void UserProfile::MissionReceived(const std::string& id) {
    // An unknown id is ignored, and the change stays in memory until the next save.
    if (MissionData* mission = GetMissionData(id)) mission->OnReceive();
}
