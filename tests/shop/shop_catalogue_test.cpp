/*
 * Checks how the shop's catalogue is loaded from JSON, what the built-in offers contain and how
 * amounts on the cards are parsed. Loading is tested at three levels: the shipped file must equal
 * BuiltIn() offer by offer, a file that is unusable as a whole falls back to BuiltIn(), and a
 * single bad entry is dropped while its neighbours stay. The tests compare lists of ids, and they
 * start a log capture before each Load, because the number of logged lines is part of what they
 * check.
 */
#include "shop/shop_catalogue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "tests/support/test_files.h"

namespace {

// Keeps the catalogue's order and any duplicates, so comparing two results also compares order and
// count.
std::vector<std::string> Ids(const ShopCatalogue& catalogue) {
    std::vector<std::string> ids;
    for (const ShopOffer& offer : catalogue.offers) ids.push_back(offer.id);
    return ids;
}

// Two offers that load, around the one under test.
constexpr const char* kBoard =
    R"({"id": "surf_gold_1", "group": "items", "receive": "Items", "buy": "Gold", "price": 150,
        "name": {"en": "Gold Board 1", "vi": "Ván vàng 1"}, "picture": "surf_gold_1"})";
constexpr const char* kGoldPack =
    R"({"id": "gold_pack_1", "group": "gold", "receive": "Gold", "buy": "Diamond", "price": 20,
        "quantity": 500, "name": {"en": "Gold Pouch", "vi": "Túi vàng"}, "picture": "gold_pack_1"})";

// Puts the entry under test second of three. It is inserted as it stands, so it can be any JSON
// value, even a bare 17, but must be valid JSON, or the whole file would fail to parse instead of
// the one entry.
std::string File(const std::string& middle) {
    return std::string(R"({"offers": [)") + kBoard + ", " + middle + ", " + kGoldPack + "]}";
}

}  // namespace

// Keeps the shipped file and the built-in list in step: a change to one has to be made in the
// other as well, including the order.
TEST(ShopCatalogue, TheShippedFileSellsTheBuiltInOffersInTheSameOrder) {
    platform::LogCapture log;
    const ShopCatalogue file =
        ShopCatalogue::Load(std::filesystem::path(STARFLOE_SOURCE_DIR) / "assets/data/shop.json");
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    const ShopCatalogue builtIn = ShopCatalogue::BuiltIn();
    // Stops here on a mismatch, because the loop below uses the file's indexes on the built-in
    // list.
    ASSERT_EQ(Ids(file), Ids(builtIn));
    for (size_t i = 0; i < file.offers.size(); ++i) {
        const ShopOffer& a = file.offers[i];
        const ShopOffer& b = builtIn.offers[i];
        SCOPED_TRACE(a.id);
        EXPECT_EQ(a.group, b.group);
        EXPECT_EQ(a.receiveType, b.receiveType);
        EXPECT_EQ(a.buyType, b.buyType);
        EXPECT_EQ(a.price, b.price);
        EXPECT_EQ(a.quantity, b.quantity);
        EXPECT_EQ(a.name.english, b.name.english);
        EXPECT_EQ(a.name.vietnamese, b.name.vietnamese);
        EXPECT_EQ(a.picture, b.picture);
        EXPECT_EQ(a.detailPicture, b.detailPicture);
        EXPECT_EQ(a.currencyPicture, b.currencyPicture);
    }
}

// What the rest of the game relies on: every board and accessory is on sale once, the packs are
// cheaper than their boards, and nothing can be had for nothing.
TEST(ShopCatalogue, TheBuiltInOffersCoverEveryBoardAndNoneIsFree) {
    const ShopCatalogue c = ShopCatalogue::BuiltIn();
    // Grows to 37 ids: these 3, then 18 gold boards, 5 diamond boards and 11 accessories. A new
    // board or accessory has to be added here too.
    std::vector<std::string> wanted{"pack_1", "pack_2", "surf_full_pack"};
    for (int n = 1; n <= 18; ++n) wanted.push_back("surf_gold_" + std::to_string(n));
    for (int n = 1; n <= 5; ++n) wanted.push_back("surf_diamond_" + std::to_string(n));
    for (const char* a :
         {"head_astronaut", "head_beanie", "head_bow", "head_cap", "head_crown", "head_wizard",
          "scarf_blue", "scarf_rainbow", "scarf_red", "scarf_star", "scarf_striped"}) {
        wanted.push_back(a);
    }
    for (const std::string& id : wanted) {
        const ShopOffer* offer = c.Find(id);
        // Ends the test before the offer is dereferenced. It also covers the unchecked Find()
        // calls further down, which look up boards that were found here.
        ASSERT_NE(offer, nullptr) << id;
        EXPECT_EQ(offer->group, ShopGroup::Items) << id;
    }
    // The wanted ids are all different and each was found in this group, so an equal count means
    // that it holds nothing else and nothing twice.
    EXPECT_EQ(c.Group(ShopGroup::Items).size(), wanted.size());
    EXPECT_EQ(c.Group(ShopGroup::Gold).size(), 3u);
    EXPECT_FALSE(c.Group(ShopGroup::Diamond).empty());
    int boards1to5 = 0;
    int diamondBoards = 0;
    for (int n = 1; n <= 5; ++n) {
        boards1to5 += c.Find("surf_gold_" + std::to_string(n))->price;
        diamondBoards += c.Find("surf_diamond_" + std::to_string(n))->price;
    }
    // Each pack must cost less than its five boards bought one by one.
    EXPECT_LT(c.Find("pack_1")->price, boards1to5);
    EXPECT_LT(c.Find("pack_2")->price, diamondBoards);
    for (const ShopOffer& offer : c.offers) {
        SCOPED_TRACE(offer.id);
        // Offers paid in real money are exempt from both the price and the quantity rule below.
        if (offer.buyType == ItemType::Money) continue;
        EXPECT_GE(offer.price, 1);
        const bool pack =
            offer.receiveType == ItemType::Gold || offer.receiveType == ItemType::Diamond;
        // Works in both directions: an offer that gives gold or diamonds needs a quantity of at
        // least 1, and any other offer must not have one.
        EXPECT_EQ(offer.quantity >= 1, pack);
    }
}

struct BadFile {
    const char* name;
    // The whole content of the file.
    std::optional<std::string> text;  // none: no file at all
};

class ShopCatalogueBadFile : public ::testing::TestWithParam<BadFile> {};

// Whatever makes the file unusable, the shop must still have its full built-in range, and the log
// gets a single line that names the file.
TEST_P(ShopCatalogueBadFile, SellsTheBuiltInOffersWithOneLine) {
    const testsupport::TempDir dir;
    const std::filesystem::path file = dir.path / "shop.json";
    // With no text nothing is written, so the path points to a file that does not exist.
    if (GetParam().text) dir.Write("shop.json", *GetParam().text);
    platform::LogCapture log;
    const ShopCatalogue c = ShopCatalogue::Load(file);
    EXPECT_EQ(Ids(c), Ids(ShopCatalogue::BuiltIn()));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines().front().find("shop.json"), std::string::npos) << log.Lines().front();
}

INSTANTIATE_TEST_SUITE_P(Files, ShopCatalogueBadFile,
                         ::testing::Values(BadFile{"Missing", std::nullopt},
                                           BadFile{"NotJson", "{\"offers\": ["},
                                           BadFile{"NotAnObject", "[]"},
                                           BadFile{"NoOffers", "{\"items\": []}"},
                                           BadFile{"OffersNotAList", "{\"offers\": {}}"},
                                           BadFile{"EmptyList", "{\"offers\": []}"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadOffer {
    const char* name;
    // One entry of the offers list as JSON text, placed between the two good offers by File().
    std::string entry;
    // What the line names the offer by.
    std::string named;
};

class ShopCatalogueBadOffer : public ::testing::TestWithParam<BadOffer> {};

TEST_P(ShopCatalogueBadOffer, IsLeftOutWithALineNamingItAndTheRestIsSold) {
    const testsupport::TempDir dir;
    platform::LogCapture log;
    const ShopCatalogue c = ShopCatalogue::Load(dir.Write("shop.json", File(GetParam().entry)));
    // Both neighbours must remain, and nothing else. This tells a dropped entry apart from a
    // fallback to the built-in list, which would sell far more.
    EXPECT_EQ(Ids(c), (std::vector<std::string>{"surf_gold_1", "gold_pack_1"}));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines().front().find(GetParam().named), std::string::npos) << log.Lines().front();
}

// One good board or pack, changed in one field.
std::string Board(const std::string& fields) {
    // The fields go between two commas, so at least one "key": value pair is needed to keep the
    // JSON valid. That is why the NoPrice row passes an unrelated "sale" field instead of an empty
    // text.
    return R"({"id": "surf_gold_2", "group": "items", "receive": "Items", "buy": "Gold", )" +
           fields + R"(, "name": {"en": "B", "vi": "V"}, "picture": "surf_gold_2"})";
}
// Works like Board(), but for an offer that needs a quantity besides its price.
std::string Pack(const std::string& fields) {
    return R"({"id": "gold_pack_2", "group": "gold", "receive": "Gold", "buy": "Diamond", )" +
           fields + R"(, "name": {"en": "P", "vi": "T"}, "picture": "gold_pack_2"})";
}

// SameIdTwice is made by overwriting text: after {"id": " the id starts at offset 8 and
// surf_gold_2 is 11 characters long, so replace(8, 11, ...) turns it into the id of the good board
// before it. The earlier offer stays and the repeat is dropped. A change to the start of Board()
// would shift that offset. NotAnObject has no id to report, so it is named by its position counted
// from 1, "offer 2".
INSTANTIATE_TEST_SUITE_P(
    Entries, ShopCatalogueBadOffer,
    ::testing::Values(
        BadOffer{"NegativePrice", Board(R"("price": -5)"), "surf_gold_2"},
        BadOffer{"FractionalPrice", Board(R"("price": 2.5)"), "surf_gold_2"},
        BadOffer{"PriceAsText", Board(R"("price": "150")"), "surf_gold_2"},
        BadOffer{"FreePrice", Board(R"("price": 0)"), "surf_gold_2"},
        BadOffer{"NoPrice", Board(R"("sale": 1)"), "surf_gold_2"},
        BadOffer{"HugePrice", Board(R"("price": 99999999999)"), "surf_gold_2"},
        BadOffer{"NoQuantity", Pack(R"("price": 5)"), "gold_pack_2"},
        BadOffer{"NegativeQuantity", Pack(R"("price": 5, "quantity": -100)"), "gold_pack_2"},
        BadOffer{"FractionalQuantity", Pack(R"("price": 5, "quantity": 10.5)"), "gold_pack_2"},
        BadOffer{"QuantityOnABoard", Board(R"("price": 5, "quantity": 2)"), "surf_gold_2"},
        BadOffer{"PaidWithWhatItGives",
                 R"({"id": "gold_pack_2", "group": "gold", "receive": "Gold", "buy": "Gold",
                     "price": 5, "quantity": 9, "name": {"en": "P", "vi": "T"}, "picture": "p"})",
                 "gold_pack_2"},
        BadOffer{"MoneyOfferWithAPrice",
                 R"({"id": "diamond_pack_1", "group": "diamond", "receive": "Diamond",
                     "buy": "Money", "price": 1, "name": {"en": "D", "vi": "K"},
                     "picture": "diamond_pack_1"})",
                 "diamond_pack_1"},
        BadOffer{"UnknownGroup",
                 R"({"id": "surf_gold_2", "group": "boards", "receive": "Items", "buy": "Gold",
                     "price": 5, "name": {"en": "B", "vi": "V"}, "picture": "p"})",
                 "surf_gold_2"},
        BadOffer{"GivesMoney",
                 R"({"id": "cash_1", "group": "gold", "receive": "Money", "buy": "Gold",
                     "price": 5, "name": {"en": "B", "vi": "V"}, "picture": "p"})",
                 "cash_1"},
        BadOffer{"WrongGroup",
                 R"({"id": "surf_gold_2", "group": "gold", "receive": "Items", "buy": "Gold",
                     "price": 5, "name": {"en": "B", "vi": "V"}, "picture": "p"})",
                 "surf_gold_2"},
        BadOffer{"AccessoryNamedLikeABoard",
                 R"({"id": "surf_hat", "group": "items", "receive": "Accessories", "buy": "Gold",
                     "price": 5, "name": {"en": "B", "vi": "V"}, "picture": "p"})",
                 "surf_hat"},
        BadOffer{"ShortId",
                 R"({"id": "cap", "group": "items", "receive": "Accessories", "buy": "Gold",
                     "price": 5, "name": {"en": "B", "vi": "V"}, "picture": "p"})",
                 "cap"},
        BadOffer{"NoVietnameseName",
                 R"({"id": "surf_gold_2", "group": "items", "receive": "Items", "buy": "Gold",
                     "price": 5, "name": {"en": "B"}, "picture": "p"})",
                 "surf_gold_2"},
        BadOffer{"SameIdTwice", Board(R"("price": 5)").replace(8, 11, "surf_gold_1"),
                 "surf_gold_1"},
        BadOffer{"NotAnObject", "17", "offer 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// The whole text has to be the number. std::stoi would not do in place of this parser: it takes
// "+5" and " 7", and reads "2.5" as 2 and "7 " as 7, all of which must be refused here.
// 99999999999 is refused because it does not fit an int.
TEST(ShopCatalogue, AmountsOnTheCardsAreWholeNumbersOfAtLeastOne) {
    struct Case {
        const char* text;
        // Empty for a text that must be refused. Zero is refused too, so it cannot be mistaken for
        // a valid amount.
        std::optional<int> value;
    };
    for (const Case& c : {Case{"250", 250}, Case{"1", 1}, Case{"0", {}}, Case{"-5", {}},
                          Case{"+5", {}}, Case{"2.5", {}}, Case{" 7", {}}, Case{"7 ", {}},
                          Case{"", {}}, Case{"$0.99", {}}, Case{"99999999999", {}}}) {
        SCOPED_TRACE(c.text);
        // Compares two optionals: they are equal if both are empty or both hold the same number.
        EXPECT_EQ(ParseShopAmount(c.text), c.value);
    }
}
