#include "rewards/gift_box_timer.h"

#include "app/current_world.h"
#include "platform/scene/instance.h"

platform::Ref<GiftBoxTimer> GiftBoxTimer::m_Instance;

GiftBoxTimer* GiftBoxTimer::Instance() {
    return platform::ResolveInstance(m_Instance, CurrentWorld());
}
