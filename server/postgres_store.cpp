#include "server/postgres_store.h"

#include <libpq-fe.h>
#include <poll.h>

#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "server/write_batch.h"

namespace server {
namespace {

constexpr unsigned kText = 25;  // pg_type oids of the parameters
constexpr unsigned kInt4 = 23;
constexpr unsigned kTextArray = 1009;
constexpr unsigned kInt4Array = 1007;

/// One score post waiting for its batch, and then its answer.
struct PendingPost {
    int32_t id = 0;
    std::string_view deviceToken;
    int32_t score = 0;
    ScoreResult result = ScoreResult::Kept;
};

constexpr size_t kMaxBatch = 256;
// How long a kept board may be served while its version stands.
constexpr auto kBoardCacheAge = std::chrono::seconds(1);

/// An array literal of PostgreSQL's text form. Every element is quoted, so tokens may hold
/// commas, braces or blanks.
std::string TextArray(std::span<PendingPost* const> posts) {
    std::string out = "{";
    for (const PendingPost* post : posts) {
        if (out.size() > 1) out += ',';
        out += '"';
        for (char c : post->deviceToken) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

template <typename Field>
std::string IntArray(std::span<PendingPost* const> posts, Field field) {
    std::string out = "{";
    for (const PendingPost* post : posts) {
        if (out.size() > 1) out += ',';
        out += std::to_string(post->*field);
    }
    return out + "}";
}

struct ConnCloser {
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
struct ResultClearer {
    void operator()(PGresult* result) const { PQclear(result); }
};
using ConnHandle = std::unique_ptr<PGconn, ConnCloser>;
using Result = std::unique_ptr<PGresult, ResultClearer>;

/// libpq's messages end in a newline and may span lines; a log line should not.
std::string OneLine(const char* message) {
    std::string line = message ? message : "";
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    std::string out;
    for (char c : line) {
        const bool blank = c == '\n' || c == '\t' || c == ' ';
        if (!blank)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    line = out;
    return line.empty() ? "unknown error" : line;
}

void Log(const std::string& line) {
    std::fprintf(stderr, "starfloe-server: %s\n", line.c_str());
}

struct Statement {
    const char* name;
    const char* sql;
    std::initializer_list<unsigned> types;
};

// Registration: the unique token and name key decide, so a resent insert can never add a second
// player.
//
// A score post: one round trip that tells a foreign id from a kept score. Posts that queue up
// while every connection is busy go together in one statement: their players are locked in id
// order (so batches of several servers cannot deadlock), which also reads the latest scores, the
// ones the update compares with; each post's answer is worked out from those in batch order. A
// post whose token does not own its id comes back with no score. Keeping the best is
// idempotent, so a post or batch sent again after a lost connection changes nothing twice.
const Statement kStatements[] = {
    {"is_registered", "SELECT 1 FROM players WHERE device_token = $1", {kText}},
    {"find_player", "SELECT id, name, score FROM players WHERE device_token = $1", {kText}},
    {"add_user",
     "INSERT INTO players (device_token, name, name_key) VALUES ($1, $2, $3) "
     "ON CONFLICT DO NOTHING RETURNING id",
     {kText, kText, kText}},
    {"token_name_key", "SELECT name_key FROM players WHERE device_token = $1", {kText}},
    {"post_score",
     "WITH owned AS (SELECT id FROM players WHERE id = $1 AND device_token = $2), "
     "raised AS (UPDATE players SET score = $3 "
     "WHERE id IN (SELECT id FROM owned) AND score < $3 RETURNING id) "
     "SELECT EXISTS (SELECT 1 FROM owned), EXISTS (SELECT 1 FROM raised)",
     {kInt4, kText, kInt4}},
    {"post_scores",
     "WITH posts AS (SELECT * FROM unnest($1::int4[], $2::text[], $3::int4[]) "
     "WITH ORDINALITY AS t(id, token, score, n)), "
     "locked AS MATERIALIZED (SELECT l.* FROM (SELECT DISTINCT id FROM posts ORDER BY id) q "
     "CROSS JOIN LATERAL (SELECT id, device_token, score FROM players "
     "WHERE players.id = q.id FOR UPDATE) l), "
     "best AS (SELECT p.id, max(p.score) AS score FROM posts p "
     "JOIN locked l ON l.id = p.id AND l.device_token = p.token GROUP BY p.id), "
     "raised AS (UPDATE players SET score = best.score FROM best "
     "WHERE players.id = best.id AND players.score < best.score) "
     "SELECT l.score FROM posts p "
     "LEFT JOIN locked l ON l.id = p.id AND l.device_token = p.token ORDER BY p.n",
     {kInt4Array, kTextArray, kInt4Array}},
    // A rename locks its player first; a name key that another player holds is taken. Should a
    // registration of that key commit in between, the unique index refuses the update instead.
    {"rename_player",
     "WITH target AS (SELECT id, name FROM players WHERE id = $1 FOR UPDATE), "
     "taken AS (SELECT 1 FROM players WHERE name_key = $3 AND id <> $1), "
     "renamed AS (UPDATE players SET name = $2, name_key = $3 "
     "WHERE id IN (SELECT id FROM target) AND NOT EXISTS (SELECT 1 FROM taken) RETURNING id) "
     "SELECT (SELECT name FROM target), EXISTS (SELECT 1 FROM taken), "
     "EXISTS (SELECT 1 FROM renamed)",
     {kInt4, kText, kText}},
    {"remove_player", "DELETE FROM players WHERE id = $1 RETURNING name", {kInt4}},
    {"leaderboard",
     "SELECT id, name, score FROM players ORDER BY score DESC, id LIMIT $1",
     {kInt4}},
    {"board_version", "SELECT last_value, is_called FROM board_version", {}},
    {"bump_board", "SELECT nextval('board_version')", {}},
    {"ping", "SELECT 1", {}},
};

// Many processes may start on an empty database at once. A session lock lets one of them create
// the schema while the others wait; their own transaction starts only once they hold the lock,
// so they see the committed tables and skip them.
constexpr const char* kSchemaLock = "SELECT pg_advisory_lock(7310428513)";
constexpr const char* kSchemaUnlock = "SELECT pg_advisory_unlock(7310428513)";
constexpr const char* kHasStore =
    "SELECT to_regclass('players') IS NOT NULL AND to_regclass('board_version') IS NOT NULL";
constexpr const char* kSchema =
    "SET client_min_messages = warning;"  // no notice of a table already there on every start
    "CREATE TABLE IF NOT EXISTS players ("
    " id INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"
    " device_token TEXT NOT NULL UNIQUE,"
    " name TEXT NOT NULL,"
    " name_key TEXT NOT NULL UNIQUE,"
    " score INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS players_board ON players (score DESC, id);"
    // Moved on after every write that can change the board has committed (see Leaderboard).
    "CREATE SEQUENCE IF NOT EXISTS board_version;";

ConnHandle Connect(const std::string& conninfo) {
    // Ours come before the caller's string so that it may override them, except the encoding:
    // names and tokens are UTF-8 both ways. Keepalives notice a database gone silent within
    // half a minute instead of the system's hours.
    const char* keys[] = {
        "connect_timeout",  "application_name", "keepalives_idle", "keepalives_interval",
        "keepalives_count", "dbname",           "client_encoding", nullptr};
    const char* values[] = {"10", "starfloe-server", "10",   "5",
                            "3",  conninfo.c_str(),  "UTF8", nullptr};
    ConnHandle conn(PQconnectdbParams(keys, values, 1));
    if (!conn) throw StoreError("postgres: cannot connect: out of memory");
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        throw StoreError("postgres: cannot connect: " + OneLine(PQerrorMessage(conn.get())));
    }
    return conn;
}

/// Whether an idle connection still stands. A server that has gone away has left its goodbye
/// and end of stream in the socket; reading them marks the connection bad before anything is
/// sent on it.
bool StillUp(PGconn* conn) {
    for (int reads = 0; reads < 4; ++reads) {
        if (PQstatus(conn) != CONNECTION_OK) return false;
        pollfd pending{PQsocket(conn), POLLIN, 0};
        if (pending.fd < 0) return false;
        if (::poll(&pending, 1, 0) <= 0) return true;
        if (PQconsumeInput(conn) == 0) return false;
    }
    return PQstatus(conn) == CONNECTION_OK;
}

class Rows {
public:
    Rows(const Result& result, int columns) : m_Result(result.get()) {
        if (PQnfields(m_Result) < columns) throw StoreError("postgres: a reply lacks columns");
    }
    int Count() const { return PQntuples(m_Result); }
    std::string Text(int row, int column) const {
        if (PQgetisnull(m_Result, row, column)) throw StoreError("postgres: unexpected null");
        return std::string(PQgetvalue(m_Result, row, column),
                           static_cast<size_t>(PQgetlength(m_Result, row, column)));
    }
    int32_t Int(int row, int column) const {
        const std::string text = Text(row, column);
        int32_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size()) {
            throw StoreError("postgres: not a 32-bit number: " + text);
        }
        return value;
    }
    bool Bool(int row, int column) const { return Text(row, column) == "t"; }
    bool Null(int row, int column) const { return PQgetisnull(m_Result, row, column) != 0; }

private:
    const PGresult* m_Result;
};

}  // namespace

struct PostgresStore::Impl {
    struct Connection {
        ConnHandle conn;
        bool ready = false;  // connected with every statement prepared
    };

    std::string conninfo;
    int poolSize;

    std::mutex mutex;
    std::condition_variable returned;
    std::vector<std::unique_ptr<Connection>> idle;
    int opened = 0;

    // As many posts in flight as connections: PostgreSQL already flushes the commits of its
    // sessions together, and one session working through a batch of posts is slower than several
    // each doing one. Only the posts that would wait for a connection are batched.
    WriteBatch<PendingPost> posts;

    Impl(std::string connectionString, int size, StoreUse use)
        : conninfo(std::move(connectionString)),
          poolSize(size < 1 ? 1 : size),
          posts(kMaxBatch, static_cast<size_t>(poolSize),
                [this](std::span<PendingPost* const> batch) { PostScores(batch); }) {
        auto first = std::make_unique<Connection>(Connection{Connect(conninfo)});
        if (use == StoreUse::Serve) {
            // On failure the connection closes, which lets the lock go.
            for (const char* step : {kSchemaLock, kSchema, kSchemaUnlock}) {
                Result result(PQexec(first->conn.get(), step));
                const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
                if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
                    throw StoreError("postgres: cannot create the schema: " +
                                     OneLine(PQerrorMessage(first->conn.get())));
                }
            }
        } else {
            // A moderator on the wrong database must leave it as it was.
            Result result(PQexec(first->conn.get(), kHasStore));
            if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
                throw StoreError("postgres: cannot look for the store: " +
                                 OneLine(PQerrorMessage(first->conn.get())));
            }
            if (PQntuples(result.get()) != 1 ||
                std::string_view(PQgetvalue(result.get(), 0, 0)) != "t") {
                throw StoreError("postgres: the database holds no starfloe-server store");
            }
        }
        Prepare(*first);
        idle.push_back(std::move(first));
        opened = 1;
    }

    static void Prepare(Connection& c) {
        for (const Statement& s : kStatements) {
            const std::vector<unsigned> types(s.types);
            Result result(PQprepare(c.conn.get(), s.name, s.sql, static_cast<int>(types.size()),
                                    types.data()));
            if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
                throw StoreError(std::string("postgres: cannot prepare ") + s.name + ": " +
                                 OneLine(PQerrorMessage(c.conn.get())));
            }
        }
        c.ready = true;
    }

    void EnsureUp(Connection& c) {
        if (c.ready && StillUp(c.conn.get())) return;
        if (c.ready) Log("postgres: connection lost, reconnecting");
        c.ready = false;
        PQreset(c.conn.get());
        if (PQstatus(c.conn.get()) != CONNECTION_OK) {
            throw StoreError("postgres: cannot reconnect: " +
                             OneLine(PQerrorMessage(c.conn.get())));
        }
        Prepare(c);
    }

    /// Runs a prepared statement. A connection that breaks while the statement is out is opened
    /// again and the statement sent once more; `resent` tells the caller, since the first one may
    /// have been done. A statement refused with the SQLSTATE `expected` gives an empty result
    /// instead of an error.
    Result Exec(Connection& c, const char* name, std::initializer_list<std::string> params,
                bool* resent = nullptr, const char* expected = nullptr) {
        std::vector<const char*> values;
        for (const std::string& p : params) values.push_back(p.c_str());
        for (int attempt = 0;; ++attempt) {
            EnsureUp(c);
            Result result(PQexecPrepared(c.conn.get(), name, static_cast<int>(values.size()),
                                         values.data(), nullptr, nullptr, 0));
            const auto status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
            if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return result;
            const std::string why =
                OneLine(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(c.conn.get()));
            if (PQstatus(c.conn.get()) == CONNECTION_OK) {
                const char* state =
                    result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
                if (expected && state && std::string_view(state) == expected) return nullptr;
                throw StoreError(std::string("postgres: ") + name + ": " + why);
            }
            c.ready = false;
            if (attempt > 0) {
                throw StoreError(std::string("postgres: connection lost again during ") + name +
                                 ": " + why);
            }
            Log(std::string("postgres: connection lost during ") + name + " (" + why +
                "), reconnecting to send it again");
            if (resent) *resent = true;
        }
    }

    /// One connection for the length of a call; waits while all of them are out.
    class Lease {
    public:
        explicit Lease(Impl& impl) : m_Impl(impl) {
            std::unique_lock lock(m_Impl.mutex);
            m_Impl.returned.wait(
                lock, [&] { return !m_Impl.idle.empty() || m_Impl.opened < m_Impl.poolSize; });
            if (!m_Impl.idle.empty()) {
                m_Conn = std::move(m_Impl.idle.back());
                m_Impl.idle.pop_back();
                return;
            }
            ++m_Impl.opened;
            lock.unlock();
            try {
                m_Conn = std::make_unique<Connection>(Connection{Connect(m_Impl.conninfo)});
                Prepare(*m_Conn);
            } catch (...) {
                lock.lock();
                --m_Impl.opened;
                m_Impl.returned.notify_one();
                throw;
            }
        }
        ~Lease() {
            std::lock_guard lock(m_Impl.mutex);
            m_Impl.idle.push_back(std::move(m_Conn));
            m_Impl.returned.notify_one();
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& operator*() const { return *m_Conn; }

    private:
        Impl& m_Impl;
        std::unique_ptr<Connection> m_Conn;
    };

    void PostScores(std::span<PendingPost* const> batch) {
        Lease lease(*this);
        if (batch.size() == 1) {
            PendingPost& post = *batch[0];
            Result result = Exec(*lease, "post_score",
                                 {std::to_string(post.id), std::string(post.deviceToken),
                                  std::to_string(post.score)});
            const Rows rows(result, 2);
            if (rows.Count() != 1) throw StoreError("postgres: a score post gave no answer");
            post.result = !rows.Bool(0, 0)  ? ScoreResult::NotOwner
                          : rows.Bool(0, 1) ? ScoreResult::Raised
                                            : ScoreResult::Kept;
            if (post.result == ScoreResult::Raised) BumpBoard(*lease);
            return;
        }
        Result result = Exec(*lease, "post_scores",
                             {IntArray(batch, &PendingPost::id), TextArray(batch),
                              IntArray(batch, &PendingPost::score)});
        const Rows rows(result, 1);
        if (rows.Count() != static_cast<int>(batch.size())) {
            throw StoreError("postgres: a batch of score posts gave " +
                             std::to_string(rows.Count()) + " answers for " +
                             std::to_string(batch.size()));
        }
        // Each player's best as the batch goes along, from the locked score.
        std::unordered_map<int32_t, int32_t> best;
        for (size_t i = 0; i < batch.size(); ++i) {
            PendingPost& post = *batch[i];
            const int row = static_cast<int>(i);
            if (rows.Null(row, 0)) {
                post.result = ScoreResult::NotOwner;
                continue;
            }
            int32_t& stored = best.try_emplace(post.id, rows.Int(row, 0)).first->second;
            post.result = post.score > stored ? ScoreResult::Raised : ScoreResult::Kept;
            if (post.score > stored) stored = post.score;
        }
        if (!best.empty()) BumpBoard(*lease);
    }

    /// Tells every server's board cache that a committed write may have changed the board. It
    /// runs after the commit and before the write is acknowledged.
    void BumpBoard(Connection& c) { Exec(c, "bump_board", {}); }

    // The last board read, with the board version read before it: a read that finds the version
    // unchanged keeps it. A write that committed but died before its bump was never
    // acknowledged; the age limit bounds how long such a write stays off the board.
    struct BoardCache {
        int limit = 0;
        std::string version;
        std::chrono::steady_clock::time_point readAt;
        std::vector<LeaderEntry> entries;
    };
    std::mutex boardMutex;
    std::optional<BoardCache> board;
};

PostgresStore::PostgresStore(const std::string& connectionString, int poolSize, StoreUse use)
    : m_Impl(std::make_unique<Impl>(connectionString, poolSize, use)) {}

PostgresStore::~PostgresStore() = default;

bool PostgresStore::IsRegistered(std::string_view deviceToken) {
    Impl::Lease lease(*m_Impl);
    Result result = m_Impl->Exec(*lease, "is_registered", {std::string(deviceToken)});
    return Rows(result, 0).Count() > 0;
}

AddUserResult PostgresStore::AddUser(std::string_view deviceToken, std::string_view name,
                                     std::string_view nameKey) {
    Impl::Lease lease(*m_Impl);
    const std::string token(deviceToken);
    bool resent = false;
    Result added =
        m_Impl->Exec(*lease, "add_user", {token, std::string(name), std::string(nameKey)}, &resent);
    if (Rows(added, 1).Count() == 1) {
        m_Impl->BumpBoard(*lease);  // a new player may join a board that is not full
        return AddUserResult::Added;
    }

    Result owner = m_Impl->Exec(*lease, "token_name_key", {token});
    const Rows rows(owner, 1);
    if (rows.Count() == 0) return AddUserResult::NameTaken;
    // After a lost connection the first insert may be the one that holds the token now.
    if (resent && rows.Text(0, 0) == nameKey) {
        m_Impl->BumpBoard(*lease);
        return AddUserResult::Added;
    }
    return AddUserResult::DeviceTaken;
}

std::optional<Player> PostgresStore::FindByToken(std::string_view deviceToken) {
    Impl::Lease lease(*m_Impl);
    Result result = m_Impl->Exec(*lease, "find_player", {std::string(deviceToken)});
    const Rows rows(result, 3);
    if (rows.Count() == 0) return std::nullopt;
    return Player{rows.Int(0, 0), rows.Text(0, 1), rows.Int(0, 2)};
}

ScoreResult PostgresStore::PostScore(int32_t id, std::string_view deviceToken, int32_t score) {
    PendingPost post{id, deviceToken, score, ScoreResult::Kept};
    m_Impl->posts.Run(post);
    return post.result;
}

// Reading one version row costs far less than the hundred rows of the board. A write is
// acknowledged only after its bump, so a read that starts after the acknowledgement finds a
// newer version than any board read before the write committed, and reads the board afresh.
std::vector<LeaderEntry> PostgresStore::Leaderboard(int limit) {
    if (limit <= 0) return {};
    Impl::Lease lease(*m_Impl);
    Result versionResult = m_Impl->Exec(*lease, "board_version", {});
    const Rows versionRows(versionResult, 2);
    if (versionRows.Count() != 1) throw StoreError("postgres: no board version");
    const std::string version = versionRows.Text(0, 0) + (versionRows.Bool(0, 1) ? "+" : "-");
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(m_Impl->boardMutex);
        const auto& cached = m_Impl->board;
        if (cached && cached->limit == limit && cached->version == version &&
            now - cached->readAt < kBoardCacheAge) {
            return cached->entries;
        }
    }
    Result result = m_Impl->Exec(*lease, "leaderboard", {std::to_string(limit)});
    const Rows rows(result, 3);
    std::vector<LeaderEntry> board;
    board.reserve(static_cast<size_t>(rows.Count()));
    for (int row = 0; row < rows.Count(); ++row) {
        const int32_t id = rows.Int(row, 0);
        board.push_back(LeaderEntry{id, id, rows.Text(row, 1), rows.Int(row, 2)});
    }
    std::lock_guard lock(m_Impl->boardMutex);
    m_Impl->board = Impl::BoardCache{limit, version, now, board};
    return board;
}

Moderation PostgresStore::Rename(int32_t id, std::string_view name, std::string_view nameKey) {
    constexpr const char* kUniqueViolation = "23505";
    Impl::Lease lease(*m_Impl);
    Result result = m_Impl->Exec(*lease, "rename_player",
                                 {std::to_string(id), std::string(name), std::string(nameKey)},
                                 nullptr, kUniqueViolation);
    Moderation moderation;
    if (!result) {
        moderation.result = Moderation::Result::NameTaken;
        return moderation;
    }
    const Rows rows(result, 3);
    if (rows.Count() != 1) throw StoreError("postgres: a rename gave no answer");
    if (rows.Null(0, 0)) return moderation;  // no such player
    moderation.oldName = rows.Text(0, 0);
    if (!rows.Bool(0, 2)) {
        moderation.result = Moderation::Result::NameTaken;
        return moderation;
    }
    m_Impl->BumpBoard(*lease);
    moderation.result = Moderation::Result::Done;
    moderation.newName = std::string(name);
    return moderation;
}

Moderation PostgresStore::RemovePlayer(int32_t id) {
    Impl::Lease lease(*m_Impl);
    Result result = m_Impl->Exec(*lease, "remove_player", {std::to_string(id)});
    const Rows rows(result, 1);
    Moderation moderation;
    if (rows.Count() == 0) return moderation;  // no such player
    moderation.oldName = rows.Text(0, 0);
    m_Impl->BumpBoard(*lease);
    moderation.result = Moderation::Result::Done;
    return moderation;
}

bool PostgresStore::Healthy() {
    try {
        Impl::Lease lease(*m_Impl);
        Result result = m_Impl->Exec(*lease, "ping", {});
        return Rows(result, 1).Count() == 1;
    } catch (const StoreError& error) {
        Log(std::string("health check failed: ") + error.what());
        return false;
    }
}

}  // namespace server
