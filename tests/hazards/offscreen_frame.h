#pragma once

#include <SDL.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/game_settings.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

// The run as a phone of 540 x 960 shows it, drawn offscreen by SDL's software renderer with the
// game's art and faces: the run's camera, 50 pixels a unit, the world's origin mid-screen.
class OffscreenFrame {
public:
    static constexpr int Width = 540;
    static constexpr int Height = 960;

    explicit OffscreenFrame(platform::World& world) {
        const std::filesystem::path assets = std::filesystem::path(STARFLOE_SOURCE_DIR) / "assets";
        m_Render = &world.AddSystem(std::make_unique<platform::RenderSystem>(
            world, platform::RenderSystem::Def{m_Renderer.get(), assets / "sprites",
                                               game_settings::kFontRegular.fallback,
                                               game_settings::kFontBold.fallback}));
        m_Camera = &world.CreateObject("Main Camera").AddComponent<platform::Camera>();
        m_Camera->GetTransform().localPosition = {0, 0, -10};
        m_Camera->orthographicSize = 9.6f;
    }

    /// Draws the world as it stands now.
    void Draw() { m_Render->DrawNow(); }
    /// The drawn colour at a world point.
    SDL_Color At(platform::Vector2 world) const {
        const platform::Vector3 p = m_Camera->WorldToScreenPoint({world.x, world.y, 0});
        const int x = static_cast<int>(std::floor(p.x));
        const int y = static_cast<int>(std::floor(p.y));
        if (x < 0 || y < 0 || x >= Width || y >= Height) return {0, 0, 0, 0};
        const auto* row = static_cast<const Uint8*>(m_Surface->pixels) +
                          static_cast<ptrdiff_t>(y) * m_Surface->pitch;
        Uint32 pixel = 0;
        std::memcpy(&pixel, row + static_cast<ptrdiff_t>(x) * 4, 4);
        return {static_cast<Uint8>(pixel >> 16), static_cast<Uint8>(pixel >> 8),
                static_cast<Uint8>(pixel), 255};
    }
    /// One world unit in pixels.
    float PixelsPerUnit() const { return m_Camera->PixelsPerUnit(); }

private:
    struct SurfaceFree {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    struct RendererFree {
        void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    };

    std::unique_ptr<SDL_Surface, SurfaceFree> m_Surface{
        SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_ARGB8888)};
    std::unique_ptr<SDL_Renderer, RendererFree> m_Renderer{
        SDL_CreateSoftwareRenderer(m_Surface.get())};
    platform::RenderSystem* m_Render = nullptr;
    platform::Camera* m_Camera = nullptr;
};
