/*
 * Ties an advertisement handle's lifetime to its network registration, passes each request on
 * under the registered id, and turns the events common to all formats into callbacks.
 */
#include "platform/ads/ad_handle.h"

#include "platform/ads/ad_network.h"

namespace platform {

AdHandle::AdHandle(AdNetwork& network, const AdDef& def)
    : m_Network(network), m_UnitId(def.unitId) {
    m_Id = network.Register(*this, def);
}

AdHandle::~AdHandle() {
    m_Network.Unregister(m_Id);
}

void AdHandle::LoadAd(const AdRequest& request) {
    m_Network.Load(m_Id, request);
}

bool AdHandle::IsLoaded() const {
    return m_Network.IsLoaded(m_Id);
}

bool AdHandle::IsShowing() const {
    return m_Network.IsShowing(m_Id);
}

void AdHandle::Show() {
    m_Network.Show(m_Id);
}

void AdHandle::Destroy() {
    m_Network.Destroy(m_Id);
}

// Once Fire returns, the callback may have destroyed this handle, so each case returns a constant
// and touches no member.
bool AdHandle::ReceiveShared(const AdEvent& event) {
    switch (event.type) {
        case AdEventType::Loaded:
            Fire(OnAdLoaded);
            return true;
        case AdEventType::FailedToLoad:
            Fire(OnAdFailedToLoad, event.message);
            return true;
        case AdEventType::Opening:
            Fire(OnAdOpening);
            return true;
        case AdEventType::Closed:
            Fire(OnAdClosed);
            return true;
        default:
            return false;
    }
}

}  // namespace platform
