#pragma once

#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/ref.h"

/// Shows its sprite only on screens wider than the menu picture, where the picture leaves the
/// sides empty; on portrait screens the sprite would be drawn for nothing, behind the picture.
class WideScreenFill : public platform::Component {
public:
    /// The width divided by the height of the picture in front.
    float pictureAspect = 1080.0f / 1920.0f;

protected:
    void OnLateUpdate() override {
        auto* sprite = Object().GetComponent<platform::SpriteRenderer>();
        if (!m_Camera) m_Camera = platform::Camera::Main(GetWorld());
        const platform::Camera* camera = m_Camera.Get();
        if (!sprite || !camera) return;
        const float aspect =
            static_cast<float>(camera->OutputWidth()) / static_cast<float>(camera->OutputHeight());
        sprite->enabled = aspect > pictureAspect * 1.01f;
    }

private:
    platform::Ref<platform::Camera> m_Camera;
};
