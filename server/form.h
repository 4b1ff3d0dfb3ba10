#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

/// The fields of a form body in the order sent: (name, value), both decoded.
using Form = std::vector<std::pair<std::string, std::string>>;

/// Decodes an application/x-www-form-urlencoded body: fields split on '&', name from value on
/// the first '=', '+' as a space, %XX escapes. A bad escape, or a name or value that is not valid
/// UTF-8 once decoded, refuses the whole body. An empty body is a form without fields.
std::optional<Form> ParseForm(std::string_view body);

/// The value of the first field called `name`, if any. The first one counts, so that a field
/// appended behind the game's own (by a proxy or a forger) cannot replace it.
std::optional<std::string_view> FindField(const Form& form, std::string_view name);

/// Whether a Content-Type header names a form: "application/x-www-form-urlencoded" in any case,
/// parameters such as "; charset=utf-8" allowed.
bool IsFormContentType(std::string_view contentType);

}  // namespace server
