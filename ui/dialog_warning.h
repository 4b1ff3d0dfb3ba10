#pragma once

#include <string>

#include "platform/scene/component.h"

namespace platform {
class Button;
class GameObject;
class TextLabel;
}  // namespace platform

/// A message with an OK button, for any caller: set the message, then open "DialogWarning".
class DialogWarning : public platform::Component {
public:
    /// The message.
    platform::TextLabel* contents = nullptr;
    platform::Button* btnOk = nullptr;
    /// The dialogue's panel.
    platform::GameObject* child = nullptr;

    /// Shows `txts` as the message.
    void ShowContents(const std::string& txts);

protected:
    void OnFirstFrame() override;
};
