#pragma once

#include "platform/scene/component.h"
#include "platform/scene/vector3.h"

namespace platform {

/// Sizes its UI object to cover the parent's rectangle while keeping the picture's aspect
/// (width / height), centred: a full-screen picture is cropped on odd screens, never stretched.
/// `keep` limits the crop, so that a picture's subject is never cut: on a screen of a very
/// different shape the picture shrinks until that much of it is in view, and the parent shows
/// beside it.
class CoverFit : public Component {
public:
    /// The picture's width divided by its height.
    float aspect = 1080.0f / 1920.0f;
    /// The share of the picture's width and of its height, around its middle, that always stays
    /// in view (0..1); 0 lets that side be cropped as much as covering takes.
    Vector2 keep{0, 0};

protected:
    void OnEnable() override { Fit(); }
    void OnLateUpdate() override { Fit(); }

private:
    void Fit();
};

}  // namespace platform
