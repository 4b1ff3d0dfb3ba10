/*
 * Fills the label with "Version: " and the device's version, or with the built-in STARFLOE_VERSION
 * when the world has no device service.
 */
#include "app/load_version.h"

#include "platform/device/device_info.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"

void LoadVersion::OnFirstFrame() {
    if (!txtInfo) {
        platform::Log::Warning("LoadVersion: no label to show the version on");
        return;
    }
    const platform::DeviceInfo* device = GetWorld().Services().device;
    txtInfo->SetText("Version: " + (device ? device->Version() : std::string(STARFLOE_VERSION)));
}
