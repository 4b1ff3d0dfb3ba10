/*
 * Stamps the press of a button in memory and in the key-value store, then locks the button that
 * OnFirstFrame looked up.
 */
#include "rewards/treasure_remaining.h"

#include <string>

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/storage/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "platform/ui/button.h"

void TreasureRemaining::OnFirstFrame() {
    checkTime = Object().GetComponent<platform::Button>();
}

void TreasureRemaining::checkClick() {
    const platform::WallClock* clock = GetWorld().Services().clock;
    // Without a clock the press is still recorded, with time 0.
    const int64_t now = clock ? clock->NowTicks() : 0;
    lastClickOpen = static_cast<uint64_t>(now);
    if (platform::KeyValueStore* store = GetWorld().Services().store) {
        store->SetString(kLastClick, std::to_string(now));
    }
    if (checkTime) checkTime->SetInteractable(false);
}
