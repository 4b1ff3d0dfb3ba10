#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/api.h"
#include "server/store.h"
#include "server/web_texts.h"

namespace server {

/// Names and other text as HTML text: & < > " and ' escaped, so a name is never markup.
std::string EscapeHtml(std::string_view text);

/// A distance as the board shows it: "845 m", "12,345 m" (the digits grouped by `thousands`).
std::string FormatDistance(int64_t metres, char thousands);

/// The leaderboard on the web: the page, and its stylesheet, script and art, all held in memory.
/// The page links each of its files under an address that names the file's version, so a browser
/// keeps a file until the server brings another. Safe to use from every thread at once.
class WebPage {
public:
    WebPage();

    /// The page for these entries (best first), in `language`.
    ApiReply Page(const std::vector<LeaderEntry>& entries, PageLanguage language) const;

    /// One of the page's own files, or nullptr when `path` is none of them.
    struct File {
        std::string path;         ///< "/board.css", "/art/penguin_0.svg", ...
        std::string contentType;  ///< with its charset when it is text
        std::string body;
        std::string version;  ///< of the body; the page asks for path?v=version
    };
    const File* Find(std::string_view path) const;

    /// The file's reply to a request for `target` (its path and query).
    ApiReply Serve(const File& file, std::string_view target) const;

    /// The address under which the page links `path`.
    std::string Link(std::string_view path) const;

private:
    std::vector<File> m_Files;
};

}  // namespace server
