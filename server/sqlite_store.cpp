/*
 * Keeps players in one SQLite file, with a single connection for writing and a pool of connections
 * for reading. A write is packed into a record on the caller's stack and run through a batch,
 * which applies a group of records in one transaction and leaves each answer in its record. Reads
 * borrow a pooled connection for one call and run beside the writer, which is why a served
 * database must be in WAL mode. The leaderboard is also cached in memory, and a write counter
 * shared by readers and the writer decides whether a freshly read board may be kept. A serving
 * store takes a lock file before it opens the database, while a moderating one opens an existing
 * store without that lock.
 */
#include "server/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>

#include "server/write_batch.h"

namespace server {
namespace {

// How long SQLite retries a locked database before a call fails as busy, here five seconds. A
// moderating process can hold the write lock while the server wants it, so waiting is normal.
constexpr int kBusyTimeoutMs = 5000;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// The message is copied into the exception before the stack unwinds, so it outlives the connection
// it came from. A null `db` means SQLite could not even allocate a handle.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw StoreError("sqlite: " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

void Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied before the free below, since the exception needs the text afterwards. SQLite may
        // leave `message` null, and then the connection's own error is used.
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw StoreError(std::string("sqlite: ") + sql + ": " + text);
    }
}

DbHandle Open(const std::string& path, bool create = true) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) |
                                       SQLITE_OPEN_NOMUTEX,  // each connection on one thread
                                   nullptr);
    // Owned before the result is checked: a failed open usually still returns a handle, which
    // holds the error text and has to be closed.
    DbHandle db(raw);
    if (rc != SQLITE_OK) Fail(db.get(), "cannot open " + path);
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    return db;
}

Statement Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
        Fail(db, std::string("cannot prepare ") + sql);
    }
    return Statement(raw);
}

/// One use of a reused statement: binds, steps, and leaves it reset with no bindings so the
/// next use (and no string of ours) is tied to this one.
class Use {
public:
    // Borrows both pointers, so the connection and the statement must outlive this object. Only
    // one Use of a statement may exist at a time, as they would share its cursor and bindings.
    Use(sqlite3* db, const Statement& stmt) : m_Db(db), m_Stmt(stmt.get()) {}
    ~Use() {
        // The reset also ends the read a SELECT holds open; a pooled connection left mid-read
        // would keep looking at an old snapshot. Its return value only repeats an error that Step
        // has already thrown.
        sqlite3_reset(m_Stmt);
        sqlite3_clear_bindings(m_Stmt);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    Use& Text(int index, std::string_view text) {
        // An empty view may have no data pointer, which SQLite would bind as NULL.
        const char* data = text.data() ? text.data() : "";
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the text must stay
        // alive until this Use ends. The length is passed along, so the view needs no terminating
        // zero.
        if (sqlite3_bind_text(m_Stmt, index, data, static_cast<int>(text.size()), SQLITE_STATIC) !=
            SQLITE_OK) {
            Fail(m_Db, "cannot bind a text");
        }
        return *this;
    }
    Use& Int(int index, int64_t value) {
        if (sqlite3_bind_int64(m_Stmt, index, value) != SQLITE_OK) Fail(m_Db, "cannot bind");
        return *this;
    }
    /// True while there is a row to read.
    bool Step() {
        // INSERT, UPDATE and DELETE finish with SQLITE_DONE, so Step returns false for a write
        // that worked; failure is always an exception.
        const int rc = sqlite3_step(m_Stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Fail(m_Db, sqlite3_sql(m_Stmt));
    }
    // Result columns count from 0, whereas the parameters bound above count from 1.
    int64_t Int64(int column) const { return sqlite3_column_int64(m_Stmt, column); }
    int32_t Int32(int column) const {
        // SQLite integers have 64 bits. A stored 2147483648 is one above the int32_t maximum and
        // throws here instead of wrapping to a negative number.
        const int64_t value = sqlite3_column_int64(m_Stmt, column);
        if (value < std::numeric_limits<int32_t>::min() ||
            value > std::numeric_limits<int32_t>::max()) {
            throw StoreError("sqlite: a stored number is out of range");
        }
        return static_cast<int32_t>(value);
    }
    std::string String(int column) const {
        // SQLite's pointer is valid only until the next step or reset, hence the copy. The bytes
        // are counted after the text is fetched, because fetching may convert the value; NULL
        // becomes an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_Stmt, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_Stmt, column)))
                    : std::string();
    }

private:
    sqlite3* m_Db;
    sqlite3_stmt* m_Stmt;
};

/// The exclusive lock that keeps a second server process off the file. flock belongs to the open
/// file description, so a second store in this process is refused the same way.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        // O_CLOEXEC keeps a program started by this process from inheriting the descriptor, and
        // with it the lock.
        m_Fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_Fd < 0) {
            throw StoreError("sqlite: cannot open lock file " + path + ": " + std::strerror(errno));
        }
        if (::flock(m_Fd, LOCK_EX | LOCK_NB) != 0) {
            // Saved because close may overwrite errno. The close is done by hand, as the
            // destructor does not run for an object whose constructor throws.
            const int error = errno;
            ::close(m_Fd);
            if (error == EWOULDBLOCK) {
                throw StoreError("sqlite: " + path +
                                 " is held by another starfloe-server; one server per database "
                                 "file (use PostgreSQL for several)");
            }
            throw StoreError("sqlite: cannot lock " + path + ": " + std::strerror(error));
        }
    }
    // Closing the descriptor releases the lock. The file itself stays behind, and its presence
    // alone locks nobody out.
    ~FileLock() { ::close(m_Fd); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_Fd = -1;
};

// AUTOINCREMENT keeps the id of a removed player from being given out again, so an old id cannot
// come to mean somebody else. The index has the same order as the leaderboard query, which can
// then read the top rows without sorting the table.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS players("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " device_token TEXT NOT NULL UNIQUE,"
    " name TEXT NOT NULL,"
    " name_key TEXT NOT NULL UNIQUE,"
    " score INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS players_board ON players(score DESC, id);";

// Equal scores are ordered by the lower id: with 50 for id 7, 50 for id 3 and 90 for id 9, the
// board reads 9, 3, 7.
constexpr const char* kLeaderboardSql =
    "SELECT id, name, score FROM players ORDER BY score DESC, id LIMIT ?1";

struct Reader {
    // Declared before the statements so that it is destroyed after them; the same holds in Writer.
    DbHandle db;
    Statement isRegistered, findByToken, leaderboard, ping, dataVersion;
    std::optional<int64_t> seenVersion;

    explicit Reader(const std::string& path) : db(Open(path)) {
        // Makes any write on this connection fail. It therefore never commits a change itself, and
        // a new data version always comes from another connection.
        Exec(db.get(), "PRAGMA query_only=1");
        isRegistered = Prepare(db.get(), "SELECT 1 FROM players WHERE device_token = ?1");
        findByToken =
            Prepare(db.get(), "SELECT id, name, score FROM players WHERE device_token = ?1");
        leaderboard = Prepare(db.get(), kLeaderboardSql);
        // Reads the schema table so that the check has to reach the database; a count yields a row
        // even when it is zero.
        ping = Prepare(db.get(), "SELECT count(*) FROM sqlite_schema");
        dataVersion = Prepare(db.get(), "PRAGMA data_version");
    }

    /// Whether any other connection (our writer, or a moderator's process) has committed since
    /// this one last asked. The first question always says yes: this connection cannot know
    /// what came before it.
    bool SawCommit() {
        Use use(db.get(), dataVersion);
        if (!use.Step()) throw StoreError("sqlite: no data version");
        const int64_t version = use.Int64(0);
        // An empty optional differs from every number, which gives the first yes. Versions read as
        // 3, 3, 4 answer true, false, true.
        const bool changed = seenVersion != version;
        seenVersion = version;
        return changed;
    }
};

struct Writer {
    DbHandle db;
    Statement begin, commit, rollback, tokenTaken, nameTaken, insert, ownedScore, raise;
    Statement playerName, nameOwner, rename, remove;

    Writer(const std::string& path, StoreUse purpose) : db(Open(path, purpose == StoreUse::Serve)) {
        if (purpose == StoreUse::Moderate) {
            // A moderator on the wrong file must leave it as it was: no schema, no WAL made.
            Statement players = Prepare(
                db.get(), "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'players'");
            Use use(db.get(), players);
            if (!use.Step())
                throw StoreError("sqlite: " + path + " is not a starfloe-server store");
        } else {
            // Readers beside the writer need WAL; SQLite answers with the mode it could set.
            Statement mode = Prepare(db.get(), "PRAGMA journal_mode=WAL");
            Use use(db.get(), mode);
            // A database that cannot use WAL keeps its mode and reports that instead, as an
            // in-memory one answers "memory".
            if (!use.Step() || use.String(0) != "wal") {
                throw StoreError("sqlite: " + path + " cannot be put in WAL mode");
            }
        }
        // Syncs the WAL at every commit, so an answered write survives a power loss. The setting
        // belongs to the connection, not the file, so a moderator needs it too.
        Exec(db.get(), "PRAGMA synchronous=FULL");
        // Has to come before the statements below, because preparing one fails if its table does
        // not exist.
        if (purpose == StoreUse::Serve) Exec(db.get(), kSchema);
        // IMMEDIATE takes the write lock at the start, so any wait for another process happens
        // here and nothing can change between a check and the write that relies on it.
        begin = Prepare(db.get(), "BEGIN IMMEDIATE");
        commit = Prepare(db.get(), "COMMIT");
        rollback = Prepare(db.get(), "ROLLBACK");
        tokenTaken = Prepare(db.get(), "SELECT 1 FROM players WHERE device_token = ?1");
        nameTaken = Prepare(db.get(), "SELECT 1 FROM players WHERE name_key = ?1");
        insert = Prepare(db.get(),
                         "INSERT INTO players(device_token, name, name_key) VALUES (?1, ?2, ?3)");
        ownedScore =
            Prepare(db.get(), "SELECT score FROM players WHERE id = ?1 AND device_token = ?2");
        raise = Prepare(db.get(), "UPDATE players SET score = MAX(score, ?2) WHERE id = ?1");
        playerName = Prepare(db.get(), "SELECT name FROM players WHERE id = ?1");
        nameOwner = Prepare(db.get(), "SELECT id FROM players WHERE name_key = ?1");
        rename = Prepare(db.get(), "UPDATE players SET name = ?2, name_key = ?3 WHERE id = ?1");
        remove = Prepare(db.get(), "DELETE FROM players WHERE id = ?1");
    }

    void Run(const Statement& stmt) {
        Use use(db.get(), stmt);
        use.Step();
    }
};

/// BEGIN IMMEDIATE on the writer, rolled back unless committed.
class Transaction {
public:
    // If BEGIN throws, the destructor never runs, so no rollback is tried without a transaction.
    explicit Transaction(Writer& writer) : m_Writer(writer) { m_Writer.Run(m_Writer.begin); }
    ~Transaction() {
        if (m_Open) {
            Use use(m_Writer.db.get(), m_Writer.rollback);
            // Stepped directly because Run would throw on failure, and an exception leaving a
            // destructor during unwinding ends the process.
            sqlite3_step(m_Writer.rollback.get());  // best effort; the failure is already thrown
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit() {
        m_Writer.Run(m_Writer.commit);
        // Reached only when COMMIT succeeded; if it throws, the destructor still attempts the
        // rollback.
        m_Open = false;
    }

private:
    Writer& m_Writer;
    bool m_Open = true;
};

}  // namespace

namespace {

/// A write waiting for its group commit, and then its answer.
struct PendingWrite {
    enum class Kind { AddUser, Score, Rename, Remove };
    Kind kind = Kind::AddUser;
    // Views of the caller's own arguments, which stay alive because the caller is still inside its
    // batch run when they are read.
    std::string_view deviceToken, name, nameKey;
    int32_t id = 0;
    int32_t score = 0;
    AddUserResult added = AddUserResult::Added;
    ScoreResult posted = ScoreResult::Kept;
    Moderation moderated;
};

constexpr size_t kMaxBatch = 256;

}  // namespace

struct SqliteStore::Impl {
    std::string path;
    // Declared ahead of `writer`, so the lock is held before SQLite opens the file and let go only
    // after the writer has closed it.
    std::optional<FileLock> lock;  // held while serving only

    // Only the batch's leader touches the writer connection.
    Writer writer;
    WriteBatch<PendingWrite> batch{kMaxBatch, 1,
                                   [this](std::span<PendingWrite* const> w) { Commit(w); }};

    std::mutex readersMutex;
    // Grows when a call finds it empty, so it ends up with as many connections as were ever in use
    // at once.
    std::vector<std::unique_ptr<Reader>> idleReaders;

    // The board as last read; any write drops it. `generation` counts writes so that a board
    // read while a write was committing is never kept.
    std::mutex boardMutex;
    uint64_t generation = 0;
    // A cached board answers only the exact limit it was read for; one read for 100 is not cut
    // down to serve 10.
    int boardLimit = 0;
    // Shared so that a caller can go on copying a board after releasing the mutex, even if a write
    // drops it meanwhile.
    std::shared_ptr<const std::vector<LeaderEntry>> board;

    Impl(const std::string& file, StoreUse use)
        : path(file), lock(Lock(file, use)), writer(file, use) {}

    static std::optional<FileLock> Lock(const std::string& file, StoreUse use) {
        if (use == StoreUse::Moderate) {
            // Checked before SQLite opens it: a mistyped path must not leave an empty file.
            std::error_code error;
            if (!std::filesystem::is_regular_file(file, error)) {
                throw StoreError("sqlite: no store at " + file);
            }
            // No lock is taken, so a moderator can work beside a running server; SQLite's own
            // locking orders their writes.
            return std::nullopt;
        }
        // Built in place because a FileLock can be neither copied nor moved.
        return std::optional<FileLock>(std::in_place, file + ".lock");
    }

    /// A reader connection for the length of one call.
    class Lease {
    public:
        explicit Lease(Impl& impl) : m_Impl(impl) {
            {
                std::lock_guard guard(m_Impl.readersMutex);
                if (!m_Impl.idleReaders.empty()) {
                    m_Reader = std::move(m_Impl.idleReaders.back());
                    m_Impl.idleReaders.pop_back();
                }
            }
            // Opened outside the mutex, so a slow open does not hold up calls that could take or
            // return an idle reader.
            if (!m_Reader) m_Reader = std::make_unique<Reader>(m_Impl.path);
        }
        ~Lease() {
            std::lock_guard guard(m_Impl.readersMutex);
            m_Impl.idleReaders.push_back(std::move(m_Reader));
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Reader* operator->() const { return m_Reader.get(); }

    private:
        Impl& m_Impl;
        std::unique_ptr<Reader> m_Reader;
    };

    void DropBoard() {
        std::lock_guard guard(boardMutex);
        // Raised even when no board is cached, since a reader may be in the middle of fetching one
        // that must not be kept.
        ++generation;
        board.reset();
    }

    /// Applies the writes in order in one transaction, so a later write in the batch sees the
    /// earlier ones (the first of two registrations of one name wins), and syncs once.
    void Commit(std::span<PendingWrite* const> writes) {
        Transaction transaction(writer);
        bool changed = false;
        // `|=` runs Apply for every write; `changed || Apply(...)` would skip the rest after the
        // first change. An exception from any of them rolls back the whole batch.
        for (PendingWrite* write : writes) changed |= Apply(*write);
        // Dropped before the commit as well as after: a failed commit may still have reached
        // the disk.
        if (changed) DropBoard();
        transaction.Commit();
        // Catches readers that started between the two drops. If the first drop makes the
        // generation 5, such a reader notes 5 but may see the old rows; this one makes it 6, so
        // that board is either refused or dropped.
        if (changed) DropBoard();
    }

    // Returns whether a row was changed, which decides if the cached board must go. A refusal is
    // an answer in the record, not an exception, so the other writes in the batch still commit.
    bool Apply(PendingWrite& write) {
        switch (write.kind) {
            case PendingWrite::Kind::AddUser:
                return Add(write);
            case PendingWrite::Kind::Score:
                return Post(write);
            case PendingWrite::Kind::Rename:
                return Rename(write);
            case PendingWrite::Kind::Remove:
                return Remove(write);
        }
        return false;
    }

    /// The player's name into `write.moderated`; false when there is no such player.
    bool FindPlayer(PendingWrite& write) {
        Use use(writer.db.get(), writer.playerName);
        if (!use.Int(1, write.id).Step()) {
            write.moderated.result = Moderation::Result::NoSuchPlayer;
            return false;
        }
        write.moderated.oldName = use.String(0);
        return true;
    }

    bool Rename(PendingWrite& write) {
        if (!FindPlayer(write)) return false;
        {
            Use use(writer.db.get(), writer.nameOwner);
            // A key held by the same player is no conflict, so a name can change to another
            // spelling that shares its key.
            if (use.Text(1, write.nameKey).Step() && use.Int32(0) != write.id) {
                write.moderated.result = Moderation::Result::NameTaken;
                return false;
            }
        }
        Use use(writer.db.get(), writer.rename);
        use.Int(1, write.id).Text(2, write.name).Text(3, write.nameKey).Step();
        write.moderated.result = Moderation::Result::Done;
        write.moderated.newName = std::string(write.name);
        return true;
    }

    bool Remove(PendingWrite& write) {
        if (!FindPlayer(write)) return false;
        Use use(writer.db.get(), writer.remove);
        // Frees the device token and the name key as well, so both can be registered again, under
        // a new id.
        use.Int(1, write.id).Step();
        write.moderated.result = Moderation::Result::Done;
        return true;
    }

    bool Add(PendingWrite& write) {
        Writer& w = writer;
        {
            // The checks turn a duplicate into an answer; left to the UNIQUE constraints, the
            // insert would throw and undo the whole batch. When both token and name are taken, the
            // token is reported.
            Use use(w.db.get(), w.tokenTaken);
            if (use.Text(1, write.deviceToken).Step()) {
                write.added = AddUserResult::DeviceTaken;
                return false;
            }
        }
        {
            Use use(w.db.get(), w.nameTaken);
            if (use.Text(1, write.nameKey).Step()) {
                write.added = AddUserResult::NameTaken;
                return false;
            }
        }
        Use use(w.db.get(), w.insert);
        use.Text(1, write.deviceToken).Text(2, write.name).Text(3, write.nameKey).Step();
        write.added = AddUserResult::Added;
        return true;
    }

    bool Post(PendingWrite& write) {
        Writer& w = writer;
        int32_t stored = 0;
        {
            Use use(w.db.get(), w.ownedScore);
            // Id and token must match the same row, so an unknown id and a wrong token both give
            // NotOwner.
            if (!use.Int(1, write.id).Text(2, write.deviceToken).Step()) {
                write.posted = ScoreResult::NotOwner;
                return false;
            }
            stored = use.Int32(0);
        }
        // With 120 stored, a post of 90 or 120 is Kept without a write, and 150 is Raised. A 130
        // later in the same batch then compares with 150 and is Kept.
        if (write.score <= stored) {
            write.posted = ScoreResult::Kept;
            return false;
        }
        Use use(w.db.get(), w.raise);
        use.Int(1, write.id).Int(2, write.score).Step();
        write.posted = ScoreResult::Raised;
        return true;
    }
};

SqliteStore::SqliteStore(const std::string& path, StoreUse use)
    : m_Impl(std::make_unique<Impl>(path, use)) {}

// Defined here, where Impl is complete, as unique_ptr needs that to delete it.
SqliteStore::~SqliteStore() = default;

bool SqliteStore::IsRegistered(std::string_view deviceToken) {
    Impl::Lease reader(*m_Impl);
    // Declared after the lease and so destroyed first: the statement is reset before the
    // connection returns to the pool. The other reads depend on the same order.
    Use use(reader->db.get(), reader->isRegistered);
    return use.Text(1, deviceToken).Step();
}

AddUserResult SqliteStore::AddUser(std::string_view deviceToken, std::string_view name,
                                   std::string_view nameKey) {
    // `kind` keeps its default, AddUser. The token is checked again inside the transaction, so an
    // earlier IsRegistered answer may be out of date without harm.
    PendingWrite write;
    write.deviceToken = deviceToken;
    write.name = name;
    write.nameKey = nameKey;
    m_Impl->batch.Run(write);
    return write.added;
}

std::optional<Player> SqliteStore::FindByToken(std::string_view deviceToken) {
    Impl::Lease reader(*m_Impl);
    Use use(reader->db.get(), reader->findByToken);
    if (!use.Text(1, deviceToken).Step()) return std::nullopt;
    return Player{use.Int32(0), use.String(1), use.Int32(2)};
}

ScoreResult SqliteStore::PostScore(int32_t id, std::string_view deviceToken, int32_t score) {
    PendingWrite write;
    write.kind = PendingWrite::Kind::Score;
    write.deviceToken = deviceToken;
    write.id = id;
    write.score = score;
    m_Impl->batch.Run(write);
    return write.posted;
}

std::vector<LeaderEntry> SqliteStore::Leaderboard(int limit) {
    // SQLite takes a negative LIMIT as no limit, which would return the whole table.
    if (limit <= 0) return {};
    Impl::Lease reader(*m_Impl);
    // A moderator may have renamed or removed a player from another process. Each reader's first
    // look after such a commit drops the board, so whichever reader serves the next call, no
    // board read before the commit outlives it.
    if (reader->SawCommit()) m_Impl->DropBoard();
    uint64_t generation = 0;
    std::shared_ptr<const std::vector<LeaderEntry>> cached;
    {
        std::lock_guard guard(m_Impl->boardMutex);
        if (m_Impl->boardLimit == limit) cached = m_Impl->board;
        // Noted before the rows are read, so that a write during the read shows up as a different
        // number below.
        generation = m_Impl->generation;
    }
    if (cached) return *cached;
    auto fresh = std::make_shared<std::vector<LeaderEntry>>();
    {
        Use use(reader->db.get(), reader->leaderboard);
        use.Int(1, limit);
        while (use.Step()) {
            const int32_t id = use.Int32(0);
            fresh->push_back(LeaderEntry{id, id, use.String(1), use.Int32(2)});
        }
    }
    {
        std::lock_guard guard(m_Impl->boardMutex);
        // Kept only if no drop happened since the generation was noted. Otherwise the caller still
        // gets the rows just read, and the next call reads again.
        if (m_Impl->generation == generation) {
            m_Impl->board = fresh;
            m_Impl->boardLimit = limit;
        }
    }
    return *fresh;
}

Moderation SqliteStore::Rename(int32_t id, std::string_view name, std::string_view nameKey) {
    PendingWrite write;
    write.kind = PendingWrite::Kind::Rename;
    write.id = id;
    write.name = name;
    write.nameKey = nameKey;
    m_Impl->batch.Run(write);
    // On NameTaken the answer still carries the player's current name in `oldName`; `newName` is
    // filled in only when the rename was done.
    return write.moderated;
}

Moderation SqliteStore::RemovePlayer(int32_t id) {
    PendingWrite write;
    write.kind = PendingWrite::Kind::Remove;
    write.id = id;
    m_Impl->batch.Run(write);
    return write.moderated;
}

bool SqliteStore::Healthy() {
    try {
        // Opening a new reader can throw as well, and that counts as unhealthy just like a failed
        // query.
        Impl::Lease reader(*m_Impl);
        Use use(reader->db.get(), reader->ping);
        return use.Step();
    } catch (const StoreError& error) {
        std::fprintf(stderr, "starfloe-server: health check failed: %s\n", error.what());
        return false;
    }
}

}  // namespace server
