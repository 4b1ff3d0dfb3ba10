#include "ui/top_bar.h"

#include "app/current_world.h"
#include "app/user_profile.h"
#include "platform/scene/instance.h"

platform::Ref<TopBar> TopBar::m_Instance;

TopBar* TopBar::Instance() {
    return platform::ResolveInstance(m_Instance, CurrentWorld());
}

void TopBar::UpdateInformation() {
    if (UserProfile* profile = UserProfile::Instance()) profile->UpdateVersionCode();
}
