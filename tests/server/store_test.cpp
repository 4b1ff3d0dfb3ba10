#include "server/store.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "server/open_store.h"
#include "server/postgres_store.h"
#include "server/sqlite_store.h"
#include "server/write_batch.h"
#include "tests/server/postgres_database.h"
#include "tests/server/scratch_dir.h"

namespace server {
namespace {

namespace fs = std::filesystem;
using servertest::PostgresDatabase;
using servertest::ScratchDir;

// Both backends must offer the same members, since the fixture and the typed tests reach them
// through the template parameter. A member added to one and used in a test has to be added to the
// other as well, or the suite does not compile.
struct SqliteBackend {
    static constexpr bool kSeveralAtOnce = false;  // one server process per file
    static constexpr const char* kSkipReason = "";
    // Declared before the file name because members are initialised in this order and the name is
    // built from the folder's path.
    ScratchDir dir{"sf-store"};
    std::string file = (dir.Path() / "starfloe.db").string();

    static bool Available() { return true; }
    std::unique_ptr<Store> Open() { return std::make_unique<SqliteStore>(file); }
    /// A moderator's command beside the serving store.
    std::unique_ptr<Store> OpenToModerate() {
        return std::make_unique<SqliteStore>(file, StoreUse::Moderate);
    }
};

struct PostgresBackend {
    static constexpr bool kSeveralAtOnce = true;  // as many server processes share one database
    static constexpr const char* kSkipReason = PostgresDatabase::kSkipReason;
    // One database for the whole backend, so each store that it opens, moderating or not, works on
    // the same rows.
    PostgresDatabase database;

    static bool Available() { return PostgresDatabase::Wanted(); }
    std::unique_ptr<Store> Open() {
        return std::make_unique<PostgresStore>(database.ConnectionString(), 4);
    }
    std::unique_ptr<Store> OpenToModerate() {
        return std::make_unique<PostgresStore>(database.ConnectionString(), 1);
    }
};

template <typename Backend>
class ServerStore : public testing::Test {
protected:
    // GTEST_SKIP returns from SetUp at once and gtest then leaves out the test body, so nothing
    // touches the null store when the backend is not available.
    void SetUp() override {
        if (!Backend::Available()) GTEST_SKIP() << Backend::kSkipReason;
        m_Backend = std::make_unique<Backend>();
        m_Store = m_Backend->Open();
    }

    Store& Db() { return *m_Store; }

    /// Registers a player and returns its id.
    int32_t Register(const std::string& token, const std::string& name) {
        // Makes the name key as these tests need it, by lowering the name byte by byte: "Pingu"
        // gives "pingu". The step through unsigned char matters because tolower is undefined for
        // negative values, which the bytes of UTF-8 letters can be. Names whose letters beyond
        // ASCII must change case are not suited to this helper.
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // EXPECT and not ASSERT, as the fatal form can only be used in functions that return void.
        // After a failure the helper goes on and returns 0 when the player is not found.
        EXPECT_EQ(Db().AddUser(token, name, key), AddUserResult::Added) << name;
        auto player = Db().FindByToken(token);
        EXPECT_TRUE(player.has_value()) << name;
        return player ? player->id : 0;
    }

    int32_t ScoreOf(const std::string& token) {
        auto player = Db().FindByToken(token);
        EXPECT_TRUE(player.has_value()) << token;
        // A missing player gives -1, which no test here expects as a score, so the caller's
        // comparison fails too.
        return player ? player->score : -1;
    }

    // The backend comes first so that it is destroyed last: the store closes while its folder or
    // database is still there.
    std::unique_ptr<Backend> m_Backend;
    std::unique_ptr<Store> m_Store;
};

// Gives the typed suites readable names, such as ServerStore/SQLite in place of ServerStore/0, so
// that a test filter can pick one database.
struct BackendNames {
    template <typename T>
    static std::string GetName(int) {
        if constexpr (std::is_same_v<T, SqliteBackend>) return "SQLite";
        return "PostgreSQL";
    }
};

using Backends = testing::Types<SqliteBackend, PostgresBackend>;
TYPED_TEST_SUITE(ServerStore, Backends, BackendNames);

TYPED_TEST(ServerStore, RegistersAndFindsByToken) {
    // The fixture is a template, so its members are dependent names inside a typed test and need
    // this-> to be found.
    Store& db = this->Db();
    EXPECT_FALSE(db.IsRegistered("device-token-one"));
    EXPECT_FALSE(db.FindByToken("device-token-one").has_value());

    ASSERT_EQ(db.AddUser("device-token-one", "Pingu", "pingu"), AddUserResult::Added);
    ASSERT_EQ(db.AddUser("device-token-two", "Tux Ñandú", "tux ñandú"), AddUserResult::Added);

    EXPECT_TRUE(db.IsRegistered("device-token-one"));
    EXPECT_FALSE(db.IsRegistered("device-token-on"));  // no prefix match
    auto one = db.FindByToken("device-token-one");
    auto two = db.FindByToken("device-token-two");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->name, "Pingu");
    EXPECT_EQ(one->score, 0);
    EXPECT_EQ(two->name, "Tux Ñandú");  // kept as given, not the key
    EXPECT_GT(one->id, 0);
    // Later players get higher ids. The order of registration settles ties on the board, so ids
    // that went down would show there.
    EXPECT_GT(two->id, one->id);
}

TYPED_TEST(ServerStore, RefusesTakenDeviceOrNameKeyAndChangesNothing) {
    Store& db = this->Db();
    ASSERT_EQ(db.AddUser("device-token-one", "Pingu", "pingu"), AddUserResult::Added);

    struct Case {
        const char* token;
        const char* name;
        const char* key;
        AddUserResult expected;
    };
    const Case cases[] = {
        {"device-token-one", "Other", "other", AddUserResult::DeviceTaken},
        {"device-token-two", "PINGU", "pingu", AddUserResult::NameTaken},
        // The token is checked first.
        {"device-token-one", "Pingu", "pingu", AddUserResult::DeviceTaken},
        // Uniqueness is by key alone; the shown name may repeat.
        {"device-token-three", "Pingu", "pingu-3", AddUserResult::Added},
    };
    // The cases build on each other in one database. The second is refused, so its device stays
    // free, while the last adds a player who shares the shown name "Pingu" under the key
    // "pingu-3".
    for (const Case& c : cases) {
        EXPECT_EQ(db.AddUser(c.token, c.name, c.key), c.expected) << c.token << " " << c.key;
    }
    // Of five attempts two were accepted, the first registration and "pingu-3", so the board holds
    // two players and the refused ones left no trace.
    EXPECT_EQ(db.FindByToken("device-token-one")->name, "Pingu");
    EXPECT_FALSE(db.IsRegistered("device-token-two"));
    EXPECT_EQ(db.Leaderboard(10).size(), 2u);
}

TYPED_TEST(ServerStore, KeepsTheBestScoreOfTheOwnerOnly) {
    const int32_t pingu = this->Register("device-token-one", "Pingu");
    const int32_t tux = this->Register("device-token-two", "Tux");
    Store& db = this->Db();

    struct Case {
        int32_t id;
        const char* token;
        int32_t score;
        ScoreResult expected;
        // The score of the first player after the post, whoever sent it. A refused post must leave
        // it as it was.
        int32_t pinguAfter;
    };
    // The order matters: 845 is raised first, so 300 and a second 845 are both kept, and 846 shows
    // that one point more is enough to raise it.
    const Case cases[] = {
        {pingu, "device-token-one", 845, ScoreResult::Raised, 845},
        {pingu, "device-token-one", 300, ScoreResult::Kept, 845},
        {pingu, "device-token-one", 845, ScoreResult::Kept, 845},
        {pingu, "device-token-two", 9000, ScoreResult::NotOwner, 845},       // another's token
        {pingu, "device-token-zzz", 9000, ScoreResult::NotOwner, 845},       // nobody's token
        {tux + 1000, "device-token-one", 9000, ScoreResult::NotOwner, 845},  // no such id
        {pingu, "device-token-one", 846, ScoreResult::Raised, 846},
        {pingu, "device-token-one", 1'000'000, ScoreResult::Raised, 1'000'000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(db.PostScore(c.id, c.token, c.score), c.expected) << c.token << " " << c.score;
        EXPECT_EQ(this->ScoreOf("device-token-one"), c.pinguAfter) << c.score;
    }
    // The second player's token was sent with the first player's id and 9000 points. That must not
    // count for the sender either.
    EXPECT_EQ(this->ScoreOf("device-token-two"), 0);
}

TYPED_TEST(ServerStore, LeaderboardIsBestFirstTiesByRegistrationAndFollowsWrites) {
    struct Row {
        const char* token;
        const char* name;
        int32_t score;
    };
    // Two pairs share a score, Bo and Ed at 90 and Ada and Cy at 50, so the expected order shows
    // both the sorting by score and the rule for ties.
    const Row rows[] = {{"device-token-a", "Ada", 50},
                        {"device-token-b", "Bo", 90},
                        {"device-token-c", "Cy", 50},
                        {"device-token-d", "Di", 0},
                        {"device-token-e", "Ed", 90}};
    std::vector<int32_t> ids;
    for (const Row& row : rows) {
        ids.push_back(this->Register(row.token, row.name));
        // Di posts nothing and stays at the 0 of a new player, which still earns a place on the
        // board.
        if (row.score > 0) this->Db().PostScore(ids.back(), row.token, row.score);
    }
    Store& db = this->Db();

    // Joins name and score, as in "Bo:90", so that one comparison checks order, names and scores
    // together and a failure prints the whole board.
    auto names = [](const std::vector<LeaderEntry>& board) {
        std::vector<std::string> out;
        for (const auto& entry : board)
            out.push_back(entry.name + ":" + std::to_string(entry.score));
        return out;
    };
    // Bo and Ed both have 90, and a board of one must cut between them in favour of Bo, who
    // registered first.
    const auto board = db.Leaderboard(1);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].idUsers, ids[1]);
    EXPECT_EQ(board[0].idLeader, ids[1]);  // one entry per player, named by the player
    EXPECT_TRUE(db.Leaderboard(0).empty());

    using Names = std::vector<std::string>;
    EXPECT_EQ(names(db.Leaderboard(10)), (Names{"Bo:90", "Ed:90", "Ada:50", "Cy:50", "Di:0"}));
    EXPECT_EQ(names(db.Leaderboard(3)), (Names{"Bo:90", "Ed:90", "Ada:50"}));

    // A board read before a write never hides the write.
    ASSERT_EQ(db.PostScore(ids[3], "device-token-d", 95), ScoreResult::Raised);
    // Di's 95 passes both players at 90 and pushes Ada, who was third before the post, off a board
    // of three.
    EXPECT_EQ(names(db.Leaderboard(3)), (Names{"Di:95", "Bo:90", "Ed:90"}));
    ASSERT_EQ(db.AddUser("device-token-f", "Fay", "fay"), AddUserResult::Added);
    // Reading three and then ten after the same write checks that a board read for a small limit
    // is not handed out for a larger one: with Fay there are six players, and ten must return them
    // all.
    EXPECT_EQ(db.Leaderboard(3).size(), 3u);
    EXPECT_EQ(db.Leaderboard(10).size(), 6u);
    ASSERT_EQ(db.AddUser("device-token-g", "Gus", "gus"), AddUserResult::Added);
    EXPECT_EQ(db.Leaderboard(10).size(), 7u);
}

TYPED_TEST(ServerStore, AcknowledgedWritesReachAnotherStoreOnTheDatabase) {
    const int32_t id = this->Register("device-token-one", "Pingu");
    ASSERT_EQ(this->Db().Leaderboard(10).size(), 1u);  // a board read the other store must not keep
    // The SQLite file takes one serving store at a time, so the fixture's store has to close
    // before the next one opens. From here Db() would dereference null on SQLite, which is why
    // that branch below writes through the other store.
    if (!TypeParam::kSeveralAtOnce) this->m_Store.reset();
    auto other = this->m_Backend->Open();

    // An ordinary if, so both branches are compiled for both backends and must stay valid for
    // each.
    if (TypeParam::kSeveralAtOnce) {
        // The other store has read the board before the writes: it must not serve that read.
        ASSERT_EQ(other->Leaderboard(10).size(), 1u);
        ASSERT_EQ(this->Db().PostScore(id, "device-token-one", 845), ScoreResult::Raised);
        const auto raised = other->Leaderboard(10);
        ASSERT_EQ(raised.size(), 1u);
        EXPECT_EQ(raised[0].score, 845);
        ASSERT_EQ(this->Db().AddUser("device-token-two", "Tux", "tux"), AddUserResult::Added);
    } else {
        // Reopened on the same file after the first store has closed.
        ASSERT_EQ(other->PostScore(id, "device-token-one", 845), ScoreResult::Raised);
        ASSERT_EQ(other->AddUser("device-token-two", "Tux", "tux"), AddUserResult::Added);
        // Closed before the assignment below, because that would open the new store while the old
        // one still held the file, and the open would be refused.
        other.reset();
        other = this->m_Backend->Open();
    }
    EXPECT_TRUE(other->IsRegistered("device-token-one"));
    auto player = other->FindByToken("device-token-one");
    ASSERT_TRUE(player);
    EXPECT_EQ(player->id, id);
    EXPECT_EQ(player->score, 845);
    // The key "tux" was written by a store that is not the one asked here, or that has since
    // closed, so the refusal must come from the database and not from memory.
    EXPECT_EQ(other->AddUser("device-token-three", "TUX", "tux"), AddUserResult::NameTaken);
    const auto board = other->Leaderboard(10);
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0].name, "Pingu");
    EXPECT_EQ(board[0].score, 845);
    EXPECT_TRUE(other->Healthy());
}

// Leaves out the scores, for tests in which only the order and the names of the players matter.
std::vector<std::string> BoardNames(const std::vector<LeaderEntry>& board) {
    std::vector<std::string> names;
    for (const LeaderEntry& entry : board) names.push_back(entry.name);
    return names;
}

using Names = std::vector<std::string>;
using Outcome = Moderation::Result;

TYPED_TEST(ServerStore, RenamesUnderTheRulesOfRegistrationAndKeepsTheScore) {
    const int32_t pingu = this->Register("device-token-one", "Pingu");
    const int32_t tux = this->Register("device-token-two", "Tux");
    Store& db = this->Db();
    ASSERT_EQ(db.PostScore(pingu, "device-token-one", 845), ScoreResult::Raised);

    struct Case {
        int32_t id;
        // A std::string and not a pointer like the names beside it, because one case builds its
        // name of 25 letters at run time.
        std::string name;
        Outcome expected;
        const char* oldName;
        const char* newName;
    };
    // The cases run in order and each starts from the names the earlier ones left. The first
    // player becomes "Ice Queen" with the blanks around it trimmed, then "ice QUEEN", which blocks
    // "ICE queen" for the second. That one takes "Đạt", which blocks "ĐẠT", and at last picks up
    // "Pingu", the name the first player gave up in the first case.
    const Case cases[] = {
        {pingu, "  Ice Queen\t", Outcome::Done, "Pingu", "Ice Queen"},
        {pingu, "ice QUEEN", Outcome::Done, "Ice Queen", "ice QUEEN"},  // its own name, recased
        {tux, "ICE queen", Outcome::NameTaken, "", ""},
        {tux, "Đạt", Outcome::Done, "Tux", "Đạt"},
        {pingu, "ĐẠT", Outcome::NameTaken, "", ""},  // unique without case beyond ASCII too
        {pingu, " \t ", Outcome::NameRefused, "", ""},
        {pingu, std::string(25, 'x'), Outcome::NameRefused, "", ""},
        {pingu, "Pin\x01gu", Outcome::NameRefused, "", ""},
        {tux + 1000, "Nobody", Outcome::NoSuchPlayer, "", ""},
        {tux, "Pingu", Outcome::Done, "Đạt", "Pingu"},  // a name given up is free
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Moderation done = db.RenamePlayer(c.id, c.name);
        EXPECT_EQ(done.result, c.expected);
        // The old and new names are compared only for a rename that was done; the empty strings in
        // the other cases are fillers and are not checked.
        if (c.expected == Outcome::Done) {
            EXPECT_EQ(done.oldName, c.oldName);
            EXPECT_EQ(done.newName, c.newName);
        }
    }
    EXPECT_EQ(db.FindByToken("device-token-one")->name, "ice QUEEN");
    EXPECT_EQ(db.FindByToken("device-token-one")->score, 845);
    EXPECT_EQ(db.FindByToken("device-token-two")->name, "Pingu");
    // The first player leads with the 845 posted before the renames, so the score has stayed with
    // the player and not with the name.
    EXPECT_EQ(BoardNames(db.Leaderboard(10)), (Names{"ice QUEEN", "Pingu"}));
    // "Tux" was given up when its owner became "Đạt", so the key is free for a new device. The
    // next line shows the reverse: "ice queen" is the key of the name still in use, however it is
    // written.
    EXPECT_EQ(db.AddUser("device-token-three", "TUX", "tux"), AddUserResult::Added);
    EXPECT_EQ(db.AddUser("device-token-four", "Ice Queen", "ice queen"), AddUserResult::NameTaken);
}

TYPED_TEST(ServerStore, RemovedPlayerIsGoneAndTheirDeviceAndNameAreFree) {
    const int32_t pingu = this->Register("device-token-one", "Pingu");
    const int32_t tux = this->Register("device-token-two", "Tux");
    Store& db = this->Db();
    ASSERT_EQ(db.PostScore(pingu, "device-token-one", 845), ScoreResult::Raised);
    ASSERT_EQ(db.PostScore(tux, "device-token-two", 300), ScoreResult::Raised);
    ASSERT_EQ(BoardNames(db.Leaderboard(10)), (Names{"Pingu", "Tux"}));

    // The result carries the name the player had, which can no longer be looked up once the row is
    // gone.
    const Moderation removed = db.RemovePlayer(pingu);
    EXPECT_EQ(removed.result, Outcome::Done);
    EXPECT_EQ(removed.oldName, "Pingu");
    EXPECT_EQ(BoardNames(db.Leaderboard(10)), (Names{"Tux"}));
    EXPECT_FALSE(db.IsRegistered("device-token-one"));
    EXPECT_FALSE(db.FindByToken("device-token-one").has_value());
    // The removed player's own id and token now count as those of a stranger: the post is answered
    // like one for an id nobody has, and it does not bring the player back.
    EXPECT_EQ(db.PostScore(pingu, "device-token-one", 900), ScoreResult::NotOwner);
    EXPECT_EQ(db.RemovePlayer(pingu).result, Outcome::NoSuchPlayer);
    EXPECT_EQ(db.RenamePlayer(pingu, "Ghost").result, Outcome::NoSuchPlayer);

    // The device starts afresh under another name, and its old name goes to someone else.
    const int32_t again = this->Register("device-token-one", "Pingu Two");
    // The new id must differ from the old one. With the same id, a client that still held the old
    // one could post to the new player's score.
    EXPECT_NE(again, pingu);
    EXPECT_EQ(this->ScoreOf("device-token-one"), 0);
    EXPECT_EQ(db.PostScore(again, "device-token-one", 50), ScoreResult::Raised);
    // Its key is "pingu", which the removal has freed; "Pingu Two" took another key. On the board
    // Tux leads with 300, then come the 50 just posted and the 0 of this new player.
    this->Register("device-token-three", "PINGU");
    EXPECT_EQ(BoardNames(db.Leaderboard(10)), (Names{"Tux", "Pingu Two", "PINGU"}));
    EXPECT_EQ(this->ScoreOf("device-token-two"), 300);
}

TYPED_TEST(ServerStore, ModerationBesideAServingStoreShowsInItsNextCalls) {
    const int32_t pingu = this->Register("device-token-one", "Pingu");
    const int32_t tux = this->Register("device-token-two", "Tux");
    Store& serving = this->Db();
    ASSERT_EQ(serving.PostScore(tux, "device-token-two", 300), ScoreResult::Raised);
    // Read before the moderator writes: what the serving store may keep must not outlive it.
    ASSERT_EQ(BoardNames(serving.Leaderboard(10)), (Names{"Tux", "Pingu"}));
    // Read a second time so that a store that keeps its board has had the chance to answer from
    // what it kept, before the moderator changes the data.
    ASSERT_EQ(BoardNames(serving.Leaderboard(10)), (Names{"Tux", "Pingu"}));

    // Opened while the serving store is still open, which SQLite allows for a moderating store
    // although it refuses a second serving one.
    auto moderator = this->m_Backend->OpenToModerate();
    ASSERT_EQ(moderator->RenamePlayer(tux, "Ice Queen").result, Outcome::Done);
    // Nothing tells the serving store about the rename, so it has to notice through the database
    // that its board is out of date.
    EXPECT_EQ(BoardNames(serving.Leaderboard(10)), (Names{"Ice Queen", "Pingu"}));
    EXPECT_EQ(serving.FindByToken("device-token-two")->name, "Ice Queen");

    ASSERT_EQ(moderator->RemovePlayer(pingu).result, Outcome::Done);
    EXPECT_EQ(BoardNames(serving.Leaderboard(10)), (Names{"Ice Queen"}));
    EXPECT_FALSE(serving.IsRegistered("device-token-one"));
    // And the other way: the moderator sees what the server wrote since it opened.
    ASSERT_EQ(serving.AddUser("device-token-three", "Pingu", "pingu"), AddUserResult::Added);
    // The moderator opened before "pingu" was registered again, so the refusal shows that it looks
    // up names afresh and not as they were when it opened.
    EXPECT_EQ(moderator->RenamePlayer(tux, "PINGU").result, Outcome::NameTaken);
}

TYPED_TEST(ServerStore, ThreadedBoardReadsAfterAModeratorsRenameShowTheNewName) {
    // Readers on several connections at once, each of which may have kept the board.
    const int32_t id = this->Register("device-token-one", "Name 0");
    Store& serving = this->Db();
    auto moderator = this->m_Backend->OpenToModerate();
    constexpr int kRounds = 20;
    // The number of the last rename that has returned. It is set after the call, so the database
    // may be one rename ahead of it but not behind.
    std::atomic<int> renamed{0};
    std::atomic<bool> reading{true};
    std::atomic<int> stale{0};
    {
        std::vector<std::jthread> readers;
        for (int r = 0; r < 4; ++r) {
            readers.emplace_back([&] {
                while (reading) {
                    // Taken before the board is read. Were it taken afterwards, a rename finishing
                    // in between would make a correct read look stale.
                    const int before = renamed.load();
                    try {
                        // The name ends in its round: "Name 12" gives 12 from the sixth character
                        // on. With before at 12, a board showing 12 or 13 is right and one showing
                        // 11 is stale.
                        const auto board = serving.Leaderboard(10);
                        // A read that starts after a rename returned shows it, or a later one.
                        if (board.size() != 1 || std::stoi(board[0].name.substr(5)) < before) {
                            ++stale;
                        }
                    } catch (const std::exception& error) {
                        // An exception must not leave the thread function, as that would end the
                        // whole test program; it is reported and counted here and the reader goes
                        // on.
                        ADD_FAILURE() << error.what();
                        ++stale;
                    }
                }
            });
        }
        for (int round = 1; round <= kRounds; ++round) {
            const auto done = moderator->RenamePlayer(id, "Name " + std::to_string(round));
            EXPECT_EQ(done.result, Outcome::Done) << round;
            renamed = round;
        }
        // Must come before the end of the scope, where the jthread destructors join the readers,
        // which loop until this flag is false.
        reading = false;
    }
    EXPECT_EQ(stale.load(), 0);
    EXPECT_EQ(serving.Leaderboard(10).at(0).name, "Name " + std::to_string(kRounds));
}

TYPED_TEST(ServerStore, ThreadedWritersAndReadersAgree) {
    Store& db = this->Db();
    constexpr int kThreads = 8;
    constexpr int kPosts = 60;

    // Everyone races for one name: exactly one wins.
    std::atomic<int> won{0};
    // Written by the one thread that wins and read after the join. It gives the token of the
    // player to whom all the writers post later on.
    std::atomic<int> winner{0};
    {
        std::vector<std::jthread> racers;
        for (int t = 0; t < kThreads; ++t) {
            racers.emplace_back([&, t] {
                const auto result =
                    db.AddUser("racer-token-" + std::to_string(t), "Racer", "racer");
                if (result == AddUserResult::Added) {
                    ++won;
                    winner = t;
                } else {
                    // The devices all differ, so a loser can only have failed on the name.
                    EXPECT_EQ(result, AddUserResult::NameTaken);
                }
            });
        }
    }
    EXPECT_EQ(won.load(), 1);
    const std::string racerToken = "racer-token-" + std::to_string(winner.load());
    const auto racer = db.FindByToken(racerToken);
    ASSERT_TRUE(racer);

    std::vector<int32_t> ids;
    for (int t = 0; t < kThreads; ++t) {
        ids.push_back(this->Register("thread-token-" + std::to_string(t), "T" + std::to_string(t)));
    }
    std::atomic<bool> writing{true};
    std::atomic<int> wrongAnswers{0};
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                const std::string token = "thread-token-" + std::to_string(t);
                // The thread's own idea of its best score. Nobody else posts for this player, so
                // the store's answer to each post can be worked out exactly here.
                int32_t best = 0;
                for (int i = 1; i <= kPosts; ++i) {
                    // Rising with a dip every third post, which must not lower the best.
                    const int32_t score = i % 3 == 0 ? 1 : 100 * i + t;
                    const auto result = db.PostScore(ids[static_cast<size_t>(t)], token, score);
                    if (result != (score > best ? ScoreResult::Raised : ScoreResult::Kept)) {
                        ++wrongAnswers;
                    }
                    best = std::max(best, score);
                    // The thread reads back its own write at once, so an answer given before the
                    // score can be read shows up as a wrong one.
                    const auto own = db.FindByToken(token);
                    if (!own || own->score != best) ++wrongAnswers;
                    // And everyone posts for one shared player too: the best must survive.
                    db.PostScore(racer->id, racerToken, 10 * i + t);
                }
            });
        }
        std::vector<std::jthread> readers;
        for (int r = 0; r < 3; ++r) {
            readers.emplace_back([&] {
                // Boards are read while scores change. Which scores they show depends on timing,
                // so only their order can be checked.
                while (writing) {
                    const auto board = db.Leaderboard(5);
                    for (size_t i = 1; i < board.size(); ++i) {
                        if (board[i - 1].score < board[i].score) ++wrongAnswers;
                    }
                    (void)db.IsRegistered("thread-token-0");
                }
            });
        }
        // The writers have to be joined by hand: readers is declared later and so destroyed first,
        // and its threads would wait for ever on a flag that is cleared only once the writers are
        // done.
        threads.clear();  // joins the writers
        writing = false;
    }
    EXPECT_EQ(wrongAnswers.load(), 0);
    const auto board = db.Leaderboard(kThreads);
    ASSERT_EQ(board.size(), static_cast<size_t>(kThreads));
    // Post 60 is a dip, so the best is post 59: thread 7 leads with 5907 and thread 0 comes last
    // with 5900. The shared player ends far below them and does not reach a board of eight.
    for (int i = 0; i < kThreads; ++i) {
        // The best is each thread's last rising post (kPosts - 1, as kPosts is a dip).
        const int t = kThreads - 1 - i;
        EXPECT_EQ(board[static_cast<size_t>(i)].name, "T" + std::to_string(t));
        EXPECT_EQ(board[static_cast<size_t>(i)].score, 100 * (kPosts - 1) + t);
    }
    // Every thread posts 10 * i + t for the shared player, so the highest is the last post of the
    // last thread, 600 + 7 = 607. A lower post overwriting a higher one would show here.
    EXPECT_EQ(this->ScoreOf(racerToken), 10 * kPosts + kThreads - 1);
}

TYPED_TEST(ServerStore, ThreadedPostsAtOnceEachGetTheirOwnAnswer) {
    // Every thread owns a player at 500 and, released together with the others so that their
    // posts share commits, sends one post of each kind. Besides, two threads at a time post the
    // same new best for one shared player: whatever the order, one raises it and one keeps it.
    constexpr int kThreads = 16;
    constexpr int kRounds = 12;
    Store& db = this->Db();
    std::vector<int32_t> ids;
    for (int t = 0; t < kThreads; ++t) {
        const std::string token = "batch-token-" + std::to_string(t);
        ids.push_back(this->Register(token, "B" + std::to_string(t)));
        ASSERT_EQ(db.PostScore(ids.back(), token, 500), ScoreResult::Raised);
    }
    const int32_t shared = this->Register("shared-token-0", "Shared");
    ASSERT_EQ(db.PostScore(shared, "shared-token-0", 500), ScoreResult::Raised);
    // Shared is the newest player and nobody registers after this, so an id 1000 higher belongs to
    // no one.
    const int32_t unknown = shared + 1000;

    struct Post {
        const char* what;
        int owner;   // whose id, -1 for an id nobody has
        int sender;  // whose token
        int32_t score;
        ScoreResult expected;
    };
    std::atomic<int> wrong{0};
    std::map<int, int> sharedRaised;  // round -> raises, written after the threads join
    for (int round = 0; round < kRounds; ++round) {
        // One latch a round, because a std::latch counts down once and cannot be set again.
        std::latch start(kThreads);
        std::vector<ScoreResult> sharedResults(kThreads);
        // Rises every round in uneven steps, 1000, 1011, 1022, 1030, so that one post must beat
        // the best left by the round before and each round has its own value to check.
        const int32_t sharedScore = 1000 + 10 * round + (round % 3);
        {
            std::vector<std::jthread> threads;
            for (int t = 0; t < kThreads; ++t) {
                threads.emplace_back([&, t] {
                    // Above all that this player has had: thread 3 posts 603 in round 0 and 703 in
                    // round 1, and the 500 from the start lies below both.
                    const int32_t raise = 600 + 100 * round + t;
                    // The next thread's player, wrapping from the last to the first. Its token is
                    // real, so the post must fail because id and token do not belong together and
                    // not because the token is unknown.
                    const int other = (t + 1) % kThreads;
                    // The order carries the expectations: the raise comes first, so 100 and the
                    // repeated score are both kept. The two posts of 1'000'000 would show in the
                    // scores checked at the end if they were ever applied.
                    const Post posts[] = {
                        {"raise", t, t, raise, ScoreResult::Raised},
                        {"lower", t, t, 100, ScoreResult::Kept},
                        {"same", t, t, raise, ScoreResult::Kept},
                        {"another's token", t, other, 1'000'000, ScoreResult::NotOwner},
                        {"unknown id", -1, t, 1'000'000, ScoreResult::NotOwner},
                    };
                    start.arrive_and_wait();
                    for (const Post& post : posts) {
                        const int32_t id =
                            post.owner < 0 ? unknown : ids[static_cast<size_t>(post.owner)];
                        const auto result = db.PostScore(
                            id, "batch-token-" + std::to_string(post.sender), post.score);
                        if (result != post.expected) {
                            ++wrong;
                            ADD_FAILURE()
                                << post.what << " from thread " << t << " in round " << round;
                        }
                    }
                    // Two threads per score, a lower one for the rest.
                    const int32_t score = t < 2 ? sharedScore : 1;
                    // Each thread writes its own element, so the vector needs no lock; it is
                    // counted after the threads have joined.
                    sharedResults[static_cast<size_t>(t)] =
                        db.PostScore(shared, "shared-token-0", score);
                });
            }
        }
        sharedRaised[round] = static_cast<int>(
            std::count(sharedResults.begin(), sharedResults.end(), ScoreResult::Raised));
        EXPECT_EQ(sharedRaised[round], 1) << "round " << round;
        EXPECT_EQ(this->ScoreOf("shared-token-0"), sharedScore) << "round " << round;
    }
    EXPECT_EQ(wrong.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        // The highest raise was in round 11, so thread t must end at 1700 + t, whatever posts
        // shared a commit with it.
        EXPECT_EQ(this->ScoreOf("batch-token-" + std::to_string(t)), 600 + 100 * (kRounds - 1) + t);
    }
    EXPECT_FALSE(db.FindByToken("batch-token-x").has_value());
}

TYPED_TEST(ServerStore, ThreadedRegistrationsAtOnceOfOneNameOrOneDeviceHaveOneWinner) {
    constexpr int kThreads = 12;
    Store& db = this->Db();
    struct Race {
        const char* what;
        bool sameToken;  // else the same name key
        AddUserResult losers;
    };
    const Race races[] = {
        {"one name", false, AddUserResult::NameTaken},
        {"one device", true, AddUserResult::DeviceTaken},
    };
    // Counts on through both kinds of race, so no race meets a token or key of an earlier one. It
    // ends at 2 * 6 = 12, which is also the number of winners.
    int raceNumber = 0;
    for (const Race& race : races) {
        SCOPED_TRACE(race.what);
        for (int round = 0; round < 6; ++round, ++raceNumber) {
            const std::string tag = std::to_string(raceNumber);
            std::vector<AddUserResult> results(kThreads);
            std::latch start(kThreads);
            {
                std::vector<std::jthread> threads;
                for (int t = 0; t < kThreads; ++t) {
                    threads.emplace_back([&, t] {
                        // In race 3, over one name, thread 5 sends "race-token-3-5" with the key
                        // "racer 3"; in race 6, over one device, it sends "race-token-6" with the
                        // key "racer 6-5". Just one of the two values collides, so the reason
                        // given to the losers is certain.
                        const std::string mine = tag + "-" + std::to_string(t);
                        const std::string token = "race-token-" + (race.sameToken ? tag : mine);
                        const std::string key = "racer " + (race.sameToken ? mine : tag);
                        start.arrive_and_wait();
                        results[static_cast<size_t>(t)] = db.AddUser(token, "Racer", key);
                    });
                }
            }
            // Together the two counts account for every thread: one was added and the other eleven
            // were refused for the expected reason.
            EXPECT_EQ(std::count(results.begin(), results.end(), AddUserResult::Added), 1);
            EXPECT_EQ(std::count(results.begin(), results.end(), race.losers), kThreads - 1);
        }
    }
    // Exactly the winners are players.
    EXPECT_EQ(db.Leaderboard(1000).size(), static_cast<size_t>(raceNumber));
}

TYPED_TEST(ServerStore, ThreadedTokensWithQuotesAndSeparatorsPostForTheirOwnPlayerOnly) {
    // Tokens are any UTF-8 without control characters, so they reach the database as any text,
    // alone or in a batch (posted at once, more than the store has connections).
    const std::vector<std::string> tokens = {
        R"(quote"in"token)", R"(back\slash\\end\)",     "comma,and{braces}", "  blank  ",
        "NULL-but-longer",   "ñandú-pingüino-トークン", R"({"a","b"})",      "semi;colon'quote",
    };
    std::vector<int32_t> ids;
    for (size_t i = 0; i < tokens.size(); ++i) {
        ids.push_back(this->Register(tokens[i], "Odd " + std::to_string(i)));
    }
    Store& db = this->Db();
    constexpr int kRounds = 5;
    std::latch start(static_cast<std::ptrdiff_t>(tokens.size()));
    {
        std::vector<std::jthread> threads;
        for (size_t i = 0; i < tokens.size(); ++i) {
            threads.emplace_back([&, i] {
                // The token of the next player, wrapping at the end of the list. Sent with this
                // player's id it must be refused, and a token that was split or unquoted wrongly
                // on its way could match the wrong row.
                const std::string& next = tokens[(i + 1) % tokens.size()];
                start.arrive_and_wait();
                // A StoreError must be caught inside the thread, since an exception leaving a
                // thread function ends the program. The message names the token that the database
                // could not take.
                try {
                    for (int round = 1; round <= kRounds; ++round) {
                        const int32_t score = 100 * round + static_cast<int32_t>(i);
                        EXPECT_EQ(db.PostScore(ids[i], next, 99'999), ScoreResult::NotOwner)
                            << tokens[i];
                        EXPECT_EQ(db.PostScore(ids[i], tokens[i], score), ScoreResult::Raised)
                            << tokens[i];
                    }
                } catch (const StoreError& error) {
                    ADD_FAILURE() << tokens[i] << ": " << error.what();
                }
            });
        }
    }
    for (size_t i = 0; i < tokens.size(); ++i) {
        // The last round leaves player i at 500 + i, so a post that reached another player would
        // show as a wrong last digit or as 99999.
        EXPECT_EQ(this->ScoreOf(tokens[i]), 100 * kRounds + static_cast<int32_t>(i)) << tokens[i];
    }
}

/// A write for the batch tests: the commit records which batch took it.
struct TestWrite {
    int value = 0;
    int batch = -1;
};

/// Holds each commit until the test lets it go, and records the batches in order.
class HeldCommits {
public:
    void operator()(std::span<TestWrite* const> writes) {
        std::unique_lock lock(m_Mutex);
        // Batches are numbered from 0 in the order in which they reach the commit, as the sizes
        // recorded so far are counted before this one is added.
        const int number = static_cast<int>(m_Sizes.size());
        m_Sizes.push_back(static_cast<int>(writes.size()));
        for (TestWrite* write : writes) write->batch = number;
        // Wakes WaitForBatches before this commit starts to wait itself. Waiting gives up the
        // mutex, so other commits can enter in the meantime.
        m_Changed.notify_all();
        // Batch n goes on once the released count is above n. After Release(2), batches 0 and 1
        // may finish and batch 2 still waits.
        m_Changed.wait(lock, [&] { return m_Released > number; });
        // Thrown after the wait, so the failure happens while other writers can already be queued
        // behind the batch.
        if (m_FailBatch == number) throw StoreError("disk full");
    }
    // Returns when that many commits have begun. They need not have finished, so a test can tell
    // that a writer is inside its commit.
    void WaitForBatches(int count) {
        std::unique_lock lock(m_Mutex);
        m_Changed.wait(lock, [&] { return static_cast<int>(m_Sizes.size()) >= count; });
    }
    void Release(int count) {
        std::lock_guard lock(m_Mutex);
        // A total counted from the first batch and not a number of further ones: a later call has
        // to pass a higher value to let more batches go.
        m_Released = count;
        m_Changed.notify_all();
    }
    void FailBatch(int number) {
        std::lock_guard lock(m_Mutex);
        m_FailBatch = number;
    }
    std::vector<int> Sizes() {
        std::lock_guard lock(m_Mutex);
        return m_Sizes;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<int> m_Sizes;
    int m_Released = 0;
    int m_FailBatch = -1;
};

/// Waits, with a generous deadline, until `count` writes are queued behind the commit.
void WaitForQueued(WriteBatch<TestWrite>& batch, size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (batch.Queued() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    // Fails both when the deadline has passed and when more writes are queued than expected. A
    // fatal failure returns from this helper alone, so the calling test still releases its commits
    // and can join its threads.
    ASSERT_EQ(batch.Queued(), count);
}

TEST(ServerWriteBatch, ThreadedWritersArrivingDuringACommitShareTheNextUpToTheBound) {
    struct Case {
        // The most writes one commit may take.
        size_t bound;
        // How many commits may run at the same time.
        size_t inFlight;
        std::vector<int> sizes;  // those that found the store free alone, then those that waited
    };
    // Six writers in each case. With a bound of 2 and one commit at a time, the first goes alone
    // and the five that wait leave as 2, 2 and 1; with two commits at a time the first two go
    // alone and the other four share the third.
    const Case cases[] = {
        {256, 1, {1, 5}},
        {2, 1, {1, 2, 2, 1}},
        {1, 1, {1, 1, 1, 1, 1, 1}},
        {256, 2, {1, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bound << " " << c.inFlight);
        HeldCommits commits;
        // The commits object holds a mutex and cannot be copied, so the batcher gets a lambda that
        // refers to it. It is declared before the batcher and thus outlives it.
        WriteBatch<TestWrite> batch(c.bound, c.inFlight,
                                    [&](std::span<TestWrite* const> w) { commits(w); });
        std::vector<TestWrite> writes(6);
        {
            std::vector<std::jthread> threads;
            // While the store has room, a writer commits at once, without waiting for company.
            for (size_t i = 0; i < c.inFlight; ++i) {
                threads.emplace_back([&, i] { batch.Run(writes[i]); });
                // Waiting for each commit to begin before starting the next writer fixes the
                // numbers: writer i is in batch i.
                commits.WaitForBatches(static_cast<int>(i + 1));
            }
            for (size_t i = c.inFlight; i < writes.size(); ++i) {
                threads.emplace_back([&, i] { batch.Run(writes[i]); });
            }
            // Nothing is released until all the others are queued. Otherwise a commit could end
            // early and take a part of them, and the sizes would depend on timing.
            WaitForQueued(batch, writes.size() - c.inFlight);
            // Lets all the expected batches through at once. A batch beyond that number would stay
            // held and the join at the end of the scope would not return.
            commits.Release(static_cast<int>(c.sizes.size()));
        }
        EXPECT_EQ(commits.Sizes(), c.sizes);
        // The waiting writers may have queued in any order, so for them it is only certain that a
        // later batch took them.
        for (size_t i = 0; i < writes.size(); ++i) {
            if (i < c.inFlight)
                EXPECT_EQ(writes[i].batch, static_cast<int>(i)) << i;
            else
                EXPECT_GE(writes[i].batch, static_cast<int>(c.inFlight)) << i;
        }
    }
}

TEST(ServerWriteBatch, ThreadedFailedCommitFailsEveryWriterInItAndNoOther) {
    HeldCommits commits;
    // Batch 0 will be the first writer alone and batch 1 the three that wait behind it.
    commits.FailBatch(1);
    WriteBatch<TestWrite> batch(256, 1, [&](std::span<TestWrite* const> w) { commits(w); });
    std::vector<TestWrite> writes(4);
    std::vector<std::string> errors(writes.size());
    // Turns the exception into a text that the test can compare after the join. Each writer has
    // its own element, and an empty one means that the write went through.
    auto run = [&](size_t i) {
        try {
            batch.Run(writes[i]);
        } catch (const StoreError& error) {
            errors[i] = error.what();
        }
    };
    {
        std::vector<std::jthread> threads;
        threads.emplace_back(run, 0);
        commits.WaitForBatches(1);
        for (size_t i = 1; i < writes.size(); ++i) threads.emplace_back(run, i);
        WaitForQueued(batch, writes.size() - 1);
        // Lets both batches go, the one that succeeds and the one that fails.
        commits.Release(2);
    }
    EXPECT_EQ(errors[0], "");
    for (size_t i = 1; i < writes.size(); ++i) EXPECT_EQ(errors[i], "disk full") << i;
    // The batcher is free again for the next writer.
    TestWrite later;
    // Released before the call, because Run commits on this thread's time and would otherwise wait
    // for a release that nobody else gives. The failure was set for batch 1, so batch 2 succeeds.
    commits.Release(3);
    batch.Run(later);
    EXPECT_EQ(later.batch, 2);
}

TEST(ServerSqliteStore, SecondStoreOnOneFileIsRefusedUntilTheFirstCloses) {
    ScratchDir dir{"sf-store"};
    const std::string file = (dir.Path() / "starfloe.db").string();
    auto first = std::make_unique<SqliteStore>(file);
    try {
        SqliteStore second(file);
        FAIL() << "a second store opened the same file";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("another starfloe-server"), std::string::npos)
            << error.what();
    }
    // The refused attempt must not disturb the store that holds the file.
    EXPECT_TRUE(first->Healthy());
    first.reset();
    EXPECT_NO_THROW(SqliteStore again(file));
}

TEST(ServerSqliteStore, AModeratorNeedsAStoreThereAndMakesNone) {
    ScratchDir dir{"sf-store"};
    const fs::path missing = dir.Path() / "starfloe.db";
    // Opening to moderate must not create a file, or a mistyped path would give the moderator a
    // new and empty store and no error.
    EXPECT_THROW(SqliteStore(missing.string(), StoreUse::Moderate), StoreError);
    EXPECT_FALSE(fs::exists(missing));
    // A SQLite file of something else is not made into a store either.
    const fs::path other = dir.Path() / "other.db";
    {
        sqlite3* raw = nullptr;
        // Makes a valid SQLite file with a foreign table, so that the refusal must rest on what
        // the file holds and not on whether it can be opened. The handle is closed again before
        // the store tries.
        ASSERT_EQ(sqlite3_open(other.c_str(), &raw), SQLITE_OK);
        sqlite3_exec(raw, "CREATE TABLE notes(text TEXT)", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    EXPECT_THROW(SqliteStore(other.string(), StoreUse::Moderate), StoreError);
    EXPECT_THROW(OpenStore(other.string(), 1, StoreUse::Moderate), StoreError);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &raw), SQLITE_OK);
    std::string tables;
    // Two statements, and the callback runs for the row of each and adds a semicolon: first the
    // tables, then the journal mode. The text "notes;delete;" means that no table was added and
    // that the mode is still SQLite's default, a setting that would stay in the file if
    // write-ahead logging had been turned on.
    sqlite3_exec(
        raw, "SELECT group_concat(name) FROM sqlite_schema; PRAGMA journal_mode",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += std::string(values[0] ? values[0] : "") + ";";
            return 0;
        },
        &tables, nullptr);
    sqlite3_close(raw);
    EXPECT_EQ(tables, "notes;delete;");
}

TEST(ServerSqliteStore, UnusableFileThrowsStoreError) {
    // Nothing creates the folder "missing", so the first open fails for want of a parent folder:
    // the store itself does not make one, while OpenStore does, as a later test shows.
    ScratchDir dir{"sf-store"};
    // A folder where the file should be, and a file that is not a database.
    EXPECT_THROW(SqliteStore((dir.Path() / "missing" / "starfloe.db").string()), StoreError);
    const fs::path junk = dir.Path() / "junk.db";
    {
        std::FILE* file = std::fopen(junk.c_str(), "wb");
        ASSERT_TRUE(file);
        std::fputs("this is not a database, just some text long enough to have a header......",
                   file);
        std::fclose(file);
    }
    EXPECT_THROW(SqliteStore(junk.string()), StoreError);
}

TEST(ServerOpenStore, TellsPostgresFromSqliteByTheText) {
    // Both URI schemes and the keyword form count as PostgreSQL. The last two cases show that the
    // word "postgres" somewhere in a path is not enough.
    const std::pair<const char*, bool> cases[] = {
        {"postgresql://player@db.internal:5432/starfloe", true},
        {"postgres://db.internal/starfloe", true},
        {"host=db.internal dbname=starfloe", true},
        {"dbname=sf_1", true},
        {"/var/lib/starfloe-server/starfloe.db", false},
        {"starfloe.db", false},
        {"postgresql.db", false},
        {"data/postgres/starfloe.db", false},
    };
    for (const auto& [db, postgres] : cases)
        EXPECT_EQ(IsPostgresConnectionString(db), postgres) << db;
}

TEST(ServerOpenStore, CreatesTheSqliteFolderAndReportsAnUnreachablePostgres) {
    ScratchDir dir{"sf-store"};
    const fs::path file = dir.Path() / "new" / "nested" / "starfloe.db";
    auto store = OpenStore(file.string(), 2);
    // The cast looks at the concrete type, since both kinds of store come back as a plain Store.
    EXPECT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
    EXPECT_EQ(store->AddUser("device-token-one", "Pingu", "pingu"), AddUserResult::Added);
    EXPECT_TRUE(fs::exists(file));

    try {
        // libpq takes a host that starts with a slash as the folder of a Unix socket, so this
        // fails at once, without a name lookup or a network.
        OpenStore("host=/nonexistent-starfloe-socket-dir dbname=starfloe", 2);
        FAIL() << "opened a database that is not there";
    } catch (const StoreError& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("postgres: cannot connect"))
            << error.what();
    }
}

TEST(ServerPostgresConnection, BrokenStringThrowsStoreErrorWithoutThePassword) {
    // The first two fail while the string is being read, on an unclosed bracket and an unknown
    // option, and the others when connecting. Each takes another path to the error text, and the
    // last one carries a password that must not appear in it.
    const char* cases[] = {
        "postgresql://[::1",
        "nosuchoption=1",
        "host=/nonexistent-starfloe-socket-dir dbname=starfloe",
        "postgresql://player:hunter2secret@/starfloe?host=/nonexistent-starfloe-socket-dir",
    };
    for (const char* db : cases) {
        try {
            PostgresStore store(db, 2);
            ADD_FAILURE() << "connected with " << db;
        } catch (const StoreError& error) {
            const std::string message = error.what();
            // Errors from parsing and from connecting must both begin with the same prefix, so
            // that a log shows which database they come from.
            EXPECT_TRUE(message.starts_with("postgres: ")) << message;
            EXPECT_EQ(message.find("hunter2secret"), std::string::npos) << message;
        }
    }
}

class ServerPostgresStore : public testing::Test {
protected:
    void SetUp() override {
        if (!PostgresDatabase::Wanted()) GTEST_SKIP() << PostgresDatabase::kSkipReason;
        m_Database = std::make_unique<PostgresDatabase>();
    }

    /// Ends every session on the database but the caller's, and waits until they are gone.
    void CutSessions() {
        // The second argument makes the server wait up to 30 seconds for each session to end.
        // Without it the next store call could still find its old session alive, and the test
        // would prove nothing.
        m_Database->Execute(
            "SELECT pg_terminate_backend(pid, 30000) FROM pg_stat_activity "
            "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    }

    std::unique_ptr<PostgresDatabase> m_Database;
};

TEST_F(ServerPostgresStore, CarriesOnAfterTheDatabaseCutsItsSessions) {
    PostgresStore store(m_Database->ConnectionString(), 2);
    ASSERT_EQ(store.AddUser("device-token-one", "Pingu", "pingu"), AddUserResult::Added);
    const int32_t id = store.FindByToken("device-token-one")->id;

    // The sessions are cut before each call below, so no call can profit from a connection that
    // the one before it has already replaced.
    CutSessions();
    EXPECT_TRUE(store.IsRegistered("device-token-one"));
    CutSessions();
    EXPECT_EQ(store.PostScore(id, "device-token-one", 845), ScoreResult::Raised);
    CutSessions();
    // Cut before it was sent: a plain registration, neither refused nor doubled.
    EXPECT_EQ(store.AddUser("device-token-two", "Tux", "tux"), AddUserResult::Added);
    CutSessions();
    // The same registration again: DeviceTaken shows that the one before it really was committed,
    // over a connection opened after the cut.
    EXPECT_EQ(store.AddUser("device-token-two", "Tux", "tux"), AddUserResult::DeviceTaken);
    CutSessions();
    const auto board = store.Leaderboard(10);
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0].score, 845);
    CutSessions();
    EXPECT_TRUE(store.Healthy());
}

/// A session of the test's own on the database, to hold locks against the store and watch it.
class Session {
public:
    // The pointer owns the connection before its status is checked, so PQfinish also runs when the
    // constructor throws, which libpq asks for even after a failed connect. The message is copied
    // into the exception before that.
    explicit Session(const std::string& conninfo)
        : m_Conn(PQconnectdb(conninfo.c_str()), &PQfinish) {
        if (PQstatus(m_Conn.get()) != CONNECTION_OK) {
            throw std::runtime_error(PQerrorMessage(m_Conn.get()));
        }
    }
    /// The first value of the reply, "" when there is none.
    std::string Run(const std::string& sql) {
        std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(m_Conn.get(), sql.c_str()),
                                                             &PQclear);
        // Commands such as BEGIN and queries that return rows report success by different codes,
        // so both are accepted.
        const auto status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            throw std::runtime_error(sql + ": " + PQerrorMessage(m_Conn.get()));
        }
        // The value lives in the result and is copied into the returned string before the result
        // is cleared. A NULL also comes back as an empty string.
        return PQntuples(result.get()) > 0 ? PQgetvalue(result.get(), 0, 0) : "";
    }
    // Asks again until the reply is not empty, so the query has to return no row as long as the
    // awaited state is not there. It throws after 60 seconds so that a state which does not come
    // fails the test.
    std::string WaitFor(const std::string& sql) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::string value = Run(sql); !value.empty()) return value;
            std::this_thread::yield();
        }
        throw std::runtime_error("no answer in time: " + sql);
    }

private:
    std::unique_ptr<PGconn, decltype(&PQfinish)> m_Conn;
};

TEST_F(ServerPostgresStore, SendsACallAgainWhenItsSessionDiesWhileItWaits) {
    // With a single connection, the session found waiting below is the one that carries the call.
    PostgresStore store(m_Database->ConnectionString(), 1);
    ASSERT_EQ(store.AddUser("device-token-one", "Pingu", "pingu"), AddUserResult::Added);
    const int32_t id = store.FindByToken("device-token-one")->id;

    struct Case {
        const char* call;
        std::function<void()> run;
    };
    // The order matters: the lookup expects the 845 of the score post, and the board of two needs
    // the registration that comes first.
    const Case cases[] = {
        {"registration",
         [&] { EXPECT_EQ(store.AddUser("device-token-two", "Tux", "tux"), AddUserResult::Added); }},
        {"score post",
         [&] { EXPECT_EQ(store.PostScore(id, "device-token-one", 845), ScoreResult::Raised); }},
        {"lookup", [&] { EXPECT_EQ(store.FindByToken("device-token-one")->score, 845); }},
        {"leaderboard", [&] { EXPECT_EQ(store.Leaderboard(10).size(), 2u); }},
    };
    // Two sessions, because the first keeps a transaction open to hold its lock, while the second
    // must see the server's activity anew each time it asks.
    Session locker(m_Database->ConnectionString());
    Session watcher(m_Database->ConnectionString());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        locker.Run("BEGIN");
        // The strongest table lock, which conflicts even with plain reads, so the lookup and the
        // leaderboard are held up like the writes.
        locker.Run("LOCK TABLE players IN ACCESS EXCLUSIVE MODE");
        std::jthread call([&] {
            try {
                c.run();
            } catch (const StoreError& error) {
                ADD_FAILURE() << error.what();
            }
        });
        // The store's statement is out and waiting on the lock when its session ends.
        const std::string pid = watcher.WaitFor(
            "SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
            "AND application_name = 'starfloe-server' AND wait_event_type = 'Lock'");
        // Ended while the lock is still held, so the statement cannot have taken effect before its
        // session died. The commit that follows frees the table for the second attempt.
        watcher.Run("SELECT pg_terminate_backend(" + pid + ", 30000)");
        locker.Run("COMMIT");
        call.join();
    }
    // The registration and the post were each sent twice but must count once: two players, with
    // the best at 845.
    const auto board = store.Leaderboard(10);  // nothing applied twice
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0].score, 845);
}

TEST_F(ServerPostgresStore, AModeratorNeedsAStoreThereAndMakesNone) {
    const std::string& db = m_Database->ConnectionString();
    EXPECT_THROW(PostgresStore(db, 1, StoreUse::Moderate), StoreError);
    EXPECT_THROW(OpenStore(db, 1, StoreUse::Moderate), StoreError);
    Session look(db);
    // Neither table may exist after the two refusals, which shows that opening to moderate does
    // not create the schema.
    EXPECT_EQ(
        look.Run("SELECT count(*) FROM pg_class WHERE relname IN ('players', 'board_version')"),
        "0");
    // Once a serving store has made the schema, the same moderating open succeeds.
    PostgresStore serving(db, 1);
    EXPECT_NO_THROW(PostgresStore(db, 1, StoreUse::Moderate));
}

TEST_F(ServerPostgresStore, ThreadedRenameRacingARegistrationOfTheNameIsRefused) {
    PostgresStore store(m_Database->ConnectionString(), 1);
    ASSERT_EQ(store.AddUser("device-token-one", "Pingu", "pingu"), AddUserResult::Added);
    const int32_t id = store.FindByToken("device-token-one")->id;

    // The registration has written the name but not committed when the rename looks for it.
    Session registering(m_Database->ConnectionString());
    Session watcher(m_Database->ConnectionString());
    // An uncommitted row is invisible to other sessions, so a rename that merely looked for the
    // name would find it free. It has to wait until this transaction ends.
    registering.Run("BEGIN");
    registering.Run(
        "INSERT INTO players (device_token, name, name_key) "
        "VALUES ('device-token-two', 'Tux', 'tux')");
    Moderation renamed;
    std::jthread rename([&] {
        try {
            renamed = store.RenamePlayer(id, "TUX");
        } catch (const StoreError& error) {
            ADD_FAILURE() << error.what();
        }
    });
    // The rename must be seen waiting on a lock before the commit. If the commit came first, the
    // name would simply be taken and the race would not be tested.
    watcher.WaitFor(
        "SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
        "AND application_name = 'starfloe-server' AND wait_event_type = 'Lock'");
    registering.Run("COMMIT");
    // Joined before the result is read, as the other thread writes it.
    rename.join();
    EXPECT_EQ(renamed.result, Moderation::Result::NameTaken);
    EXPECT_EQ(store.FindByToken("device-token-one")->name, "Pingu");
    EXPECT_EQ(store.FindByToken("device-token-two")->name, "Tux");
}

TEST_F(ServerPostgresStore, ThreadedOpensOnAnEmptyDatabaseAllGetTheSchema) {
    constexpr int kServers = 12;
    std::vector<std::unique_ptr<Store>> stores(kServers);
    std::atomic<int> failures{0};
    {
        // Declared before the threads so that it outlives them. They spin on it until all have
        // been started, which makes their attempts to create the schema fall together.
        std::atomic<bool> go{false};
        std::vector<std::jthread> starts;
        for (int i = 0; i < kServers; ++i) {
            starts.emplace_back([&, i] {
                while (!go) std::this_thread::yield();
                try {
                    // Each thread fills its own element of a vector that was sized beforehand, so
                    // no lock is needed.
                    stores[static_cast<size_t>(i)] =
                        std::make_unique<PostgresStore>(m_Database->ConnectionString(), 1);
                } catch (const StoreError& error) {
                    ADD_FAILURE() << error.what();
                    ++failures;
                }
            });
        }
        go = true;
    }
    // Fatal, because a failed open leaves a null pointer that the next lines would dereference.
    ASSERT_EQ(failures.load(), 0);
    ASSERT_EQ(stores[0]->AddUser("device-token-one", "Pingu", "pingu"), AddUserResult::Added);
    // A player added through the first store is found through the last, so both work on one schema
    // and neither replaced the other's tables.
    EXPECT_TRUE(stores[kServers - 1]->IsRegistered("device-token-one"));
}

}  // namespace
}  // namespace server
