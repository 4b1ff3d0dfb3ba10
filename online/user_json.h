#pragma once

#include <vector>

#include "online/json_information.h"

/// The game server's reply about this device's player; the first entry of `data` is the player.
class UserJson {
public:
    bool success = false;
    std::vector<JsonInformation> data;

    /// The keys of the server's reply, in order.
    template <class V>
    void Fields(V& v) {
        v("success", success);
        v("data", data);
    }
};
