/*
 * Finds the live services component under a lock and, on its first frame, keeps its object across
 * scenes and starts a delayed check of the saved profile.
 */
#include "app/velo_services_manager.h"

#include "app/current_world.h"
#include "platform/log/log.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"

std::mutex Velo_ServicesManager::m_Singleton;

Velo_ServicesManager* Velo_ServicesManager::Instance() {
    std::lock_guard<std::mutex> lock(m_Singleton);
    return platform::Instance<Velo_ServicesManager>(CurrentWorld());
}

void Velo_ServicesManager::OnFirstFrame() {
    GetWorld().KeepAcrossScenes(Object());
    GetWorld().SetInstance(this);
    StartTask(Define());
}

platform::Task Velo_ServicesManager::Define() {
    co_await platform::WaitSeconds{0.5};
    // Read after the wait, so a profile unset by then is logged and ends the task early.
    UserProfile* profile = profiles.Get();
    if (!profile) {
        platform::Log::Error("NullReferenceException: Velo_ServicesManager.profiles is not set");
        co_return;
    }
    profile->CheckSaved();
    co_await platform::WaitSeconds{1.0};
}
