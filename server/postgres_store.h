#pragma once

#include <memory>
#include <string>

#include "server/store.h"

namespace server {

/// Players in a PostgreSQL database that any number of server processes share. Nothing is kept
/// between calls, since another process may have written in the meantime.
///
/// Each call borrows one of up to `poolSize` connections (opened as needed; one per transport
/// thread is a good size). A connection found broken is re-opened; a read is retried once on a
/// fresh connection, and so is a batch of score posts (keeping the best is idempotent). A
/// registration is retried only when the connection broke before it was sent.
///
/// Score posts that find every connection busy wait and go together, in one statement and one
/// commit, when a connection is free; each call returns once its commit is durable. Registrations
/// are rare and go one at a time.
class PostgresStore final : public Store {
public:
    /// `connectionString` is a URI ("postgresql://...") or libpq's "key=value" form; what it
    /// leaves out comes from the PG* environment. Opens one connection; to serve, creates the
    /// schema if missing, and to moderate, needs it there. Throws StoreError when the database
    /// cannot be reached or, to moderate, holds no store.
    PostgresStore(const std::string& connectionString, int poolSize,
                  StoreUse use = StoreUse::Serve);
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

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
