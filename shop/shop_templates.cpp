#include "shop/shop_templates.h"

#include <string>

#include "monetisation/velo_in_app.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/scrollbar.h"
#include "shop/item.h"
#include "shop/purchase_templates.h"
#include "shop/shop.h"
#include "shop/shop_catalogue.h"
#include "shop/shop_item_list.h"
#include "ui/game_texts.h"
#include "ui/screens.h"
#include "ui/ui_catalogue.h"
#include "ui/ui_factory.h"

using platform::Color;
using platform::GameObject;
using platform::Vector2;
using platform::World;
using F = UiFactory;

namespace {

// The screen's panel sits under the top bar, whose strip ends 174 units below the top.
constexpr float kTopBarRoom = 186;
constexpr float kBottomRoom = 24;
// A card of the grid.
constexpr Vector2 kCard{440, 560};

// The store product sold as `id`, or null when the store does not sell it.
const InAppProduct* StoreProduct(const std::string& id) {
    const Velo_InApp* store = Velo_InApp::GetInstance();
    if (!store) return nullptr;
    for (const auto* list : {&store->consumables, &store->nonconsumables}) {
        for (const InAppProduct& product : *list) {
            if (product.id == id) return &product;
        }
    }
    return nullptr;
}

// Whether the offer can be put on sale: a money offer needs its store product, and a money
// diamond pack a product that grants some.
bool OnSale(const ShopOffer& offer) {
    if (offer.buyType != ItemType::Money) return true;
    const InAppProduct* product = StoreProduct(offer.id);
    const bool needsValue = offer.receiveType == ItemType::Diamond;
    if (product && (!needsValue || product->value > 0)) return true;
    platform::Log::Warning("Shop: the store sells no " + offer.id +
                           (product ? " that gives diamonds" : "") + "; the offer is left out");
    return false;
}

// The texts on the price and quantity labels: the plain numbers the purchase reads, or for a
// money offer the store's price and value.
std::string PriceText(const ShopOffer& offer) {
    if (offer.buyType != ItemType::Money) return std::to_string(offer.price);
    const InAppProduct* product = StoreProduct(offer.id);
    return product ? product->price : "";
}

std::string QuantityText(const ShopOffer& offer) {
    if (offer.receiveType != ItemType::Gold && offer.receiveType != ItemType::Diamond) return "";
    if (offer.buyType != ItemType::Money) return std::to_string(offer.quantity);
    const InAppProduct* product = StoreProduct(offer.id);
    return product ? std::to_string(product->value) : "";
}

std::vector<std::string> TemplatesOf(const ShopCatalogue& catalogue, ShopGroup group) {
    std::vector<std::string> names;
    for (const ShopOffer* offer : catalogue.Group(group)) {
        if (OnSale(*offer)) names.push_back(ShopCatalogue::TemplateName(*offer));
    }
    return names;
}

GameObject& BuildOffer(World& world, const ShopOffer& offer) {
    GameObject& card =
        F::Rect(world, nullptr, ShopCatalogue::TemplateName(offer), F::At({0.5f, 1}, {}, kCard));
    auto& item = card.AddComponent<Item>();
    item.m_Id = offer.id;
    item.receiveType = offer.receiveType;
    item.buyType = offer.buyType;
    item.m_IconItemDetail = offer.detailPicture;
    auto& face = F::AddImage(card, "offer_card", Color::White(), true);
    item.btnItem = &card.AddComponent<platform::Button>();
    item.btnItem->targetGraphic = &face;
    // An owned card stays solid; its mark says why it no longer reacts.
    item.btnItem->looks.disabledColor = Color::FromRGBA8(215, 215, 225);

    const bool pack = offer.receiveType == ItemType::Gold || offer.receiveType == ItemType::Diamond;
    // Without a quantity line the picture takes its room.
    GameObject& picture =
        F::Rect(world, &card, "icon",
                F::At({0.5f, 1}, {0, pack ? -140.0f : -165.0f}, {340, pack ? 200.0f : 250.0f}));
    item.m_Icon = &F::AddImage(picture, offer.picture);
    item.m_Icon->preserveAspect = true;
    item.m_TxtItemName = &F::Localized(world, card, "txtName", offer.name, 34, F::Cream,
                                       F::At({0.5f, 1}, {0, pack ? -282.0f : -330.0f}, {364, 56}));

    GameObject& quantity =
        F::Rect(world, &card, "quantity", F::At({0.5f, 1}, {0, -342}, {300, 60}));
    GameObject& gained = F::Rect(world, &quantity, "icon", F::At({0, 0.5f}, {96, 0}, {56, 56}));
    F::AddImage(gained, offer.receiveType == ItemType::Gold ? "icon_gold" : "icon_diamond");
    item.m_TxtQuantity = &F::Caption(world, quantity, "txtQuantity", QuantityText(offer), 42,
                                     F::Gold, F::At({0, 0.5f}, {215, 0}, {170, 60}));
    item.m_TxtQuantity->alignment = platform::TextAlignment::MiddleLeft;
    quantity.SetActive(pack);

    // The price area: a button with the currency and the price.
    GameObject& info = F::Rect(world, &card, "info", F::At({0.5f, 0}, {0, 101}, {330, 110}));
    item.m_Info = &info;
    item.btnBuy = &F::MakeButton(world, &info, "btnBuy", "btn_price", F::Fill());
    GameObject& currency =
        F::Rect(world, &item.btnBuy->Object(), "iconPrice", F::At({0, 0.5f}, {58, 4}, {72, 72}));
    item.m_IconPrice = &F::AddImage(currency, offer.currencyPicture);
    item.m_IconPrice->preserveAspect = true;
    item.m_TxtPrice = &F::Caption(world, item.btnBuy->Object(), "txtPrice", PriceText(offer), 44,
                                  F::Cream, F::At({0.5f, 0.5f}, {38, 4}, {220, 80}));

    // The ribbon's check says it all, in either language.
    GameObject& bought = F::Rect(world, &card, "bought", F::At({0.5f, 0}, {0, 101}, {260, 130}));
    item.m_Bought = &bought;
    F::AddImage(bought, "bought_mark");
    bought.SetActive(false);

    card.SetActive(false);
    return card;
}

platform::Button& Tab(World& world, GameObject& row, const char* name, const Language& caption,
                      float x) {
    platform::Button& tab =
        F::MakeButton(world, &row, name, "tab_off", F::At({0.5f, 0.5f}, {x, 0}, {300, 116}));
    F::Localized(world, tab.Object(), "txtCaption", caption, 42, F::Cream,
                 F::At({0.5f, 0.5f}, {0, 4}, {276, 80}));
    return tab;
}

GameObject& BuildShop(World& world, const GameTexts& texts) {
    GameObject& screen = F::Rect(world, nullptr, Screens::shop, F::Fill());
    auto& shop = screen.AddComponent<Shop>();

    // The sliding panel is as tall as the screen, so that it rests at (0, 0) when shown; it
    // waits to the right until the first slide brings it in.
    F::Place column;
    column.anchorMin = {0.5f, 0};
    column.anchorMax = {0.5f, 1};
    column.position = {static_cast<float>(shop.direction), 0};
    column.size = {1080, 0};
    GameObject& panel = F::Rect(world, &screen, "panel", column);
    shop.rectTran = panel.GetComponent<platform::RectTransform>();
    F::MenuBackdrop(world, panel);

    F::Place inset = F::Fill();
    inset.position = {0, (kBottomRoom - kTopBarRoom) / 2};
    inset.size = {-40, -(kTopBarRoom + kBottomRoom)};
    GameObject& frame = F::Rect(world, &panel, "frame", inset);
    F::AddImage(frame, "shop_panel", Color::White(), true);

    // The panel's art has a pink band over its top 15 %, stretched with the frame: the title
    // and the back button sit in it, the tabs and the list below it.
    constexpr float kBandMiddle = 1 - 0.08f;
    constexpr float kBandEnd = 1 - 0.146f;
    shop.backBtton = &F::MakeButton(world, &frame, "btnBack", "btn_back",
                                    F::At({0, kBandMiddle}, {100, 0}, {124, 124}));
    F::Localized(world, frame, "txtTitle", texts.Get("shop.title"), 76, F::Gold,
                 F::At({0.5f, kBandMiddle}, {0, 4}, {600, 110}));
    GameObject& tabs =
        F::Rect(world, &frame, "tabs", F::At({0.5f, kBandEnd}, {0, -80}, {960, 120}));

    // The list fills the rest of the frame; its bar runs down the right-hand side.
    F::Place area;
    area.anchorMin = {0, 0};
    area.anchorMax = {1, kBandEnd};
    area.position = {-12, -45};
    area.size = {-84, -210};
    GameObject& view = F::Rect(world, &frame, "list", area);
    F::AddImage(view, "", Color::Clear(), true);  // drags on the gaps move the list too
    auto& scroll = view.AddComponent<platform::ScrollView>();
    auto& list = view.AddComponent<ShopItemList>();
    shop.shopItemList = &list;
    F::Place top;
    top.anchorMin = {0, 1};
    top.anchorMax = {1, 1};
    top.pivot = {0.5f, 1};
    top.size = {0, 0};
    list.m_content = F::Rect(world, &view, "content", top).GetComponent<platform::RectTransform>();
    scroll.content = list.m_content;
    list.cellSize = kCard;

    F::Place rail;
    rail.anchorMin = {1, 0};
    rail.anchorMax = {1, kBandEnd};
    rail.position = {-40, -45};
    rail.size = {18, -230};
    GameObject& bar = F::Rect(world, &frame, "scrollbar", rail);
    F::AddImage(bar, "", Color::FromRGBA8(20, 14, 60, 110), true);
    auto& scrollbar = bar.AddComponent<platform::Scrollbar>();
    GameObject& handle = F::Rect(world, &bar, "handle", F::Fill());
    F::AddImage(handle, "", F::Cream.WithAlpha(0.8f));
    scrollbar.handleRect = handle.GetComponent<platform::RectTransform>();
    scrollbar.direction = platform::ScrollbarDirection::BottomToTop;
    scroll.verticalScrollbar = &scrollbar;
    list.m_Scrollbar = &scrollbar;

    list.btnItemsList = &Tab(world, tabs, "btnItemsList", texts.Get("shop.items"), -320);
    list.btnGoldList = &Tab(world, tabs, "btnGoldList", texts.Get("shop.gold"), 0);
    list.btnDiamondList = &Tab(world, tabs, "btnDiamondList", texts.Get("shop.diamonds"), 320);

    const ShopCatalogue& catalogue = ShopCatalogue::Of(world);
    list.preGolds = TemplatesOf(catalogue, ShopGroup::Gold);
    list.preDiamonds = TemplatesOf(catalogue, ShopGroup::Diamond);
    list.preItems = TemplatesOf(catalogue, ShopGroup::Items);

    screen.SetActive(false);
    return screen;
}

}  // namespace

void RegisterShopTemplates(World& world) {
    world.RegisterTemplate(Screens::shop,
                           [](World& w) -> GameObject& { return BuildShop(w, GameTexts::Of(w)); });
    for (const ShopOffer& offer : ShopCatalogue::Of(world).offers) {
        world.RegisterTemplate(ShopCatalogue::TemplateName(offer),
                               [offer](World& w) -> GameObject& { return BuildOffer(w, offer); });
    }
    UiCatalogue::Of(world).AddScreen(Screens::shop);
    RegisterPurchaseTemplates(world);
}
