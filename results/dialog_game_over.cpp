/*
 * Tallies a finished run and pays it out. Enabling the dialogue reads gold, fish and distance from
 * the HUD and fixes the total at once; the labels then only animate toward known figures, so the
 * payout does not wait for them. Distance, gold and fish count together, the end of the fish
 * starts the gold made from them, and the end of that starts the total. DoubleGold may come before
 * or after that last step and handles the two cases differently. Home and play again both go
 * through PayOut, which pays once per opening.
 */
#include "results/dialog_game_over.h"

#include <charconv>
#include <string>

#include "app/clamped_sum.h"
#include "app/current_world.h"
#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "monetisation/velo_admob.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "run/game.h"
#include "run/game_play.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/uis_manager.h"

namespace {

// The HUD's fish label as a number; a label that is not one counts as no fish.
int ParseCount(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must take up the whole text: "12" gives 12, while "12 m", an empty text and a
    // number too large for an int all end here.
    if (error != std::errc() || end != text.data() + text.size()) {
        platform::Log::Warning("DialogGameOver: the fish label '" + text + "' is not a number");
        return 0;
    }
    return value;
}

// Distances read as the run's HUD shows them.
std::string Metres(int metres) {
    return std::to_string(metres) + " m";
}

// Every tap is heard.
void Click() {
    if (SoundManager* sound = SoundManager::Instance()) sound->SoundClickButton();
}

}  // namespace

DialogGameOver* DialogGameOver::Instance() {
    return platform::Instance<DialogGameOver>(CurrentWorld());
}

void DialogGameOver::OnFirstFrame() {
    if (btnHome) {
        btnHome->AddListener([this] {
            Click();
            if (Velo_Admob* ads = Velo_Admob::Instance()) ads->HideBanner();
            EnableButtons(false);
            ProcessReward();
        });
    }
    if (btnDouble) {
        btnDouble->AddListener([this] {
            Click();
            // Hidden at the first tap, so the button asks for the advertisement once per opening;
            // InitInfo brings it back.
            btnDouble->Object().SetActive(false);
            ProcessDoubleGold();
        });
    }
    if (btnPlayAgain) {
        btnPlayAgain->AddListener([this] {
            Click();
            EnableButtons(false);
            PlayAgain();
        });
    }
}

void DialogGameOver::OnDisable() {
    // Undoes the lock that home or play again put on the buttons, so the next opening starts with
    // all three answering.
    EnableButtons(true);
    // The count of this opening stops with it.
    for (platform::TextLabel* label : Labels()) {
        // AnimationTextValue names the label's object as the target of its tween, which is how the
        // count is found here.
        if (label) GetWorld().Tweens().Kill(label->Object());
    }
    if (m_NewBest) GetWorld().Tweens().Kill(*m_NewBest);
}

void DialogGameOver::EnableButtons(bool enable) {
    // Home and play again each leave the dialogue; once one is tapped, nothing else answers.
    UIsManager* screens = UIsManager::Instance();
    if (!screens) return;
    screens->ChangeStatusButton(btnHome, enable);
    screens->ChangeStatusButton(btnPlayAgain, enable);
    screens->ChangeStatusButton(btnDouble, enable);
}

void DialogGameOver::InitInfo() {
    // These flags describe one opening and must be cleared before its counts start, since the last
    // of them reads m_DoubledEarly.
    m_Paid = false;
    m_TotalCounting = false;
    m_DoubledEarly = false;
    for (platform::TextLabel* label : Labels()) {
        if (label) label->SetText("0");
    }
    if (m_TxtHighScore) m_TxtHighScore->SetText(Metres(0));
    const UserProfile* profile = UserProfile::Instance();
    // The stored record stands here first; AnimationTextArea replaces it if this run beats it.
    ShowBest(profile ? profile->datas.highestPoint : 0, false);
    if (btnDouble) btnDouble->Object().SetActive(true);
    const GamePlay* hud = GamePlay::Instance();
    if (!hud) return;
    const int gold = hud->gold;
    // The label's text comes first; hud->food is used only when there is no label, and the cast
    // drops any fraction.
    const int fish =
        hud->m_TxtFishItems ? ParseCount(hud->m_TxtFishItems->Text()) : static_cast<int>(hud->food);
    const int distance = hud->distance;
    // A designer's 0 would divide by zero; one fish a gold is the default.
    const int perGold = fishChangeValue > 0 ? fishChangeValue : 1;
    // Integer division pays whole gold only: 17 fish at 5 a gold make 3, and the 2 left over pay
    // nothing. With 40 gold collected, the total below is 43.
    const int goldOfFish = fish / perGold;
    m_HighScore = distance;
    m_GoldOfFish = goldOfFish;
    m_Total = gold + goldOfFish;
    AnimationTextArea(distance, gold, fish, m_Total, goldOfFish);
}

void DialogGameOver::AnimationTextArea(int _highscore, int _valueGold, int _valueFish,
                                       int _valueTotal, int _valueGoldOfFish) {
    if (!m_TxtGold || !m_TxtFish || !m_TxtTotal || !m_TxtFToG) return;
    // The check above does not cover m_TxtHighScore, so this tween may be null; the two branches
    // below tell the cases apart.
    platform::Tween* distance = AnimationTextValue(0, _highscore, m_TxtHighScore, 1);
    AnimationTextValue(0, _valueGold, m_TxtGold, 1);
    UserProfile* profile = UserProfile::Instance();
    // Must be worked out before UpdateHighestPoint: once the record holds this distance, the
    // strict comparison could no longer be true. Equalling the record is not a new best.
    const bool newBest = profile && _highscore > profile->datas.highestPoint;
    if (profile) profile->UpdateHighestPoint(_highscore);
    // The record moves once the count has reached it, not before.
    if (newBest && distance) {
        // The callback holds a Ref instead of a bare pointer, because the dialogue may be
        // destroyed while the count is still running.
        platform::Ref<DialogGameOver> self(this);
        distance->OnComplete([self, _highscore] {
            if (DialogGameOver* d = self.Get()) d->ShowBest(_highscore, true);
        });
    } else if (newBest) {
        ShowBest(_highscore, true);
    }
    // Fish, then the gold they make, then the total; only the total rings.
    platform::Tween* fish = AnimationTextValue(0, _valueFish, m_TxtFish, 1);
    if (!fish) return;
    platform::Ref<DialogGameOver> self(this);
    // With 1 s for the fish and 0.5 s for their gold, the total starts about 1.5 s after opening;
    // a doubling within that time is handled through m_DoubledEarly.
    fish->OnComplete([self, _valueGoldOfFish, _valueTotal] {
        DialogGameOver* d = self.Get();
        if (!d) return;
        platform::Tween* fromFish = d->AnimationTextValue(0, _valueGoldOfFish, d->m_TxtFToG, 0.5f);
        if (!fromFish) return;
        fromFish->OnComplete([self, _valueTotal] {
            DialogGameOver* dd = self.Get();
            if (!dd) return;
            // A double that came before this count began is counted in it.
            const int total = dd->m_DoubledEarly ? 2 * _valueTotal : _valueTotal;
            dd->m_TotalCounting = true;
            dd->m_TotalCount = dd->AnimationTextValue(0, total, dd->m_TxtTotal, 0.5f);
        });
    });
}

platform::Tween* DialogGameOver::AnimationTextValue(int startValue, int endValue,
                                                    platform::TextLabel* _text, float duration) {
    if (!_text) return nullptr;
    platform::Ref<platform::TextLabel> label(_text);
    // The tween reads and writes this counter long after the function has returned, so both
    // lambdas share ownership of it.
    auto value = std::make_shared<int>(startValue);
    platform::Tween& count = GetWorld().Tweens().To(
        [value] { return *value; },
        [value, label, metres = _text == m_TxtHighScore](int v) {
            *value = v;
            // The label may be destroyed before its count ends; the tween then goes on without
            // writing.
            if (platform::TextLabel* l = label.Get()) {
                l->SetText(metres ? Metres(v) : std::to_string(v));
            }
        },
        endValue, {.duration = duration, .ease = easeStyle, .target = &_text->Object()});
    // Fish and the gold they make count silently.
    const bool rings = endValue > 0 && _text != m_TxtFish && _text != m_TxtFToG;
    if (rings) {
        count.OnStart([] {
            if (SoundManager* sound = SoundManager::Instance()) sound->SoundGold();
        });
    }
    return &count;
}

void DialogGameOver::ShowBest(int metres, bool isNew) {
    if (m_TxtBest) m_TxtBest->SetText(Metres(metres));
    if (m_BestCaption) m_BestCaption->SetActive(!isNew);
    if (!m_NewBest) return;
    // A pop-in still running from an earlier call would otherwise go on scaling the mark.
    GetWorld().Tweens().Kill(*m_NewBest);
    m_NewBest->SetActive(isNew);
    if (!isNew) return;
    // The mark pops in where the caption was.
    m_NewBest->GetTransform().localScale = {0.2f, 0.2f, 1};
    // Grows from the 0.2 set above; OutBack carries it slightly past full size before it settles.
    GetWorld().Tweens().Scale(m_NewBest->GetTransform(), {1, 1, 1},
                              {.duration = 0.3, .ease = platform::Ease::OutBack});
}

void DialogGameOver::ProcessDoubleGold() {
    if (Velo_Admob* ads = Velo_Admob::Instance()) ads->VideoRewardX2Gold();
}

void DialogGameOver::DoubleGold() {
    const int t = m_Total;
    // Doubled at once, whatever the label shows, so leaving during the animation still pays the
    // full sum.
    m_Total = 2 * t;
    // Before the total's count has begun, that count will reach the doubled value by itself.
    if (!m_TotalCounting) {
        m_DoubledEarly = true;
        return;
    }
    // The old count may still be heading for the undoubled total, and two tweens would then write
    // the same label. The new one starts at that total: with 43 it runs from 43 to 86, even if the
    // old one had only reached 20.
    if (platform::Tween* count = m_TotalCount.Get()) count->Kill();
    m_TotalCount = AnimationTextValue(t, 2 * t, m_TxtTotal, 0.5f);
}

void DialogGameOver::PayOut() {
    if (m_Paid) return;
    m_Paid = true;
    UserProfile* profile = UserProfile::Instance();
    if (!profile) return;
    profile->datas.user_Gold = ClampedSum(profile->datas.user_Gold, m_Total);
    // Written at once: the next run could be killed before anything else saves.
    profile->SaveData();
}

void DialogGameOver::ProcessReward() {
    PayOut();
    Game::ClearGameInfo();
    if (DialogueManager* dialogues = DialogueManager::Instance()) {
        dialogues->DisplayDialogue(DialogueString::gameOverDlg, 0);
    }
}

void DialogGameOver::PlayAgain() {
    PayOut();
    Game::ClearGameInfo();
    if (DialogueManager* dialogues = DialogueManager::Instance(); dialogues && child) {
        dialogues->DisplayDialogue(*child, 0);
    }
    // By now the gold has been paid and saved, so restarting the run cannot lose it.
    if (Game* game = Game::Instance()) game->RestartGame();
}
