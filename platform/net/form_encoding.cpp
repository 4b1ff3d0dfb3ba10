/*
 * Builds form text by encoding each name and value separately before joining them, so that a "&"
 * or "=" inside the data cannot be taken for a separator.
 */
#include "platform/net/form_encoding.h"

namespace platform {

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string UrlEncode(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else {
            // The upper four bits give the first digit: a space, 0x20, becomes %20.
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 0x0F];
        }
    }
    return out;
}

std::string EncodeForm(const std::vector<HttpField>& fields) {
    std::string body;
    for (const HttpField& field : fields) {
        // Each pair adds at least "=", so the body is empty only before the first one.
        if (!body.empty()) body += '&';
        body += UrlEncode(field.name);
        body += '=';
        body += UrlEncode(field.value);
    }
    return body;
}

}  // namespace platform
