#include "online/velo_services.h"

#include "app/current_world.h"
#include "platform/log/log.h"
#include "platform/scene/instance.h"

Velo_Services* Velo_Services::Instance() {
    return platform::Instance<Velo_Services>(CurrentWorld());
}

void Velo_Services::RequestDevice() {
    platform::Log::Info("RequestDevice: the game server is not connected in this build");
}
