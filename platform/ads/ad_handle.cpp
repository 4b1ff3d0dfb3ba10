#include "platform/ads/ad_handle.h"

#include "platform/ads/ad_network.h"

namespace platform {

AdHandle::AdHandle(AdNetwork& network, const AdSpec& spec)
    : m_Network(network), m_UnitId(spec.unitId) {
    m_Id = network.Register(*this, spec);
}

AdHandle::~AdHandle() {
    m_Network.Unregister(m_Id);
}

}  // namespace platform
