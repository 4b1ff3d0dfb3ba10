#include "rewards/chest_timer.h"

#include "app/current_world.h"
#include "platform/scene/instance.h"

ChestTimer* ChestTimer::Instance() {
    return platform::Instance<ChestTimer>(CurrentWorld());
}
