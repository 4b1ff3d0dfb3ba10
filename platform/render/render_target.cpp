/*
 * Sets up an SDL renderer over either a window or an offscreen surface, and copies finished frames
 * out as PNG files. Which of the two was made is told later by m_Surface: when it is set, there is
 * nothing to present. Saving is split into ReadFrame, which needs the renderer, and WritePNG,
 * which needs only the copied pixels, so the slow compression can run apart from drawing.
 */
#include "platform/render/render_target.h"

#include <SDL_image.h>

#include <system_error>

#include "platform/log/log.h"

namespace platform {

// Each early return drops the half-built target, and its destructor frees whatever was made so
// far, such as a window that got no renderer. The batching hint comes first because SDL reads it
// when a renderer is created.
std::unique_ptr<RenderTarget> RenderTarget::Create(const Def& def) {
    auto target = std::make_unique<RenderTarget>();
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (def.headless) {
        target->m_Surface =
            SDL_CreateRGBSurfaceWithFormat(0, def.width, def.height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!target->m_Surface) {
            Log::Error(std::string("Offscreen target not made: ") + SDL_GetError());
            return nullptr;
        }
        target->m_Renderer = SDL_CreateSoftwareRenderer(target->m_Surface);
    } else {
        target->m_Window = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                            SDL_WINDOWPOS_CENTERED, def.width, def.height,
                                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!target->m_Window) {
            Log::Error(std::string("Window not made: ") + SDL_GetError());
            return nullptr;
        }
        const Uint32 flags = SDL_RENDERER_ACCELERATED | (def.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        // Index -1 lets SDL take the first driver that supports the flags.
        target->m_Renderer = SDL_CreateRenderer(target->m_Window, -1, flags);
        if (!target->m_Renderer) {
            Log::Warning(std::string("No accelerated renderer, drawing in software: ") +
                         SDL_GetError());
            // The fallback asks for no vsync, whatever def.vsync says.
            target->m_Renderer = SDL_CreateRenderer(target->m_Window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!target->m_Renderer) {
        Log::Error(std::string("Renderer not made: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(target->m_Renderer, SDL_BLENDMODE_BLEND);
    return target;
}

RenderTarget::~RenderTarget() {
    // The renderer goes first because it draws into the surface or window released after it.
    if (m_Renderer) SDL_DestroyRenderer(m_Renderer);
    if (m_Surface) SDL_FreeSurface(m_Surface);
    if (m_Window) SDL_DestroyWindow(m_Window);
}

int RenderTarget::PixelWidth() const {
    // Stays 0 if the query fails.
    int w = 0;
    SDL_GetRendererOutputSize(m_Renderer, &w, nullptr);
    return w;
}

int RenderTarget::PixelHeight() const {
    int h = 0;
    SDL_GetRendererOutputSize(m_Renderer, nullptr, &h);
    return h;
}

void RenderTarget::Present() {
    if (!m_Surface) SDL_RenderPresent(m_Renderer);
}

bool RenderTarget::SavePNG(const std::filesystem::path& file) const {
    const FramePixels frame = ReadFrame();
    if (!frame) {
        Log::Error("Screenshot " + file.string() + " not written: the frame could not be read (" +
                   SDL_GetError() + ")");
        return false;
    }
    return WritePNG(*frame, file);
}

FramePixels RenderTarget::ReadFrame() const {
    const int w = PixelWidth();
    const int h = PixelHeight();
    // Without the alpha channel a quarter less to compress, and a viewer never shows the frame
    // see-through where the software renderer left its alpha below opaque.
    FramePixels frame(SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24));
    if (!frame) return nullptr;
    // Batched draw commands may still be queued; they have to reach the target before its pixels
    // are read.
    SDL_RenderFlush(m_Renderer);
    // Rows are written frame->pitch bytes apart, since a surface may pad them: at 540 pixels wide
    // a row holds 1620 bytes of colour, and the pitch can be larger.
    if (SDL_RenderReadPixels(m_Renderer, nullptr, SDL_PIXELFORMAT_RGB24, frame->pixels,
                             frame->pitch) != 0) {
        return nullptr;
    }
    return frame;
}

bool RenderTarget::WritePNG(SDL_Surface& frame, const std::filesystem::path& file) {
    std::error_code ec;
    // A bare file name has no parent and skips this. The error code is not looked at, because a
    // folder that could not be made shows up as a failed save just below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (IMG_SavePNG(&frame, file.string().c_str()) != 0) {
        Log::Error("Screenshot " + file.string() + " not written: " + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace platform
