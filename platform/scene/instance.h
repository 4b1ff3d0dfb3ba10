#pragma once

#include "platform/scene/world.h"

namespace platform {

/// The single T of `world` (see World::Instance); null without a world.
template <class T>
T* Instance(World* world) {
    return world ? world->template Instance<T>() : nullptr;
}

/// The first-frame rule of a manager kept across scenes: when the world's single T is another
/// component, `self`'s object is destroyed and false is returned; otherwise `self` becomes the
/// stored instance, its object is kept across scenes, and true is returned.
template <class T>
bool KeepSingleInstance(T& self) {
    World& world = self.GetWorld();
    T* live = world.template Instance<T>();
    if (live && live != &self) {
        world.Destroy(self.Object());
        return false;
    }
    world.SetInstance(&self);
    world.KeepAcrossScenes(self.Object());
    return true;
}

}  // namespace platform
