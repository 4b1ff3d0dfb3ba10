#include "platform/ui/text_label.h"

#include <algorithm>
#include <cmath>

#include "platform/render/text_cache.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/outline.h"

namespace platform {

namespace {

int Column(TextAlignment a) {
    return static_cast<int>(a) % 3;  // 0 left, 1 centre, 2 right
}

int Row(TextAlignment a) {
    return static_cast<int>(a) / 3;  // 0 top, 1 middle, 2 bottom
}

// Where a block of `size` sits in `area` (local units, y up).
UIRect Place(UIRect area, Vector2 size, TextAlignment alignment) {
    const float x = area.x + (area.width - size.x) * static_cast<float>(Column(alignment)) / 2;
    const float y = area.y + (area.height - size.y) * static_cast<float>(2 - Row(alignment)) / 2;
    return {x, y, size.x, size.y};
}

}  // namespace

void TextLabel::SetCaret(bool visible, Color caretColor, float width) {
    m_Caret = visible;
    m_CaretColor = caretColor;
    m_CaretWidth = width;
}

void TextLabel::Draw(DrawContext& context) {
    const RectTransform* rect = Rect();
    if (!rect || !context.texts || (m_Text.empty() && !m_Caret)) return;
    const Canvas* canvas = rect->GetCanvas();
    if (!canvas) return;
    const float s = canvas->ScaleFactor();
    if (s <= 0) return;
    const UIRect area = rect->LocalRect();
    const int pixels = std::clamp(static_cast<int>(std::lround(fontSize * s)), 1, 512);
    const int wrapPx = wrap ? std::max(1, static_cast<int>(std::lround(area.width * s))) : 0;
    constexpr TextCache::Align kAlign[3] = {TextCache::Align::Left, TextCache::Align::Center,
                                            TextCache::Align::Right};
    // One white picture per text and size; colour and alpha tint it when drawn.
    TextCache::Entry entry;
    if (!m_Text.empty()) {
        entry = context.texts->Get(m_Text, pixels, Color::White(), bold, wrapPx,
                                   kAlign[Column(alignment)]);
    }
    const float lineHeight = static_cast<float>(context.texts->LineHeight(pixels, bold)) / s;
    const Vector2 size{static_cast<float>(entry.width) / s,
                       entry.texture ? static_cast<float>(entry.height) / s : lineHeight};
    const UIRect block = Place(area, size, alignment);
    const Color tint = DrawnColor();

    if (entry.texture) {
        if (const auto* outline = Object().GetComponent<Outline>()) {
            const Vector2 d = outline->effectDistance;
            const Color c = outline->effectColor.WithAlpha(outline->effectColor.a * tint.a);
            Vector2 shifts[8] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y},
                                 {d.x, 0},   {-d.x, 0},   {0, d.y},    {0, -d.y}};
            const int count = outline->eightDirections ? 8 : 4;
            for (int i = 0; i < count; ++i) {
                const UIRect shifted{block.x + shifts[i].x, block.y + shifts[i].y, block.width,
                                     block.height};
                DrawQuad(context, *rect, entry.texture, shifted, c);
            }
        }
        DrawQuad(context, *rect, entry.texture, block, tint);
    }
    if (m_Caret && lineHeight > 0) {
        const float gap = 2 / s;
        const UIRect caret{block.x + block.width + gap, block.y, m_CaretWidth, lineHeight};
        DrawQuad(context, *rect, nullptr, caret, m_CaretColor.WithAlpha(m_CaretColor.a * tint.a));
    }
}

}  // namespace platform
