#pragma once

#include "platform/scene/component.h"

namespace platform {
class Button;
class GameObject;
class InputField;
class TextLabel;
}  // namespace platform

/// The name entry shown while the device is not registered with the game server. A name is
/// trimmed and must have 1 to 24 characters; one request at a time goes out.
class DialgoueCreateUsername : public platform::Component {
public:
    /// The live name entry, or null.
    static DialgoueCreateUsername* Instance();

    platform::Button* btnSubmit = nullptr;
    /// The typed name.
    platform::InputField* txtUsername = nullptr;
    /// The warning under the field: a refused name, or a name the rule does not take.
    platform::GameObject* warningObj = nullptr;
    /// The warning's text.
    platform::TextLabel* txtWarning = nullptr;

    /// Sends the typed name, or shows why it cannot be sent.
    void Submit();
    /// The server refused the name: the warning shows and a new name may be sent.
    void ShowWarning();
    /// The request ended without an answer on the name (no network): a new try may be sent.
    void RequestEnded();

protected:
    void OnFirstFrame() override;
};
