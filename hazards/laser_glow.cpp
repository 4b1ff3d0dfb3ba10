/*
 * Draws the laser each frame from two signals: the alpha of its sprite tells how far the charge
 * is, its emitter and collider tell the stage of the shot. OnLateUpdate notes when the emitter
 * went out and ShowBeam when the collider switched off; from these times the beam flares, blazes
 * and fades. Enabling the object clears them.
 */
#include "hazards/laser_glow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "hazards/laser.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/render/line_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

void LaserGlow::OnEnable() {
    m_PulsePhase = 0;
    m_ShotAt = -1;
    m_HarmlessAt = -1;
    m_WasDeadly = false;
    if (warning) warning->enabled = false;
    if (beam) beam->enabled = false;
}

void LaserGlow::OnLateUpdate() {
    if (!laser) return;
    const double now = GetWorld().Time().Time();
    const float fade = laser->laserSpriteRenderer ? laser->laserSpriteRenderer->color.a : 0.0f;
    // An alpha of 0.15 against a ChargedAlpha of 0.3 is a charge of 0.5.
    ShowWarning(std::clamp(fade / Laser::ChargedAlpha, 0.0f, 1.0f),
                static_cast<float>(GetWorld().Time().DeltaTime()));
    // The emitter goes out the moment the shot leaves it.
    const bool fired =
        laser->centerSpriteLaser && !laser->centerSpriteLaser->Object().ActiveInHierarchy();
    if (fired && m_ShotAt < 0) m_ShotAt = now;
    // A lit emitter means no shot is under way, so the old times are dropped; -1 marks a time not
    // yet known.
    if (!fired) {
        m_ShotAt = -1;
        m_HarmlessAt = -1;
        m_WasDeadly = false;
    }
    ShowBeam(now);
}

void LaserGlow::ShowWarning(float charge, float dt) {
    if (!warning) return;
    warning->enabled = charge > 0;
    if (!warning->enabled) return;
    // Slow throbs at first, a quick flicker just before the shot.
    const double hertz = 2.5 + 7.5 * charge;
    // The phase is summed frame by frame because the frequency changes; worked out from the time
    // alone, the throb would jump as the charge rises.
    m_PulsePhase =
        std::fmod(m_PulsePhase + 2 * std::numbers::pi * hertz * dt, 2 * std::numbers::pi);
    const auto pulse = static_cast<float>(0.5 + 0.5 * std::sin(m_PulsePhase));
    // Runs from 0.36 at the start of the charge, at the pulse's lowest, to 1 at full charge and
    // peak.
    warning->color.a = (0.6f + 0.4f * charge) * (0.6f + 0.4f * pulse);
    // The transform's scale grows it too; this widens it further as the shot nears.
    warning->GetTransform().localScale = {0.5f + 0.5f * charge + 0.1f * pulse * charge, 1, 1};
}

void LaserGlow::ShowBeam(double now) {
    if (!beam) return;
    const bool deadly = laser->boxCollider && laser->boxCollider->IsEnabled();
    // A collider that is off means the shot is over only once it has been seen on; before that it
    // is still the flare.
    if (m_WasDeadly && !deadly && m_HarmlessAt < 0) m_HarmlessAt = now;
    m_WasDeadly = m_WasDeadly || deadly;
    float strength = 0;
    float widthScale = 1;
    if (deadly) {
        strength = 1;
    } else if (m_HarmlessAt >= 0) {
        strength = 1 - static_cast<float>(std::clamp((now - m_HarmlessAt) / FadeSeconds, 0.0, 1.0));
        widthScale = 0.3f + 0.7f * strength;
    } else if (m_ShotAt >= 0) {
        // The flare before the beam turns deadly: a thin bright thread that thickens.
        const auto k = static_cast<float>(std::clamp((now - m_ShotAt) / 0.1, 0.0, 1.0));
        // The 0.1 s of `k` matches the wait in Laser::ScaleDownTheLaser between the emitter going
        // out and the collider coming on.
        strength = 0.5f + 0.5f * k;
        widthScale = 0.25f + 0.5f * k;
    }
    beam->enabled = strength > 0;
    beam->color.a = strength;
    beam->GetTransform().localScale = {widthScale, 1, 1};
}
