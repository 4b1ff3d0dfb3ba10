#pragma once

#include "platform/scene/ref.h"
#include "platform/scene/world.h"

namespace platform {

/// The single-instance lookup: the stored component while it lives, else the first live one of
/// its type in `world` (stored for next time). May return null.
template <class T>
T* ResolveInstance(Ref<T>& stored, World* world) {
    if (T* alive = stored.Get()) return alive;
    stored = world ? Ref<T>(world->template FindComponent<T>()) : Ref<T>();
    return stored.Get();
}

}  // namespace platform
