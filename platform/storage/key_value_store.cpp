#include "platform/storage/key_value_store.h"

#include <sqlite3.h>

#include <chrono>
#include <system_error>
#include <utility>

#include "platform/log/log.h"

namespace platform {
namespace {

// Durability choice: the rollback journal (journal_mode=DELETE) with synchronous=FULL. Each
// SetString commits on its own, and FULL syncs the journal before the database is changed and the
// database before the journal is removed, so a kill or power cut at any moment leaves the old or
// the new value. We prefer it to WAL here because between writes the store is one self-contained
// file (no -wal/-shm companions to lose when a player backs up or copies the data folder, no
// shared-memory index that some phone and network file systems refuse), and the game writes
// rarely (a profile save now and then), so WAL's faster commits buy nothing.
constexpr const char* kSetup =
    "PRAGMA journal_mode=DELETE;"
    "PRAGMA synchronous=FULL;"
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"
    " WITHOUT ROWID;";
// One running game holds the data folder, so a lock on the store is someone else's (a backup tool,
// a stuck copy): waiting long for it only freezes the game, and a failed save is tried again.
constexpr int kBusyTimeoutMs = 250;
// The companions SQLite may keep next to a database; they move with a corrupt file so that a stale
// hot journal is never rolled into the fresh store.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

enum class Outcome { Ok, ReadOnly, Corrupt, Locked, Unusable };

struct Attempt {
    sqlite3* db = nullptr;
    Outcome outcome = Outcome::Ok;
    std::string reason;
};

/// A store the game may not write is still the player's progress: it is read, never replaced.
Attempt OpenReadOnly(sqlite3* db) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    Attempt attempt;
    attempt.db = db;
    attempt.outcome = Outcome::ReadOnly;
    attempt.reason = "the file is read-only";
    return attempt;
}

Outcome Classify(int code) {
    const int primary = code & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return Outcome::Corrupt;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return Outcome::Locked;
    return Outcome::Unusable;
}

/// Runs the setup and a quick check on a freshly opened connection; closes it on failure.
Attempt Setup(sqlite3* db) {
    Attempt attempt;
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    if (sqlite3_exec(db, kSetup, nullptr, nullptr, nullptr) != SQLITE_OK) {
        attempt.outcome = Classify(sqlite3_extended_errcode(db));
        attempt.reason = sqlite3_errmsg(db);
        sqlite3_close(db);
        return attempt;
    }
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(check, 0);
            verdict = text ? reinterpret_cast<const char*>(text) : "";
        }
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && rc != SQLITE_OK) {
        attempt.outcome = Classify(sqlite3_extended_errcode(db));
        attempt.reason = sqlite3_errmsg(db);
    } else if (verdict != "ok") {
        attempt.outcome = Outcome::Corrupt;
        attempt.reason = "integrity check: " + verdict;
    }
    sqlite3_finalize(check);
    if (attempt.outcome != Outcome::Ok) {
        sqlite3_close(db);
        return attempt;
    }
    attempt.db = db;
    return attempt;
}

Attempt TryOpen(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        Attempt attempt;
        attempt.outcome = Outcome::Unusable;
        attempt.reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return attempt;
    }
    // SQLite silently opens a file it may not write read-only.
    if (sqlite3_db_readonly(db, "main") == 1) return OpenReadOnly(db);
    return Setup(db);
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, const std::string& suffix) {
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

/// Renames `file` (and its companions) to "<name>.corrupt-<unix time>"; the new name, or empty.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string& reason) {
    const auto unixTime = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    const std::string base = ".corrupt-" + std::to_string(unixTime);
    std::filesystem::path target = WithSuffix(file, base);
    std::error_code error;
    for (int n = 1; std::filesystem::exists(target, error) || error; ++n) {
        if (error) {
            reason = error.message();
            return {};
        }
        target = WithSuffix(file, base + "-" + std::to_string(n));
    }
    std::filesystem::rename(file, target, error);
    if (error) {
        reason = error.message();
        return {};
    }
    for (const char* companion : kCompanions) {
        const auto from = WithSuffix(file, companion);
        if (std::filesystem::exists(from, error))
            std::filesystem::rename(from, WithSuffix(target, companion), error);
    }
    return target;
}

std::string Quoted(const std::filesystem::path& file) {
    return "\"" + file.string() + "\"";
}

}  // namespace

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::filesystem::path& file) {
    const std::string notKept = "; using an in-memory store, progress will not be kept";
    if (file.empty()) {
        Log::Error("Storage: no file given" + notKept);
        return OpenInMemory();
    }
    std::error_code error;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), error);
        if (error) {
            Log::Error("Storage: cannot create the folder " + Quoted(file.parent_path()) + " (" +
                       error.message() + ")" + notKept);
            return OpenInMemory();
        }
    }
    Attempt attempt = TryOpen(file);
    if (attempt.outcome == Outcome::Corrupt) {
        const std::string corruptReason = attempt.reason;
        std::string moveError;
        const std::filesystem::path moved = MoveAside(file, moveError);
        if (moved.empty()) {
            Log::Error("Storage: " + Quoted(file) + " is not a usable database (" + attempt.reason +
                       ") and cannot be moved aside (" + moveError + ")" + notKept);
            return OpenInMemory();
        }
        attempt = TryOpen(file);
        if (attempt.outcome == Outcome::Ok) {
            Log::Error("Storage: " + Quoted(file) + " was not a usable database (" + corruptReason +
                       "); moved it to " + Quoted(moved) + " and started a fresh store");
        } else {
            Log::Error("Storage: " + Quoted(file) + " was not a usable database (" + corruptReason +
                       "); moved it to " + Quoted(moved) + " but cannot start a fresh one (" +
                       attempt.reason + ")" + notKept);
            sqlite3_close(attempt.db);
            return OpenInMemory();
        }
    } else if (attempt.outcome == Outcome::Locked) {
        Log::Error("Storage: " + Quoted(file) + " is held by another program (" + attempt.reason +
                   "); its progress is left as it is, and this session's will not be kept");
        return StandIn();
    } else if (attempt.outcome == Outcome::Unusable) {
        Log::Error("Storage: cannot open " + Quoted(file) + " (" + attempt.reason + ")" + notKept);
        return std::filesystem::exists(file, error) ? StandIn() : OpenInMemory();
    }
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(attempt.db, file));
    store->m_Writable = attempt.outcome != Outcome::ReadOnly;
    if (!store->Prepare()) {
        Log::Error("Storage: cannot use " + Quoted(file) + " (" + sqlite3_errmsg(attempt.db) + ")" +
                   notKept);
        return StandIn();
    }
    if (!store->m_Writable)
        Log::Error("Storage: " + Quoted(file) +
                   " is read-only; its progress is read, and nothing new can be saved");
    return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenInMemory() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        Log::Error("Storage: cannot create an in-memory store; nothing will be stored");
        sqlite3_close(db);
        return std::unique_ptr<KeyValueStore>(new KeyValueStore(nullptr, {}));
    }
    Attempt attempt = Setup(db);
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(attempt.db, {}));
    if (!attempt.db || !store->Prepare())
        Log::Error("Storage: cannot set up an in-memory store; nothing will be stored");
    return store;
}

// What the file holds is unknown, so nothing may ever be written over it: the session plays on
// memory, and a key not written in it reads as Unreadable rather than as absent.
std::unique_ptr<KeyValueStore> KeyValueStore::StandIn() {
    std::unique_ptr<KeyValueStore> store = OpenInMemory();
    store->m_Readable = false;
    return store;
}

KeyValueStore::KeyValueStore(sqlite3* db, std::filesystem::path file)
    : m_Db(db), m_File(std::move(file)) {}

KeyValueStore::~KeyValueStore() {
    sqlite3_finalize(m_Select);
    sqlite3_finalize(m_Upsert);
    sqlite3_finalize(m_Delete);
    sqlite3_close(m_Db);
}

bool KeyValueStore::Prepare() {
    if (!m_Db) return false;
    return sqlite3_prepare_v3(m_Db, "SELECT value FROM kv WHERE key = ?1", -1,
                              SQLITE_PREPARE_PERSISTENT, &m_Select, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(m_Db,
                              "INSERT INTO kv(key, value) VALUES(?1, ?2)"
                              " ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                              -1, SQLITE_PREPARE_PERSISTENT, &m_Upsert, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(m_Db, "DELETE FROM kv WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                              &m_Delete, nullptr) == SQLITE_OK;
}

namespace {

bool Bind(sqlite3_stmt* statement, int index, const std::string& text) {
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8) == SQLITE_OK;
}

/// Resets a cached statement for its next use.
struct StatementReset {
    sqlite3_stmt* statement;
    ~StatementReset() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

}  // namespace

KeyValueStore::ReadResult KeyValueStore::Read(const std::string& key) const {
    const std::lock_guard lock(m_Mutex);
    ReadResult result;
    result.status = ReadStatus::Unreadable;
    if (!m_Select) return result;
    const StatementReset reset{m_Select};
    if (!Bind(m_Select, 1, key)) return result;
    const int rc = sqlite3_step(m_Select);
    if (rc == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(m_Select, 0);
        const int size = sqlite3_column_bytes(m_Select, 0);
        result.status = ReadStatus::Found;
        if (text) result.value.assign(reinterpret_cast<const char*>(text), size);
    } else if (rc == SQLITE_DONE && m_Readable) {
        result.status = ReadStatus::Absent;
    } else if (rc == SQLITE_DONE) {
        Log::Warning("Storage: \"" + key + "\" is unknown: the store's file could not be read");
    } else {
        Log::Warning("Storage: cannot read \"" + key + "\": " + sqlite3_errmsg(m_Db));
    }
    return result;
}

bool KeyValueStore::HasKey(const std::string& key) const {
    return Read(key).status == ReadStatus::Found;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& fallback) const {
    ReadResult result = Read(key);
    return result.status == ReadStatus::Found ? std::move(result.value) : fallback;
}

bool KeyValueStore::SetString(const std::string& key, const std::string& value) {
    const std::lock_guard lock(m_Mutex);
    if (!m_Upsert) {
        Log::Error("Storage: cannot save \"" + key + "\": the store is not open");
        return false;
    }
    const StatementReset reset{m_Upsert};
    if (!Bind(m_Upsert, 1, key) || !Bind(m_Upsert, 2, value) ||
        sqlite3_step(m_Upsert) != SQLITE_DONE) {
        Log::Error("Storage: cannot save \"" + key + "\": " + sqlite3_errmsg(m_Db));
        return false;
    }
    return true;
}

bool KeyValueStore::DeleteKey(const std::string& key) {
    const std::lock_guard lock(m_Mutex);
    if (!m_Delete) return false;
    const StatementReset reset{m_Delete};
    if (!Bind(m_Delete, 1, key) || sqlite3_step(m_Delete) != SQLITE_DONE) {
        Log::Error("Storage: cannot delete \"" + key + "\": " + sqlite3_errmsg(m_Db));
        return false;
    }
    return true;
}

bool KeyValueStore::IsWritable() const {
    return m_Writable;
}

bool KeyValueStore::IsPersistent() const {
    return !m_File.empty();
}

}  // namespace platform
