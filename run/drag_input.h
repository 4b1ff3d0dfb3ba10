#pragma once

#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/scene/ref.h"
#include "platform/scene/vector3.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_manager.h"

enum class MovementType;

/// The drag that steers the penguin (and the fish controller): where it began on the screen,
/// its latest different point, and where the steered object stood when it began.
struct DragInput {
    /// Reads this frame's pointer: touches for MOBILE, mouse button 0 for PC. Returns true when
    /// the drag ended in this frame (the caller resets).
    static bool Read(const platform::Input& input, MovementType type, platform::Vector3 position,
                     platform::Vector3& firstTouch, platform::Vector3& lastTouch,
                     platform::Vector3& lastPlayerPosition);

    /// The first frame of a steered component (the penguin, the fish controller): the drag is
    /// forgotten, and `owner` flies to the start place over `seconds`; it reads input once it
    /// has arrived.
    template <class T>
    static void FlyIn(T& owner, double seconds) {
        owner.firstTouch = owner.lastTouch = {};
        owner.canMove = false;
        if (!owner.m_ThisTransform) owner.m_ThisTransform = &owner.GetTransform();
        if (!owner.m_Camera) owner.m_Camera = platform::Camera::Main(owner.GetWorld());
        platform::Ref<T> self(&owner);
        owner.GetWorld()
            .Tweens()
            .LocalMove(*owner.m_ThisTransform, {0, -5, 0},
                       {.duration = seconds, .ease = platform::Ease::InOutBack})
            .OnComplete([self] {
                if (T* o = self.Get()) o->canMove = true;
            });
    }

    /// Reads this frame's drag for `owner` while it may move; true when the drag ended.
    template <class T>
    static bool Update(T& owner) {
        if (!owner.canMove || !owner.m_ThisTransform) return false;
        const auto* input = owner.GetWorld().template GetSystem<platform::Input>();
        return input && Read(*input, owner.typeMove, owner.m_ThisTransform->Position(),
                             owner.firstTouch, owner.lastTouch, owner.lastPlayerPosition);
    }
};
