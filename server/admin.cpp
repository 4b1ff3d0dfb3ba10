/*
 * Carries out one rename or removal against the store and turns the outcome, a thrown StoreError
 * included, into an exit code and one log line. Names enter that line through QuoteForLog, so a
 * newline or quote inside a name neither splits the line nor ends the quoted part early.
 */
#include "server/admin.h"

#include <cstdio>

#include "server/names.h"

namespace server {

std::string QuoteForLog(std::string_view text) {
    // Judged once for the whole text: a single bad sequence makes every byte from 0x80 up come out
    // escaped.
    const bool utf8 = IsValidUtf8(text);
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative without this cast and pass
        // the test for control bytes.
        const auto byte = static_cast<unsigned char>(c);
        // Escaping the backslash too keeps a typed \x0a distinct from an escaped newline.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f || (byte >= 0x80 && !utf8)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

AdminReport RunAdmin(Store& store, const AdminCommand& command) {
    const std::string prefix = "starfloe-server: admin: ";
    const std::string player = "player " + std::to_string(command.id);
    const bool rename = command.action == AdminCommand::Action::Rename;
    Moderation moderation;
    try {
        moderation = rename ? store.RenamePlayer(command.id, command.newName)
                            : store.RemovePlayer(command.id);
    } catch (const StoreError& error) {
        return {kAdminFailed, prefix + "cannot " + (rename ? "rename " : "remove ") + player +
                                  ": " + error.what()};
    }
    // The refusals quote the name as requested; a completed rename quotes the names the store
    // returned.
    const std::string wanted = QuoteForLog(command.newName);
    switch (moderation.result) {
        case Moderation::Result::Done:
            if (rename) {
                return {kAdminDone, prefix + player + " renamed from " +
                                        QuoteForLog(moderation.oldName) + " to " +
                                        QuoteForLog(moderation.newName)};
            }
            return {kAdminDone, prefix + player + " " + QuoteForLog(moderation.oldName) +
                                    " removed; their device may register again"};
        case Moderation::Result::NoSuchPlayer:
            return {kAdminRefused, prefix + "no " + player + ": nothing changed"};
        case Moderation::Result::NameTaken:
            return {kAdminRefused, prefix + player + " not renamed: another player is called " +
                                       wanted + " (names are unique without case)"};
        case Moderation::Result::NameRefused:
            return {kAdminRefused, prefix + player + " not renamed: " + wanted +
                                       " is not a name (1 to 24 characters, no control "
                                       "characters, not only blanks)"};
    }
    // Reached only when the result matches no case above.
    return {kAdminFailed, prefix + "unknown outcome for " + player};
}

}  // namespace server
