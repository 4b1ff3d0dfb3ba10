#pragma once

#include "platform/scene/world.h"

/// Registers the shop's screen "Shop" and one template per offer of the catalogue ("Offer_" + id)
/// with the screen catalogue, then the purchase dialogues.
void RegisterShopTemplates(platform::World& world);
