/*
 * Wires three buttons that each leave the pause dialogue in a different way. A tap carries out its
 * action through DialogueManager or Game and then switches all three off, so that a second tap
 * while the dialogue closes cannot start another action; disabling the component switches them on
 * again for the next pause. Resume and restart close the panel object, while exit goes by the
 * dialogue's name.
 */
#include "results/dialog_pause.h"

#include "app/sound_manager.h"
#include "monetisation/velo_admob.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "run/game.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/uis_manager.h"

void DialogPause::OnFirstFrame() {
    if (btnExit) {
        btnExit->AddListener([this] {
            if (Velo_Admob* ads = Velo_Admob::Instance()) ads->HideBanner();
            ExitGame();
            if (SoundManager* sound = SoundManager::Instance()) sound->SoundButtonBack();
            EnableAllButton(false);
        });
    }
    if (btnResume) {
        btnResume->AddListener([this] {
            ResumeGame();
            if (SoundManager* sound = SoundManager::Instance()) sound->SoundClickButton();
            EnableAllButton(false);
        });
    }
    if (btnRestart) {
        btnRestart->AddListener([this] {
            if (SoundManager* sound = SoundManager::Instance()) sound->SoundClickButton();
            RestartGame();
            EnableAllButton(false);
        });
    }
}

void DialogPause::EnableAllButton(bool isEnable) {
    UIsManager* screens = UIsManager::Instance();
    if (!screens) return;
    screens->ChangeStatusButton(btnResume, isEnable);
    screens->ChangeStatusButton(btnExit, isEnable);
    screens->ChangeStatusButton(btnRestart, isEnable);
}

void DialogPause::ResumeGame() {
    // With no panel or no dialogue manager nothing is closed, but the run still resumes below.
    if (DialogueManager* dialogues = DialogueManager::Instance(); dialogues && child) {
        dialogues->DisplayDialogue(*child, 0);
    }
    if (Game* game = Game::Instance()) game->Resume();
}

void DialogPause::ExitGame() {
    if (DialogueManager* dialogues = DialogueManager::Instance()) {
        dialogues->DisplayDialogue(DialogueString::pauseGame, 0);
    }
}

void DialogPause::RestartGame() {
    // The restart does not depend on the panel: it is asked for first, and goes ahead even when
    // there is nothing to close.
    if (Game* game = Game::Instance()) game->RestartGame();
    if (DialogueManager* dialogues = DialogueManager::Instance(); dialogues && child) {
        dialogues->DisplayDialogue(*child, 0);
    }
}
