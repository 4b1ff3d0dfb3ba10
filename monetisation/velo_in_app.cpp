#include "monetisation/velo_in_app.h"

#include "app/current_world.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"

platform::Ref<Velo_InApp> Velo_InApp::instance;
std::mutex Velo_InApp::m_Singleton;

Velo_InApp* Velo_InApp::Instance() {
    std::lock_guard<std::mutex> lock(m_Singleton);
    return platform::ResolveInstance(instance, CurrentWorld());
}

void Velo_InApp::OnFirstFrame() {
    platform::KeepSingleInstance(instance, Instance(), *this);
}
