#pragma once

#include "platform/scene/world.h"

/// The banner a screen manager clones over everything it shows.
inline constexpr const char* kNotificationTemplate = "Notification";

/// Registers the quit confirmation "DialogueQuit", the warning "DialogWarning" (both with the
/// dialogue catalogue) and the achievement banner.
void RegisterSmallDialogueTemplates(platform::World& world);
