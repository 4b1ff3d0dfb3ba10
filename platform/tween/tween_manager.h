#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/scene/world_system.h"
#include "platform/tween/tween.h"

namespace platform {

class World;

/// Runs the tweens of one world on game time, after the tasks of each frame.
class TweenManager final : public WorldSystem {
public:
    /// Reads the frame time from `world`, which owns this manager.
    explicit TweenManager(const World& world) : m_World(world) {}

    /// Animates the value behind `getter`/`setter` to `endValue`. The tween takes its start value
    /// now and first moves in the next frame.
    Tween& To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
              TweenDef def);
    /// Kills every tween of `target`, optionally completing them.
    int Kill(const GameObject& target, bool complete = false);
    /// Number of active tweens.
    size_t Count() const;

    void OnUpdate() override;
    void OnObjectDestroyed(GameObject& object) override;

private:
    const World& m_World;
    std::vector<std::unique_ptr<Tween>> m_Tweens;
    std::vector<std::unique_ptr<Tween>> m_Added;
};

}  // namespace platform
