#pragma once

#include <memory>

#include "platform/store/product.h"

namespace platform {

class ExtensionProvider;
class StoreController;

/// Why the store could not initialise.
enum class InitializationFailureReason {
    /// The store is not reachable or purchases are switched off on the device.
    PurchasingUnavailable,
    /// None of the registered products is sold.
    NoProductsAvailable,
};

/// Why a purchase did not happen.
enum class PurchaseFailureReason {
    /// The store is not ready, or it does not sell the product.
    ProductUnavailable,
    /// The player closed the purchase sheet.
    UserCancelled,
    /// The payment failed.
    PaymentDeclined,
    /// Another purchase is still open.
    ExistingPurchasePending,
};

/// What the game did with a reported purchase.
enum class PurchaseProcessingResult {
    /// Granted; the store forgets the purchase.
    Complete,
    /// Not granted yet; the store reports it again after the next initialisation until it is
    /// confirmed with StoreController::ConfirmPendingPurchase.
    Pending,
};

/// The game's side of the store. Every call comes on the main thread, from the frame update, on a
/// later frame than the call that caused it.
class StoreListener {
public:
    virtual ~StoreListener() = default;
    /// The store is ready. The handles turn null when the store goes away with its world.
    virtual void OnInitialized(std::weak_ptr<StoreController> controller,
                               std::weak_ptr<ExtensionProvider> extensions) = 0;
    /// The store could not initialise; it stays unusable until initialised again.
    virtual void OnInitializeFailed(InitializationFailureReason error) = 0;
    /// A purchase started with InitiatePurchase did not happen.
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
    /// The player paid for `product` (or a restore brought it back): grant it.
    virtual PurchaseProcessingResult ProcessPurchase(const Product& product) = 0;
};

}  // namespace platform
