#pragma once

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

/// The run controller. The run itself comes with the run scene; the menus already ask it
/// whether the penguin is dead and to pause.
class Game : public platform::Component {
public:
    /// The live run controller, or null outside a run.
    static Game* Instance();
    /// True once the penguin has been hit and the run is over.
    bool isDead = false;
    /// Holds the run.
    void Pause();

private:
    static platform::Ref<Game> m_Instance;
};
