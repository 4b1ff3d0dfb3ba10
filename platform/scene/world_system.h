#pragma once

namespace platform {

class GameObject;

/// A facility that the frame loop drives (tweens, physics, drawing). Owned by its World.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    /// Runs at every physics step, before the components' physics hooks.
    virtual void OnBeforePhysicsStep() {}
    /// Runs at every physics step, after the components' physics hooks.
    virtual void OnPhysicsStep() {}
    /// Runs every frame after the tasks have been resumed.
    virtual void OnUpdate() {}
    /// Runs every frame after the after-every-frame hooks.
    virtual void OnDraw() {}
    /// `object` stopped being active in the hierarchy.
    virtual void OnObjectDeactivated(GameObject& object) { (void)object; }
    /// `object` is about to be freed; drop everything that refers to it.
    virtual void OnObjectDestroyed(GameObject& object) { (void)object; }
};

}  // namespace platform
