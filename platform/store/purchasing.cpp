/*
 * Passes the builder's products and listener to the world's one SimulatedStore, whichever module
 * was asked for.
 */
#include "platform/store/purchasing.h"

#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "platform/store/simulated_store.h"

namespace platform {

void Purchasing::Initialize(World& world, StoreListener& listener,
                            const ConfigurationBuilder& builder,
                            std::weak_ptr<void> listenerAlive) {
    if (builder.Module().store != "simulated") {
        Log::Warning("Purchasing: no store \"" + builder.Module().store +
                     "\" on this platform, using the simulated store");
    }
    SimulatedStore* store = world.GetSystem<SimulatedStore>();
    // A later call finds this same store again, so purchases it still holds as pending outlive a
    // new initialisation.
    if (!store) store = &world.AddSystem(std::make_unique<SimulatedStore>(world));
    store->Initialize(listener, std::move(listenerAlive), builder.Products());
}

}  // namespace platform
