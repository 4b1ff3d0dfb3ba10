#include "run/environment.h"

#include "app/current_world.h"
#include "app/user_profile.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"

platform::Ref<Environment> Environment::m_Instance;

Environment* Environment::Instance() {
    return platform::ResolveInstance(m_Instance, CurrentWorld());
}

std::string Environment::Match(const std::vector<std::string>& sprites, const std::string& id) {
    for (const std::string& name : sprites) {
        if (name == id) return name;
    }
    return "";
}

void Environment::UpdatePenguin() {
    UpdateSkin();
    UpdateSurf();
    UpdateHeadItem();
    UpdateScarf();
}

void Environment::UpdateSkin() {
    if (UserProfile* profile = UserProfile::Instance()) gender = profile->datas.gender;
    for (size_t i = 0; i < penguins.size(); ++i) {
        if (penguins[i]) penguins[i]->SetActive(static_cast<int>(i) == gender);
    }
}

void Environment::UpdateSurf() {
    UserProfile* profile = UserProfile::Instance();
    if (m_surf && profile) m_surf->sprite = Match(sprSurfs, profile->datas.surfID);
}

void Environment::UpdateHeadItem() {
    UserProfile* profile = UserProfile::Instance();
    if (!profile) return;
    for (platform::SpriteRenderer* r : sprHeadItem) {
        if (r) r->sprite = Match(sprHeadItems, profile->datas.headItemID);
    }
}

void Environment::UpdateScarf() {
    UserProfile* profile = UserProfile::Instance();
    if (!profile) return;
    for (platform::SpriteRenderer* r : sprScarf) {
        if (r) r->sprite = Match(sprScarfs, profile->datas.scarfID);
    }
}
