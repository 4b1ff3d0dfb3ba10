#include "app/game_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/settings/engine_settings.h"
#include "platform/settings/settings.h"
#include "tests/support/test_files.h"

namespace {

// The shipped settings file and the declared keys say the same: every key in the file is
// declared (no typo goes unnoticed), and every declared key the file sets has its default there.
TEST(SettingKeys, TheShippedFileAndTheDeclaredDefaultsAgree) {
    testsupport::QuietLog quiet;
    platform::Settings shipped;
    ASSERT_TRUE(
        shipped.MergeFile(std::string(STARFLOE_SOURCE_DIR) + "/assets/data/settings.json", true));
    std::map<std::string, nlohmann::json> declared;
    for (const auto& table : {platform::engine_settings::All(), game_settings::All()}) {
        for (const auto& [key, fallback] : table) {
            EXPECT_TRUE(declared.emplace(key, fallback).second) << key << " is declared twice";
        }
    }
    for (const auto& [key, value] : shipped.Values()) {
        SCOPED_TRACE(key);
        const auto it = declared.find(key);
        ASSERT_NE(it, declared.end()) << "not declared";
        // Numbers compare as numbers: 10 and 10.0 are the same default.
        if (value.is_number() && it->second.is_number()) {
            EXPECT_DOUBLE_EQ(value.get<double>(), it->second.get<double>());
        } else {
            EXPECT_EQ(value, it->second);
        }
    }
}

}  // namespace
