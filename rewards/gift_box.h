#pragma once

#include "platform/scene/component.h"

/// Marks the gift box's button on the main menu; the behaviour lives in GiftBoxTimer.
class GiftBox : public platform::Component {};
