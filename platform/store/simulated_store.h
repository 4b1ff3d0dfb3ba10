#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/scene/ref.h"
#include "platform/scene/world_system.h"
#include "platform/settings/setting_key.h"
#include "platform/store/extension_provider.h"
#include "platform/store/store_controller.h"
#include "platform/store/store_listener.h"

namespace platform {

class TestPurchaseSheet;
class World;

/// The store used by default, as real SDKs' test modes: it knows the products it was initialised
/// with and sells them through a test purchase sheet. Settings (read at each use):
/// - "store.sim.init": "ok" (default) or "fail";
/// - "store.sim.latency": seconds of game time before the initialisation answers (0.5);
/// - "store.sim.outcome": "manual" (default: a person taps Buy or Cancel), "approve", "cancel" or
///   "fail", decided "store.sim.delay" seconds (1.0) after the sheet opens.
/// A system of its world rather than a scene object: nothing in a scene can find, deactivate or
/// destroy it, scene loads leave it alone, and it goes with its world (the handles it gave out
/// turn null then).
class SimulatedStore final : public WorldSystem,
                             public StoreController,
                             public ExtensionProvider,
                             public AppleExtensions {
public:
    /// A store for `world`, which owns it. Purchasing::Initialize adds it.
    explicit SimulatedStore(World& world);
    ~SimulatedStore() override;

    /// Starts an initialisation with these products; answers `listener` after the latency.
    void Initialize(StoreListener& listener, std::weak_ptr<void> listenerAlive,
                    const std::vector<ProductDefinition>& products);
    /// True once an initialisation succeeded.
    bool IsInitialized() const { return m_Initialized; }
    /// The open purchase sheet, or null.
    TestPurchaseSheet* Sheet() const { return m_Sheet.Get(); }

    const Product* WithID(std::string_view id) const override;
    void InitiatePurchase(const Product& product) override;
    void ConfirmPendingPurchase(const Product& product) override;
    AppleExtensions& GetAppleExtensions() override { return *this; }
    /// Reports again the non-consumables bought from this store, on iPhone and macOS only.
    void RestoreTransactions(std::function<void(bool)> callback) override;
    void OnUpdate() override;

private:
    struct Event {
        /// Delivered on a later frame than this one...
        uint64_t afterFrame = 0;
        /// ...once the game time has reached this.
        double due = 0;
        std::function<void()> run;
    };
    struct OpenPurchase {
        std::string productId;
        uint64_t startFrame = 0;
        std::string outcome;
        std::optional<double> decideAt;
    };

    void Later(double delay, std::function<void()> run);
    /// Calls the listener while it lives.
    void Tell(const std::function<void(StoreListener&)>& call);
    void Decide(const std::string& outcome);
    void OpenSheet();
    void ReportPurchase(const std::string& productId);
    std::string Setting(const SettingKey<const char*>& key) const;
    double SettingSeconds(const SettingKey<double>& key) const;
    bool OnApplePlatform() const;

    World& m_World;
    std::shared_ptr<char> m_Token = std::make_shared<char>();
    StoreListener* m_Listener = nullptr;
    std::weak_ptr<void> m_ListenerAlive;
    std::vector<Product> m_Products;
    std::vector<Event> m_Events;
    std::optional<OpenPurchase> m_Purchase;
    Ref<TestPurchaseSheet> m_Sheet;
    std::vector<std::string> m_Pending;
    std::set<std::string> m_OwnedNonConsumables;
    uint64_t m_Generation = 0;
    bool m_Initialized = false;
};

}  // namespace platform
