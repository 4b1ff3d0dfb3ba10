#pragma once

#include <string>

#include "platform/render/color.h"
#include "platform/scene/vector3.h"

namespace platform {

class GameObject;
class RectTransform;
class TextLabel;
class World;

/// Where a new UI object sits in its parent, in canvas reference units.
struct UIPlace {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 position;
    Vector2 size{100, 100};
    Vector2 pivot{0.5f, 0.5f};
};

/// A new UI object named `name` under `parent` (a root when null), with its rectangle at `place`.
RectTransform& MakeUIObject(World& world, GameObject* parent, std::string name,
                            const UIPlace& place);
/// A text label on `object` that lets taps through to what lies under it.
TextLabel& AddTextLabel(GameObject& object, std::string text, float fontSize, Color color,
                        bool bold);

}  // namespace platform
