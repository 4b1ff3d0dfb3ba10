#pragma once

#include <optional>
#include <string>

#include "platform/render/sprite_cache.h"
#include "platform/ui/graphic.h"

namespace platform {

/// A sprite stretched over its rectangle, tinted by its colour; with no sprite name, a plain
/// rectangle of its colour (a panel, a dimmer). A missing sprite draws nothing.
class Image : public Graphic {
public:
    /// Name of the sprite (its file name without extension); empty for a plain rectangle.
    std::string sprite;
    /// Keeps the sprite's own width to height, fitted and centred in the rectangle.
    bool preserveAspect = false;

    /// Shows `name` in place of `sprite` (a button's pressed look); empty goes back to `sprite`.
    void SetOverrideSprite(std::string name) { m_Override = std::move(name); }
    /// The sprite drawn now: the override when set, else `sprite`.
    const std::string& ShownSprite() const { return m_Override.empty() ? sprite : m_Override; }

    /// Draws the image; called by its canvas.
    void Draw(DrawContext& context) override;
    /// True when the image, drawn now, is opaque over the whole screen.
    bool HidesOutput(DrawContext& context) override;

private:
    // What the image draws this frame: the rectangle in local units, the sprite's picture at the
    // laid-out size (none for a plain rectangle), and the colour.
    struct Look {
        UIRect local;
        SpriteCache::Picture picture;
        Color color;
    };
    std::optional<Look> LookNow(DrawContext& context) const;

    std::string m_Override;
};

}  // namespace platform
