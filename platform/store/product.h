#pragma once

#include <string>

namespace platform {

/// Whether a product can be bought again and again or only once.
enum class ProductType {
    Consumable,
    NonConsumable,
};

/// One product of a store configuration, as the game registers it.
struct ProductDefinition {
    /// The store's product identifier.
    std::string id;
    /// Consumable or not.
    ProductType type = ProductType::Consumable;
    /// The price a test store shows; real stores send their own. Empty: "Test price".
    std::string testPrice;
};

/// A product as the store knows it, after initialisation.
struct Product {
    /// What the game registered.
    ProductDefinition definition;
    /// True when the store sells it now.
    bool availableToPurchase = true;
    /// The price as the store shows it to the player.
    std::string localizedPriceString;
};

}  // namespace platform
