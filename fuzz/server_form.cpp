// A request body as the server decodes it, and the user name and device token in it.
#include "fuzz/fuzz_support.h"
#include "server/form.h"
#include "server/names.h"

namespace {

size_t Characters(std::string_view utf8) {
    size_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    if (const std::optional<server::Form> form = server::ParseForm(text)) {
        for (const auto& [name, value] : *form) {
            if (!server::IsValidUtf8(name) || !server::IsValidUtf8(value))
                fuzz::Fail("a decoded field is not UTF-8");
            if (server::FindField(*form, name) == std::nullopt) fuzz::Fail("a field is not found");
        }
    }
    server::IsFormContentType(text);
    server::CheckToken(text);
    if (const std::optional<server::CheckedName> checked = server::CheckName(text)) {
        const size_t length = Characters(checked->name);
        if (!server::IsValidUtf8(checked->name) || length < 1 || length > 24)
            fuzz::Fail("an accepted name is not 1 to 24 characters of UTF-8");
        // A stored name is checked again when it comes back; it must pass unchanged.
        const std::optional<server::CheckedName> again = server::CheckName(checked->name);
        if (!again || again->name != checked->name || again->key != checked->key)
            fuzz::Fail("an accepted name does not pass again as itself");
    }
    for (size_t i = 0; i + 4 <= size; i += 4) {
        char32_t c = 0;
        for (size_t b = 0; b < 4; ++b) c = c << 8 | data[i + b];
        server::FoldCase(c);
    }
    return 0;
}
