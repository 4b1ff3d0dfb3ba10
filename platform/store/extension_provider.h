#pragma once

#include <functional>

namespace platform {

/// The Apple store's own calls.
class AppleExtensions {
public:
    virtual ~AppleExtensions() = default;
    /// Asks the store to report the non-consumables bought before (through ProcessPurchase), then
    /// calls `callback` with success, on a later frame. Does nothing on other platforms.
    virtual void RestoreTransactions(std::function<void(bool)> callback) = 0;
};

/// The store-specific extensions of the initialised store.
class ExtensionProvider {
public:
    virtual ~ExtensionProvider() = default;
    /// The Apple extension; its calls do nothing on other platforms.
    virtual AppleExtensions& GetAppleExtensions() = 0;
};

}  // namespace platform
