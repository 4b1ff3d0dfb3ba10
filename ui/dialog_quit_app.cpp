/*
 * Wires the two buttons of the quit question and picks its message each time it opens. Cancel
 * closes through the dialogue manager, by name, while OK asks the world to quit.
 */
#include "ui/dialog_quit_app.h"

#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "ui/convert_language.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"

void DialogQuitApp::OnFirstFrame() {
    if (btnOk) {
        btnOk->AddListener([this] {
            if (SoundManager* sound = SoundManager::Instance()) sound->SoundClickButton();
            CallQuit();
        });
    }
    if (btnCancel) {
        btnCancel->AddListener([] {
            if (SoundManager* sound = SoundManager::Instance()) sound->SoundClickButton();
            if (DialogueManager* dialogues = DialogueManager::Instance()) {
                dialogues->DisplayDialogue(DialogueString::quitDlg, 0);
            }
        });
    }
}

void DialogQuitApp::CallQuit() {
    platform::Log::Info("Quit asked from the quit dialogue");
    GetWorld().RequestQuit();
}

void DialogQuitApp::OnEnable() {
    if (!message) return;
    const UserProfile* profile = UserProfile::Instance();
    // Chosen at every activation, because progress may have been saved or left unsaved since the
    // last one.
    message->languages = profile && profile->HasUnsavedProgress() ? unsavedText : savedText;
    // The label holds plain text, so swapping the languages shows nothing until this call.
    message->UpdateLanguage();
}
