/*
 * Converts points between world, screen and viewport using the transform's position and one scale,
 * pixels per unit. The viewport conversions go through the screen ones, so centring is worked out
 * only there.
 */
#include "platform/render/camera.h"

#include <algorithm>

#include "platform/render/render_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace platform {

void Camera::OnCreate() {
    // A camera made mid-run converts with the real output size before its first drawn frame.
    if (const auto* render = GetWorld().GetSystem<RenderSystem>()) {
        SetOutputSize(render->OutputWidth(), render->OutputHeight());
    }
}

void Camera::SetOutputSize(int width, int height) {
    // Neither side may be 0: WorldToViewportPoint divides by both, and a zero height would make
    // the scale that ScreenToWorldPoint divides by zero.
    m_Width = std::max(width, 1);
    m_Height = std::max(height, 1);
}

float Camera::HalfHeight() const {
    return std::max(orthographicSize, 1e-4f);
}

float Camera::PixelsPerUnit() const {
    // A size of 5 on 960 pixels gives 960 / 10 = 96 pixels per unit.
    return static_cast<float>(m_Height) / (2 * HalfHeight());
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Vector3 centre = GetTransform().Position();
    const float ppu = PixelsPerUnit();
    // At 96 pixels per unit on 540 x 960, screen point (0, 0) lies 2.8125 units left of the centre
    // and 5 above it.
    return {centre.x + (screen.x - m_Width * 0.5f) / ppu,
            centre.y - (screen.y - m_Height * 0.5f) / ppu, centre.z + screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 centre = GetTransform().Position();
    const float ppu = PixelsPerUnit();
    return {m_Width * 0.5f + (world.x - centre.x) * ppu,
            m_Height * 0.5f - (world.y - centre.y) * ppu, world.z - centre.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    return ScreenToWorldPoint({viewport.x * m_Width, (1 - viewport.y) * m_Height, viewport.z});
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 screen = WorldToScreenPoint(world);
    return {screen.x / m_Width, 1 - screen.y / m_Height, screen.z};
}

Camera* Camera::Main(const World& world) {
    return world.FindComponent<Camera>();
}

}  // namespace platform
