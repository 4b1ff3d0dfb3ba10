#pragma once

#include <memory>
#include <string>

#include "server/store.h"

namespace server {

/// Players in one SQLite file: WAL, every commit synced before it returns. One writer connection,
/// on which writes that arrive together share one transaction and one sync (a call returns once
/// the commit holding its write is on disk), and a pool of reader connections that grows to the
/// number of threads reading at once.
///
/// Only one server process may use a file: a store opened to serve holds an exclusive lock on
/// "<path>.lock" for its life, and a second one on the same file (in any process) throws
/// StoreError. A store opened to moderate takes no lock and writes beside the server through
/// SQLite's own locking. The leaderboard is kept in memory until a write, ours or another
/// connection's (which SQLite's data version tells), may have changed it.
class SqliteStore final : public Store {
public:
    /// Opens the database at `path` (its folder must exist). To serve, a missing file is created
    /// with its schema; to moderate, the file must already be a store. Throws StoreError with
    /// SQLite's message when the file cannot be opened, locked or given its schema.
    explicit SqliteStore(const std::string& path, StoreUse use = StoreUse::Serve);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool IsRegistered(std::string_view deviceToken) override;
    AddUserResult AddUser(std::string_view deviceToken, std::string_view name,
                          std::string_view nameKey) override;
    std::optional<Player> FindByToken(std::string_view deviceToken) override;
    ScoreResult PostScore(int32_t id, std::string_view deviceToken, int32_t score) override;
    std::vector<LeaderEntry> Leaderboard(int limit) override;
    bool Healthy() override;
    Moderation RemovePlayer(int32_t id) override;

private:
    Moderation Rename(int32_t id, std::string_view name, std::string_view nameKey) override;

    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace server
