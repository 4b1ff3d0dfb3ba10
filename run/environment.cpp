/*
 * Dresses the menu penguin from the profile: one variant is made active, then each item id picks a
 * sprite from its list. Without a profile the outfit stays as it is.
 */
#include "run/environment.h"

#include "app/current_world.h"
#include "app/user_profile.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "run/outfit.h"

Environment* Environment::Instance() {
    return platform::Instance<Environment>(CurrentWorld());
}

void Environment::UpdatePenguin() {
    UpdateSkin();
    UpdateSurf();
    UpdateHeadItem();
    UpdateScarf();
}

void Environment::UpdateSkin() {
    if (UserProfile* profile = UserProfile::Instance()) gender = profile->datas.PenguinIndex();
    for (size_t i = 0; i < penguins.size(); ++i) {
        // An index beyond the list matches no entry, which hides every variant.
        if (penguins[i]) penguins[i]->SetActive(static_cast<int>(i) == gender);
    }
}

void Environment::UpdateSurf() {
    if (UserProfile* profile = UserProfile::Instance()) {
        // Draw takes a list of renderers, and the single board is wrapped to fit.
        outfit::Draw({m_surf}, sprSurfs, profile->datas.surfID);
    }
}

void Environment::UpdateHeadItem() {
    if (UserProfile* profile = UserProfile::Instance()) {
        outfit::Draw(sprHeadItem, sprHeadItems, profile->datas.headItemID);
    }
}

void Environment::UpdateScarf() {
    if (UserProfile* profile = UserProfile::Instance()) {
        outfit::Draw(sprScarf, sprScarfs, profile->datas.scarfID);
    }
}
