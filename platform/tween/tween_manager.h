#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/render/color.h"
#include "platform/scene/vector3.h"
#include "platform/scene/world_system.h"
#include "platform/tween/tween.h"

namespace platform {

class Transform;
class World;

/// Runs the tweens of one world on game time, after the tasks of each frame.
class TweenManager final : public WorldSystem {
public:
    /// Reads the frame time from `world`, which owns this manager.
    explicit TweenManager(const World& world) : m_World(world) {}

    /// Animates the value behind `getter`/`setter` to `endValue`. Every kind below takes its
    /// start value now and first moves in the next frame.
    Tween& To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
              TweenDef def);
    /// A two-part value (an anchored position, a texture offset).
    Tween& To(std::function<Vector2()> getter, std::function<void(Vector2)> setter,
              Vector2 endValue, TweenDef def);
    /// A three-part value (a position, a scale, Euler angles).
    Tween& To(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
              Vector3 endValue, TweenDef def);
    /// A colour, alpha included.
    Tween& To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue,
              TweenDef def);
    /// A whole number (a counting label); the setter sees the value rounded to nearest.
    Tween& To(std::function<int()> getter, std::function<void(int)> setter, int endValue,
              TweenDef def);
    /// Moves `transform`'s local position; the tween belongs to its object.
    Tween& LocalMove(Transform& transform, Vector3 to, TweenDef def);
    /// Scales `transform`; the tween belongs to its object.
    Tween& Scale(Transform& transform, Vector3 to, TweenDef def);
    /// Turns `transform` to local Euler angles `to` (degrees); the tween belongs to its object.
    Tween& Rotate(Transform& transform, Vector3 to, TweenDef def);

    /// Kills every tween of `target`, optionally completing them.
    int Kill(const GameObject& target, bool complete = false);
    /// Kills every tween, without completing them (on quit).
    void KillAll();
    /// Number of active tweens.
    size_t Count() const;

    void OnUpdate() override;
    void OnObjectDestroyed(GameObject& object) override;

private:
    Tween& Add(TweenDef def, TweenApply apply);

    const World& m_World;
    std::vector<std::unique_ptr<Tween>> m_Tweens;
    std::vector<std::unique_ptr<Tween>> m_Added;
    // Finished tweens, kept for the next ones so that starting a tween allocates nothing.
    std::vector<std::unique_ptr<Tween>> m_Free;
};

}  // namespace platform
