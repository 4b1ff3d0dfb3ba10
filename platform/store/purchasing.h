#pragma once

#include <memory>

#include "platform/store/configuration_builder.h"
#include "platform/store/store_listener.h"

namespace platform {

class World;

/// The entry point of the purchasing SDK.
class Purchasing {
public:
    /// Initialises the store of `world` with the products of `builder`; the answer comes to
    /// `listener` on a later frame (OnInitialized or OnInitializeFailed). The listener is not
    /// owned: callbacks stop once `listenerAlive` has expired (pass a component's Lifeline()).
    /// Adds the store to the world when it has none, so call it from a component's hook or a
    /// task, not from a WorldSystem.
    static void Initialize(World& world, StoreListener& listener,
                           const ConfigurationBuilder& builder, std::weak_ptr<void> listenerAlive);
};

}  // namespace platform
