#pragma once

#include <string>
#include <vector>

namespace platform {
class SpriteRenderer;
}

/// The sprite match of the outfit: an equipped id draws the sprite of the same name.
namespace outfit {

/// The first name of `sprites` equal to `id` (exact, case-sensitive), or "" (draws nothing).
std::string Match(const std::vector<std::string>& sprites, const std::string& id);
/// Gives every renderer of `renderers` the sprite of `sprites` matching `id`.
void Draw(const std::vector<platform::SpriteRenderer*>& renderers,
          const std::vector<std::string>& sprites, const std::string& id);

}  // namespace outfit
