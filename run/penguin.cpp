/*
 * Dresses the penguin from the user profile on the first frame and tilts it on request. UpdateSkin
 * stores the variant index that Rotation later uses to pick the body.
 */
#include "run/penguin.h"

#include "app/user_profile.h"
#include "platform/scene/game_object.h"
#include "run/outfit.h"

void Penguin::OnFirstFrame() {
    UpdateSkin();
    UpdateHeadItem();
    UpdateScarf();
}

void Penguin::UpdateSkin() {
    if (UserProfile* profile = UserProfile::Instance()) gender = profile->datas.PenguinIndex();
    // An index outside the list or an empty slot activates nothing.
    if (gender >= 0 && gender < static_cast<int>(penguins.size()) && penguins[gender]) {
        penguins[gender]->SetActive(true);
    }
}

void Penguin::UpdateHeadItem() {
    if (UserProfile* profile = UserProfile::Instance()) {
        outfit::Draw(sprHeadItem, sprHeadItems, profile->datas.headItemID);
    }
}

void Penguin::UpdateScarf() {
    if (UserProfile* profile = UserProfile::Instance()) {
        outfit::Draw(sprScarf, sprScarfs, profile->datas.scarfID);
    }
}

void Penguin::Rotation(float speedTurn, float direction) {
    if (gender < 0 || gender >= static_cast<int>(control_body.size())) return;
    if (platform::Transform* body = control_body[gender]) {
        // The angle is set, not added: speedTurn 20 and direction -15 give -30 degrees however
        // often this is called.
        body->localEulerAngles = {0, 0, speedTurn * direction / 10};
    }
}
