#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

/// The persistent key-value store (text keys, text values) over SQLite: the game's saved
/// progress. Every SetString is its own durable transaction. Members may be called from any
/// thread (an internal mutex serialises them); the store is owned by whoever opened it.
class KeyValueStore {
public:
    /// Opens or creates the store at `file`. Never throws: when the folder is missing it is
    /// created; a file that may only be read is opened read-only (one log line); when the file is
    /// not a database, logs one clear line, moves it aside (never deletes it: rename to
    /// "<name>.corrupt-<unix time>") and starts a fresh one; when nothing else works, falls back
    /// to an in-memory store (logging that progress will not be kept). A store locked by another
    /// process is waited on for a quarter of a second, not more; one it still cannot read then is
    /// left alone for the life of the object (see IsReadable).
    static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path& file);
    /// A store that lives only as long as the object (tests, headless runs without a data dir).
    static std::unique_ptr<KeyValueStore> OpenInMemory();
    /// Closes the database (every write is already on disk).
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    /// What a read found. Unreadable means nothing is known: the key may well hold a value.
    enum class ReadStatus { Found, Absent, Unreadable };
    struct ReadResult {
        ReadStatus status = ReadStatus::Absent;
        std::string value;  // when Found
    };
    /// Reads `key`, telling a key that holds nothing from one that could not be read (a log line).
    ReadResult Read(const std::string& key) const;
    /// True when `key` holds a value.
    bool HasKey(const std::string& key) const;
    /// The stored text, or `fallback` when the key is absent or cannot be read.
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    /// Writes durably in its own transaction (old value or new one survive a kill at any moment);
    /// false and a log line on failure.
    bool SetString(const std::string& key, const std::string& value);
    /// Removes `key` (durably, like SetString); true when it is gone afterwards.
    bool DeleteKey(const std::string& key);
    /// False when the store fell back to memory.
    bool IsPersistent() const;
    /// False when the file could only be opened read-only: it is read, and every write fails.
    bool IsWritable() const;
    /// False when the file was held by another program at opening: the store then lives in
    /// memory and never touches the file, and a key it was not given reads as Unreadable, since
    /// the file may hold it.
    bool IsReadable() const { return m_Readable; }
    /// The database file, or empty for an in-memory store.
    const std::filesystem::path& File() const { return m_File; }

private:
    KeyValueStore(sqlite3* db, std::filesystem::path file);
    static std::unique_ptr<KeyValueStore> StandIn();
    bool Prepare();

    sqlite3* m_Db = nullptr;
    std::filesystem::path m_File;  // empty when in memory
    bool m_Writable = true;
    bool m_Readable = true;
    sqlite3_stmt* m_Select = nullptr;
    sqlite3_stmt* m_Upsert = nullptr;
    sqlite3_stmt* m_Delete = nullptr;
    mutable std::mutex m_Mutex;  // guards the statements
};

}  // namespace platform
