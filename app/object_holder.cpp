#include "app/object_holder.h"

#include "platform/scene/world.h"

platform::Ref<ObjectHolder> ObjectHolder::m_Instance;

void ObjectHolder::OnFirstFrame() {
    if (m_Instance) {
        GetWorld().Destroy(Object());
        return;
    }
    m_Instance = this;
    GetWorld().KeepAcrossScenes(Object());
}
