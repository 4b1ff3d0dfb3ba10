#pragma once

#include "platform/scene/component.h"

/// Keeps its object, and the service objects under it, alive across scenes; once.
class ObjectHolder : public platform::Component {
public:
    /// The holder that was kept, or null; looked up in the scene when unset.
    static ObjectHolder* Instance();

protected:
    void OnFirstFrame() override;
};
