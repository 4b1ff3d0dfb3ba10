#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/net/http_types.h"

namespace platform {

/// Percent-encodes UTF-8 text byte by byte: letters, digits and "-._~" stay, everything else
/// (a space too) becomes %XX in capitals, so that any form decoder reads it back unchanged.
std::string UrlEncode(std::string_view text);

/// The body of an application/x-www-form-urlencoded form: "name=value" pairs joined by "&", in
/// the order given, names and values encoded by UrlEncode.
std::string EncodeForm(const std::vector<HttpField>& fields);

}  // namespace platform
