// Saves that cannot be written and stored fields the game cannot take: what the player had is
// never written over, what they earn is written as soon as the store takes it again, and they are
// told once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/user_profile.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/text_label.h"
#include "shop/item_type.h"
#include "tests/app/game_fixture.h"
#include "tests/platform/store_blocker.h"
#include "ui/convert_language.h"
#include "ui/dialog_quit_app.h"
#include "ui/dialog_warning.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/game_texts.h"

namespace {

using testsupport::StoreBlocker;

class SaveFailureTest : public GameFixture {
protected:
    SaveFailureTest() {
        world.LoadSceneNow(kStartupScene);
        world.RunFrame(1.0 / 60);
    }
    std::filesystem::path File() const { return dir.path / "starfloe.db"; }
    std::string BackupKey() const { return "skull_unreadable_" + std::to_string(clock.NowTicks()); }
    UserProfile& Profile() {
        UserProfile* profile = UserProfile::Instance();
        EXPECT_NE(profile, nullptr);
        return *profile;
    }
    int StoredGold() const {
        const std::string text = Stored();
        const auto at = text.find("\"user_Gold\":");
        return at == std::string::npos ? -1 : std::stoi(text.substr(at + 12));
    }
    platform::GameObject* Notice() const {
        DialogueManager* dialogues = DialogueManager::Instance();
        return dialogues ? dialogues->GetDialogueTransform(DialogueString::warning) : nullptr;
    }
    // What the quit dialogue tells the player about their progress, as it opens now.
    std::string QuitMessage() {
        DialogueManager* dialogues = DialogueManager::Instance();
        EXPECT_NE(dialogues, nullptr);
        dialogues->DisplayDialogue(DialogueString::quitDlg, 1);
        world.RunFrame(1.0 / 60);
        const platform::GameObject* root = dialogues->GetDialogueTransform(DialogueString::quitDlg);
        const DialogQuitApp* quit = root ? root->GetComponent<DialogQuitApp>() : nullptr;
        const std::string shown =
            quit && quit->message && quit->message->contents ? quit->message->contents->Text() : "";
        dialogues->DisplayDialogue(DialogueString::quitDlg, 0);
        RunUntil(world.Time().Time() + 1.0);
        return shown;
    }
    bool NoticeOpen() const {
        DialogueManager* dialogues = DialogueManager::Instance();
        return dialogues && dialogues->CheckEnableDialogue(DialogueString::warning);
    }
};

}  // namespace

// Each stored text has a value the game cannot take: the field plays on its default, and the
// save that follows keeps the player's text under the backup key.
TEST_F(SaveFailureTest, AFieldOfTheWrongTypeIsKeptUnderTheBackupKeyBeforeTheNextSave) {
    struct Case {
        const char* text;
        int gold;
        size_t bag;
    };
    for (const Case& c : {
             Case{R"({"user_Name":"Pingu","user_Gold":"4321"})", 1000, 0},
             Case{R"({"user_Name":"Pingu","user_Gold":7,"itemsInBag":["surf_default",3]})", 7, 1},
             Case{R"({"user_Name":"Pingu","user_Gold":7,"timer":{"day":"monday"}})", 7, 0},
         }) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(store->DeleteKey(BackupKey()));
        ASSERT_TRUE(store->SetString("skull", c.text));
        platform::LogCapture log;
        Profile().CheckSaved();
        EXPECT_EQ(Profile().datas.user_Name, "Pingu");
        EXPECT_EQ(Profile().datas.user_Gold, c.gold);
        EXPECT_EQ(Profile().datas.itemsInBag.size(), c.bag);
        EXPECT_TRUE(log.Contains(BackupKey()));

        Profile().GetReward(ItemType::Gold, 5);
        EXPECT_EQ(StoredGold(), c.gold + 5);
        EXPECT_EQ(Stored(BackupKey()), c.text);
        EXPECT_FALSE(Profile().HasUnsavedProgress());
    }
}

TEST_F(SaveFailureTest, AReadableProfileMakesNoBackup) {
    Profile().CheckSaved();
    Profile().GetReward(ItemType::Gold, 5);
    EXPECT_FALSE(store->HasKey(BackupKey()));
    EXPECT_EQ(StoredGold(), 1005);
}

// When even the backup cannot be written, the player's text stays where it is until it can be.
TEST_F(SaveFailureTest, TextThatCannotBeBackedUpIsNeverWrittenOver) {
    for (const char* text : {R"({"user_Name":"Pingu","user_Gold":"4321"})", R"({"user_Gold":)"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(store->DeleteKey(BackupKey()));
        ASSERT_TRUE(store->SetString("skull", text));
        StoreBlocker blocker(File());
        Profile().CheckSaved();
        Profile().GetReward(ItemType::Gold, 5);
        Profile().SaveData();
        EXPECT_EQ(Stored(), text);
        EXPECT_TRUE(Profile().HasUnsavedProgress());

        blocker.Lift();
        Profile().SaveData();
        EXPECT_EQ(Stored(BackupKey()), text);
        EXPECT_EQ(StoredGold(), 1005);
        EXPECT_FALSE(Profile().HasUnsavedProgress());
    }
}

// The payout on a store that refuses writes: the menu's gold is the gold written once the store
// takes writes again, at the next save point or on quit, and the player is told once.
TEST_F(SaveFailureTest, AFailedSaveIsRetriedAtLaterSavePointsAndOnQuitWithOneNotice) {
    RunUntil(2.5);
    ASSERT_EQ(world.ActiveSceneIndex(), kMenuScene);
    RunUntil(3.5);
    ASSERT_NE(Notice(), nullptr);
    ASSERT_FALSE(NoticeOpen());

    {
        StoreBlocker blocker(File());
        platform::LogCapture log;
        Profile().GetReward(ItemType::Gold, 4);
        EXPECT_EQ(Profile().datas.user_Gold, 1004);
        EXPECT_EQ(StoredGold(), 1000);
        EXPECT_TRUE(Profile().HasUnsavedProgress());
        EXPECT_TRUE(log.Contains("cannot be saved"));
        EXPECT_TRUE(NoticeOpen());
        const DialogWarning* warning = Notice()->GetComponent<DialogWarning>();
        ASSERT_NE(warning, nullptr);
        EXPECT_EQ(warning->contents->Text(), GameTexts::Of(world).Text("save.failed"));

        // The player closes it; later failures do not bring it back.
        Notice()->SetActive(false);
        // Leaving now would lose what they earned, and the quit dialogue says so.
        EXPECT_EQ(QuitMessage(), GameTexts::Of(world).Text("quit.unsaved"));
        Profile().GetReward(ItemType::Gold, 4);
        RunUntil(4.0);
        EXPECT_FALSE(NoticeOpen());
        EXPECT_EQ(StoredGold(), 1000);

        blocker.Lift();
        Profile().GetReward(ItemType::Gold, 0);
        EXPECT_EQ(StoredGold(), 1008);
        EXPECT_FALSE(Profile().HasUnsavedProgress());
        EXPECT_EQ(QuitMessage(), GameTexts::Of(world).Text("quit.message"));
    }
    {
        StoreBlocker blocker(File());
        Profile().GetReward(ItemType::Gold, 4);
        blocker.Lift();
    }
    EXPECT_EQ(StoredGold(), 1008);
    world.Quit();
    EXPECT_EQ(StoredGold(), 1012);
    EXPECT_FALSE(NoticeOpen());
}

// A store someone else holds at start-up is not waited on. Held for writing, it is read and
// played on; held for reading too, the game comes up on a store of its own that cannot tell what
// the file holds. The file keeps its text either way.
TEST_F(SaveFailureTest, AStoreLockedAtStartUpIsNotWaitedOnAndKeepsItsText) {
    const std::string text = R"({"user_Name":"Pingu","user_Gold":4321})";
    ASSERT_TRUE(store->SetString("skull", text));
    store.reset();
    struct Case {
        const char* begin;
        bool readable;
    };
    for (const Case& c : {Case{"BEGIN IMMEDIATE", true}, Case{"BEGIN EXCLUSIVE", false}}) {
        SCOPED_TRACE(c.begin);
        StoreBlocker blocker(File(), c.begin);
        const auto begun = std::chrono::steady_clock::now();
        const auto locked = platform::KeyValueStore::Open(File());
        EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(4));
        EXPECT_EQ(locked->IsReadable(), c.readable);
        EXPECT_EQ(locked->Read("skull").status,
                  c.readable ? platform::KeyValueStore::ReadStatus::Found
                             : platform::KeyValueStore::ReadStatus::Unreadable);
        EXPECT_EQ(locked->GetString("skull"), c.readable ? text : "");
        EXPECT_EQ(locked->SetString("skull", "{}"), !c.readable);  // the stand-in takes it
    }
    EXPECT_EQ(platform::KeyValueStore::Open(File())->GetString("skull"), text);
}

// The profile cannot be read at start-up because another program holds the whole file: the game
// plays on a new profile, says once that progress cannot be saved, and never writes that profile
// over the player's, even once the file is free again.
TEST_F(SaveFailureTest, AStoreHeldFromReadingAtStartUpIsNeverWrittenOverAndTheNoticeShowsOnce) {
    const std::string text = R"({"user_Name":"Pingu","user_Gold":4321})";
    ASSERT_TRUE(store->SetString("skull", text));
    world.Services().store = nullptr;
    store.reset();
    StoreBlocker blocker(File(), "BEGIN EXCLUSIVE");
    store = platform::KeyValueStore::Open(File());
    world.Services().store = store.get();
    {
        platform::LogCapture log;
        Profile().CheckSaved();
        EXPECT_TRUE(log.Contains("stored profile cannot be read"));
    }
    EXPECT_EQ(Profile().datas.user_Gold, 1000);
    EXPECT_TRUE(Profile().HasUnsavedProgress());
    RunUntil(3.5);  // the second profile check meets the same store
    ASSERT_EQ(world.ActiveSceneIndex(), kMenuScene);
    EXPECT_EQ(Profile().datas.user_Gold, 1000);
    ASSERT_TRUE(NoticeOpen());
    EXPECT_EQ(Notice()->GetComponent<DialogWarning>()->contents->Text(),
              GameTexts::Of(world).Text("save.locked"));

    Notice()->SetActive(false);
    blocker.Lift();
    Profile().GetReward(ItemType::Gold, 4);
    RunUntil(4.0);
    EXPECT_FALSE(NoticeOpen());
    EXPECT_EQ(Profile().datas.user_Gold, 1004);
    EXPECT_TRUE(Profile().HasUnsavedProgress());
    world.Quit();
    EXPECT_EQ(platform::KeyValueStore::Open(File())->GetString("skull"), text);
}

// The file is held just as the profile is checked: nothing is written until a later check has
// read the player's profile, which is then played on and saved.
TEST_F(SaveFailureTest, AProfileReadThatMeetsALockKeepsAwayUntilALaterCheckReadsIt) {
    const std::string text = R"({"user_Name":"Pingu","user_Gold":4321})";
    ASSERT_TRUE(store->SetString("skull", text));
    {
        StoreBlocker blocker(File(), "BEGIN EXCLUSIVE");
        Profile().CheckSaved();
    }
    EXPECT_EQ(Profile().datas.user_Gold, 1000);
    Profile().GetReward(ItemType::Gold, 4);
    EXPECT_EQ(Stored(), text);
    EXPECT_TRUE(Profile().HasUnsavedProgress());

    RunUntil(1.0);  // the second profile check, half a second in
    EXPECT_EQ(Profile().datas.user_Gold, 4321);
    Profile().GetReward(ItemType::Gold, 4);
    EXPECT_EQ(StoredGold(), 4325);
    EXPECT_FALSE(Profile().HasUnsavedProgress());
}

// A read-only data folder: the player plays on the profile stored there and is told once that
// progress cannot be saved.
TEST_F(SaveFailureTest, AReadOnlyStoreIsPlayedOnAndTheNoticeShowsOnce) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write read-only files";
    const std::string text = R"({"user_Name":"Pingu","user_Gold":4321})";
    ASSERT_TRUE(store->SetString("skull", text));
    namespace fs = std::filesystem;
    fs::permissions(File(), fs::perms::owner_read);
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    store = platform::KeyValueStore::Open(File());
    world.Services().store = store.get();
    ASSERT_FALSE(store->IsWritable());

    Profile().CheckSaved();
    EXPECT_EQ(Profile().datas.user_Gold, 4321);
    EXPECT_TRUE(Profile().HasUnsavedProgress());
    RunUntil(3.5);
    ASSERT_EQ(world.ActiveSceneIndex(), kMenuScene);
    EXPECT_TRUE(NoticeOpen());
    Notice()->SetActive(false);
    Profile().GetReward(ItemType::Gold, 4);
    RunUntil(4.0);
    EXPECT_FALSE(NoticeOpen());
    EXPECT_EQ(Profile().datas.user_Gold, 4325);
    EXPECT_EQ(Stored(), text);
    fs::permissions(dir.path, fs::perms::owner_all);
}
