/*
 * Drives the settings panel the way a player does, on a game already settled at the main menu, and
 * checks what each control changes. Tests open the panel through the top bar, operate a control,
 * then look in three places: the objects on screen, the profile in memory and the stored text.
 * Panel animations need game time, so opening and closing are followed by a 0.6 second run.
 * Language and sound are expected to take effect and be stored with no time passing after the
 * control changes.
 */
#include <string>
#include <vector>

#include "app/user_profile.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/text_label.h"
#include "platform/ui/toggle.h"
#include "tests/app/game_fixture.h"
#include "ui/about_info.h"
#include "ui/convert_language.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/main_menu.h"
#include "ui/setting.h"
#include "ui/top_bar.h"

using platform::GameObject;

namespace {

// GoogleTest builds a new fixture object for each test, so the startup scene is loaded again and a
// language or sound set by one test does not come from this fixture's setup in the next.
class SettingsTest : public GameFixture {
protected:
    SettingsTest() {
        world.LoadSceneNow(kStartupScene);
        RunUntil(6);  // the main menu, with the top bar counted up
    }
    // Opens the settings as the top bar's button does, and waits for the panel.
    Setting& Open() {
        TopBar::Instance()->btnSettings->Click();
        RunUntil(world.Time().Time() + 0.6);
        Setting* setting = Setting::Instance();
        EXPECT_NE(setting, nullptr);
        return *setting;
    }
    // Every label on an active object shows the text of `country`.
    void ExpectLabelsIn(Language::Country country) {
        int checked = 0;
        for (ConvertLanguage* label : world.FindComponents<ConvertLanguage>()) {
            const std::string& want = label->languages.GetLanguage(country);
            // A label whose two texts are equal cannot show which language is in use, so it is
            // neither compared nor counted.
            if (label->languages.english == label->languages.vietnamese) continue;
            const auto* text = label->Object().GetComponent<platform::TextLabel>();
            // A fatal assertion in a helper leaves only the helper; the calling test goes on with
            // its next line.
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->Text(), want) << label->Object().Path();
            ++checked;
        }
        // Without a minimum, a scene with no translated labels would pass with nothing compared.
        // At least six must have been checked.
        EXPECT_GT(checked, 5);
    }
    ProfileData& Profile() { return UserProfile::Instance()->datas; }
};

}  // namespace

TEST_F(SettingsTest, ChoosingVietnameseRelabelsEverythingShownAndIsStoredAtOnce) {
    Setting& setting = Open();
    ExpectLabelsIn(Language::Country::England);
    ASSERT_NE(setting.m_Drop, nullptr);
    EXPECT_EQ(setting.m_Drop->Value(), 0);
    EXPECT_EQ(setting.m_Drop->options.size(), 2u);
    setting.m_Drop->SetValue(1);
    // The profile, the stored text and the labels are checked without running a frame in between,
    // so a change that waited for the next update would fail here.
    EXPECT_EQ(Profile().country, Language::Country::Vietnam);
    EXPECT_NE(Stored().find("\"country\":1"), std::string::npos);
    ExpectLabelsIn(Language::Country::Vietnam);

    // Back to English through an index the list does not have: nothing changes.
    setting.ChangeLanguage(5);
    EXPECT_EQ(Profile().country, Language::Country::Vietnam);
    setting.m_Drop->SetValue(0);
    ExpectLabelsIn(Language::Country::England);
}

TEST_F(SettingsTest, TheSoundToggleSilencesTheGameAndIsStoredAtOnce) {
    Setting& setting = Open();
    ASSERT_NE(setting.m_On, nullptr);
    EXPECT_TRUE(setting.m_On->IsOn());
    // Sound is kept as a number: off is 0 in the profile and in the stored text, and the master
    // volume goes from 1 to 0 with it.
    setting.m_On->SetIsOn(false);
    EXPECT_EQ(Profile().sound, 0);
    EXPECT_EQ(audio->MasterVolume(), 0);
    EXPECT_NE(Stored().find("\"sound\":0"), std::string::npos);
    setting.m_On->SetIsOn(true);
    EXPECT_EQ(audio->MasterVolume(), 1);
}

// A stored language the game does not know reads as Vietnamese everywhere, the about page too.
class StrangeCountry : public SettingsTest, public ::testing::WithParamInterface<int> {};

TEST_P(StrangeCountry, ReadsAsVietnamese) {
    // The value has to be in the profile before the panel opens, since the test then expects the
    // dropdown to stand at index 1 without touching it.
    Profile().country = static_cast<Language::Country>(GetParam());
    Setting& setting = Open();
    EXPECT_EQ(setting.m_Drop->Value(), 1);
    ASSERT_NE(setting.g_AboutInfo, nullptr);
    setting.btnAbout->Click();
    auto* about = setting.g_AboutInfo->GetComponent<AboutInfo>();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->currentInfo, 1);
    EXPECT_TRUE(about->contents[1]->ActiveSelf());
    EXPECT_FALSE(about->contents[0]->ActiveSelf());
    // Back has to hide the page as well as the panel, or the old page would still be active at the
    // next opening.
    about->Back();
    EXPECT_FALSE(setting.g_AboutInfo->ActiveSelf());
    EXPECT_FALSE(about->contents[1]->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Stored, StrangeCountry, ::testing::Values(7, -1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Test names may not hold a minus sign, so -1 becomes "Minus1" and 7
                             // becomes "Value7".
                             return info.param < 0 ? "Minus" + std::to_string(-info.param)
                                                   : "Value" + std::to_string(info.param);
                         });

TEST_F(SettingsTest, ClosingGivesTheMenuItsButtonsBack) {
    Setting& setting = Open();
    MainMenu* menu = MainMenu::Instance();
    // The menu behind the panel must not react while the settings are open.
    EXPECT_FALSE(menu->btnGo->IsInteractable());
    setting.backBtton->Click();
    EXPECT_FALSE(setting.backBtton->IsInteractable());  // a second tap does nothing
    RunUntil(world.Time().Time() + 0.6);
    EXPECT_FALSE(setting.Object().ActiveSelf());
    // The close button was disabled by its own click. It has to be usable again once the panel is
    // hidden, or the next opening could not be closed.
    EXPECT_TRUE(setting.backBtton->IsInteractable());
    EXPECT_TRUE(menu->btnGo->IsInteractable());
    EXPECT_TRUE(TopBar::Instance()->btnSettings->IsInteractable());
}

TEST_F(SettingsTest, LinksOpenThroughTheDevice) {
    // The capture has to exist before the clicks, because the log line is the only trace of the
    // opened address that this test looks at.
    platform::LogCapture log;
    Setting& setting = Open();
    setting.btnPrivacyPolicy->Click();
    GameObject* rate = world.FindObject("btnRate");
    ASSERT_NE(rate, nullptr);
    rate->GetComponent<platform::Button>()->Click();
    EXPECT_TRUE(log.Contains("OpenURL: https://starfloe.example/privacy"));
    EXPECT_TRUE(log.Contains("OpenURL: market://details?id=com.starfloe.game"));
}
