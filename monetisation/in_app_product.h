#pragma once

#include <cstdint>
#include <string>

/// One product of the real-money catalogue, as the designers list it in products.json.
struct InAppProduct {
    /// The store's product id; also the id of the shop's offer.
    std::string id;
    /// The designers' note; the purchase flow does not read it.
    std::string description;
    /// Diamonds the product grants; not used for the full pack.
    int32_t value = 0;
    /// The price the test store's sheet shows; real stores show their own.
    std::string price;
};
