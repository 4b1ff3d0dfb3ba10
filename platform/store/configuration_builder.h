#pragma once

#include <string>
#include <vector>

#include "platform/store/product.h"
#include "platform/store/purchasing_module.h"

namespace platform {

/// The products to register with a store, in the order they were added.
class ConfigurationBuilder {
public:
    /// An empty configuration for `module`.
    static ConfigurationBuilder Instance(PurchasingModule module) {
        ConfigurationBuilder builder;
        builder.m_Module = std::move(module);
        return builder;
    }
    /// Adds a product; `testPrice` is what a test store shows (empty: "Test price").
    ConfigurationBuilder& AddProduct(std::string id, ProductType type, std::string testPrice = "") {
        m_Products.push_back({std::move(id), type, std::move(testPrice)});
        return *this;
    }
    /// The products, in order.
    const std::vector<ProductDefinition>& Products() const { return m_Products; }
    /// The module it was made for.
    const PurchasingModule& Module() const { return m_Module; }

private:
    PurchasingModule m_Module;
    std::vector<ProductDefinition> m_Products;
};

}  // namespace platform
