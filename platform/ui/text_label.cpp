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
    const Color tint = DrawnColor();
    const Outline* outline = Object().GetComponent<Outline>();
    // A plain label is one white picture per text and size that colour and alpha tint when drawn;
    // an outlined one bakes its colour and outline into its picture and only its alpha tints it.
    TextCache::Entry entry;
    if (!m_Text.empty()) {
        const TextCache::Align align = kAlign[Column(alignment)];
        if (outline) {
            // Local units are y up, the picture's pixels y down.
            const TextCache::OutlineStyle style{outline->effectColor, outline->effectDistance.x * s,
                                                -outline->effectDistance.y * s,
                                                outline->eightDirections};
            entry =
                context.texts->Get(m_Text, pixels, tint.WithAlpha(1), bold, wrapPx, align, style);
        } else {
            entry = context.texts->Get(m_Text, pixels, Color::White(), bold, wrapPx, align);
        }
    }
    const float lineHeight = static_cast<float>(context.texts->LineHeight(pixels, bold)) / s;
    const float padX = static_cast<float>(entry.padX) / s;
    const float padY = static_cast<float>(entry.padY) / s;
    const Vector2 size{
        static_cast<float>(entry.width) / s - 2 * padX,
        entry.texture ? static_cast<float>(entry.height) / s - 2 * padY : lineHeight};
    const UIRect block = Place(area, size, alignment);

    if (entry.texture) {
        const UIRect drawn{block.x - padX, block.y - padY, block.width + 2 * padX,
                           block.height + 2 * padY};
        DrawQuad(context, *rect, entry.texture, drawn,
                 outline ? Color::White().WithAlpha(tint.a) : tint);
    }
    if (m_Caret && lineHeight > 0) {
        const float gap = 2 / s;
        const UIRect caret{block.x + block.width + gap, block.y, m_CaretWidth, lineHeight};
        DrawQuad(context, *rect, nullptr, caret, m_CaretColor.WithAlpha(m_CaretColor.a * tint.a));
    }
}

}  // namespace platform
