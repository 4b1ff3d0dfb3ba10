/*
 * Emits, moves and draws short-lived particles. Each update ages and moves the living ones first,
 * then walks the emission cycle, where the steady rate and the bursts both go through Emit.
 * Drawing changes no particle: size and colour are worked out from age over lifetime, and all the
 * quads go out in one Geometry call. Positions are kept relative to the world or to the emitter,
 * as def.worldSpace says, and Emit and Draw must agree on that.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/camera.h"
#include "platform/render/draw_context.h"
#include "platform/render/render_system.h"
#include "platform/render/sprite_cache.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace platform {

namespace {

constexpr float DegToRad = std::numbers::pi_v<float> / 180;
// A frame of many seconds (a stall, a skipped scene) must not loop over thousands of cycles.
constexpr int MaxCyclesPerStep = 100;

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

Color Lerp(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

}  // namespace

ParticleSystem::ParticleSystem() = default;

ParticleSystem::ParticleSystem(Def settings) : def(std::move(settings)) {}

void ParticleSystem::OnCreate() {
    // One draw from the world's source, so that particles never shift the game's own random rolls.
    m_Random.Seed(def.seed != 0
                      ? def.seed
                      : static_cast<uint32_t>(GetWorld().GetRandom().Range(1, 0x7fffffff)));
    m_Particles.reserve(static_cast<size_t>(std::max(def.maxParticles, 0)));
    if (auto* render = GetWorld().GetSystem<RenderSystem>()) {
        m_CreationOrder = render->NextCreationOrder();
    }
    if (def.playOnStart) Play();
}

void ParticleSystem::OnUpdate() {
    Simulate(static_cast<float>(GetWorld().Time().DeltaTime()));
}

// Restarts the cycle, so bursts at time 0 fire again; particles still living are kept.
void ParticleSystem::Play() {
    m_Playing = true;
    m_Played = true;
    m_CycleTime = 0;
    m_EmitDebt = 0;
}

// Ends emission only: Simulate goes on ageing and moving the living particles until they expire.
void ParticleSystem::Stop() {
    m_Playing = false;
}

void ParticleSystem::Clear() {
    m_Particles.clear();
}

void ParticleSystem::Emit(int count) {
    const size_t limit = static_cast<size_t>(std::max(def.maxParticles, 0));
    // The limit may have been raised since OnCreate; reserving here avoids repeated growth while
    // emitting.
    if (m_Particles.capacity() < limit) m_Particles.reserve(limit);
    const Transform& transform = GetTransform();
    const Vector2 origin = def.worldSpace ? transform.Position().XY() : Vector2{};
    // Angle 0 points along x, so 90 degrees makes an unrotated emitter shoot up.
    const float up = 90 + transform.RotationZ();
    const float cone = std::clamp(def.coneAngle, 0.0f, 180.0f);
    for (int i = 0; i < count && m_Particles.size() < limit; ++i) {
        Particle p;
        p.position = origin;
        if (def.radius > 0) {
            // The square root spreads the particles evenly over the disc; a plain random radius
            // would crowd them at the centre.
            const float r = def.radius * std::sqrt(m_Random.Value());
            const float a = m_Random.Range(0.0f, 360.0f) * DegToRad;
            p.position = p.position + Vector2{r * std::cos(a), r * std::sin(a)};
        }
        const float direction = (up + m_Random.Range(-cone, cone)) * DegToRad;
        const float speed = m_Random.Range(def.startSpeedMin, def.startSpeedMax);
        p.velocity = {speed * std::cos(direction), speed * std::sin(direction)};
        // The lower bound keeps Draw from dividing by a zero lifetime.
        p.lifetime = std::max(m_Random.Range(def.startLifetimeMin, def.startLifetimeMax), 1e-3f);
        m_Particles.push_back(p);
        m_Played = true;
    }
}

void ParticleSystem::Simulate(float dt) {
    if (!(dt > 0)) return;
    for (size_t i = 0; i < m_Particles.size();) {
        Particle& p = m_Particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, which is cheap but does not keep the order. The
            // index stays put, because the particle moved here has not been aged yet.
            p = m_Particles.back();
            m_Particles.pop_back();
            continue;
        }
        p.velocity = p.velocity + def.gravity * dt;
        p.position = p.position + p.velocity * dt;
        ++i;
    }

    const double duration = std::max(def.duration, 1e-3f);
    double remaining = dt;
    for (int cycles = 0; m_Playing && remaining > 0 && cycles < MaxCyclesPerStep;) {
        // A step never crosses the end of a cycle, so a long frame is split and each cycle gets
        // its own bursts.
        const double step = std::min(remaining, duration - m_CycleTime);
        const double from = m_CycleTime;
        const double to = m_CycleTime + step;
        // The fraction carries over: at 10 per second, a step of 0.25 s owes 2.5, emits 2 and
        // leaves 0.5 for the next. Particles that Emit drops at the limit are not owed again.
        m_EmitDebt += std::max(def.rateOverTime, 0.0f) * step;
        // The slack keeps 60 frames of a 60th of a second from emitting one particle short.
        const int due = static_cast<int>(std::floor(m_EmitDebt + 1e-6));
        // The slack can round up to one more than is owed, hence the floor at zero.
        m_EmitDebt = std::max(m_EmitDebt - due, 0.0);
        Emit(due);
        for (const Burst& burst : def.bursts) {
            // The start counts and the end does not, so a burst on the border of two steps fires
            // once.
            if (burst.time >= from && burst.time < to) Emit(burst.count);
        }
        m_CycleTime = to;
        remaining -= step;
        if (m_CycleTime >= duration) {
            ++cycles;
            m_CycleTime = 0;
            if (!def.looping) m_Playing = false;
        }
    }
    // m_Played spares a system that has neither been played nor emitted anything yet.
    if (def.destroyWhenDone && m_Played && !IsAlive()) GetWorld().Destroy(Object());
}

void ParticleSystem::Draw(DrawContext& context, const Camera& camera) {
    if (m_Particles.empty() || !context.renderer) return;
    const float ppu = camera.PixelsPerUnit();
    SDL_Texture* texture = nullptr;
    if (!def.sprite.empty()) {
        if (!context.sprites) return;
        // One raster for all particles, at a power of two above the largest, so that sizes
        // changing over life never rasterize again.
        const float largest =
            def.startSize * std::max(def.sizeOverLifeStart, def.sizeOverLifeEnd) * ppu;
        // A largest size of 50 pixels gives 64; the side stays within 4 to 512, and bigger
        // particles stretch the 512 raster.
        int side = 4;
        while (side < largest && side < 512) side *= 2;
        texture = context.sprites->Get(def.sprite, side, side);
        if (!texture) return;
    }
    // Local particles get the emitter's current position here and so travel with it; its rotation
    // only counted when they were emitted.
    const Vector2 origin = def.worldSpace ? Vector2{} : GetTransform().Position().XY();
    m_Vertices.clear();
    m_Indices.clear();
    for (const Particle& p : m_Particles) {
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        const float half =
            0.5f * def.startSize * Lerp(def.sizeOverLifeStart, def.sizeOverLifeEnd, t) * ppu;
        // Written this way round, the test also drops a size that is not a number.
        if (!(half > 0)) continue;
        const SDL_Color tint = Lerp(def.startColor, def.endColor, t).ToSDL();
        if (tint.a == 0) continue;
        const Vector2 world = origin + p.position;
        const Vector3 c = camera.WorldToScreenPoint({world.x, world.y, 0});
        const int first = static_cast<int>(m_Vertices.size());
        m_Vertices.push_back({{c.x - half, c.y - half}, tint, {0, 0}});
        m_Vertices.push_back({{c.x + half, c.y - half}, tint, {1, 0}});
        m_Vertices.push_back({{c.x + half, c.y + half}, tint, {1, 1}});
        m_Vertices.push_back({{c.x - half, c.y + half}, tint, {0, 1}});
        // Two triangles per quad, sharing the diagonal from top left to bottom right.
        for (int i : {0, 1, 2, 0, 2, 3}) m_Indices.push_back(first + i);
    }
    if (m_Indices.empty()) return;
    context.Geometry(texture, m_Vertices.data(), static_cast<int>(m_Vertices.size()),
                     m_Indices.data(), static_cast<int>(m_Indices.size()));
}

}  // namespace platform
