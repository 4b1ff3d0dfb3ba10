#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shop/item_type.h"
#include "ui/language.h"

namespace platform {
class World;
}

/// The three lists of the shop, of which one is shown at a time.
enum class ShopGroup { Items, Gold, Diamond };

/// One offer as the designers list it in shop.json.
struct ShopOffer {
    /// The offer's identifier: a board, an accessory (its sprite name), a pack, or the store
    /// product of a money offer.
    std::string id;
    /// The list it is shown in.
    ShopGroup group = ShopGroup::Items;
    /// What it gives.
    ItemType receiveType = ItemType::Items;
    /// How it is paid: Gold, Diamond or Money.
    ItemType buyType = ItemType::Gold;
    /// The price in gold or diamonds, at least 1; 0 for a money offer (the store's price shows).
    int price = 0;
    /// The gold or diamonds a pack gives, at least 1; 0 for everything else and for money packs
    /// (the store product's value counts).
    int quantity = 0;
    /// The shown name in both languages.
    Language name;
    /// Sprite of the card's picture.
    std::string picture;
    /// Sprite of the detail dialogue's large picture.
    std::string detailPicture;
    /// Sprite of the currency beside the price.
    std::string currencyPicture;
};

/// The shop's offers in display order, read from the designers' shop.json. A file that cannot be
/// used logs one line and the built-in offers are sold instead; a bad offer is left out with a
/// line naming it, never sold at a made-up price.
class ShopCatalogue {
public:
    /// Every offer, in file order.
    std::vector<ShopOffer> offers;

    ShopCatalogue() = default;
    /// The catalogue of `world`'s assets folder (data/shop.json).
    explicit ShopCatalogue(platform::World& world);
    /// The world's catalogue, read on first use.
    static ShopCatalogue& Of(platform::World& world);
    /// Reads `file`; falls back to BuiltIn (with one line) when the file is missing, broken, or
    /// holds no usable offer.
    static ShopCatalogue Load(const std::filesystem::path& file);
    /// The offers the game ships with, the same as the shipped shop.json.
    static ShopCatalogue BuiltIn();

    /// The offers of `group`, in order.
    std::vector<const ShopOffer*> Group(ShopGroup group) const;
    /// The offer with this id, or null.
    const ShopOffer* Find(std::string_view id) const;
    /// Name of the offer's template: "Offer_" + id.
    static std::string TemplateName(const ShopOffer& offer);
};

/// The ItemType of a name ("Gold", "Full_Pack"); none for an unknown name.
std::optional<ItemType> ItemTypeFromName(std::string_view name);
/// A whole number of at least 1 written in plain decimal digits ("250"); none for anything
/// else ("-5", "2.5", " 7", "", a value past the int range). Prices and pack quantities read so.
std::optional<int> ParseShopAmount(std::string_view text);
