/*
 * Checks a key-value store against real SQLite files that are missing, damaged, locked, read-only
 * or cut off in mid-write. Most tests prepare the file from outside, open the store on it, then
 * look at its answers, the captured log and the files left in the folder. Two replacement VFSes
 * steer SQLite itself: one counts lock waits instead of sleeping, the other pauses a forked child
 * before each change to a file until the parent answers through a pipe. Either must be registered
 * before the connections it should affect are opened, and must stay alive as long as they do.
 */
#include "platform/storage/key_value_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "tests/platform/store_blocker.h"
#include "tests/support/test_files.h"

namespace platform {
namespace {

using testsupport::QuietLog;
using testsupport::ReadFile;
using testsupport::StoreBlocker;
using testsupport::TempDir;

// Results come in directory order, which is unspecified, so callers should rely on the number of
// files and their contents and not on which comes first.
std::vector<std::filesystem::path> FilesStartingWith(const std::filesystem::path& dir,
                                                     const std::string& prefix) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    return found;
}

// Uses SQLite directly, so the store's own recovery cannot hide damage. Read-write access lets
// SQLite roll back a journal left by a killed process, and without the create flag a missing file
// gives "cannot open" instead of an empty, healthy database.
std::string IntegrityCheck(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open usually still hands out a handle that has to be closed; closing null does
        // nothing.
        sqlite3_close(db);
        return "cannot open";
    }
    sqlite3_stmt* statement = nullptr;
    std::string verdict = "no result";
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return verdict;
}

TEST(KeyValueStore, ValuesRoundTripAndSurviveReopen) {
    const TempDir dir;
    const auto file = dir.path / "store.db";
    // The length is given because construction from a plain C string would stop at the NUL and
    // keep just "a".
    const std::string withNul("a\0b", 3);
    // Serves as both key and value, and comes back unchanged only if neither is taken for SQL.
    const std::string tricky = "x'); DROP TABLE kv; --";
    {
        // The inner scope closes this store, so the values read after it must come from the file.
        auto store = KeyValueStore::Open(file);
        ASSERT_TRUE(store->IsPersistent());
        EXPECT_EQ(store->File(), file);
        EXPECT_FALSE(store->HasKey("Gold"));
        EXPECT_EQ(store->GetString("Gold"), "");
        EXPECT_EQ(store->GetString("Gold", "100"), "100");
        EXPECT_TRUE(store->SetString("Gold", "250"));
        EXPECT_TRUE(store->SetString("Name", "Pingu Nguyễn"));
        EXPECT_TRUE(store->SetString("Empty", ""));
        EXPECT_TRUE(store->SetString("Nul", withNul));
        EXPECT_TRUE(store->SetString(tricky, tricky));
        EXPECT_TRUE(store->SetString("Gold", "300"));  // overwrite
        EXPECT_EQ(store->GetString("Gold"), "300");
    }
    auto store = KeyValueStore::Open(file);
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->GetString("Gold"), "300");
    EXPECT_EQ(store->GetString("Name"), "Pingu Nguyễn");
    EXPECT_TRUE(store->HasKey("Empty"));
    // A stored empty string counts as a value, so the fallback is not used.
    EXPECT_EQ(store->GetString("Empty", "fallback"), "");
    EXPECT_EQ(store->GetString("Nul"), withNul);
    EXPECT_EQ(store->GetString(tricky), tricky);
    EXPECT_TRUE(store->DeleteKey("Gold"));
    EXPECT_FALSE(store->HasKey("Gold"));
    EXPECT_EQ(IntegrityCheck(file), "ok");
}

TEST(KeyValueStore, InMemoryStoreWorksButIsNotPersistent) {
    auto store = KeyValueStore::OpenInMemory();
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_TRUE(store->File().empty());
    EXPECT_TRUE(store->SetString("a", "1"));
    EXPECT_TRUE(store->HasKey("a"));
    EXPECT_EQ(store->GetString("a"), "1");
}

TEST(KeyValueStore, MissingFoldersAreCreated) {
    const TempDir dir;
    const auto file = dir.path / "a" / "b" / "store.db";
    auto store = KeyValueStore::Open(file);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_TRUE(store->SetString("k", "v"));
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(KeyValueStore, CorruptFileIsMovedAsideAndAFreshStoreStarts) {
    const QuietLog quiet;
    const TempDir dir;
    std::string garbage;
    // A repeating pattern of byte values starting 7, 138, 18, which does not begin with SQLite's
    // file header. Being reproducible, it can be compared byte for byte with the file moved aside.
    for (int i = 0; i < 8192; ++i) garbage += static_cast<char>((i * 131 + 7) % 251);
    const auto file = dir.Write("store.db", garbage);
    {
        const LogCapture capture;
        auto store = KeyValueStore::Open(file);
        ASSERT_TRUE(store->IsPersistent());
        EXPECT_FALSE(store->HasKey("k"));
        EXPECT_TRUE(store->SetString("k", "fresh"));
        // Exactly one line covers both the detection and the move; the write to the fresh store
        // logs nothing.
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_TRUE(capture.Contains("not a usable database")) << capture.Lines()[0];
        EXPECT_TRUE(capture.Contains(".corrupt-")) << capture.Lines()[0];
    }
    const auto moved = FilesStartingWith(dir.path, "store.db.corrupt-");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(ReadFile(moved[0]), garbage) << "the corrupt file is kept as it was";
    const std::string suffix = moved[0].filename().string().substr(strlen("store.db.corrupt-"));
    EXPECT_FALSE(suffix.empty());
    EXPECT_EQ(suffix.find_first_not_of("0123456789"), std::string::npos) << suffix;

    // A second open must find a healthy file: the value is still there, nothing is logged and no
    // further file is moved aside.
    const LogCapture capture;
    auto store = KeyValueStore::Open(file);
    EXPECT_EQ(store->GetString("k"), "fresh");
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(FilesStartingWith(dir.path, "store.db.corrupt-").size(), 1u);
}

TEST(KeyValueStore, SecondCorruptionInTheSameSecondGetsItsOwnName) {
    const QuietLog quiet;
    const TempDir dir;
    const auto file = dir.Write("store.db", std::string(4096, 'x'));
    // The returned store is destroyed at the end of this statement, so the file is closed before
    // it is overwritten below.
    KeyValueStore::Open(file);
    dir.Write("store.db", std::string(4096, 'y'));
    KeyValueStore::Open(file);
    const auto moved = FilesStartingWith(dir.path, "store.db.corrupt-");
    // Reusing the first name would leave one file. The different contents, all 'x' and all 'y',
    // show that both corrupt files were kept.
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_NE(ReadFile(moved[0]), ReadFile(moved[1]));
}

TEST(KeyValueStore, DamagedPagesInsideADatabaseAreDetected) {
    const QuietLog quiet;
    const TempDir dir;
    const auto file = dir.path / "store.db";
    {
        auto store = KeyValueStore::Open(file);
        // About 100 KB of values, so the file has many pages and page 2 is in use.
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(
                store->SetString("key" + std::to_string(i), std::string(500, 'a' + i % 26)));
    }
    std::string bytes = ReadFile(file);
    ASSERT_GT(bytes.size(), 8192u);
    // With 4096-byte pages, page 2 covers bytes 4096 to 8191. Page 1 stays whole, so the file
    // header still looks valid, and the first 16 bytes of page 2 spare its page header. The damage
    // therefore shows only when page contents are examined.
    for (size_t i = 4096 + 16; i < 8192; ++i) bytes[i] = static_cast<char>(0xA5);  // page 2
    dir.Write("store.db", bytes);
    const LogCapture capture;
    auto store = KeyValueStore::Open(file);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(FilesStartingWith(dir.path, "store.db.corrupt-").size(), 1u);
    EXPECT_TRUE(capture.Contains("not a usable database"));
    EXPECT_TRUE(store->SetString("k", "v"));
}

TEST(KeyValueStore, UnwritableFolderFallsBackToMemory) {
    const QuietLog quiet;
    const TempDir dir;
    dir.Write("plain-file", "x");  // a file where a folder should be: even root fails
    const LogCapture capture;
    // No folder can be created below a plain file, so there is nowhere to put the database.
    auto store = KeyValueStore::Open(dir.path / "plain-file" / "data" / "store.db");
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_TRUE(store->IsReadable()) << "there is no file whose keys could be missed";
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_TRUE(capture.Contains("progress will not be kept")) << capture.Lines()[0];
    EXPECT_TRUE(store->SetString("k", "v"));
    EXPECT_EQ(store->GetString("k"), "v");
}

TEST(KeyValueStore, PathThatIsAFolderFallsBackToMemory) {
    const QuietLog quiet;
    const TempDir dir;
    std::filesystem::create_directories(dir.path / "store.db");
    const LogCapture capture;
    auto store = KeyValueStore::Open(dir.path / "store.db");
    EXPECT_FALSE(store->IsPersistent());
    // Here something does exist at the path and could not be read, so a key that is not found is
    // not known to be absent. In the test above nothing was there, and the store counts as
    // readable.
    EXPECT_FALSE(store->IsReadable());
    EXPECT_TRUE(capture.Contains("progress will not be kept"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "store.db")) << "left alone";
}

// The player's progress on a read-only file is read, not swapped for an empty store.
TEST(KeyValueStore, ReadOnlyFileIsReadAndRefusesWrites) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write read-only files";
    const QuietLog quiet;
    const TempDir dir;
    const auto file = dir.path / "store.db";
    KeyValueStore::Open(file)->SetString("k", "v");
    // The default is to replace the permissions, so this removes the write bits along with all
    // others.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    const LogCapture capture;
    auto store = KeyValueStore::Open(file);
    // Persistent means that the data comes from the file; whether it can be changed is asked
    // separately.
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_FALSE(store->IsWritable());
    EXPECT_TRUE(capture.Contains("read-only"));
    EXPECT_EQ(store->GetString("k"), "v");
    EXPECT_FALSE(store->SetString("k", "w"));
    EXPECT_EQ(store->GetString("k"), "v");
}

// SQLite's busy handler waits through the VFS: counting those waits instead of sleeping tells how
// long a start would be held up, whatever the speed of the machine.
class CountedSleeps {
public:
    // Registers a copy of the default VFS that differs in its name and its sleep function, so file
    // access works as before. The total restarts at zero for each instance.
    CountedSleeps() {
        s_Micros = 0;
        m_Root = sqlite3_vfs_find(nullptr);
        m_Vfs = *m_Root;
        // This field links SQLite's list of registered VFSes; the copied value belongs to the
        // original's entry.
        m_Vfs.pNext = nullptr;
        m_Vfs.zName = "starfloe-counted-sleeps";
        // Reports the full time as slept, so the busy handler's accounting goes on while the test
        // does not wait. A C callback cannot capture the object, which is why the total is static.
        m_Vfs.xSleep = [](sqlite3_vfs*, int micros) {
            s_Micros += micros;
            return micros;
        };
        // The 1 makes it the default, used by connections opened without naming a VFS.
        EXPECT_EQ(sqlite3_vfs_register(&m_Vfs, 1), SQLITE_OK);
    }
    // An open connection keeps a pointer to its VFS, so every store opened in the meantime must be
    // closed before this runs. The original then becomes the default again.
    ~CountedSleeps() {
        sqlite3_vfs_unregister(&m_Vfs);
        sqlite3_vfs_register(m_Root, 1);
    }
    CountedSleeps(const CountedSleeps&) = delete;
    CountedSleeps& operator=(const CountedSleeps&) = delete;
    static int64_t Micros() { return s_Micros; }

private:
    static inline int64_t s_Micros = 0;
    sqlite3_vfs* m_Root = nullptr;
    sqlite3_vfs m_Vfs{};
};

// Read is the call that tells unreadable from absent. HasKey and GetString have no way to say so
// and answer as if the key were missing, which a caller must not take as proof.
void ExpectUnreadable(const KeyValueStore& store, const std::string& key) {
    SCOPED_TRACE(key);
    const KeyValueStore::ReadResult read = store.Read(key);
    EXPECT_EQ(read.status, KeyValueStore::ReadStatus::Unreadable);
    EXPECT_FALSE(store.HasKey(key));
    EXPECT_EQ(store.GetString(key, "fallback"), "fallback");
}

// Another program holds the whole file at opening: the store waits a quarter of a second at most,
// then plays on memory and never writes the file, not even once it is free again.
TEST(KeyValueStore, AFileHeldByAnotherProgramIsNotWaitedOnAndNeverWrittenOver) {
    const QuietLog quiet;
    const CountedSleeps sleeps;  // first, so that it outlives every connection
    const TempDir dir;
    const auto file = dir.path / "store.db";
    KeyValueStore::Open(file)->SetString("k", "v");
    // In rollback-journal mode an exclusive transaction shuts out readers as well as writers.
    StoreBlocker blocker(file, "BEGIN EXCLUSIVE");
    const LogCapture capture;
    auto store = KeyValueStore::Open(file);
    // More than zero proves that the store did retry and that the counter was in use; the upper
    // bound is a quarter of a second in microseconds.
    EXPECT_GT(CountedSleeps::Micros(), 0);
    EXPECT_LE(CountedSleeps::Micros(), 250'000);
    EXPECT_TRUE(capture.Contains("held by another program"));
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_FALSE(store->IsReadable());
    ExpectUnreadable(*store, "k");
    // A key that was never stored is unreadable too, since the store cannot look into the file to
    // find out.
    ExpectUnreadable(*store, "never-stored");

    // What the session writes lives in memory.
    EXPECT_TRUE(store->SetString("k", "session"));
    // Once the session has written a key, its value is known, and Unreadable gives way to Found.
    EXPECT_EQ(store->Read("k").status, KeyValueStore::ReadStatus::Found);
    EXPECT_EQ(store->GetString("k"), "session");
    // The file is free from here on, yet the next write must still go to memory: the fresh store
    // at the end finds the old "v".
    blocker.Lift();
    EXPECT_TRUE(store->SetString("k", "later"));
    store.reset();
    EXPECT_EQ(KeyValueStore::Open(file)->GetString("k"), "v");
}

// A read that meets the file held is no proof that the key is absent.
TEST(KeyValueStore, AReadWhileTheFileIsHeldIsUnreadableNotAbsent) {
    const QuietLog quiet;
    const CountedSleeps sleeps;
    const TempDir dir;
    const auto file = dir.path / "store.db";
    // Opened before the lock is taken, so this store has its connection and the failure hits
    // single reads, not the opening.
    auto store = KeyValueStore::Open(file);
    ASSERT_TRUE(store->SetString("k", "v"));
    {
        StoreBlocker blocker(file, "BEGIN EXCLUSIVE");
        const LogCapture capture;
        ExpectUnreadable(*store, "k");
        ExpectUnreadable(*store, "never-stored");
        EXPECT_TRUE(capture.Contains("cannot read \"k\""));
    }
    // With the lock gone the same store reads again without being reopened, and the key that was
    // unreadable a moment ago can now be called absent.
    EXPECT_TRUE(store->IsReadable());
    const KeyValueStore::ReadResult found = store->Read("k");
    EXPECT_EQ(found.status, KeyValueStore::ReadStatus::Found);
    EXPECT_EQ(found.value, "v");
    EXPECT_EQ(store->Read("never-stored").status, KeyValueStore::ReadStatus::Absent);
}

// --- A process killed in the middle of writes ------------------------------------------------
//
// The child writes a sequence of values through a KeyValueStore whose SQLite file operations pass
// through a shim VFS. Before each write, truncate, sync or delete, the shim reports the operation
// through a pipe and waits for the parent's go-ahead. Each round the parent lets a different number
// of operations through and then kills the child with SIGKILL while it is blocked just before the
// next one, so that over the rounds the kill lands at every step of a commit (journal written,
// journal synced, database pages written, database synced, journal deleted, ...). No sleeps.

enum class Message : int64_t { FileOperation = 0, PairWritten = 1 };

// Two 8-byte fields leave no padding, and 16 bytes is small enough for a pipe write to be atomic,
// so the parent reads whole reports.
struct Report {
    Message kind;
    int64_t value;
};

int g_reportFd = -1;  // child only
int g_goFd = -1;      // child only

void ReportOrDie(Message kind, int64_t value) {
    const Report report{kind, value};
    // _exit skips the exit handlers and buffered output inherited from the test process. Each
    // failure in the child has its own code, which the parent prints as part of the status.
    if (::write(g_reportFd, &report, sizeof report) != static_cast<ssize_t>(sizeof report))
        ::_exit(6);
}

/// Reports a file operation and blocks until the parent lets it happen (or kills us).
void Checkpoint() {
    ReportOrDie(Message::FileOperation, 0);
    char go = 0;
    // The read also ends with 0 bytes when the parent is gone, so the child does not linger.
    if (::read(g_goFd, &go, 1) != 1) ::_exit(7);
}

sqlite3_vfs* g_rootVfs = nullptr;

// The base must come first: SQLite handles this memory as a sqlite3_file and the callbacks cast it
// back.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;  // the root VFS's file, stored right after this struct
};

sqlite3_file* Real(sqlite3_file* file) {
    return reinterpret_cast<ShimFile*>(file)->real;
}

int ShimClose(sqlite3_file* f) {
    return Real(f)->pMethods->xClose(Real(f));
}
// Reads change nothing on disk, so a kill there would add no new state to test; they pass without
// a checkpoint. The same holds for size and lock calls.
int ShimRead(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
}
int ShimWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    // Waiting comes before forwarding, so a kill here leaves this write wholly undone and all
    // earlier ones done.
    Checkpoint();
    return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
}
int ShimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    Checkpoint();
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int ShimSync(sqlite3_file* f, int flags) {
    Checkpoint();
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int ShimFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int ShimLock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xLock(Real(f), level);
}
int ShimUnlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int ShimCheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int ShimFileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int ShimSectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int ShimDeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}

// Version 1: no shared memory or memory mapping, which the rollback journal does not need.
const sqlite3_io_methods kShimMethods = {1,
                                         ShimClose,
                                         ShimRead,
                                         ShimWrite,
                                         ShimTruncate,
                                         ShimSync,
                                         ShimFileSize,
                                         ShimLock,
                                         ShimUnlock,
                                         ShimCheckReservedLock,
                                         ShimFileControl,
                                         ShimSectorSize,
                                         ShimDeviceCharacteristics,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr};

int ShimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(file);
    // SQLite allocates szOsFile bytes for each file, which InstallShimVfs sizes for both structs,
    // so the root's part begins right behind this one.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->base.pMethods = nullptr;
    const int rc = g_rootVfs->xOpen(g_rootVfs, name, shim->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open. Following the root's
    // choice closes its file exactly when it needs closing.
    if (shim->real->pMethods) shim->base.pMethods = &kShimMethods;
    return rc;
}
int ShimDelete(sqlite3_vfs*, const char* name, int syncDir) {
    // Deleting the rollback journal is the moment a transaction commits. A kill before it leaves
    // the journal behind, and the next open undoes the change.
    Checkpoint();
    return g_rootVfs->xDelete(g_rootVfs, name, syncDir);
}
int ShimAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_rootVfs->xAccess(g_rootVfs, name, flags, out);
}
int ShimFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_rootVfs->xFullPathname(g_rootVfs, name, size, out);
}
void* ShimDlOpen(sqlite3_vfs*, const char* name) {
    return g_rootVfs->xDlOpen(g_rootVfs, name);
}
void ShimDlError(sqlite3_vfs*, int size, char* out) {
    g_rootVfs->xDlError(g_rootVfs, size, out);
}
void (*ShimDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_rootVfs->xDlSym(g_rootVfs, handle, symbol);
}
void ShimDlClose(sqlite3_vfs*, void* handle) {
    g_rootVfs->xDlClose(g_rootVfs, handle);
}
int ShimRandomness(sqlite3_vfs*, int size, char* out) {
    return g_rootVfs->xRandomness(g_rootVfs, size, out);
}
int ShimSleep(sqlite3_vfs*, int micros) {
    return g_rootVfs->xSleep(g_rootVfs, micros);
}
int ShimCurrentTime(sqlite3_vfs*, double* out) {
    return g_rootVfs->xCurrentTime(g_rootVfs, out);
}
int ShimGetLastError(sqlite3_vfs*, int size, char* out) {
    return g_rootVfs->xGetLastError(g_rootVfs, size, out);
}
int ShimCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_rootVfs->xCurrentTimeInt64(g_rootVfs, out);
}

// SQLite keeps the pointer it is given at registration, so this has to live as long as the
// process.
sqlite3_vfs g_shimVfs;

/// Makes the checkpointing shim the default VFS of this (child) process.
void InstallShimVfs() {
    if (sqlite3_initialize() != SQLITE_OK) ::_exit(8);
    g_rootVfs = sqlite3_vfs_find(nullptr);
    // xCurrentTimeInt64, which the shim forwards, exists from version 2 of the structure.
    if (!g_rootVfs || g_rootVfs->iVersion < 2) ::_exit(9);
    g_shimVfs = sqlite3_vfs{};
    // Version 2 also tells SQLite not to look for the system call methods of version 3, which stay
    // null here.
    g_shimVfs.iVersion = 2;
    g_shimVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_rootVfs->szOsFile;
    g_shimVfs.mxPathname = g_rootVfs->mxPathname;
    g_shimVfs.zName = "starfloe-kill-test";
    g_shimVfs.xOpen = ShimOpen;
    g_shimVfs.xDelete = ShimDelete;
    g_shimVfs.xAccess = ShimAccess;
    g_shimVfs.xFullPathname = ShimFullPathname;
    g_shimVfs.xDlOpen = ShimDlOpen;
    g_shimVfs.xDlError = ShimDlError;
    g_shimVfs.xDlSym = ShimDlSym;
    g_shimVfs.xDlClose = ShimDlClose;
    g_shimVfs.xRandomness = ShimRandomness;
    g_shimVfs.xSleep = ShimSleep;
    g_shimVfs.xCurrentTime = ShimCurrentTime;
    g_shimVfs.xGetLastError = ShimGetLastError;
    g_shimVfs.xCurrentTimeInt64 = ShimCurrentTimeInt64;
    if (sqlite3_vfs_register(&g_shimVfs, 1) != SQLITE_OK) ::_exit(10);
}

/// The value of "k" for write number n: a few KB, so that one value spans several pages.
std::string Padded(int64_t n) {
    // The filler depends on n, so two successive values differ along their whole length and a mix
    // of their pages is noticed. After "v1:" it starts with 'e', after "v2:" with 'f'.
    std::string value = "v" + std::to_string(n) + ":";
    while (value.size() < 6000) value += static_cast<char>('a' + (value.size() + n) % 26);
    return value + "#end";
}

/// Child side: continues the sequence in the store, reporting each completed pair. Only the
/// writing loop runs here; the child never returns into the test framework.
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& file) {
    // Has to precede Open, so that even the creation of the database passes through checkpoints.
    InstallShimVfs();
    auto store = KeyValueStore::Open(file);
    if (!store->IsPersistent()) ::_exit(2);
    // Picks up after the last stored counter; a new store yields "0" and starts with write 1.
    for (int64_t n = std::stoll(store->GetString("counter", "0")) + 1;; ++n) {
        // The value goes first and the counter second, each in its own call. A kill between them
        // leaves "k" one ahead of the counter, which is the one mismatch the parent accepts.
        if (!store->SetString("k", Padded(n))) ::_exit(3);
        if (!store->SetString("counter", std::to_string(n))) ::_exit(4);
        // Sent after both writes have returned, and no answer is awaited.
        ReportOrDie(Message::PairWritten, n);
    }
}

TEST(KeyValueStore, SurvivesAProcessKilledInTheMiddleOfWrites) {
    const QuietLog quiet;
    const TempDir dir;
    const auto file = dir.path / "store.db";
    auto journal = file;
    // SQLite names the rollback journal after the database with this suffix.
    journal += "-journal";
    int64_t durable = 0;  // pairs the child reported complete
    int hotJournals = 0, betweenThePair = 0, atAPair = 0;
    // Operations to let through before the kill: every step of the first commits (creation
    // included), then points further into the sequence.
    std::vector<int> allowed;
    // The first 40 rounds stop after 0 to 39 operations, then come 41, 54 and so on up to 197. The
    // file is kept between rounds, so each child continues from what the last one left.
    for (int i = 0; i < 40; ++i) allowed.push_back(i);
    for (int i = 41; i < 200; i += 13) allowed.push_back(i);
    for (const int operations : allowed) {
        SCOPED_TRACE("killed before file operation " + std::to_string(operations + 1));
        int reports[2], go[2];
        ASSERT_EQ(::pipe(reports), 0);
        ASSERT_EQ(::pipe(go), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(reports[0]);
            ::close(go[1]);
            g_reportFd = reports[1];
            g_goFd = go[0];
            WriteUntilKilled(file);
        }
        ::close(reports[1]);
        ::close(go[0]);
        int seen = 0;
        bool killed = false;
        Report report{};
        // The parent has closed its own copy of the write end, so this read returns 0 once the
        // child is dead instead of blocking for good.
        while (::read(reports[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report)) {
            if (report.kind == Message::PairWritten) {
                durable = report.value;
                continue;
            }
            // With operations at 2, the first two reports get a go-ahead and the third brings the
            // kill. Reports of finished pairs are not counted.
            if (seen++ == operations) {
                ::kill(child, SIGKILL);  // the child is blocked just before this operation
                killed = true;
                break;
            }
            const char goAhead = 1;
            ASSERT_EQ(::write(go[1], &goAhead, 1), 1);
        }
        int status = 0;
        // Makes sure the wait below returns even if the loop ended while the child was still
        // running.
        if (!killed) ::kill(child, SIGKILL);
        // Besides collecting the status, this guarantees that the child is gone and its file locks
        // are released before the file is opened.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(reports[0]);
        ::close(go[1]);
        ASSERT_TRUE(killed) << "the child ended early, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        // Must come before the integrity check, because opening and reading the database rolls the
        // journal back and removes it.
        if (std::filesystem::exists(journal)) ++hotJournals;
        ASSERT_EQ(IntegrityCheck(file), "ok");
        auto store = KeyValueStore::Open(file);
        ASSERT_TRUE(store->IsPersistent());
        // Without a counter the first pair was not finished, so none may have been reported. "k"
        // is then either absent or the complete first value.
        if (!store->HasKey("counter")) {
            EXPECT_EQ(durable, 0);
            EXPECT_FALSE(store->HasKey("k") && store->GetString("k") != Padded(1));
            continue;
        }
        const int64_t counter = std::stoll(store->GetString("counter"));
        EXPECT_GE(counter, durable) << "every completed write is kept";
        const std::string value = store->GetString("k");
        ASSERT_GT(value.size(), 1u);
        // Skips the 'v' and stops at the colon, so "v12:..." gives 12.
        const int64_t written = std::stoll(value.substr(1));
        EXPECT_EQ(value, Padded(written)) << "a complete value the child wrote";
        EXPECT_TRUE(written == counter || written == counter + 1) << written << " " << counter;
        (written == counter ? atAPair : betweenThePair)++;
        // The next child resumes from this counter, so what this round found becomes the least the
        // next one must find.
        durable = counter;
    }
    // The kills really landed inside transactions and between the two writes of a pair.
    EXPECT_GT(hotJournals, 0);
    EXPECT_GT(betweenThePair, 0);
    EXPECT_GT(atAPair, 0);
}

}  // namespace
}  // namespace platform
