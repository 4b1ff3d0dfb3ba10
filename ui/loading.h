#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"

namespace platform {
class Image;
}

/// The overlay that covers the passage between the menus and the run.
class Loading : public platform::Component {
public:
    /// The overlay's picture; set in the scene.
    platform::Image* image = nullptr;
    /// The pictures one is chosen from, once for the life of the application.
    std::vector<std::string> sprites;

protected:
    void OnFirstFrame() override;
    void OnDisable() override;
};
