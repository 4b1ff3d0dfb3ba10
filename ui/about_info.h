#pragma once

#include <vector>

#include "platform/scene/component.h"

namespace platform {
class GameObject;
}

/// The about panel: one page per language, chosen when the panel opens.
class AboutInfo : public platform::Component {
public:
    /// The page shown: the language's index.
    int currentInfo = 0;
    /// The pages: English, then Vietnamese.
    std::vector<platform::GameObject*> contents;

    /// Closes the panel.
    void Back();

protected:
    void OnEnable() override;
};
