#include "shop/shop_templates.h"

#include "shop/purchase_templates.h"

void RegisterShopTemplates(platform::World& world) {
    RegisterPurchaseTemplates(world);
}
