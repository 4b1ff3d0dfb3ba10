#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/render/sprite_cache.h"
#include "platform/render/text_cache.h"
#include "platform/scene/world_system.h"

namespace platform {

class ParticleSystem;
class SpriteRenderer;
class World;

/// Draws a frame: clears to the main camera's background, draws the world through every active
/// camera (sprite renderers and particle systems by sortingOrder, then farthest z first, then
/// creation order), then every active ScreenLayer by LayerOrder. Draws at OnDraw only when asked
/// or when drawing every frame, so headless runs pay only for the frames they save. Owns the
/// sprite and text caches. Add it to the world before the objects that draw.
class RenderSystem final : public WorldSystem {
public:
    /// Where the system draws and finds its art.
    struct Def {
        /// The renderer to draw with; not owned, must outlive the system. Null draws nothing.
        SDL_Renderer* renderer = nullptr;
        /// Folder of the sprite files.
        std::filesystem::path spritesFolder;
        /// Font file of regular text.
        std::filesystem::path regularFont;
        /// Font file of bold text.
        std::filesystem::path boldFont;
    };

    /// Draws the objects of `world`, which owns this system.
    RenderSystem(World& world, Def def);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    /// Output size in pixels, for the cameras' conversions between frames (at least 1 each).
    /// Drawing follows the renderer's own output size when it reports one.
    void SetOutputSize(int width, int height);
    /// Output width in pixels.
    int OutputWidth() const { return m_Width; }
    /// Output height in pixels.
    int OutputHeight() const { return m_Height; }
    /// Draws at this frame's OnDraw.
    void RequestDraw() { m_DrawRequested = true; }
    /// Draws at every OnDraw (a window) or only when asked (headless, the default).
    void SetDrawEveryFrame(bool every) { m_DrawEveryFrame = every; }
    /// Draws what the physics steps move between its step states (the default), or, switched
    /// off before the first step, where it stands (a reference for measuring the cost).
    void SetInterpolation(bool on) { m_Interpolation = on; }
    /// Draws the whole frame now; does not present it.
    void DrawNow();
    /// How many frames were drawn so far.
    int DrawCount() const { return m_DrawCount; }
    /// The sprites; owned by this system.
    SpriteCache& Sprites() { return m_Sprites; }
    /// The text labels; owned by this system.
    TextCache& Texts() { return m_Texts; }
    /// A fresh number for the draw order of a renderer that is being created.
    uint64_t NextCreationOrder() { return ++m_CreationCounter; }

    /// Notes where every sprite stands before a physics step, and after it in OnPhysicsStep,
    /// so that what the steps move is drawn between them at every frame rate.
    void OnBeforePhysicsStep() override;
    /// See OnBeforePhysicsStep.
    void OnPhysicsStep() override;
    /// Hands the output size to every camera, for the conversions of the next frame's hooks.
    void OnUpdate() override;
    /// Draws the frame when asked for this frame or when drawing every frame.
    void OnDraw() override;

private:
    struct Item {
        int sortingOrder = 0;
        float z = 0;
        uint64_t order = 0;
        SpriteRenderer* sprite = nullptr;
        ParticleSystem* particles = nullptr;
    };

    void PushOutputSize();

    World& m_World;
    SDL_Renderer* m_Renderer;
    SpriteCache m_Sprites;
    TextCache m_Texts;
    std::vector<Item> m_Items;
    // The sprites seen at the start of the current physics step; none is freed within a frame.
    std::vector<SpriteRenderer*> m_Stepping;
    int m_Width = 540;
    int m_Height = 960;
    int m_DrawCount = 0;
    uint64_t m_CreationCounter = 0;
    bool m_DrawRequested = false;
    bool m_DrawEveryFrame = false;
    bool m_Interpolation = true;
};

}  // namespace platform
