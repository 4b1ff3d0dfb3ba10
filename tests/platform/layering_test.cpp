// The engine layer knows nothing of the game, and the scene graph nothing of drawing or widgets:
// read every source file under platform/ and check what it includes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Include {
    std::string file;  // relative to the source folder
    std::string header;
};

std::vector<Include> QuotedIncludes(const fs::path& folder) {
    const fs::path root(STARFLOE_SOURCE_DIR);
    const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> found;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line)) {
            if (std::regex_search(line, match, quoted)) {
                found.push_back({fs::relative(entry.path(), root).string(), match[1]});
            }
        }
    }
    return found;
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

TEST(Layering, ThePlatformIncludesOnlyItself) {
    const std::vector<Include> includes = QuotedIncludes("platform");
    ASSERT_FALSE(includes.empty());
    for (const Include& i : includes) {
        EXPECT_TRUE(StartsWith(i.header, "platform/")) << i.file << " includes " << i.header;
    }
}

TEST(Layering, TheSceneGraphIncludesNeitherDrawingNorWidgets) {
    for (const Include& i : QuotedIncludes("platform/scene")) {
        EXPECT_FALSE(StartsWith(i.header, "platform/ui/") ||
                     StartsWith(i.header, "platform/render/"))
            << i.file << " includes " << i.header;
    }
}

}  // namespace
