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
/// Only one server process may use a file: the store holds an exclusive lock on "<path>.lock" for
/// its life, and a second store on the same file (in any process) throws StoreError. Because
/// nobody else writes the file, the leaderboard is kept in memory between writes.
class SqliteStore final : public Store {
public:
    /// Opens or creates the database at `path` (its folder must exist). Throws StoreError with
    /// SQLite's message when the file cannot be opened, locked or given its schema.
    explicit SqliteStore(const std::string& path);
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

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace server
