#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "server/names.h"

namespace server {

/// One registered player as the store keeps it.
struct Player {
    int32_t id = 0;
    std::string name;
    int32_t score = 0;
};

/// One leaderboard entry; the board holds one entry per player.
struct LeaderEntry {
    int64_t idLeader = 0;
    int32_t idUsers = 0;
    std::string name;
    int32_t score = 0;
};

enum class AddUserResult { Added, NameTaken, DeviceTaken };
enum class ScoreResult { Raised, Kept, NotOwner };

/// What a moderator's rename or removal did.
struct Moderation {
    enum class Result { Done, NoSuchPlayer, NameTaken, NameRefused };
    Result result = Result::NoSuchPlayer;
    std::string oldName;  ///< the player's name before, when the player exists
    std::string newName;  ///< the name stored by a rename: trimmed, as shown from now on
};

/// Who opens a store: a server, or a moderator's command that may run beside live servers.
enum class StoreUse { Serve, Moderate };

/// The store could not do its work (connection lost, disk full, locked file...). The request
/// fails with an error reply; nothing is acknowledged.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Where players and their best distances live. Every method may be called from any thread at
/// once; a method that returns has made its write durable, and every later call (from this or
/// any other server process on the same database) sees it. Arguments arrive already checked:
/// valid UTF-8, a trimmed name and its case-folded `nameKey`, a score in range.
class Store {
public:
    virtual ~Store() = default;

    virtual bool IsRegistered(std::string_view deviceToken) = 0;
    /// Registers a new player for the token; names are unique by `nameKey`.
    virtual AddUserResult AddUser(std::string_view deviceToken, std::string_view name,
                                  std::string_view nameKey) = 0;
    virtual std::optional<Player> FindByToken(std::string_view deviceToken) = 0;
    /// Keeps the larger of the stored and the posted score, only when `deviceToken` is the one
    /// registered for `id`.
    virtual ScoreResult PostScore(int32_t id, std::string_view deviceToken, int32_t score) = 0;
    /// The best `limit` players, highest score first; equal scores in order of registration.
    virtual std::vector<LeaderEntry> Leaderboard(int limit) = 0;
    /// Whether the database answers (the health path).
    virtual bool Healthy() = 0;

    /// Gives player `id` another name under the rules of registration (trimmed, checked, unique
    /// without case; the player's own name in other case is no clash). The board and the user
    /// information show it from the next call on, in every server on the database.
    Moderation RenamePlayer(int32_t id, std::string_view newName) {
        const auto checked = CheckName(newName);
        if (!checked) return Moderation{Moderation::Result::NameRefused, {}, {}};
        return Rename(id, checked->name, checked->key);
    }
    /// Takes player `id` off the board and out of every call: their device is unknown again and
    /// may register anew, and their name is free for anyone.
    virtual Moderation RemovePlayer(int32_t /*id*/) {
        throw StoreError("this store does not moderate players");
    }

protected:
    /// RenamePlayer with the name already checked.
    virtual Moderation Rename(int32_t /*id*/, std::string_view /*name*/,
                              std::string_view /*nameKey*/) {
        throw StoreError("this store does not moderate players");
    }
};

}  // namespace server
