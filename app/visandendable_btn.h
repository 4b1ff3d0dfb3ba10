#pragma once

#include "platform/scene/component.h"

/// Carried by scene objects; does nothing.
class visandendableBtn : public platform::Component {};
