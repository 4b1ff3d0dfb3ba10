#include "hazards/foods_manager.h"

#include "app/current_world.h"
#include "hazards/fall_columns.h"
#include "hazards/foods.h"
#include "hazards/pool_lists.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "run/game.h"

FoodsManager* FoodsManager::Instance() {
    return platform::Instance<FoodsManager>(CurrentWorld());
}

void FoodsManager::OnFirstFrame() {
    m_Foods.clear();
    m_queues.clear();
    GetWorld().SetInstance(this);
    // The first batch waits, hidden, before the run starts.
    CreateNewFood();
}

void FoodsManager::CreateNewFood() {
    platform::World& world = GetWorld();
    for (const std::string& name : m_ListObjFoods) {
        // The obstacles' columns: a fish beyond the penguin's reach could never be eaten.
        const float x = world.GetRandom().Range(FallColumns::kMinX, FallColumns::kMaxX);
        platform::GameObject* clone = world.Clone(name);
        if (!clone) continue;
        Foods* food = clone->GetComponent<Foods>();
        if (!food) {
            platform::Log::Error("Fish template " + name + " has no Foods component");
            world.Destroy(*clone);
            continue;
        }
        clone->GetTransform().localPosition = {x, FallColumns::kStartY, 0};
        clone->GetTransform().localEulerAngles = {};
        food->Dead();
        m_queues.emplace_back(food);
    }
}

platform::Task FoodsManager::CreateFood() {
    m_Game = Game::Instance();
    if (!m_Game) co_return;
    // Read once: the rhythm of the wave current now holds for the whole run.
    const float d = m_Game->GetSpawnTime();
    co_await platform::WaitSeconds{2};
    while (true) {
        if (!m_Game || m_Game->isDead) co_return;
        if (m_Game->GetSpeed() != 0) {
            if (m_queues.empty()) CreateNewFood();
            if (!m_queues.empty()) {
                const int last = static_cast<int>(m_queues.size());
                const size_t index = static_cast<size_t>(GetWorld().GetRandom().Range(0, last));
                Foods* food = m_queues[index].Get();
                // A fish that no longer exists is dropped; the release waits as usual.
                m_queues.erase(m_queues.begin() + static_cast<std::ptrdiff_t>(index));
                if (food) {
                    food->Object().SetActive(true);
                    food->InitFood();
                }
            }
            co_await platform::WaitSeconds{d + 1};
        } else {
            // Only `this` in the condition: GCC 12 destroys a heavier capture of a co_await
            // temporary twice.
            co_await platform::WaitUntil{[this] { return !m_Game || m_Game->GetSpeed() != 0; }};
            co_await platform::WaitSeconds{d + 1};
        }
    }
}

void FoodsManager::Spawn() {
    StartTask(CreateFood());
}

void FoodsManager::Add(Foods* food) {
    if (food) m_Foods.emplace_back(food);
}

void FoodsManager::Dead(Foods* food) {
    if (!food) return;
    Remove(food);
    m_queues.emplace_back(food);
    food->Dead();
}

void FoodsManager::Remove(Foods* food) {
    pool_lists::Remove(m_Foods, food);
}

void FoodsManager::RefreshAll() {
    StopAllTasks();
    StartTask(ClearAll());
}

platform::Task FoodsManager::ClearAll() {
    co_await platform::EndOfFrame{};
    pool_lists::DeadAll(m_Foods);
}
