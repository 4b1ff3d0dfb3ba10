#pragma once

#include <string_view>

#include "platform/store/product.h"

namespace platform {

/// The initialised store: its products and purchases. Call on the main thread.
class StoreController {
public:
    virtual ~StoreController() = default;
    /// The product with this id, or null when the store does not know it. The pointer stays valid
    /// until the store is initialised again.
    virtual const Product* WithID(std::string_view id) const = 0;
    /// Starts buying `product`; the outcome comes later through the listener (ProcessPurchase or
    /// OnPurchaseFailed).
    virtual void InitiatePurchase(const Product& product) = 0;
    /// Completes a purchase that ProcessPurchase left pending.
    virtual void ConfirmPendingPurchase(const Product& product) = 0;
};

}  // namespace platform
