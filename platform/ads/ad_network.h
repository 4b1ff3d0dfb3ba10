#pragma once

#include <map>
#include <string>

#include "platform/ads/ad_types.h"
#include "platform/scene/world_system.h"

namespace platform {

class AdHandle;
class World;

/// An advertising network bound to a world: the handles (BannerView, InterstitialAd, RewardedAd)
/// talk to it, and it reports their events from its per-frame update only, on the main thread and
/// never from inside the call that caused them. A binding to a real SDK queues the SDK's callbacks
/// and hands them over the same way. Owned by its World.
class AdNetwork : public WorldSystem {
public:
    /// The world's network: the one bound to it, or else the simulated network, added now. Call
    /// it from a component hook, not while the world is driving its systems.
    static AdNetwork& Of(World& world);

    /// Starts the SDK with the application id ("ca-app-pub-…~…"); before any load.
    virtual void Initialize(const std::string& appId) = 0;
    /// iOS: whether the application pauses while a full-screen advertisement is shown.
    virtual void SetiOSAppPauseOnBackground(bool pause) = 0;

    /// Loads advertisement `id`; Loaded or FailedToLoad follows on a later frame.
    virtual void Load(int id, const AdRequest& request) = 0;
    /// True once advertisement `id` has loaded and until it is shown.
    virtual bool IsLoaded(int id) const = 0;
    /// True while full-screen advertisement `id` is on screen (from its show to its close).
    virtual bool IsShowing(int id) const = 0;
    /// Shows advertisement `id` (a banner: makes it visible once loaded).
    virtual void Show(int id) = 0;
    /// Hides banner `id`; it stays loaded.
    virtual void Hide(int id) = 0;
    /// Takes advertisement `id` off the screen for good; no further events come for it.
    virtual void Destroy(int id) = 0;

    /// Called by a new handle: gives it its id. The handle must unregister before it dies.
    int Register(AdHandle& handle, const AdDef& def);
    /// Called by a dying handle: destroys its advertisement and forgets the handle.
    void Unregister(int id);
    /// The live handle of advertisement `id`, or null.
    AdHandle* Find(int id) const;

protected:
    /// A handle was registered under `id` for `def`.
    virtual void OnRegistered(int id, const AdDef& def) = 0;
    /// Hands `event` to the handle of `id`, if it is still alive. The handle's callback may
    /// destroy the handle (a close that requests a new advertisement), so the caller must not
    /// rely on it afterwards.
    void Deliver(int id, const AdEvent& event) const;

private:
    std::map<int, AdHandle*> m_Handles;
    int m_NextId = 1;
};

}  // namespace platform
