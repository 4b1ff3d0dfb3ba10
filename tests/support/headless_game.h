#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/support/game_process.h"
#include "tests/support/test_files.h"

namespace testsupport {

// Plays the built game headless the way a tester would: runs it with a script, then reads what
// the UI dumps show.
class HeadlessGame : public ::testing::Test {
protected:
    using json = nlohmann::json;

    const TempDir dir{"starfloe-headless"};

    std::string Run(const std::string& script, const std::string& captures, double quitAfter,
                    const std::string& size = "540x960") {
        const std::filesystem::path scriptFile = dir.Write("script.txt", script);
        RunResult run = RunGame("--headless --seed 3 --size " + size + " --data-dir " +
                                (dir.path / "data").string() + " --script " + scriptFile.string() +
                                " --quit-after " + std::to_string(quitAfter) + " " + captures);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return run.output;
    }
    std::string Dump(double at, const char* name) const {
        return "--dump-ui " + std::to_string(at) + ":" + (dir.path / name).string();
    }
    json Load(const char* name) const {
        return json::parse(ReadFile(dir.path / name), nullptr, false);
    }
    // The first dumped object whose name (or, with a '/', whose path's end) is `name`.
    static std::optional<json> Find(const json& dump, const std::string& name) {
        if (!dump.is_object()) return std::nullopt;
        const bool byPath = name.find('/') != std::string::npos;
        for (const json& o : dump["objects"]) {
            const std::string path = o.value("path", "");
            if (byPath ? path.ends_with(name) : o.value("name", "") == name) return o;
        }
        return std::nullopt;
    }
    // A script line tapping the middle of a dumped object.
    static std::string TapLine(double at, const json& object) {
        const json& r = object["rect"];
        const double x = r[0].get<double>() + r[2].get<double>() / 2;
        const double y = r[1].get<double>() + r[3].get<double>() / 2;
        return std::to_string(at) + " tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
    }
};

}  // namespace testsupport
