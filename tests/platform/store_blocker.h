#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

namespace testsupport {

// A second connection holding a lock on the game's store, as a backup tool or a stuck process
// would, until Lift. chmod cannot do this for us: the tests run as root in CI.
class StoreBlocker {
public:
    /// "BEGIN IMMEDIATE" blocks writes; "BEGIN EXCLUSIVE" blocks reads as well.
    explicit StoreBlocker(const std::filesystem::path& file,
                          const char* begin = "BEGIN IMMEDIATE") {
        EXPECT_EQ(sqlite3_open(file.c_str(), &m_Db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_Db, begin, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(m_Db);
    }
    ~StoreBlocker() { Lift(); }
    StoreBlocker(const StoreBlocker&) = delete;
    StoreBlocker& operator=(const StoreBlocker&) = delete;
    void Lift() {
        if (!m_Db) return;
        sqlite3_exec(m_Db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_Db);
        m_Db = nullptr;
    }

private:
    sqlite3* m_Db = nullptr;
};

}  // namespace testsupport
