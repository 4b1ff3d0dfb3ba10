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
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        if (t->Object().IsDestroying()) return true;
    }
    return false;
}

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
    if (m_Renderer && SDL_GetRendererOutputSize(m_Renderer, &w, &h) == 0 && w > 0 && h > 0) {
        SetOutputSize(w, h);
    }
}

RenderSystem::~RenderSystem() = default;

void RenderSystem::SetOutputSize(int width, int height) {
    m_Width = std::max(width, 1);
    m_Height = std::max(height, 1);
}

void RenderSystem::PushOutputSize() {
    for (Camera* camera : m_World.FindComponents<Camera>()) {
        camera->SetOutputSize(m_Width, m_Height);
    }
}

void RenderSystem::OnBeforePhysicsStep() {
    if (!m_Interpolation) return;
    m_World.FindComponents(m_Stepping);
    for (SpriteRenderer* s : m_Stepping) s->BeginStep();
}

void RenderSystem::OnPhysicsStep() {
    for (SpriteRenderer* s : m_Stepping) s->EndStep();
    m_Stepping.clear();
}

void RenderSystem::OnUpdate() {
    // Game code converts touches with the cameras before anything is drawn.
    PushOutputSize();
}

void RenderSystem::OnDraw() {
    if (!m_DrawEveryFrame && !m_DrawRequested) return;
    m_DrawRequested = false;
    DrawNow();
}

void RenderSystem::DrawNow() {
    if (!m_Renderer) return;
    ++m_DrawCount;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(m_Renderer, &w, &h) == 0 && w > 0 && h > 0) {
        SetOutputSize(w, h);
    }
    m_Sprites.BeginFrame();
    m_Texts.BeginFrame();
    SDL_RenderSetViewport(m_Renderer, nullptr);
    SDL_RenderSetClipRect(m_Renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);

    std::vector<Camera*> cameras = m_World.FindComponents<Camera>();
    std::erase_if(cameras, [](Camera* c) { return Going(c->Object()); });
    const SDL_Color clear =
        (cameras.empty() ? Color{0, 0, 0, 1} : cameras.front()->backgroundColor).ToSDL();
    SDL_SetRenderDrawColor(m_Renderer, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(m_Renderer);

    m_Items.clear();
    for (SpriteRenderer* s : m_World.FindComponents<SpriteRenderer>()) {
        if (!s->enabled || Going(s->Object())) continue;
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
    std::sort(m_Items.begin(), m_Items.end(), [](const Item& a, const Item& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.z != b.z) return a.z > b.z;  // farther from the camera is behind
        return a.order < b.order;
    });

    DrawContext context{m_Renderer, &m_Sprites, &m_Texts, m_Width, m_Height};
    for (Camera* camera : cameras) {
        camera->SetOutputSize(m_Width, m_Height);
        for (const Item& item : m_Items) {
            if (item.sprite) item.sprite->Draw(context, *camera);
            if (item.particles) item.particles->Draw(context, *camera);
        }
    }

    std::vector<ScreenLayer*> layers = m_World.FindComponents<ScreenLayer>();
    std::erase_if(layers, [](ScreenLayer* l) { return Going(l->Object()); });
    std::stable_sort(layers.begin(), layers.end(), [](ScreenLayer* a, ScreenLayer* b) {
        return a->LayerOrder() < b->LayerOrder();
    });
    for (ScreenLayer* layer : layers) {
        layer->DrawLayer(context);
        // A layer that clipped or blended differently leaves the next one a clean renderer.
        SDL_RenderSetViewport(m_Renderer, nullptr);
        SDL_RenderSetClipRect(m_Renderer, nullptr);
        SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
    }
}

}  // namespace platform
