#pragma once

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace platform {
class GameObject;
class RectTransform;
class TextLabel;
}  // namespace platform

/// The banner that slides in from the top for a few seconds when an achievement is completed.
/// It lives with the screens, so it shows over the menus and over a run alike.
class DialogueNotification : public platform::Component {
public:
    /// The live banner, or null.
    static DialogueNotification* Instance();

    /// The banner's label (its text is set in the scene).
    platform::TextLabel* txtContent = nullptr;
    /// The banner's object.
    platform::GameObject* warningObj = nullptr;
    /// The banner's rectangle, which slides.
    platform::RectTransform* waringRect = nullptr;

    /// Slides the banner in and hides it again 3 s later.
    void ShowWarning();
    /// Slides the banner out.
    void Hide();

protected:
    void OnFirstFrame() override;
};
