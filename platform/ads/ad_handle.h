#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/ads/ad_types.h"

namespace platform {

class AdNetwork;

/// The common part of an advertisement handle: its network and id. The owner keeps it alive no
/// longer than the network's world; destroying it destroys the advertisement.
class AdHandle {
public:
    /// Registers with `network` for `def`.
    AdHandle(AdNetwork& network, const AdDef& def);
    virtual ~AdHandle();
    AdHandle(const AdHandle&) = delete;
    AdHandle& operator=(const AdHandle&) = delete;

    /// The network's id of this advertisement.
    int Id() const { return m_Id; }
    /// The unit id it was created with.
    const std::string& UnitId() const { return m_UnitId; }
    /// Loads (or reloads) the advertisement.
    void LoadAd(const AdRequest& request);
    /// True once loaded, and for a full-screen advertisement until it is shown.
    bool IsLoaded() const;
    /// True while this full-screen advertisement is on screen.
    bool IsShowing() const;
    /// Shows the advertisement: a banner again after Hide; a full-screen one once loaded (a
    /// rewarded one that cannot be shown reports OnAdFailedToShow).
    void Show();
    /// Takes the advertisement away for good; no further events come.
    void Destroy();

    /// The advertisement has loaded.
    std::function<void()> OnAdLoaded;
    /// The load failed, with the network's message.
    std::function<void(const std::string&)> OnAdFailedToLoad;
    /// The advertisement is on screen (for a banner: the player opened it).
    std::function<void()> OnAdOpening;
    /// The advertisement was closed.
    std::function<void()> OnAdClosed;

    /// Called by the network from its frame update: runs the matching callback.
    virtual void Receive(const AdEvent& event) = 0;

protected:
    /// Runs the callback of an event every format has; false for the format's own events.
    bool ReceiveShared(const AdEvent& event);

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
