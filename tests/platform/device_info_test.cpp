/*
 * Checks how DeviceInfo makes, stores and recovers its per-device id, and the few facts and
 * actions it offers besides. The persistence tests build one DeviceInfo after another on the same
 * temporary folder, each standing for a run of the program. Where the folder is absent or cannot
 * be made, the id must still be valid but is not persistent, and the log says so.
 */
#include "platform/device/device_info.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/log/log.h"
#include "tests/support/test_files.h"

namespace platform {
namespace {

using testsupport::QuietLog;
using testsupport::ReadFile;
using testsupport::TempDir;

TEST(DeviceInfo, NewIdsAreUuidV4Hex) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string id = DeviceInfo::NewId();
        ASSERT_TRUE(DeviceInfo::IsValidId(id)) << id;
        // In the 8-4-4-4-12 layout index 14 is the version digit (8+1+4+1) and index 19 (14+4+1)
        // the variant digit, whose top bits 10 leave just 8, 9, a or b.
        EXPECT_EQ(id[14], '4') << id;
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
        seen.insert(id);
    }
    // A repeated id would leave the set smaller than the number of rounds.
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_FALSE(DeviceInfo::IsValidId(""));
    EXPECT_FALSE(DeviceInfo::IsValidId("0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(DeviceInfo::IsValidId("0123456g-89ab-4def-8123-456789abcdef"));
    EXPECT_TRUE(DeviceInfo::IsValidId("01234567-89ab-4def-8123-456789abcdef"));
}

TEST(DeviceInfo, IdIsKeptAcrossRuns) {
    const TempDir dir;
    const DeviceInfo first(dir.path / "data", "com.example.starfloe", true);
    EXPECT_TRUE(first.IsIdPersistent());
    EXPECT_TRUE(DeviceInfo::IsValidId(first.UniqueId()));
    // The test did not make the "data" folder, so the constructor has to; the file holds the id
    // and a newline.
    EXPECT_EQ(ReadFile(dir.path / "data" / "device-id"), first.UniqueId() + "\n");
    const DeviceInfo second(dir.path / "data", "com.example.starfloe", true);
    EXPECT_EQ(second.UniqueId(), first.UniqueId());
}

TEST(DeviceInfo, DamagedIdFileIsReplacedAndKeptAsBad) {
    const QuietLog quiet;
    const TempDir dir;
    dir.Write("device-id", "not-an-id");
    const LogCapture capture;
    const DeviceInfo info(dir.path, "app", true);
    EXPECT_TRUE(DeviceInfo::IsValidId(info.UniqueId()));
    // The old bytes move aside unchanged, so a damaged file can still be looked at.
    EXPECT_EQ(ReadFile(dir.path / "device-id.bad"), "not-an-id");
    EXPECT_EQ(ReadFile(dir.path / "device-id"), info.UniqueId() + "\n");
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_TRUE(capture.Contains("damaged"));
    // A later run accepts the replacement, so the id changes once and not on every start.
    const DeviceInfo again(dir.path, "app", true);
    EXPECT_EQ(again.UniqueId(), info.UniqueId());
}

TEST(DeviceInfo, WrongLengthIdIsReplaced) {
    const QuietLog quiet;
    const TempDir dir;
    // 37 characters, one more than an id has: a valid id as a prefix is not enough.
    dir.Write("device-id", "01234567-89ab-4def-8123-456789abcdef0");
    const DeviceInfo info(dir.path, "app", true);
    EXPECT_NE(info.UniqueId(), "01234567-89ab-4def-8123-456789abcdef0");
    EXPECT_TRUE(std::filesystem::exists(dir.path / "device-id.bad"));
}

TEST(DeviceInfo, NoDataDirGivesAPerRunIdAndALogLine) {
    const QuietLog quiet;
    const LogCapture capture;
    const DeviceInfo first("", "app", true);
    const DeviceInfo second("", "app", true);
    EXPECT_TRUE(DeviceInfo::IsValidId(first.UniqueId()));
    EXPECT_NE(first.UniqueId(), second.UniqueId());
    EXPECT_FALSE(first.IsIdPersistent());
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST(DeviceInfo, UnwritableDataDirGivesAPerRunIdAndALogLine) {
    const QuietLog quiet;
    const TempDir dir;
    // A plain file stands where a parent folder is needed, so making the folder fails whatever the
    // user's permissions.
    dir.Write("plain-file", "x");
    const LogCapture capture;
    const DeviceInfo info(dir.path / "plain-file" / "data", "app", true);
    EXPECT_TRUE(DeviceInfo::IsValidId(info.UniqueId()));
    EXPECT_FALSE(info.IsIdPersistent());
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_TRUE(capture.Contains("new for this run"));
}

TEST(DeviceInfo, ApplicationVersionAndPlatform) {
    const DeviceInfo info("", "com.example.starfloe", true);
    EXPECT_EQ(info.ApplicationId(), "com.example.starfloe");
    EXPECT_EQ(info.Version(), STARFLOE_VERSION);
    // Equality alone would also pass if both sides were empty.
    EXPECT_FALSE(info.Version().empty());
#ifdef __linux__
    EXPECT_EQ(info.PlatformName(), "Linux");
#endif
}

TEST(DeviceInfo, HeadlessOpenUrlOnlyLogs) {
    const QuietLog quiet;
    DeviceInfo info("", "app", true);
    // Starts after the constructor, whose line about the missing data folder would otherwise be in
    // the list.
    const LogCapture capture;
    EXPECT_TRUE(info.OpenURL("https://example.com/privacy"));
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"OpenURL: https://example.com/privacy"});
    EXPECT_FALSE(info.OpenURL(""));
}

}  // namespace
}  // namespace platform
