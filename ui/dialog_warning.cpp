/*
 * Shows a caller's message and, on OK, shrinks the panel for half a second before deactivating the
 * whole dialogue.
 */
#include "ui/dialog_warning.h"

#include "app/sound_manager.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"

void DialogWarning::OnFirstFrame() {
    if (!btnOk) return;
    btnOk->AddListener([this] {
        if (child) {
            platform::Transform& panel = child->GetTransform();
            // The object may be destroyed while the tween runs, so the completion checks a
            // reference instead of using this.
            platform::Ref<platform::GameObject> self(&Object());
            GetWorld()
                .Tweens()
                .Scale(panel, {0, 0, 0}, {.duration = 0.5})
                .OnStart([&panel] {
                    // The shrink starts from full size, whatever scale the panel had.
                    panel.localScale = {1, 1, 1};
                })
                .OnComplete([self] {
                    if (platform::GameObject* o = self.Get()) o->SetActive(false);
                });
        }
        if (SoundManager* sound = SoundManager::Instance()) sound->SoundClickButton();
    });
}

void DialogWarning::ShowContents(const std::string& txts) {
    if (contents) contents->SetText(txts);
}
