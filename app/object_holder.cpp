/*
 * Stores the first holder as the instance and keeps its object across scenes; a holder that finds
 * one stored destroys its own object.
 */
#include "app/object_holder.h"

#include "app/current_world.h"
#include "platform/scene/instance.h"

ObjectHolder* ObjectHolder::Instance() {
    return platform::Instance<ObjectHolder>(CurrentWorld());
}

void ObjectHolder::OnFirstFrame() {
    if (GetWorld().StoredInstance<ObjectHolder>()) {
        GetWorld().Destroy(Object());
        return;
    }
    GetWorld().SetInstance(this);
    GetWorld().KeepAcrossScenes(Object());
}
