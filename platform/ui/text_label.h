#pragma once

#include <string>

#include "platform/scene/component.h"

namespace platform {

/// A text label of the user interface.
class TextLabel : public Component {
public:
    /// The shown text (UTF-8).
    const std::string& Text() const { return m_Text; }
    /// Replaces the shown text.
    void SetText(std::string text) { m_Text = std::move(text); }

private:
    std::string m_Text;
};

}  // namespace platform
