/*
 * Builds two basic pieces of a canvas from code: an object whose rectangle is filled field by
 * field from a UIPlace, and a label added to an object that exists already. Each returns a
 * reference to the component just added, so the caller can go on adjusting it.
 */
#include "platform/ui/ui_objects.h"

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace platform {

RectTransform& MakeUIObject(World& world, GameObject* parent, std::string name,
                            const UIPlace& place) {
    auto& rect = world.CreateObject(std::move(name), parent).AddComponent<RectTransform>();
    rect.anchorMin = place.anchorMin;
    rect.anchorMax = place.anchorMax;
    rect.anchoredPosition = place.position;
    rect.sizeDelta = place.size;
    rect.pivot = place.pivot;
    return rect;
}

TextLabel& AddTextLabel(GameObject& object, std::string text, float fontSize, Color color,
                        bool bold) {
    auto& label = object.AddComponent<TextLabel>();
    label.SetText(std::move(text));
    label.fontSize = fontSize;
    label.color = color;
    label.bold = bold;
    // A caption drawn over a button would otherwise take the tap meant for the button.
    label.raycastTarget = false;
    return label;
}

}  // namespace platform
