#pragma once

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

/// Keeps its object, and the service objects under it, alive across scenes; once.
class ObjectHolder : public platform::Component {
public:
    /// The holder that was kept, or null.
    static ObjectHolder* Instance() { return m_Instance.Get(); }

protected:
    void OnFirstFrame() override;

private:
    static platform::Ref<ObjectHolder> m_Instance;
};
