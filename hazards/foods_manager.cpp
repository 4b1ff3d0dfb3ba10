#include "hazards/foods_manager.h"

#include "app/current_world.h"
#include "platform/scene/instance.h"

// First version; the pool follows.
platform::Ref<FoodsManager> FoodsManager::m_Instance;
FoodsManager* FoodsManager::Instance() {
    return platform::ResolveInstance(m_Instance, CurrentWorld());
}
void FoodsManager::CreateNewFood() {}
platform::Task FoodsManager::CreateFood() {
    co_return;
}
void FoodsManager::Spawn() {}
void FoodsManager::Add(Foods* food) {
    (void)food;
}
void FoodsManager::Dead(Foods* food) {
    (void)food;
}
void FoodsManager::RefreshAll() {}
void FoodsManager::OnFirstFrame() {
    m_Instance = this;
}
platform::Task FoodsManager::ClearAll() {
    co_return;
}
