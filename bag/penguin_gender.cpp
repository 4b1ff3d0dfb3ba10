/*
 * Draws a chooser as chosen or not, and passes a tap on to the bag.
 */
#include "bag/penguin_gender.h"

#include "app/sound_manager.h"
#include "bag/bag.h"
#include "platform/render/color.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

void PenguinGender::SetActive(bool active) {
    if (checking)
        checking->color = active ? platform::Color{1, 0, 0, 1} : platform::Color{1, 1, 1, 1};
    if (avatar) avatar->SetActive(active);
}

void PenguinGender::OnFirstFrame() {
    if (!btnChange) return;
    btnChange->AddListener([this] {
        // The chooser does not mark itself: UpdateGend calls SetActive on both, so the two marks
        // change together.
        if (Bag* bag = Bag::Instance()) bag->userInfo.UpdateGend(gender);
        if (SoundManager* sound = SoundManager::Instance()) sound->PlayAudio(sound->genderSelect);
    });
}
