/*
 * Picks the overlay's picture at random on its first frame, and brings the top bar back when the
 * overlay hides while the main menu is the target screen.
 */
#include "ui/loading.h"

#include "platform/scene/world.h"
#include "platform/ui/image.h"
#include "ui/screens.h"
#include "ui/uis_manager.h"

void Loading::OnFirstFrame() {
    if (!image || sprites.empty()) return;
    image->sprite = sprites[GetWorld().GetRandom().Range(0, static_cast<int>(sprites.size()))];
}

void Loading::OnDisable() {
    UIsManager* screens = UIsManager::Instance();
    platform::GameObject* current = screens ? screens->targetScreen.Get() : nullptr;
    if (current && current->Name() == Screens::main) screens->ShowTopBar(true);
}
