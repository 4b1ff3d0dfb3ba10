/*
 * Builds the leaderboard's HTML and answers requests for the stylesheet, script and art it links.
 * The constructor fills m_Files once from web_assets::kFiles, with a version hashed from each
 * body, and the const methods only read that list. Page takes its addresses from Link, which adds
 * the version; a caller gets a file with Find and hands it to Serve, which compares the version
 * asked for with the one held to decide how long the reply may be cached.
 */
#include "server/web_page.h"

#include <cstdio>
#include <initializer_list>
#include <utility>

#include "server/web_assets.h"

namespace server {
namespace {

// Only the page's own files, and nothing may frame it.
constexpr std::string_view kPolicy =
    "default-src 'none'; style-src 'self'; script-src 'self'; img-src 'self'; "
    "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
// The same in the page itself, for a proxy that drops the header; a meta policy cannot say
// who may frame the page.
constexpr std::string_view kMetaPolicy =
    "default-src 'none'; style-src 'self'; script-src 'self'; img-src 'self'; "
    "connect-src 'self'; base-uri 'none'; form-action 'none'";
constexpr std::string_view kForever = "public, max-age=31536000, immutable";

// The pieces may view temporaries such as EscapeHtml's result, which live until the whole call
// expression ends. No piece may view out itself, since appending can move its buffer.
void Add(std::string& out, std::initializer_list<std::string_view> pieces) {
    for (const std::string_view piece : pieces) out += piece;
}

// The 16 hex digits and the closing zero fill text exactly; the first 12 digits, the top 48 bits
// of the hash, are kept. Equal bytes give the same version in every process, so a restart alone
// changes no address.
std::string Version(std::string_view bytes) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(text, 12);
}

std::vector<std::pair<std::string, std::string>> Headers(std::string_view cacheControl) {
    return {{"Content-Security-Policy", std::string(kPolicy)},
            {"X-Content-Type-Options", "nosniff"},
            {"Referrer-Policy", "no-referrer"},
            {"Cache-Control", std::string(cacheControl)}};
}

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// expanded again. The pattern must not be empty: it would match at every position.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

// A single pass, so the & of an entity just written is not escaped again. The bytes of multi-byte
// UTF-8 characters are all above 127 and pass through unchanged.
std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string FormatDistance(int64_t metres, char thousands) {
    const bool negative = metres < 0;
    // Negating after the cast to unsigned also works for the lowest int64_t, whose positive value
    // does not fit the signed type.
    uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(metres) : static_cast<uint64_t>(metres);
    std::string digits;
    int count = 0;
    // Digits come out last first: 12345 gives "543,21", reversed below to "12,345". The body runs
    // before the test, so 0 gives "0 m".
    do {
        if (count > 0 && count % 3 == 0) digits += thousands;
        digits += static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++count;
    } while (magnitude > 0);
    if (negative) digits += '-';
    return std::string(digits.rbegin(), digits.rend()) + " m";
}

WebPage::WebPage() {
    std::string css;
    std::string js;
    for (const web_assets::File& file : web_assets::kFiles) {
        if (file.name == "web_page.css") {
            css = file.bytes;
        } else if (file.name == "web_page.js") {
            js = file.bytes;
        } else {
            m_Files.push_back({"/art/" + std::string(file.name), "image/svg+xml",
                               std::string(file.bytes), Version(file.bytes)});
        }
    }
    // The stylesheet names the art by its versioned addresses, so its own version follows theirs.
    for (const File& art : m_Files) {
        // substr(5) drops "/art/", so {art:penguin_0.svg} becomes /art/penguin_0.svg?v= and its
        // version. This must come before the stylesheet is hashed: otherwise new art would leave
        // the stylesheet's address unchanged, and browsers could keep a copy that names the old
        // art.
        css = ReplaceAll(std::move(css), "{art:" + art.path.substr(5) + "}", Link(art.path));
    }
    m_Files.push_back({"/board.css", "text/css; charset=utf-8", css, Version(css)});
    m_Files.push_back({"/board.js", "application/javascript; charset=utf-8", js, Version(js)});
}

// The match is exact, so path must come without its query. The pointer leads into m_Files, which
// this object owns.
const WebPage::File* WebPage::Find(std::string_view path) const {
    for (const File& file : m_Files) {
        if (file.path == path) return &file;
    }
    return nullptr;
}

std::string WebPage::Link(std::string_view path) const {
    const File* file = Find(path);
    if (!file) {
        std::fprintf(stderr, "starfloe-server: the web page links %.*s, which it does not have\n",
                     static_cast<int>(path.size()), path.data());
        return std::string(path);
    }
    return file->path + "?v=" + file->version;
}

ApiReply WebPage::Serve(const File& file, std::string_view target) const {
    // Kept for a year only under the address of this very version; any other is asked again.
    const std::size_t query = target.find('?');
    // With version abc, only the query v=abc counts as current. No query, an older version or an
    // added parameter still gets the present body, but with no-cache, so a browser checks back
    // before reusing it.
    const bool current =
        query != std::string_view::npos && target.substr(query + 1) == "v=" + file.version;
    ApiReply reply;
    reply.body = file.body;
    reply.contentType = file.contentType;
    reply.headers = Headers(current ? kForever : "no-cache");
    return reply;
}

ApiReply WebPage::Page(const std::vector<LeaderEntry>& entries, PageLanguage language) const {
    const PageTexts& texts = TextsFor(language);
    const std::string penguin = Link("/art/penguin_0.svg");
    std::string html;
    html.reserve(2048 + entries.size() * 120);
    // The language code and the thousands separator go into attributes unescaped, so they must
    // hold no quote or markup. The table and the "empty" paragraph are both written, exactly one
    // of them hidden.
    Add(html,
        {"<!DOCTYPE html>\n<html lang=\"",
         texts.code,
         "\">\n<head>\n<meta charset=\"utf-8\">\n",
         "<meta http-equiv=\"Content-Security-Policy\" content=\"",
         kMetaPolicy,
         "\">\n",
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n",
         "<title>",
         EscapeHtml(texts.game),
         " · ",
         EscapeHtml(texts.title),
         "</title>\n",
         "<link rel=\"icon\" type=\"image/svg+xml\" href=\"",
         penguin,
         "\">\n",
         "<link rel=\"stylesheet\" href=\"",
         Link("/board.css"),
         "\">\n",
         "<script type=\"module\" src=\"",
         Link("/board.js"),
         "\"></script>\n",
         "</head>\n<body>\n<main>\n<header>\n",
         "<img class=\"penguin\" src=\"",
         penguin,
         "\" alt=\"\" width=\"84\" height=\"104\">\n",
         "<div>\n<p class=\"game\">",
         EscapeHtml(texts.game),
         "</p>\n<p class=\"tagline\">",
         EscapeHtml(texts.tagline),
         "</p>\n</div>\n</header>\n",
         "<section class=\"board\">\n<h1>",
         EscapeHtml(texts.title),
         "</h1>\n",
         "<table id=\"board\" data-sep=\"",
         std::string_view(&texts.thousands, 1),
         "\"",
         entries.empty() ? " hidden" : "",
         ">\n<colgroup><col class=\"rank-column\"><col><col class=\"best-column\"></colgroup>\n"
         "<thead><tr><th scope=\"col\">",
         EscapeHtml(texts.rank),
         "</th><th scope=\"col\">",
         EscapeHtml(texts.player),
         "</th><th scope=\"col\">",
         EscapeHtml(texts.best),
         "</th></tr></thead>\n<tbody>\n"});
    // Entries are not sorted here: places follow their order, and equal scores still get
    // successive places.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string place = std::to_string(i + 1);
        Add(html,
            {"<tr", i < 3 ? " class=\"p" + place + "\"" : "", "><td class=\"rank\">", place,
             "</td><td class=\"name\">", EscapeHtml(entries[i].name), "</td><td class=\"best\">",
             FormatDistance(entries[i].score, texts.thousands), "</td></tr>\n"});
    }
    Add(html, {"</tbody>\n</table>\n<p id=\"empty\" class=\"empty\"",
               entries.empty() ? "" : " hidden", ">", EscapeHtml(texts.empty), "</p>\n</section>\n",
               "<p id=\"status\" class=\"status\" data-live=\"", EscapeHtml(texts.live),
               "\" data-offline=\"", EscapeHtml(texts.offline), "\">", EscapeHtml(texts.live),
               "</p>\n</main>\n</body>\n</html>\n"});

    ApiReply reply;
    reply.body = std::move(html);
    reply.contentType = "text/html; charset=utf-8";
    // The board changes with every new best, and the words with the browser's language.
    reply.headers = Headers("no-cache");
    // Without this, a shared cache could hand a Vietnamese reader the copy it stored for an
    // English one.
    reply.headers.emplace_back("Vary", "Accept-Language");
    return reply;
}

}  // namespace server
