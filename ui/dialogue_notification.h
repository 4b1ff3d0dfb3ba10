#pragma once

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

/// The banner that tells the player a mission was unlocked. The banner art comes with the
/// small dialogues; until then it only logs.
class DialogueNotification : public platform::Component {
public:
    /// The live banner, or null.
    static DialogueNotification* Instance();
    /// Shows the banner.
    void ShowWarning();
};
