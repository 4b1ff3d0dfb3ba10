#include "run/surf.h"

#include "app/user_profile.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/game_object.h"
#include "run/outfit.h"

void Surf::OnFirstFrame() {
    if (!m_Transform) m_Transform = &GetTransform();
    if (!render) render = Object().GetComponent<platform::SpriteRenderer>();
    UpdateSkin();
}

void Surf::UpdateSkin() {
    if (UserProfile* profile = UserProfile::Instance()) {
        outfit::Draw({render}, images, profile->datas.surfID);
    }
}

void Surf::UpdateRotation(float speedTurn, float direction) {
    // The trail's emitter would turn by direction / 3e18 about y, which is nothing at all; our
    // emitters have no shape rotation, so only the board turns.
    if (m_Transform) m_Transform->localEulerAngles = {0, speedTurn * direction / 10, 0};
}

void Surf::EnableTrailParticle(bool value) {
    if (childParticle) childParticle->Object().SetActive(value);
}
