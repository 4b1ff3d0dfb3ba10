/*
 * Composes a frame back to front: sprites and particle systems are gathered into one sorted list,
 * the list is replayed through each camera, and the screen layers go on top. The output size kept
 * here is refreshed from the renderer at every draw and handed to the cameras, both caches and the
 * draw context, so all of them work with the same pixels. Physics steps come in pairs of calls,
 * where the list filled before a step is consumed and emptied after it. OnDraw only decides
 * whether a frame is due; DrawNow does the work and can also be called directly.
 */
#include "platform/render/render_system.h"

#include <algorithm>

#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/draw_context.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace platform {

namespace {

// Destroy takes effect at the end of the frame, after drawing; what is going is not drawn.
bool Going(const GameObject& object) {
    // Starts at the object itself and climbs to the root, so a child counts as going when only an
    // ancestor is being destroyed.
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        if (t->Object().IsDestroying()) return true;
    }
    return false;
}

// Called from the constructor's initializer list. m_Renderer is declared before the two caches, so
// the hint is set before either of them exists.
SDL_Renderer* PrepareRenderer(SDL_Renderer* renderer) {
    // Before any texture is made: sprites and text are scaled smoothly.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (!renderer) Log::Error("Render system without a renderer: nothing will be drawn");
    return renderer;
}

}  // namespace

RenderSystem::RenderSystem(World& world, Def def)
    : m_World(world),
      m_Renderer(PrepareRenderer(def.renderer)),
      m_Sprites(def.renderer, std::move(def.spritesFolder)),
      m_Texts(def.renderer, std::move(def.regularFont), std::move(def.boldFont)) {
    int w = 0, h = 0;
    // When the renderer reports no usable size, the default 540 by 960 stays in force.
    if (m_Renderer && SDL_GetRendererOutputSize(m_Renderer, &w, &h) == 0 && w > 0 && h > 0) {
        SetOutputSize(w, h);
    }
}

RenderSystem::~RenderSystem() = default;

void RenderSystem::SetOutputSize(int width, int height) {
    // Neither side can drop below 1: a call with 0 and -5 stores 1 by 1.
    m_Width = std::max(width, 1);
    m_Height = std::max(height, 1);
}

void RenderSystem::PushOutputSize() {
    for (Camera* camera : m_World.FindComponents<Camera>()) {
        camera->SetOutputSize(m_Width, m_Height);
    }
}

void RenderSystem::OnBeforePhysicsStep() {
    // With interpolation off m_Stepping stays empty, so OnPhysicsStep has nothing to close.
    if (!m_Interpolation) return;
    m_World.FindComponents(m_Stepping);
    for (SpriteRenderer* s : m_Stepping) s->BeginStep();
}

void RenderSystem::OnPhysicsStep() {
    // Walks the list made before the step, so a sprite created during the step gets no EndStep
    // without its BeginStep.
    for (SpriteRenderer* s : m_Stepping) s->EndStep();
    m_Stepping.clear();
}

void RenderSystem::OnUpdate() {
    // Game code converts touches with the cameras before anything is drawn.
    PushOutputSize();
}

void RenderSystem::OnDraw() {
    if (!m_DrawEveryFrame && !m_DrawRequested) return;
    // Lowered before drawing, so several requests give one draw, and a request made while drawing
    // counts for the next OnDraw.
    m_DrawRequested = false;
    DrawNow();
}

void RenderSystem::DrawNow() {
    if (!m_Renderer) return;
    // Counted before the context is built, so the first frame carries number 1.
    ++m_DrawCount;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(m_Renderer, &w, &h) == 0 && w > 0 && h > 0) {
        SetOutputSize(w, h);
    }
    m_Sprites.SetOutputSize(m_Width, m_Height);
    m_Texts.SetOutputSize(m_Width, m_Height);
    m_Sprites.BeginFrame();
    m_Texts.BeginFrame();
    DrawContext context{m_Renderer, &m_Sprites, &m_Texts,
                        m_Width,    m_Height,   static_cast<uint64_t>(m_DrawCount)};
    SDL_RenderSetViewport(m_Renderer, nullptr);
    context.SetClip(nullptr);
    SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);

    std::vector<Camera*> cameras = m_World.FindComponents<Camera>();
    std::erase_if(cameras, [](Camera* c) { return Going(c->Object()); });

    m_Items.clear();
    for (SpriteRenderer* s : m_World.FindComponents<SpriteRenderer>()) {
        if (!s->enabled || Going(s->Object())) continue;
        // Zero means not numbered yet; NextCreationOrder starts at 1, so a given number is never
        // mistaken for it.
        if (s->m_CreationOrder == 0) s->m_CreationOrder = NextCreationOrder();
        m_Items.push_back(
            {s->sortingOrder, s->GetTransform().Position().z, s->m_CreationOrder, s, nullptr});
    }
    for (ParticleSystem* p : m_World.FindComponents<ParticleSystem>()) {
        if (p->Particles().empty() || Going(p->Object())) continue;
        if (p->m_CreationOrder == 0) p->m_CreationOrder = NextCreationOrder();
        m_Items.push_back(
            {p->def.sortingOrder, p->GetTransform().Position().z, p->m_CreationOrder, nullptr, p});
    }
    // Items with (order, z) of (0, 5), (0, 2) and (1, 9) are drawn in that sequence. The distinct
    // creation numbers settle ties, which std::sort would otherwise leave in no fixed order.
    std::sort(m_Items.begin(), m_Items.end(), [](const Item& a, const Item& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.z != b.z) return a.z > b.z;  // farther from the camera is behind
        return a.order < b.order;
    });
    // The size may have changed since OnUpdate, and HidesOutput and Draw below both work through
    // the cameras.
    for (Camera* camera : cameras) camera->SetOutputSize(m_Width, m_Height);

    std::vector<ScreenLayer*> layers = m_World.FindComponents<ScreenLayer>();
    std::erase_if(layers, [](ScreenLayer* l) { return Going(l->Object()); });
    std::stable_sort(layers.begin(), layers.end(), [](ScreenLayer* a, ScreenLayer* b) {
        return a->LayerOrder() < b->LayerOrder();
    });

    // What an opaque full-screen picture covers is never seen, so it is not drawn: not the
    // layers under the topmost layer that hides the screen, nor the world, nor the clear.
    size_t firstLayer = 0;
    bool layerHides = false;
    // Searches from the top down. With four layers of which index 2 hides the screen, firstLayer
    // becomes 2 and only layers 2 and 3 are drawn.
    for (size_t i = layers.size(); i-- > 0 && !layerHides;) {
        if (layers[i]->HidesOutput(context)) {
            firstLayer = i;
            layerHides = true;
        }
    }
    size_t firstCamera = 0, firstItem = 0;
    bool worldHides = false;
    // The last item of the last camera is topmost, so the search runs backwards through both. If
    // item 3 of 5 hides the output in the second of two cameras, only items 3 and 4 are drawn,
    // through that camera alone.
    for (size_t c = cameras.size(); c-- > 0 && !layerHides && !worldHides;) {
        for (size_t i = m_Items.size(); i-- > 0 && !worldHides;) {
            if (m_Items[i].sprite && m_Items[i].sprite->HidesOutput(context, *cameras[c])) {
                firstCamera = c;
                firstItem = i;
                worldHides = true;
            }
        }
    }
    if (!layerHides && !worldHides) {
        const SDL_Color clear =
            (cameras.empty() ? Color{0, 0, 0, 1} : cameras.front()->backgroundColor).ToSDL();
        SDL_SetRenderDrawColor(m_Renderer, clear.r, clear.g, clear.b, 255);
        SDL_RenderClear(m_Renderer);
    }
    for (size_t c = firstCamera; c < cameras.size() && !layerHides; ++c) {
        // The shortcut holds for the first drawn camera only; later cameras start again at item 0.
        for (size_t i = c == firstCamera ? firstItem : 0; i < m_Items.size(); ++i) {
            const Item& item = m_Items[i];
            if (item.sprite) item.sprite->Draw(context, *cameras[c]);
            if (item.particles) item.particles->Draw(context, *cameras[c]);
        }
    }
    for (size_t i = firstLayer; i < layers.size(); ++i) {
        layers[i]->DrawLayer(context);
        // A layer that clipped or blended differently leaves the next one a clean renderer.
        SDL_RenderSetViewport(m_Renderer, nullptr);
        context.SetClip(nullptr);
        SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
    }
}

}  // namespace platform
