/*
 * Builds a market address from the application id and hands it to the device; with no device
 * service, the id comes from the world's settings and the address is only logged.
 */
#include "ui/rate_us.h"

#include <string>

#include "app/game_settings.h"
#include "platform/device/device_info.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/settings/settings.h"

void RateUs::GoStore() {
    platform::World& world = GetWorld();
    platform::DeviceInfo* device = world.Services().device;
    const std::string id =
        device ? device->ApplicationId() : world.GetSettings().Get(game_settings::kAppId);
    const std::string address = "market://details?id=" + id;
    if (!device) {
        platform::Log::Info("OpenURL: " + address);
        return;
    }
    // A refused address leaves just a warning in the log; the caller learns nothing of it.
    if (!device->OpenURL(address)) platform::Log::Warning("Could not open " + address);
}
