/*
 * Loads a whole file as text and reports a failure as one log line put together from the caller's
 * def, so that the caller only has to test the result.
 */
#include "platform/json/data_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/log/log.h"

namespace platform {

void LogDataFailure(const DataFileDef& def, std::string_view source, std::string_view why) {
    std::string line =
        std::string(def.reader) + ": " + std::string(source) + " " + std::string(why);
    if (!def.fallback.empty()) line += "; " + std::string(def.fallback);
    if (def.error) {
        Log::Error(line);
    } else {
        Log::Warning(line);
    }
}

bool ReadDataText(const std::filesystem::path& file, const DataFileDef& def, std::string& text) {
    std::error_code missing;
    // With the error_code a failed lookup gives false instead of throwing.
    if (!std::filesystem::is_regular_file(file, missing)) {
        if (!def.optional) LogDataFailure(def, file.string(), "cannot be read");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    // An empty file sets the fail bit on `all`, not on `in`, so it counts as read and gives empty
    // text.
    if (!in) {
        LogDataFailure(def, file.string(), "cannot be read");
        return false;
    }
    text = std::move(all).str();
    return true;
}

}  // namespace platform
