#include "rewards/gift_box_timer.h"

#include "app/current_world.h"
#include "platform/scene/instance.h"

GiftBoxTimer* GiftBoxTimer::Instance() {
    return platform::Instance<GiftBoxTimer>(CurrentWorld());
}
