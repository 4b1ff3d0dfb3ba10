#include "rewards/chest_timer.h"

#include "app/current_world.h"
#include "platform/scene/instance.h"

platform::Ref<ChestTimer> ChestTimer::m_Instance;

ChestTimer* ChestTimer::Instance() {
    return platform::ResolveInstance(m_Instance, CurrentWorld());
}
