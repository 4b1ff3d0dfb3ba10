/*
 * Takes the data folder's lock file through DataFolderLock::Take and checks the three outcomes:
 * held, held by another, and unavailable. The returned lock object owns the hold, so destroying it
 * is what lets the next taker in.
 */
#include "platform/storage/folder_lock.h"

#include <gtest/gtest.h>

#include "tests/support/test_files.h"

namespace {

using platform::DataFolderLock;

// flock locks belong to an open file, so a second take in the same process stands in for a
// second game.
TEST(DataFolderLock, IsHeldByOneTakerUntilItGoes) {
    const testsupport::TempDir dir{"starfloe-lock"};
    const auto file = dir.path / "starfloe.lock";
    DataFolderLock::Result first = DataFolderLock::Take(file);
    ASSERT_EQ(first.outcome, DataFolderLock::Outcome::Held) << first.error;
    ASSERT_NE(first.lock, nullptr);

    const DataFolderLock::Result second = DataFolderLock::Take(file);
    EXPECT_EQ(second.outcome, DataFolderLock::Outcome::HeldByOther);
    EXPECT_EQ(second.lock, nullptr);
    // The refusal has to name the file, so that the message alone tells which folder is in use.
    EXPECT_NE(second.error.find(file.string()), std::string::npos) << second.error;

    first.lock.reset();
    const DataFolderLock::Result again = DataFolderLock::Take(file);
    EXPECT_EQ(again.outcome, DataFolderLock::Outcome::Held) << again.error;
}

TEST(DataFolderLock, AFileThatCannotBeMadeIsUnavailableNotHeld) {
    const testsupport::TempDir dir{"starfloe-lock"};
    // The parent folder is not made, so the lock file cannot be created; that must not be mistaken
    // for another holder.
    const auto file = dir.path / "missing" / "starfloe.lock";
    const DataFolderLock::Result taken = DataFolderLock::Take(file);
    EXPECT_EQ(taken.outcome, DataFolderLock::Outcome::Unavailable);
    EXPECT_EQ(taken.lock, nullptr);
    EXPECT_NE(taken.error.find(file.string()), std::string::npos) << taken.error;
}

}  // namespace
