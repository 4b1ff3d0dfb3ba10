#pragma once

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

/// The game server client. The server calls come with the online services; for now the device
/// check only says that it is not connected.
class Velo_Services : public platform::Component {
public:
    /// The live server component, or null.
    static Velo_Services* Instance();
    /// Starts the device check with the game server.
    void RequestDevice();
    /// Registers this device under `name` (already checked by the name entry).
    void AddUser(const std::string& name);
};
