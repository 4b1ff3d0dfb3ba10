#pragma once

#include "platform/scene/component.h"

/// Carried by scene objects; does nothing.
class UserInformation : public platform::Component {};
