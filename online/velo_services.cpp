#include "online/velo_services.h"

#include "app/current_world.h"
#include "platform/log/log.h"
#include "platform/scene/instance.h"
#include "ui/dialgoue_create_username.h"

Velo_Services* Velo_Services::Instance() {
    return platform::Instance<Velo_Services>(CurrentWorld());
}

void Velo_Services::RequestDevice() {
    platform::Log::Info("RequestDevice: the game server is not connected in this build");
}

void Velo_Services::AddUser(const std::string& name) {
    (void)name;
    platform::Log::Info("AddUser: the game server is not connected in this build");
    // No answer comes: the name entry may be used again.
    if (DialgoueCreateUsername* entry = DialgoueCreateUsername::Instance()) entry->RequestEnded();
}
