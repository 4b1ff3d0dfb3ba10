/*
 * Sells the real-money products and credits them to the player. On creation the catalogue is read
 * from a JSON file, or taken from a built-in list if that fails, and on the first frame it is
 * registered with the store. The store answers through OnInitialized, whose two handles are the
 * sign that buying is possible. A Buy call only starts a purchase; the grant happens later in
 * ProcessPurchase, which looks the id up in the same catalogue. The store handles are static and
 * weak, so they are shared by all instances and do not keep the store alive.
 */
#include "monetisation/velo_in_app.h"

#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/current_world.h"
#include "app/user_profile.h"
#include "platform/device/device_info.h"
#include "platform/json/data_file.h"
#include "platform/json/json_text.h"
#include "platform/log/log.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/store/configuration_builder.h"
#include "platform/store/extension_provider.h"
#include "platform/store/purchasing.h"
#include "platform/store/store_controller.h"
#include "shop/shop.h"

namespace {

// ProcessPurchase recognises the pack by this exact id, so products.json has to use the same
// spelling.
constexpr const char* kFullPack = "surf_full_pack";

// Used when products.json cannot be read, so that the shop's money offers still sell.
std::vector<InAppProduct> BuiltInConsumables() {
    return {
        {"diamond_pack_1", "A pouch of diamonds", 100, "$0.99"},
        {"diamond_pack_2", "A bag of diamonds", 500, "$3.99"},
        {"diamond_pack_3", "A chest of diamonds", 1200, "$7.99"},
        {"diamond_pack_4", "A vault of diamonds", 2500, "$14.99"},
        {kFullPack, "Every surfboard", 0, "$9.99"},
    };
}

// A product's diamonds: a whole number the wallet can hold, or the reason it is not.
int32_t DiamondValue(const nlohmann::json& entry, const char* key) {
    const auto found = entry.find("value");
    // A missing value counts as 0, which lets the full pack leave it out.
    if (found == entry.end()) return 0;
    const nlohmann::json& value = *found;
    // The range is checked in 64 bits before narrowing, so 2147483648 is refused instead of
    // wrapping. A fraction such as 2.5 is refused as well, and so is 100.0, because JSON stores it
    // as a floating-point number.
    if (value.is_number_integer() && value.get<int64_t>() >= 0 &&
        value.get<int64_t>() <= std::numeric_limits<int32_t>::max()) {
        return static_cast<int32_t>(value.get<int64_t>());
    }
    // Reads the id without checking it, so callers must have verified that it is there and is a
    // string.
    throw std::runtime_error(
        "the value of \"" + platform::json::Cut(entry["id"].get<std::string>()) + "\" in \"" + key +
        "\" is " + platform::json::Shown(value) + ", not a whole number from 0 to 2147483647");
}

// One list of the file; throws with the reason when an entry is not a product.
std::vector<InAppProduct> ReadProducts(const nlohmann::json& file, const char* key) {
    std::vector<InAppProduct> products;
    // An absent list is valid and means no products of that kind.
    if (!file.contains(key)) return products;
    const nlohmann::json& list = file.at(key);
    if (!list.is_array()) throw std::runtime_error(std::string("\"") + key + "\" is not a list");
    for (const nlohmann::json& entry : list) {
        // The order matters: each test relies on the one before it, and the string is read only
        // once its type is known.
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string() ||
            entry["id"].get<std::string>().empty()) {
            throw std::runtime_error(std::string("an entry of \"") + key + "\" has no id");
        }
        InAppProduct product;
        product.id = entry["id"].get<std::string>();
        // The default covers only a missing key; a description or price of another type throws,
        // and the caller then rejects the whole file.
        product.description = entry.value("description", "");
        product.value = DiamondValue(entry, key);
        product.price = entry.value("price", "");
        products.push_back(std::move(product));
    }
    return products;
}

bool IsApplePlatform(const platform::DeviceInfo* device) {
    if (!device) return false;
    const std::string name = device->PlatformName();
    return name == "iOS" || name == "Mac OS X" || name == "macOS";
}

}  // namespace

// Guards the instance lookup and the single-instance check, not the two store handles below.
std::mutex Velo_InApp::m_Singleton;
std::weak_ptr<platform::StoreController> Velo_InApp::m_StoreController;
std::weak_ptr<platform::ExtensionProvider> Velo_InApp::m_StoreExtensionProvider;

Velo_InApp* Velo_InApp::Instance() {
    // The mutex is not recursive, so Instance must not be called by code that already holds it.
    std::lock_guard<std::mutex> lock(m_Singleton);
    return platform::Instance<Velo_InApp>(CurrentWorld());
}

void Velo_InApp::OnCreate() {
    // A builder that set the lists itself keeps them; otherwise the designers' file fills them.
    if (!consumables.empty() || !nonconsumables.empty()) return;
    LoadCatalogue(GetWorld().Services().assets / "data" / "products.json");
}

void Velo_InApp::OnFirstFrame() {
    bool kept = false;
    {
        // The lock covers only the check and is released before the store is set up, so that code
        // running during the setup can call Instance without deadlocking.
        std::lock_guard<std::mutex> lock(m_Singleton);
        kept = platform::KeepSingleInstance(*this);
    }
    if (kept) InitializePurchasing();
}

bool Velo_InApp::LoadCatalogue(const std::filesystem::path& file) {
    const platform::DataFileDef def{.reader = "Products",
                                    .fallback = "using the built-in catalogue"};
    if (const std::optional<nlohmann::json> json =
            platform::ReadJsonObject<nlohmann::json>(file, def)) {
        try {
            // Both lists are parsed into locals before either member changes, so a bad entry in
            // the second list cannot leave half of the file's catalogue in place.
            std::vector<InAppProduct> loadedConsumables = ReadProducts(*json, "consumables");
            std::vector<InAppProduct> loadedNonconsumables = ReadProducts(*json, "nonconsumables");
            consumables = std::move(loadedConsumables);
            nonconsumables = std::move(loadedNonconsumables);
            return true;
        } catch (const std::exception& e) {
            platform::LogDataFailure(def, file.string(),
                                     std::string("holds a bad product (") + e.what() + ")");
        }
    }
    // Reached when the file could not be read or held a bad product. Both lists are replaced, so
    // built-in and file products never mix.
    consumables = BuiltInConsumables();
    nonconsumables.clear();
    return false;
}

void Velo_InApp::InitializePurchasing() {
    // The handles are static, so a later component finds the store ready and does not register the
    // products again.
    if (IsInitialized()) return;
    auto builder = platform::ConfigurationBuilder::Instance(platform::PurchasingModule::Instance());
    for (const InAppProduct& product : consumables) {
        builder.AddProduct(product.id, platform::ProductType::Consumable, product.price);
    }
    for (const InAppProduct& product : nonconsumables) {
        builder.AddProduct(product.id, platform::ProductType::NonConsumable, product.price);
    }
    platform::Purchasing::Initialize(GetWorld(), *this, builder, Lifeline());
}

bool Velo_InApp::IsInitialized() {
    // Both handles must be alive; if the store goes away they expire and this turns false again
    // without a reset.
    return !m_StoreController.expired() && !m_StoreExtensionProvider.expired();
}

void Velo_InApp::BuyProductID(const std::string& productId) {
    if (!IsInitialized()) return;
    // Holding the controller for the whole call keeps it alive while the product pointer obtained
    // from it is in use.
    const std::shared_ptr<platform::StoreController> controller = m_StoreController.lock();
    const platform::Product* product = controller->WithID(productId);
    if (product && product->availableToPurchase) controller->InitiatePurchase(*product);
}

void Velo_InApp::BuyConsumable(const std::string& id) {
    // Remembered even if the purchase never starts. The grant does not depend on it, since
    // ProcessPurchase uses the id the store reports.
    m_ID = id;
    BuyProductID(id);
}

void Velo_InApp::BuyNonConsumable(const std::string& id) {
    // Unlike BuyConsumable, leaves m_ID as it was.
    BuyProductID(id);
}

void Velo_InApp::RestorePurchases() {
    if (!IsInitialized()) return;
    // A missing device service counts as not Apple, so nothing is asked for then.
    if (!IsApplePlatform(GetWorld().Services().device)) return;
    if (auto extensions = m_StoreExtensionProvider.lock()) {
        extensions->GetAppleExtensions().RestoreTransactions([](bool) {});
    }
}

void Velo_InApp::OnInitialized(std::weak_ptr<platform::StoreController> controller,
                               std::weak_ptr<platform::ExtensionProvider> extensions) {
    m_StoreController = std::move(controller);
    m_StoreExtensionProvider = std::move(extensions);
}

void Velo_InApp::OnInitializeFailed(platform::InitializationFailureReason error) {
    (void)error;
}

void Velo_InApp::OnPurchaseFailed(const platform::Product& product,
                                  platform::PurchaseFailureReason reason) {
    (void)product;
    (void)reason;
}

platform::PurchaseProcessingResult Velo_InApp::ProcessPurchase(const platform::Product& product) {
    // For "diamond_pack_2" from the built-in list, the loop skips entries until the id matches,
    // then adds 500 diamonds. Ids must be unique within consumables, because the loop carries on
    // after a match and would grant a second entry too.
    const std::string id = product.definition.id;
    for (const InAppProduct& entry : consumables) {
        if (entry.id != id) continue;
        UserProfile* profile = UserProfile::Instance();
        // The pack goes to the shop and its value is ignored; other entries add their value to the
        // wallet.
        if (entry.id == kFullPack) {
            Shop::BuyFullPack(entry.id);
        } else if (profile) {
            profile->UpdateDiamond(entry.value);
        }
        if (profile) {
            // Comes after the grant, so that the profile is written with the purchase already in
            // it.
            profile->TopBarUpdateInformation();  // also writes the profile
            profile->CompleteBuyInApp();
        }
    }
    // A non-consumable that matches grants nothing; an id outside the catalogue neither.
    return platform::PurchaseProcessingResult::Complete;
}
