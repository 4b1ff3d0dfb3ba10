/*
 * Turns a form body into decoded name and value pairs and looks fields up among them. The body is
 * cut at '&' and '=' while still encoded, so an escaped separator stays part of its field. Each
 * piece is then unescaped and checked as UTF-8, and one bad piece ends the parse, so a caller gets
 * all fields or none. Order and duplicates are kept, which the lookup relies on.
 */
#include "server/form.h"

#include "server/names.h"

namespace server {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// UTF-8 is checked only once everything is unescaped, because one character may span several
// escapes: "%C3%A9" is two bytes but a single character.
std::optional<std::string> Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            if (text.size() - i < 3) return std::nullopt;
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    if (!IsValidUtf8(out)) return std::nullopt;
    return out;
}

bool IsHttpBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::optional<Form> ParseForm(std::string_view body) {
    Form form;
    while (!body.empty()) {
        const std::size_t amp = body.find('&');
        const std::string_view field = body.substr(0, amp);
        // The last field is handled apart: npos + 1 wraps to 0, so substr() would return the whole
        // body again and the loop would never end.
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (field.empty()) continue;  // "a=1&&b=2": nothing between the separators
        const std::size_t eq = field.find('=');
        auto name = Decode(field.substr(0, eq));
        // A field without '=' is all name and gets an empty value.
        auto value =
            Decode(eq == std::string_view::npos ? std::string_view() : field.substr(eq + 1));
        if (!name || !value) return std::nullopt;
        form.emplace_back(std::move(*name), std::move(*value));
    }
    return form;
}

// The view points into `form`, so it must not outlive it.
std::optional<std::string_view> FindField(const Form& form, std::string_view name) {
    for (const auto& [fieldName, value] : form) {
        if (fieldName == name) return std::string_view(value);
    }
    return std::nullopt;
}

bool IsFormContentType(std::string_view contentType) {
    static constexpr std::string_view kForm = "application/x-www-form-urlencoded";
    std::string_view type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && IsHttpBlank(type.front())) type.remove_prefix(1);
    while (!type.empty() && IsHttpBlank(type.back())) type.remove_suffix(1);
    if (type.size() != kForm.size()) return false;
    for (std::size_t i = 0; i < type.size(); ++i) {
        const char c = type[i] >= 'A' && type[i] <= 'Z' ? static_cast<char>(type[i] + 32) : type[i];
        if (c != kForm[i]) return false;
    }
    return true;
}

}  // namespace server
