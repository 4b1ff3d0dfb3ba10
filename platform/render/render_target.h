#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

/// Frees an SDL surface; for std::unique_ptr.
struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
/// A copy of a drawn frame's pixels.
using FramePixels = std::unique_ptr<SDL_Surface, SurfaceFree>;

/// Where frames are drawn: a real window, or in headless runs an offscreen surface that draws the
/// same pixels with SDL's software renderer.
class RenderTarget {
public:
    /// Settings of a target.
    struct Def {
        /// Offscreen instead of a window.
        bool headless = false;
        /// Size in points (window) or pixels (offscreen).
        int width = 540;
        int height = 960;
        /// Window title.
        std::string title = "Starfloe";
        /// Wait for the display's refresh when presenting (windowed only).
        bool vsync = true;
    };

    /// Opens the target; null and a log line when it cannot be made.
    static std::unique_ptr<RenderTarget> Create(const Def& def);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    /// The renderer to draw with; owned by this target.
    SDL_Renderer* Renderer() const { return m_Renderer; }
    /// The window, or null offscreen; owned by this target.
    SDL_Window* Window() const { return m_Window; }
    /// Output width in pixels (a high-density window has more pixels than points).
    int PixelWidth() const;
    /// Output height in pixels.
    int PixelHeight() const;
    /// True for an offscreen target.
    bool IsHeadless() const { return m_Surface != nullptr; }
    /// Shows the drawn frame (windowed); offscreen the pixels simply stay in the surface.
    void Present();
    /// Writes the last drawn frame as a PNG file; false and a log line on failure.
    bool SavePNG(const std::filesystem::path& file) const;
    /// A copy of the last drawn frame, red, green and blue (a frame is opaque); null when it
    /// cannot be read (SDL_GetError tells why). Main thread.
    FramePixels ReadFrame() const;
    /// Writes `frame` as a PNG file, making missing parent folders; false and a log line on
    /// failure. Any thread, one frame at a time.
    static bool WritePNG(SDL_Surface& frame, const std::filesystem::path& file);

    /// An empty target; use Create.
    RenderTarget() = default;

private:
    SDL_Window* m_Window = nullptr;
    SDL_Surface* m_Surface = nullptr;
    SDL_Renderer* m_Renderer = nullptr;
};

}  // namespace platform
