#pragma once

#include "platform/scene/component.h"

namespace platform {

/// Sizes its UI object to cover the parent's rectangle while keeping the picture's aspect
/// (width / height), centred: a full-screen picture is cropped on odd screens, never stretched.
class CoverFit : public Component {
public:
    /// The picture's width divided by its height.
    float aspect = 1080.0f / 1920.0f;

protected:
    void OnEnable() override { Fit(); }
    void OnLateUpdate() override { Fit(); }

private:
    void Fit();
};

}  // namespace platform
