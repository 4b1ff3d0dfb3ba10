#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/color.h"
#include "platform/scene/component.h"
#include "platform/scene/vector3.h"
#include "platform/time/random.h"

namespace platform {

class Camera;
struct DrawContext;

/// A small particle system: particles leave the emitter in a cone around its up direction (turned
/// with its rotation about z), fall with gravity, grow or shrink and change colour over their
/// life. Simulated in OnUpdate with the frame's game time, with its own random source seeded
/// from the world's, so a seed replays the same. The particles live in a pool that stops
/// allocating once it holds maxParticles.
class ParticleSystem : public Component {
public:
    /// Particles sent out at once, `time` seconds into each cycle.
    struct Burst {
        /// Seconds after the start of the cycle.
        float time = 0;
        /// How many particles.
        int count = 10;
    };
    /// Everything a designer sets; change it at any time.
    struct Def {
        /// Sprite of each particle (drawn square); empty draws plain squares of the colour.
        std::string sprite;
        /// Higher orders draw on top, among sprites and other particle systems.
        int sortingOrder = 0;
        /// Seconds of one emission cycle (at least 0.001).
        float duration = 1;
        /// Start the cycle again when it ends; otherwise emission stops.
        bool looping = true;
        /// Start playing when created.
        bool playOnStart = true;
        /// Particles per second while playing.
        float rateOverTime = 10;
        /// Particles sent at set times of each cycle.
        std::vector<Burst> bursts;
        /// No more particles live at once than this.
        int maxParticles = 256;
        /// Shortest life of a particle in seconds (at least 0.001).
        float startLifetimeMin = 1;
        /// Longest life of a particle in seconds.
        float startLifetimeMax = 1;
        /// Lowest start speed in world units per second.
        float startSpeedMin = 1;
        /// Highest start speed in world units per second.
        float startSpeedMax = 1;
        /// Half the angle of the cone of directions, in degrees (180 = every direction).
        float coneAngle = 25;
        /// Particles start within this distance of the emitter, in world units.
        float radius = 0;
        /// Width and height of a new particle in world units.
        float startSize = 0.2f;
        /// Size multiplier at birth; it moves linearly to sizeOverLifeEnd.
        float sizeOverLifeStart = 1;
        /// Size multiplier at death.
        float sizeOverLifeEnd = 1;
        /// Colour at birth; it moves linearly to endColor.
        Color startColor = Color::White();
        /// Colour at death.
        Color endColor = Color::White();
        /// Acceleration in world units per second squared.
        Vector2 gravity;
        /// Particles stay where they were sent; otherwise they move along with the emitter.
        bool worldSpace = true;
        /// Destroy the object once stopped and every particle has died (one-shot effects).
        bool destroyWhenDone = false;
        /// Seed of the particles' random source; 0 takes one from the world's random source.
        uint32_t seed = 0;
    };
    /// One live particle.
    struct Particle {
        /// Position in world units (relative to the emitter unless worldSpace).
        Vector2 position;
        /// Velocity in world units per second.
        Vector2 velocity;
        /// Seconds lived so far.
        float age = 0;
        /// Seconds it lives in all.
        float lifetime = 1;
    };

    /// A system with the default settings.
    ParticleSystem();
    /// A system with the settings of `def`.
    explicit ParticleSystem(Def def);

    /// The settings; read every frame.
    Def def;

    /// Starts (or restarts) the emission cycle.
    void Play();
    /// Stops emitting; live particles play out.
    void Stop();
    /// Removes every live particle at once.
    void Clear();
    /// True while emitting.
    bool IsPlaying() const { return m_Playing; }
    /// True while emitting or while particles live.
    bool IsAlive() const { return m_Playing || !m_Particles.empty(); }
    /// Sends `count` particles now, whether playing or not.
    void Emit(int count);
    /// The live particles, oldest first only until the first one dies.
    const std::vector<Particle>& Particles() const { return m_Particles; }
    /// Advances the particles by `dt` seconds; OnUpdate calls it with the frame's time.
    void Simulate(float dt);

    /// Draws the particles as `camera` sees them; called by the render system while it draws.
    void Draw(DrawContext& context, const Camera& camera);
    /// Order among renderers of equal sortingOrder and z; given when created.
    uint64_t CreationOrder() const { return m_CreationOrder; }

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    friend class RenderSystem;

    Random m_Random;
    std::vector<Particle> m_Particles;
    std::vector<SDL_Vertex> m_Vertices;
    std::vector<int> m_Indices;
    double m_CycleTime = 0;
    double m_EmitDebt = 0;
    uint64_t m_CreationOrder = 0;
    bool m_Playing = false;
    bool m_Played = false;
};

}  // namespace platform
