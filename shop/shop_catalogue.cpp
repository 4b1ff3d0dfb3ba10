/*
 * Builds the list of shop offers, from a JSON file or from a built-in table, and answers lookups
 * on it. Load passes each entry of the file's offers list to ReadOffer and keeps those that pass,
 * in file order. ReadOffer gives up at the first broken rule and hands the reason back through
 * why, which Load logs with the entry's label. BuiltIn goes through Make, which fills the same
 * fields without checks. Both routes share DetailOf and CurrencyOf, so their default pictures
 * agree.
 */
#include "shop/shop_catalogue.h"

#include <array>
#include <charconv>
#include <climits>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/json/data_file.h"
#include "platform/scene/world.h"

namespace {

using nlohmann::ordered_json;

// The spellings accepted for receive and buy. Matching is exact, so Gold is found and gold is not.
// Money is listed because an offer may be paid with it; ReadOffer refuses it as something to
// receive.
constexpr std::array<std::pair<std::string_view, ItemType>, 8> kTypeNames{{
    {"Diamond", ItemType::Diamond},
    {"Gold", ItemType::Gold},
    {"Items", ItemType::Items},
    {"Money", ItemType::Money},
    {"Full_Pack", ItemType::Full_Pack},
    {"Pack_1", ItemType::Pack_1},
    {"Pack_2", ItemType::Pack_2},
    {"Accessories", ItemType::Accessories},
}};

// Group names are lower case, unlike the type names above: gold names a list, Gold a thing to pay
// with or receive.
constexpr std::array<std::pair<std::string_view, ShopGroup>, 3> kGroupNames{{
    {"items", ShopGroup::Items},
    {"gold", ShopGroup::Gold},
    {"diamond", ShopGroup::Diamond},
}};

// Failures come in two sizes: kFileDef goes with faults that discard the whole file, kOfferDef
// with faults that drop one entry and let the rest load.
const platform::DataFileDef kFileDef{.reader = "Shop", .fallback = "the built-in offers are sold"};
const platform::DataFileDef kOfferDef{.reader = "Shop", .fallback = "the offer is left out"};

std::string CurrencyOf(ItemType buyType) {
    switch (buyType) {
        case ItemType::Gold:
            return "icon_gold";
        case ItemType::Diamond:
            return "icon_diamond";
        // ReadOffer lets only Gold, Diamond and Money through as payment, so for offers from a
        // file this case means Money.
        default:
            return "currency_money";
    }
}

// Boards show their own detail art; packs and accessories show their picture again.
std::string DetailOf(ItemType receiveType, const std::string& id, const std::string& picture) {
    return receiveType == ItemType::Items ? "detail_" + id : picture;
}

// The two types that come in counted amounts: they can pay for an offer, and an offer that gives
// one is a pack whose size is a quantity.
bool Pays(ItemType t) {
    return t == ItemType::Gold || t == ItemType::Diamond;
}

// Whether `receive` belongs in `group`: boards, accessories and board packs in the items list,
// gold in the gold list, diamonds in the diamond list.
bool BelongsIn(ShopGroup group, ItemType receive) {
    switch (group) {
        case ShopGroup::Gold:
            return receive == ItemType::Gold;
        case ShopGroup::Diamond:
            return receive == ItemType::Diamond;
        case ShopGroup::Items:
            return receive == ItemType::Items || receive == ItemType::Accessories ||
                   receive == ItemType::Pack_1 || receive == ItemType::Pack_2 ||
                   receive == ItemType::Full_Pack;
    }
    return false;
}

// A JSON whole number of at least 1 that fits an int; else the reason.
std::optional<int> Amount(const ordered_json& value, std::string& why) {
    if (!value.is_number()) {
        why = "is not a number";
        return std::nullopt;
    }
    // A value such as 5.0 is stored as a floating-point number and fails here, although it has no
    // fraction.
    if (!value.is_number_integer()) {
        why = "is not a whole number";
        return std::nullopt;
    }
    // The library stores a parsed whole number without a minus sign as unsigned. It is compared
    // before the cast, so 2147483648 is refused instead of wrapping to a negative int.
    if (value.is_number_unsigned()) {
        const auto n = value.get<uint64_t>();
        if (n > static_cast<uint64_t>(INT_MAX)) {
            why = "is too large";
            return std::nullopt;
        }
        if (n == 0) {
            why = "is 0, which would give the offer away";
            return std::nullopt;
        }
        return static_cast<int>(n);
    }
    const auto n = value.get<int64_t>();
    if (n < 0) {
        why = "is negative";
    } else if (n == 0) {
        why = "is 0, which would give the offer away";
    } else if (n > INT_MAX) {
        why = "is too large";
    } else {
        return static_cast<int>(n);
    }
    return std::nullopt;
}

// A string field that must be there and not empty.
bool Text(const ordered_json& entry, const char* key, std::string& out, std::string& why) {
    const auto it = entry.find(key);
    // The type is tested before the text is read, because get throws on a value that is not a
    // string. On failure out keeps its old value.
    if (it == entry.end() || !it->is_string() || it->get<std::string>().empty()) {
        why = std::string("has no \"") + key + "\" text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// A string field that may be left out; when given it must be a text that is not empty.
bool OptionalText(const ordered_json& entry, const char* key, std::string& out, std::string& why) {
    // An absent key succeeds and leaves out alone, so the caller's default stands. A key that is
    // present but empty or not text fails, and that costs the whole offer.
    if (!entry.contains(key)) return true;
    return Text(entry, key, out, why);
}

// One entry of "offers"; none, with the reason in `why`, when it cannot be sold as written.
std::optional<ShopOffer> ReadOffer(const ordered_json& entry, std::string& why) {
    if (!entry.is_object()) {
        why = "is not an object";
        return std::nullopt;
    }
    ShopOffer offer;
    if (!Text(entry, "id", offer.id, why)) return std::nullopt;
    // The bag tells boards by the first four letters, so every id has at least four.
    if (offer.id.size() < 4) {
        why = "has an id shorter than four letters";
        return std::nullopt;
    }
    std::string name;
    if (!Text(entry, "group", name, why)) return std::nullopt;
    bool found = false;
    for (const auto& [text, group] : kGroupNames) {
        if (text != name) continue;
        offer.group = group;
        found = true;
    }
    if (!found) {
        why = "has the unknown group \"" + name + "\"";
        return std::nullopt;
    }
    if (!Text(entry, "receive", name, why)) return std::nullopt;
    const std::optional<ItemType> receive = ItemTypeFromName(name);
    // Money parses as a type but cannot be received, so it is refused together with unknown names.
    if (!receive || *receive == ItemType::Money) {
        why = "cannot give \"" + name + "\"";
        return std::nullopt;
    }
    offer.receiveType = *receive;
    if (!Text(entry, "buy", name, why)) return std::nullopt;
    const std::optional<ItemType> buy = ItemTypeFromName(name);
    if (!buy || (!Pays(*buy) && *buy != ItemType::Money)) {
        why = "cannot be paid with \"" + name + "\"";
        return std::nullopt;
    }
    offer.buyType = *buy;
    if (!BelongsIn(offer.group, offer.receiveType)) {
        why = "gives something its group does not show";
        return std::nullopt;
    }
    // Gold for gold ends here. In the items list the two types cannot match, because nothing
    // BelongsIn admits there can be used to pay.
    if (offer.buyType == offer.receiveType) {
        why = "is paid with what it gives";
        return std::nullopt;
    }
    // The prefix rule binds only boards and accessories. A Full_Pack offer such as surf_full_pack
    // may begin with surf and still pass.
    const bool board = offer.id.compare(0, 4, "surf") == 0;
    if (offer.receiveType == ItemType::Items && !board) {
        why = "gives a board whose id does not begin with \"surf\"";
        return std::nullopt;
    }
    if (offer.receiveType == ItemType::Accessories && board) {
        why = "gives an accessory whose id begins with \"surf\", which would count as a board";
        return std::nullopt;
    }

    // Money offers show the store product's price and grant its value.
    const bool money = offer.buyType == ItemType::Money;
    // Here pack means an amount of gold or diamonds. The board packs Pack_1, Pack_2 and Full_Pack
    // give false and may carry no quantity.
    const bool pack = Pays(offer.receiveType);
    // A money offer keeps 0 for both numbers, and stating either field is refused rather than
    // ignored. Other offers need a price, and a quantity too when they give gold or diamonds:
    // gold_pack_1 costs 20 and gives 500.
    if (money) {
        if (entry.contains("price") || entry.contains("quantity")) {
            why = "is paid with money, whose price and quantity are the store product's";
            return std::nullopt;
        }
    } else {
        // The key is tested first because operator[] on a const JSON object requires it to exist.
        if (!entry.contains("price")) {
            why = "has no price";
            return std::nullopt;
        }
        std::string reason;
        const std::optional<int> price = Amount(entry["price"], reason);
        if (!price) {
            why = "has a price that " + reason;
            return std::nullopt;
        }
        offer.price = *price;
        if (pack) {
            if (!entry.contains("quantity")) {
                why = "has no quantity";
                return std::nullopt;
            }
            const std::optional<int> quantity = Amount(entry["quantity"], reason);
            if (!quantity) {
                why = "has a quantity that " + reason;
                return std::nullopt;
            }
            offer.quantity = *quantity;
        }
    }
    // Money offers with a quantity were refused above, so this catches boards, accessories and
    // board packs priced in gold or diamonds.
    if (!pack && entry.contains("quantity")) {
        why = "has a quantity, which only gold and diamond packs have";
        return std::nullopt;
    }

    const auto names = entry.find("name");
    if (names == entry.end() || !names->is_object()) {
        why = "has no \"name\" with \"en\" and \"vi\"";
        return std::nullopt;
    }
    std::string english, vietnamese;
    // The reason set by Text is replaced, so a missing en and a missing vi read alike in the log.
    if (!Text(*names, "en", english, why) || !Text(*names, "vi", vietnamese, why)) {
        why = "has no \"name\" with \"en\" and \"vi\"";
        return std::nullopt;
    }
    // Language takes the Vietnamese text first, then the English. Both are strings, so swapping
    // them would still compile.
    offer.name = Language(vietnamese, english);
    if (!Text(entry, "picture", offer.picture, why)) return std::nullopt;
    // The defaults go in before the optional fields are read, since OptionalText overwrites them
    // only when the key is there. Board surf_gold_1 gets detail_surf_gold_1 unless detail names
    // another sprite.
    offer.detailPicture = DetailOf(offer.receiveType, offer.id, offer.picture);
    offer.currencyPicture = CurrencyOf(offer.buyType);
    if (!OptionalText(entry, "detail", offer.detailPicture, why)) return std::nullopt;
    if (!OptionalText(entry, "currency", offer.currencyPicture, why)) return std::nullopt;
    return offer;
}

// Nothing is checked here, so a new row in BuiltIn must keep ReadOffer's rules by hand: a unique
// id of at least four letters, the surf prefix for boards, and 0 as price and quantity of money
// offers.
ShopOffer Make(std::string id, ShopGroup group, ItemType receive, ItemType buy, int price,
               int quantity, std::string english, std::string vietnamese, std::string picture) {
    ShopOffer offer;
    offer.id = std::move(id);
    offer.group = group;
    offer.receiveType = receive;
    offer.buyType = buy;
    offer.price = price;
    offer.quantity = quantity;
    offer.name = Language(std::move(vietnamese), std::move(english));
    // Reads offer.id because id has already been moved from, and must run before picture is moved
    // on the next line.
    offer.detailPicture = DetailOf(receive, offer.id, picture);
    offer.picture = std::move(picture);
    offer.currencyPicture = CurrencyOf(buy);
    return offer;
}

}  // namespace

std::optional<ItemType> ItemTypeFromName(std::string_view name) {
    for (const auto& [text, type] : kTypeNames) {
        if (text == name) return type;
    }
    return std::nullopt;
}

std::optional<int> ParseShopAmount(std::string_view text) {
    // Empty text is ruled out before front is read. Requiring a leading digit refuses -5 and a
    // leading space.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Overflow shows in ec and trailing characters in ptr: 2.5 stops at the dot, short of end.
    // Leading zeros pass, so 007 gives 7, while 0 fails the last test.
    if (ec != std::errc() || ptr != end || value < 1) return std::nullopt;
    return value;
}

// Load falls back to BuiltIn when nothing usable remains, so a catalogue made this way is not
// empty.
ShopCatalogue::ShopCatalogue(platform::World& world)
    : ShopCatalogue(Load(world.Services().assets / "data" / "shop.json")) {}

ShopCatalogue& ShopCatalogue::Of(platform::World& world) {
    return world.Service<ShopCatalogue>();
}

ShopCatalogue ShopCatalogue::Load(const std::filesystem::path& file) {
    const std::optional<ordered_json> root = platform::ReadJsonObject(file, kFileDef);
    if (!root) return BuiltIn();
    const auto list = root->find("offers");
    if (list == root->end() || !list->is_array()) {
        platform::LogDataFailure(kFileDef, file.string(), "has no \"offers\" list");
        return BuiltIn();
    }
    ShopCatalogue catalogue;
    std::set<std::string, std::less<>> ids;
    int index = 0;
    for (const ordered_json& entry : *list) {
        // Counted from 1 and raised for skipped entries too, so the logged number is the entry's
        // position in the file's list.
        ++index;
        std::string why;
        std::optional<ShopOffer> offer = ReadOffer(entry, why);
        // Named by its id when it has one, else by its place in the list.
        std::string label = "offer " + std::to_string(index);
        if (entry.is_object() && entry.contains("id") && entry["id"].is_string()) {
            label += " (\"" + entry["id"].get<std::string>() + "\")";
        }
        // Only an offer that passed ReadOffer claims its id, so a broken entry does not block a
        // later good one with the same id. Of two good ones the first is kept.
        if (offer && !ids.insert(offer->id).second) {
            offer.reset();
            why = "repeats an id already sold";
        }
        if (!offer) {
            platform::LogDataFailure(kOfferDef, file.string(), label + " " + why);
            continue;
        }
        catalogue.offers.push_back(std::move(*offer));
    }
    if (catalogue.offers.empty()) {
        platform::LogDataFailure(kFileDef, file.string(), "has no offer that can be sold");
        return BuiltIn();
    }
    return catalogue;
}

ShopCatalogue ShopCatalogue::BuiltIn() {
    using enum ItemType;
    ShopCatalogue c;
    auto& o = c.offers;
    // Bare Items, Gold and Diamond mean ItemType in this function, so the groups of the same names
    // are written out in full.
    const ShopGroup items = ShopGroup::Items;
    o.push_back(
        Make("pack_1", items, Pack_1, Gold, 1100, 0, "Gold Board Pack", "Gói ván vàng", "pack_1"));
    o.push_back(Make("pack_2", items, Pack_2, Diamond, 350, 0, "Gem Board Pack",
                     "Gói ván kim cương", "pack_2"));
    // Sold for money, so both numbers are 0. The 23 in the name is the 18 gold and 5 diamond
    // boards added below.
    o.push_back(Make("surf_full_pack", items, Full_Pack, Money, 0, 0, "All 23 Boards",
                     "Trọn bộ 23 ván", "pack_full"));
    // The first boards are a few runs away; the last ones a long saving.
    constexpr std::array<int, 18> kGoldBoards{150,  200,  250,  300,  400,  500,  600,  700,  800,
                                              1000, 1200, 1400, 1600, 1800, 2000, 2500, 3000, 3500};
    // Ids count from 1 and prices from index 0: surf_gold_1 costs 150 and surf_gold_18 costs 3500.
    // The loop bound and the array size must change together.
    for (int n = 1; n <= 18; ++n) {
        const std::string id = "surf_gold_" + std::to_string(n);
        o.push_back(Make(id, items, Items, Gold, kGoldBoards[n - 1], 0,
                         "Gold Board " + std::to_string(n), "Ván vàng " + std::to_string(n), id));
    }
    constexpr std::array<int, 5> kDiamondBoards{30, 50, 75, 100, 150};
    for (int n = 1; n <= 5; ++n) {
        const std::string id = "surf_diamond_" + std::to_string(n);
        o.push_back(Make(id, items, Items, Diamond, kDiamondBoards[n - 1], 0,
                         "Diamond Board " + std::to_string(n), "Ván kim cương " + std::to_string(n),
                         id));
    }
    struct Accessory {
        const char* id;
        ItemType buy;
        int price;
        const char* english;
        const char* vietnamese;
    };
    constexpr Accessory kAccessories[] = {
        {"head_cap", Gold, 200, "Cap", "Mũ lưỡi trai"},
        {"head_beanie", Gold, 300, "Beanie", "Mũ len"},
        {"head_bow", Gold, 400, "Bow", "Nơ xinh"},
        {"head_wizard", Gold, 1200, "Wizard Hat", "Mũ phù thủy"},
        {"head_astronaut", Diamond, 40, "Astronaut Helmet", "Mũ phi hành gia"},
        {"head_crown", Diamond, 60, "Crown", "Vương miện"},
        {"scarf_red", Gold, 250, "Red Scarf", "Khăn đỏ"},
        {"scarf_blue", Gold, 250, "Blue Scarf", "Khăn xanh"},
        {"scarf_striped", Gold, 500, "Striped Scarf", "Khăn kẻ sọc"},
        {"scarf_star", Gold, 800, "Star Scarf", "Khăn ngôi sao"},
        {"scarf_rainbow", Diamond, 30, "Rainbow Scarf", "Khăn cầu vồng"},
    };
    for (const Accessory& a : kAccessories) {
        o.push_back(
            Make(a.id, items, Accessories, a.buy, a.price, 0, a.english, a.vietnamese, a.id));
    }
    const ShopGroup gold = ShopGroup::Gold;
    // Larger packs give more gold per diamond: 500 for 20 is 25 each, 1500 for 50 is 30, and 5000
    // for 150 is about 33.
    o.push_back(
        Make("gold_pack_1", gold, Gold, Diamond, 20, 500, "Gold Pouch", "Túi vàng", "gold_pack_1"));
    o.push_back(
        Make("gold_pack_2", gold, Gold, Diamond, 50, 1500, "Gold Sack", "Bao vàng", "gold_pack_2"));
    o.push_back(Make("gold_pack_3", gold, Gold, Diamond, 150, 5000, "Gold Chest", "Rương vàng",
                     "gold_pack_3"));
    const ShopGroup diamond = ShopGroup::Diamond;
    o.push_back(Make("diamond_pack_1", diamond, Diamond, Money, 0, 0, "Diamond Pouch",
                     "Túi kim cương", "diamond_pack_1"));
    o.push_back(Make("diamond_pack_2", diamond, Diamond, Money, 0, 0, "Diamond Bag",
                     "Bao kim cương", "diamond_pack_2"));
    o.push_back(Make("diamond_pack_3", diamond, Diamond, Money, 0, 0, "Diamond Chest",
                     "Rương kim cương", "diamond_pack_3"));
    // The art has three diamond pictures; the vault shows the largest.
    o.push_back(Make("diamond_pack_4", diamond, Diamond, Money, 0, 0, "Diamond Vault",
                     "Kho kim cương", "diamond_pack_3"));
    return c;
}

// The pointers refer into offers, so they hold only while that vector is neither changed nor
// destroyed.
std::vector<const ShopOffer*> ShopCatalogue::Group(ShopGroup group) const {
    std::vector<const ShopOffer*> shown;
    for (const ShopOffer& offer : offers) {
        if (offer.group == group) shown.push_back(&offer);
    }
    return shown;
}

// Load drops repeated ids, so in a loaded catalogue the first match is the only one. The pointer
// is bound to offers as Group's are.
const ShopOffer* ShopCatalogue::Find(std::string_view id) const {
    for (const ShopOffer& offer : offers) {
        if (offer.id == id) return &offer;
    }
    return nullptr;
}

std::string ShopCatalogue::TemplateName(const ShopOffer& offer) {
    return "Offer_" + offer.id;
}
