#pragma once

#include <string>

#include "app/profile_data.h"
#include "online/user_json.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "shop/item_type.h"
#include "ui/language.h"

/// Owns the player's profile for the life of the application: loads it at start-up, keeps it
/// across scenes, and offers every operation that changes it.
class UserProfile : public platform::Component {
public:
    /// The live profile component, or null when none exists.
    static UserProfile* Instance();

    /// The live profile record.
    ProfileData datas;
    /// The last player record the game server sent; kept for this run only.
    UserJson servicesProfile;

    /// The profile check: rebuild the record from the store (or create a new one), apply the
    /// sound setting, and ask for the menus in 2 seconds.
    void CheckSaved();
    /// Loads the menu scene; only the delayed call of the profile check calls it.
    void LoadScene();
    /// Makes a new profile in `datas` and writes it at once.
    void DefineData();
    /// Copies a loaded record into `datas`, then refreshes the top bar if there is one.
    void UpdateProfile(const ProfileData& fromcloud);
    /// Writes the record under "skull". A write that fails leaves the progress unsaved: every
    /// later save point writes the whole record again, and the player is told once. After a
    /// profile check that could not read the stored record, nothing is written (told once too).
    void SaveData();
    /// True while the last write of the record failed.
    bool HasUnsavedProgress() const { return m_Unsaved; }
    /// Counts this application run once, then writes the record.
    void UpdateVersionCode();
    /// Stamps the record with the local time now.
    void GetTimeNow();

    // Wallet.
    /// True when the balance of `buyType` covers `price`; other kinds always pass.
    bool CheckPriceToBuy(ItemType buyType, int price) const;
    /// Adds a reward to the wallet, then refreshes the top bar.
    void GetReward(ItemType receiveType, int reward);
    /// Pays `price` in `buyType`, adds `value` of `receiveType`, then refreshes the top bar.
    void ProcessBuy(ItemType buyType, ItemType receiveType, int price, int value,
                    const std::string& itemID);
    /// Adds bought diamonds.
    void UpdateDiamond(int diamonds);
    /// Refreshes the top bar, which ends by writing the record.
    void TopBarUpdateInformation();

    // Settings and outfit.
    /// Sound on or off, applied to the master volume at once.
    void UpdateSound(bool isOn);
    void SetLanguage(Language::Country newCountry);
    void UpdateSurf(const std::string& id);
    void UpdateScarf(const std::string& id);
    void UpdateHead(const std::string& id);
    void UpdateGender(int index);
    /// Takes off the scarf and the head item.
    void ResetPhuKien();
    void UpdateUserName(const std::string& userName);

    // Owned items.
    /// Owns `id` (at most once); a new surfboard counts towards the surfboard achievements.
    void AddItem(const std::string& id, bool addmany);
    /// How many of "surf_<itemType>_<i>", i from startCount to endCount, are owned.
    int CountItemInBag(const std::string& itemType, int startCount, int endCount) const;

    // Run statistics.
    /// Raises the best distance when `point` beats it, and posts it.
    void UpdateHighestPoint(int point);
    /// Counts one more finished run.
    void UpdateGamePlayed();

    // Missions and achievements.
    void CheckGamePlayed();
    void CheckHighestPoint();
    void CheckReachSurf();
    void CompleteBuyInApp();
    /// Records a mission unless one with this id exists.
    void AddNewMission(const std::string& id, int received);
    /// The first record with this id, or null.
    MissionData* GetMissionData(const std::string& id);
    /// Marks the mission's reward as taken.
    void MissionReceived(const std::string& id);

protected:
    void OnFirstFrame() override;
    void OnQuit() override;
    void OnBackground() override;
    void OnUpdate() override;

private:
    void ApplySoundVolume();
    /// Keeps `text` under a new backup key; false when the store refuses it.
    bool BackUp(const std::string& text, std::string& key);
    /// Opens the warning that progress cannot be saved, once a dialogue layer exists.
    void ShowSaveNotice();
    void RecordAchievement(const std::string& id);

    bool m_Unsaved = false;
    bool m_NoticeShown = false;
    // The stored profile could not be read, so this one is never written.
    bool m_KeptAway = false;
    // The player's stored text while it waits to be backed up.
    std::string m_PendingBackup;
};
