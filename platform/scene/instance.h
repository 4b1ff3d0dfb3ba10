#pragma once

#include "platform/scene/ref.h"
#include "platform/scene/world.h"

namespace platform {

/// The single-instance lookup: the stored component while it lives, else the first live one of
/// its type in `world` (stored for next time). May return null.
template <class T>
T* ResolveInstance(Ref<T>& stored, World* world) {
    // Off the main thread even the stored reference may be going; a worker gets nothing.
    if (world && !world->CheckMainThread("Instance lookup")) return nullptr;
    if (T* alive = stored.Get()) return alive;
    stored = world ? Ref<T>(world->template FindComponent<T>()) : Ref<T>();
    return stored.Get();
}

}  // namespace platform

namespace platform {

/// The first-frame rule of a manager kept across scenes: when `live` (the instance lookup's
/// answer) is another component, `self`'s object is destroyed and false is returned; otherwise
/// `self` becomes the stored instance, its object is kept across scenes, and true is returned.
template <class T>
bool KeepSingleInstance(Ref<T>& stored, T* live, T& self) {
    World& world = self.GetWorld();
    if (live && live != &self) {
        world.Destroy(self.Object());
        return false;
    }
    stored = &self;
    world.KeepAcrossScenes(self.Object());
    return true;
}

}  // namespace platform
