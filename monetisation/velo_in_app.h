#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "monetisation/in_app_product.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/store/store_listener.h"

namespace platform {
class ExtensionProvider;
class StoreController;
}  // namespace platform

/// The real-money purchases: registers the catalogue with the store on its first frame, starts
/// the purchases the shop asks for, and grants what the store reports as bought. Kept across
/// scenes. Failures are silent: the shop's button simply has no effect.
class Velo_InApp : public platform::Component, public platform::StoreListener {
public:
    /// The live purchases component, or null; looked up under a lock.
    static Velo_InApp* Instance();
    /// Same as Instance.
    static Velo_InApp* GetInstance() { return Instance(); }

    /// Products that can be bought again and again (diamond packs and "surf_full_pack"). Read
    /// from assets/data/products.json on creation unless both lists were already set.
    std::vector<InAppProduct> consumables;
    /// Products bought once.
    std::vector<InAppProduct> nonconsumables;
    /// Id of the product most recently asked for; the callers set it before buying.
    std::string m_ID;

    /// Registers every product with the store, unless it is initialised already.
    void InitializePurchasing();
    /// True once the store has answered that it is ready.
    static bool IsInitialized();
    /// Starts buying `productId` when the store is ready and sells it; else nothing happens.
    void BuyProductID(const std::string& productId);
    /// Remembers `id` in m_ID, then buys it.
    void BuyConsumable(const std::string& id);
    /// Buys `id`.
    void BuyNonConsumable(const std::string& id);
    /// On iPhone and macOS, asks the store to bring back earlier purchases; elsewhere nothing.
    void RestorePurchases();

    /// Reads the catalogue from `file`; a bad file logs one line and gives the built-in one.
    /// Returns false when it fell back.
    bool LoadCatalogue(const std::filesystem::path& file);

    /// The store is ready: keeps both handles.
    void OnInitialized(std::weak_ptr<platform::StoreController> controller,
                       std::weak_ptr<platform::ExtensionProvider> extensions) override;
    /// Nothing: purchases stay off for this run.
    void OnInitializeFailed(platform::InitializationFailureReason error) override;
    /// Nothing.
    void OnPurchaseFailed(const platform::Product& product,
                          platform::PurchaseFailureReason reason) override;
    /// Grants the bought product and always completes it.
    platform::PurchaseProcessingResult ProcessPurchase(const platform::Product& product) override;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    static std::mutex m_Singleton;
    static std::weak_ptr<platform::StoreController> m_StoreController;
    static std::weak_ptr<platform::ExtensionProvider> m_StoreExtensionProvider;
};
