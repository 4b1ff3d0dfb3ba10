#pragma once

#include <string>

namespace platform {

/// Which store a configuration is meant for.
struct PurchasingModule {
    /// The store's name; "simulated" is the only one on desktop builds.
    std::string store = "simulated";
    /// The store of this platform (the simulated one, as real SDKs' test modes).
    static PurchasingModule Instance() { return {}; }
};

}  // namespace platform
