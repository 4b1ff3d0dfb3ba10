/*
 * Keeps the table from advertisement ids to live handles and routes each event through it, adding
 * a simulated network when the world has none.
 */
#include "platform/ads/ad_network.h"

#include <memory>

#include "platform/ads/ad_handle.h"
#include "platform/ads/simulated_ad_network.h"
#include "platform/scene/world.h"

namespace platform {

AdNetwork& AdNetwork::Of(World& world) {
    if (AdNetwork* bound = world.GetSystem<AdNetwork>()) return *bound;
    return world.AddSystem(std::make_unique<SimulatedAdNetwork>(world));
}

int AdNetwork::Register(AdHandle& handle, const AdDef& def) {
    // Ids start at 1 and are not reused, so a late event cannot reach a newer handle, and 0 can
    // stand for none.
    const int id = m_NextId++;
    m_Handles[id] = &handle;
    OnRegistered(id, def);
    return id;
}

void AdNetwork::Unregister(int id) {
    // Forgotten first, so the network knows nothing can ask for this advertisement again.
    m_Handles.erase(id);
    Destroy(id);
}

AdHandle* AdNetwork::Find(int id) const {
    auto it = m_Handles.find(id);
    return it == m_Handles.end() ? nullptr : it->second;
}

void AdNetwork::Deliver(int id, const AdEvent& event) const {
    if (AdHandle* handle = Find(id)) handle->Receive(event);
}

}  // namespace platform
