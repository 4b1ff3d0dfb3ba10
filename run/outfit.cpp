/*
 * Finds an equipped id among the sprite names and gives the result to each non-null renderer;
 * without a match, the previous sprite name is still overwritten, with an empty one.
 */
#include "run/outfit.h"

#include "platform/render/sprite_renderer.h"

namespace outfit {

std::string Match(const std::vector<std::string>& sprites, const std::string& id) {
    for (const std::string& name : sprites) {
        if (name == id) return name;
    }
    return "";
}

void Draw(const std::vector<platform::SpriteRenderer*>& renderers,
          const std::vector<std::string>& sprites, const std::string& id) {
    const std::string sprite = Match(sprites, id);
    for (platform::SpriteRenderer* r : renderers) {
        if (r) r->sprite = sprite;
    }
}

}  // namespace outfit
