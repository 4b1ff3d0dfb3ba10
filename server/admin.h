#pragma once

#include <string>

#include "server/options.h"
#include "server/store.h"

namespace server {

/// Exit codes of a moderator's command.
inline constexpr int kAdminDone = 0;
inline constexpr int kAdminRefused = 1;  ///< no such player, or the new name is refused
inline constexpr int kAdminFailed = 2;   ///< bad usage, or the store failed

/// What a moderator's command did: its exit code and the one line that says so.
struct AdminReport {
    int exitCode = kAdminDone;
    std::string line;  ///< for stdout when done, for stderr otherwise
};

/// Renames or removes a player in `store`. Never throws: a failing store is a report too.
AdminReport RunAdmin(Store& store, const AdminCommand& command);

/// `text` in double quotes for a log line: quotes, backslashes and control bytes escaped, and
/// every byte past ASCII too when the text is not UTF-8, so a line stays one readable line.
std::string QuoteForLog(std::string_view text);

}  // namespace server
