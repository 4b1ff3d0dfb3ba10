#pragma once

#include <memory>
#include <string_view>

#include "server/store.h"

namespace server {

/// Whether `db` names a PostgreSQL database: a "postgresql://" or "postgres://" URI, or libpq's
/// "key=value" form (anything with '='). Everything else is a SQLite file path.
bool IsPostgresConnectionString(std::string_view db);

/// Opens the store `db` names. PostgreSQL gets a pool of `poolSize` connections. To serve, a
/// SQLite file gets its folder created if missing; to moderate, it must already be there.
/// Throws StoreError when the store cannot be opened.
std::unique_ptr<Store> OpenStore(std::string_view db, int poolSize, StoreUse use = StoreUse::Serve);

}  // namespace server
