/*
 * Keeps one inactive clone per dialogue template and moves it between closed and open. A dialogue
 * is a root whose first child is the panel: the root is switched on and off, while the panel is
 * scaled. Opening activates the root before the animation, and closing deactivates it only once
 * the animation is done. Both DisplayDialogue forms end in ScalePanel, whose list of tweens lets
 * OnUpdate ignore the back key during an animation.
 */
#include "ui/dialogue_manager.h"

#include "app/current_world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_manager.h"
#include "run/game.h"
#include "ui/dialogue_string.h"
#include "ui/screens.h"
#include "ui/uis_manager.h"

using platform::GameObject;

DialogueManager* DialogueManager::Instance() {
    return platform::Instance<DialogueManager>(CurrentWorld());
}

void DialogueManager::InitDialogue() {
    m_DialogueList.clear();
    for (const std::string& name : m_DialogueData) {
        GameObject* clone = GetWorld().Clone(name, &Object());
        if (!clone) continue;
        // Lookups compare against this name, so it must equal the template's.
        clone->SetName(name);
        clone->SetActive(false);
        m_DialogueList.emplace_back(clone);
    }
}

GameObject* DialogueManager::GetDialogueTransform(const std::string& strDlg) const {
    for (const auto& dialogue : m_DialogueList) {
        if (GameObject* o = dialogue.Get(); o && o->Name() == strDlg) return o;
    }
    return nullptr;
}

// Stays true during a closing animation, since the root is deactivated only at its end.
bool DialogueManager::CheckEnableDialogue(const std::string& strDlg) const {
    const GameObject* root = GetDialogueTransform(strDlg);
    return root && root->ActiveSelf();
}

void DialogueManager::ScalePanel(GameObject& panel, float delta, std::function<void()> onDone) {
    platform::TweenDef def;
    def.duration = durationScale;
    def.ease = easeStyle;
    platform::Tween& tween =
        GetWorld().Tweens().Scale(panel.GetTransform(), {delta, delta, delta}, def);
    if (onDone) tween.OnComplete(std::move(onDone));
    // References to tweens that are gone are dropped at each new animation, which keeps the list
    // short.
    std::erase_if(m_Animations, [](const platform::Ref<platform::Tween>& t) { return !t; });
    m_Animations.emplace_back(&tween);
}

bool DialogueManager::IsAnimating() const {
    for (const auto& animation : m_Animations) {
        // A tween may still exist after it has finished, so being alive is not enough.
        if (const platform::Tween* t = animation.Get(); t && t->IsActive()) return true;
    }
    return false;
}

void DialogueManager::BringToFront(GameObject& root) {
    // The newest dialogue is drawn over the others and takes the taps.
    root.SetAsLastSibling();
}

void DialogueManager::DisplayDialogue(const std::string& dialogueName, float delta,
                                      std::function<void()> callback) {
    GameObject* root = GetDialogueTransform(dialogueName);
    if (!root) {
        platform::Log::Warning("DisplayDialogue: no dialogue named " + dialogueName);
        return;
    }
    // The panel must be the root's first child; a template ordered otherwise would scale the wrong
    // object.
    platform::Transform* panel = root->GetTransform().Child(0);
    if (!panel) {
        platform::Log::Warning("DisplayDialogue: " + dialogueName + " has no panel");
        return;
    }
    // Activated first, because a panel growing under an inactive root would not be seen. Values
    // other than 0 and 1 only scale the panel.
    if (delta == 1) {
        BringToFront(*root);
        root->SetActive(true);
    }
    platform::Ref<GameObject> rootRef(root);
    std::function<void()> onDone;
    if (delta == 0) {
        // Runs when the scaling ends. The callback comes first and still finds the root active.
        // The root is held by reference, as it may be destroyed during the animation.
        onDone = [rootRef, dialogueName, callback = std::move(callback)] {
            if (callback) callback();
            if (GameObject* r = rootRef.Get()) r->SetActive(false);
            // Closing either of these leaves the run, so the main screen follows; the overload
            // that takes a panel does not do this.
            if (dialogueName == DialogueString::gameOverDlg ||
                dialogueName == DialogueString::pauseGame) {
                if (UIsManager* screens = UIsManager::Instance()) screens->DisplayScreen("Main");
            }
        };
    }
    ScalePanel(panel->Object(), delta, std::move(onDone));
}

void DialogueManager::DisplayDialogue(GameObject& dialogue, float delta) {
    platform::Transform* parent = dialogue.GetTransform().Parent();
    GameObject* root = parent ? &parent->Object() : nullptr;
    if (delta == 1) {
        if (root) {
            BringToFront(*root);
            root->SetActive(true);
        }
    } else if (UIsManager* screens = UIsManager::Instance()) {
        // Reached for any delta but 1, so texts on the current screen follow a language changed in
        // the dialogue.
        screens->UpdateLanguageTargetScreen();
    }
    std::function<void()> onDone;
    // Without a parent there is no root to switch off, and the panel is only scaled.
    if (delta == 0 && root) {
        platform::Ref<GameObject> rootRef(root);
        onDone = [rootRef] {
            if (GameObject* r = rootRef.Get()) r->SetActive(false);
        };
    }
    ScalePanel(dialogue, delta, std::move(onDone));
}

void DialogueManager::OnUpdate() {
    // A full-screen advertisement or a purchase sheet holds the key, so it never gets here.
    const auto* input = GetWorld().GetSystem<platform::Input>();
    if (!input || !input->BackHeld()) return;
    // A dialogue on its way in or out would race with a new one.
    if (IsAnimating()) return;
    UIsManager* screens = UIsManager::Instance();
    GameObject* current = screens ? screens->targetScreen.Get() : nullptr;
    if (!current) return;  // a switch is under way
    // Outside the gameplay screen the back key asks about quitting; within it, the key can only
    // pause.
    if (current->Name() != Screens::gamePlay) {
        DisplayDialogue(DialogueString::quitDlg, 1);
        return;
    }
    // Only a run in play pauses: not during the hit, the offer, the tally or a pause.
    Game* game = Game::Instance();
    if (game && game->CanPause()) {
        DisplayDialogue(DialogueString::pauseGame, 1);
        game->Pause();
    }
}
