#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/time/task.h"

class Foods;
class Game;

/// The fish pool: clones fish from their templates, releases one at a time, takes them back.
class FoodsManager : public platform::Component {
public:
    /// The live pool, or null.
    static FoodsManager* Instance();

    /// Fish in play.
    std::vector<platform::Ref<Foods>> m_Foods;
    /// Inactive fish ready for reuse.
    std::vector<platform::Ref<Foods>> m_queues;
    /// Names of the fish templates.
    std::vector<std::string> m_ListObjFoods;

    /// One new clone of every template, inactive, in the queue.
    void CreateNewFood();
    /// The release task.
    platform::Task CreateFood();
    /// Starts the release task.
    void Spawn();
    /// Puts `food` in play; a fish already in play is listed twice.
    void Add(Foods* food);
    /// Returns `food` to the queue and deactivates it.
    void Dead(Foods* food);
    /// Takes the first entry of `food` out of play, without queueing it.
    void Remove(Foods* food);
    /// Stops the pool's tasks and, at the end of the frame, deactivates every fish in play.
    void RefreshAll();

protected:
    void OnFirstFrame() override;

private:
    platform::Task ClearAll();

    /// The run controller the release task follows.
    platform::Ref<Game> m_Game;
};
