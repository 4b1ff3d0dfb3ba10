#pragma once

#include <string>
#include <utility>

#include "platform/ads/ad_types.h"

namespace platform {

class AdNetwork;

/// The common part of an advertisement handle: its network and id. The owner keeps it alive no
/// longer than the network's world; destroying it destroys the advertisement.
class AdHandle {
public:
    /// Registers with `network` for `spec`.
    AdHandle(AdNetwork& network, const AdSpec& spec);
    virtual ~AdHandle();
    AdHandle(const AdHandle&) = delete;
    AdHandle& operator=(const AdHandle&) = delete;

    /// The network's id of this advertisement.
    int Id() const { return m_Id; }
    /// The unit id it was created with.
    const std::string& UnitId() const { return m_UnitId; }
    /// Called by the network from its frame update: runs the matching callback.
    virtual void Receive(const AdEvent& event) = 0;

protected:
    /// Runs a copy of `callback` when set, so that the callback may destroy this handle.
    template <class F, class... A>
    static void Fire(const F& callback, A&&... args) {
        if (!callback) return;
        F copy = callback;
        copy(std::forward<A>(args)...);
    }

    AdNetwork& m_Network;

private:
    std::string m_UnitId;
    int m_Id = 0;
};

}  // namespace platform
