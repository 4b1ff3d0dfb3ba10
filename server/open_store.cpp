/*
 * Chooses the database backend from the form of the connection text and constructs it, so callers
 * hold only a Store. The string test runs first, and text it does not claim is treated as a SQLite
 * path.
 */
#include "server/open_store.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "server/postgres_store.h"
#include "server/sqlite_store.h"

namespace server {

bool IsPostgresConnectionString(std::string_view db) {
    return db.starts_with("postgresql://") || db.starts_with("postgres://") ||
           db.find('=') != std::string_view::npos;
}

std::unique_ptr<Store> OpenStore(std::string_view db, int poolSize, StoreUse use) {
    const std::string text(db);
    if (IsPostgresConnectionString(db)) {
        return std::make_unique<PostgresStore>(text, poolSize, use);
    }
    if (text.empty()) throw StoreError("sqlite: no database file given");
    // Returns before the folder step, so moderating a mistyped path leaves no new folders behind.
    if (use == StoreUse::Moderate) return std::make_unique<SqliteStore>(text, use);
    const std::filesystem::path folder = std::filesystem::path(text).parent_path();
    // A bare file name such as "starfloe.db" has an empty parent path.
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            throw StoreError("sqlite: cannot create the folder " + folder.string() + ": " +
                             error.message());
        }
    }
    return std::make_unique<SqliteStore>(text);
}

}  // namespace server
