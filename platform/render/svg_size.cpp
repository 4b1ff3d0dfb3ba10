/*
 * Works out an SVG's pixel size by scanning its text, without building an XML tree. SvgFileSize
 * reads the whole file and hands the text to SvgSize, which cuts out the root tag, pulls
 * attributes from it with Attribute and turns width and height into pixels with ParseLength. An
 * attribute that is absent or unusable comes back empty, and the viewBox then fills the gap. No
 * state is kept between calls.
 */
#include "platform/render/svg_size.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {

namespace {

// A number with an optional unit, in CSS pixels; empty for percentages and garbage.
std::optional<float> ParseLength(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    float value = 0;
    // Stops at the first character that is not part of the number, so "12.5mm" leaves "mm" as the
    // unit and "2em" leaves "em", which is refused below.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Written as !(value > 0) so that NaN fails too; a zero or negative length counts as not
    // given.
    if (ec != std::errc() || !(value > 0) || !std::isfinite(value)) return std::nullopt;
    std::string_view unit(end, static_cast<size_t>(text.data() + text.size() - end));
    while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) {
        unit.remove_suffix(1);
    }
    if (unit.empty() || unit == "px") return value;
    if (unit == "pt") return value * 96.0f / 72.0f;
    if (unit == "pc") return value * 16.0f;
    if (unit == "in") return value * 96.0f;
    if (unit == "cm") return value * 96.0f / 2.54f;
    if (unit == "mm") return value * 96.0f / 25.4f;
    return std::nullopt;
}

// The value of attribute `name` in the tag text, or empty.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        // "stroke-width" must not count as "width".
        if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
        size_t i = at + name.size();
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        const char quote = tag[i];
        const size_t close = tag.find(quote, i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        // A view into the caller's text, without the quotes; it must not outlive that text.
        return tag.substr(i + 1, close - i - 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<Vector2> SvgSize(std::string_view doc) {
    size_t start = 0;
    // Skips longer names that merely begin with "<svg", by checking the character after it.
    while ((start = doc.find("<svg", start)) != std::string_view::npos) {
        const size_t next = start + 4;
        if (next < doc.size() && (std::isspace(static_cast<unsigned char>(doc[next])) ||
                                  doc[next] == '>' || doc[next] == '/')) {
            break;
        }
        start = next;
    }
    if (start == std::string_view::npos) return std::nullopt;
    const size_t end = doc.find('>', start);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view tag = doc.substr(start, end - start);

    std::optional<float> width, height, boxW, boxH;
    if (auto w = Attribute(tag, "width")) width = ParseLength(*w);
    if (auto h = Attribute(tag, "height")) height = ParseLength(*h);
    if (auto box = Attribute(tag, "viewBox")) {
        std::string text(*box);
        // The viewBox numbers may be parted by commas or spaces; the stream skips only spaces.
        std::replace(text.begin(), text.end(), ',', ' ');
        std::istringstream in(text);
        float x = 0, y = 0, w = 0, h = 0;
        if (in >> x >> y >> w >> h && w > 0 && h > 0) {
            boxW = w;
            boxH = h;
        }
    }
    if (width && height) return Vector2{*width, *height};
    // One side given: the other follows the viewBox's shape. Width 200 with a 100 x 50 box gives
    // 200 * 50 / 100 = 100 high.
    if (boxW && width) return Vector2{*width, *width * *boxH / *boxW};
    if (boxW && height) return Vector2{*height * *boxW / *boxH, *height};
    if (boxW) return Vector2{*boxW, *boxH};
    return std::nullopt;
}

std::optional<Vector2> SvgFileSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary string lives until SvgSize returns, and the result holds plain numbers, so no
    // view dangles.
    return SvgSize(text.str());
}

}  // namespace platform
