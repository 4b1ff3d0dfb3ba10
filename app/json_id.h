#pragma once

/// Keys of the player's data in the key-value store.
struct JsonID {
    /// The profile record.
    static constexpr const char* profileID = "skull";
    /// Where a stored profile that could not be read is kept, followed by the time it was found.
    static constexpr const char* unreadableProfilePrefix = "skull_unreadable_";
};
