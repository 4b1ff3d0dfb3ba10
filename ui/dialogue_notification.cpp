#include "ui/dialogue_notification.h"

#include "app/current_world.h"
#include "platform/log/log.h"
#include "platform/scene/instance.h"

platform::Ref<DialogueNotification> DialogueNotification::instance;

DialogueNotification* DialogueNotification::Instance() {
    return platform::ResolveInstance(instance, CurrentWorld());
}

void DialogueNotification::ShowWarning() {
    platform::Log::Info("Mission unlocked");
}
