#pragma once

#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/time/task.h"

class Obstacle;

/// The obstacle pool: obstacles in play, and inactive ones waiting for reuse. An obstacle is in
/// at most one of the two lists; an entry turns null if its obstacle was destroyed.
class ObstaclesManager : public platform::Component {
public:
    /// The live pool, or null.
    static ObstaclesManager* Instance();

    /// Obstacles in play, in the order they were added.
    std::vector<platform::Ref<Obstacle>> m_Obstacles;
    /// Inactive obstacles ready for reuse, in the order they came back.
    std::vector<platform::Ref<Obstacle>> m_Queues;

    /// Starts the waves.
    void Spawn();
    /// Puts `obs` in play (once).
    void Add(Obstacle* obs);
    /// Returns `obstacle` to the queue and deactivates it.
    void Dead(Obstacle* obstacle);
    /// Stops the pool's tasks and, at the end of the frame, deactivates every obstacle in play.
    void RefreshAll();

protected:
    void OnFirstFrame() override;

private:
    platform::Task ClearAll();
};
