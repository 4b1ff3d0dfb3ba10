#include "ui/dialogue_notification.h"

#include "app/current_world.h"
#include "platform/log/log.h"
#include "platform/scene/instance.h"

DialogueNotification* DialogueNotification::Instance() {
    return platform::Instance<DialogueNotification>(CurrentWorld());
}

void DialogueNotification::ShowWarning() {
    platform::Log::Info("Mission unlocked");
}
