#include "hazards/laser_system.h"

#include "app/current_world.h"
#include "platform/scene/instance.h"

// First version; the schedule follows.
platform::Ref<LaserSystem> LaserSystem::m_Instance;
LaserSystem* LaserSystem::Instance() {
    return platform::ResolveInstance(m_Instance, CurrentWorld());
}
void LaserSystem::EmitChildLaser() {}
void LaserSystem::CancelLaser() {}
void LaserSystem::ResumeLaser() {}
void LaserSystem::OnUpdate() {}
