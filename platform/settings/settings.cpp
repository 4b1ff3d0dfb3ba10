/*
 * Keeps settings as one flat map from dotted key to JSON value and converts a value to the asked
 * type only when it is read. Files, command-line arguments and direct sets all write into that
 * map, so whichever is applied last wins for a key, and the order of the calls is the layering. A
 * getter that finds no entry returns the fallback silently; one that finds a value it cannot
 * convert also logs a warning. The const getters may record that warning, so even reads change
 * shared state.
 */
#include "platform/settings/settings.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

#include "platform/json/data_file.h"
#include "platform/json/json_text.h"
#include "platform/log/log.h"

namespace platform {
namespace {

using Json = nlohmann::json;

// Recurses with the dotted path so far, so {"a":{"b":1}} yields "a.b" = 1. Arrays and empty
// objects are stored whole as leaves. If "a.b" also appears literally beside "a", the later one
// visited overwrites the earlier.
void Flatten(const std::string& prefix, const Json& value, std::map<std::string, Json>& out) {
    if (value.is_object() && !value.empty()) {
        for (const auto& [key, item] : value.items())
            Flatten(prefix.empty() ? key : prefix + "." + key, item, out);
    } else {
        out[prefix] = value;
    }
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Succeeds only if the whole trimmed text is consumed, so "60s" fails although `out` may already
// hold 60; read `out` only after true. The plus sign is removed by hand because from_chars rejects
// it.
bool ParseInt(std::string_view text, int64_t& out) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ParseDouble(std::string_view text, double& out) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars also accepts "inf" and "nan", hence the finite check.
    return error == std::errc() && end == text.data() + text.size() && !text.empty() &&
           std::isfinite(out);
}

bool IntegralDouble(double value, int64_t& out) {
    // 2^63 is exactly representable; values in [-2^63, 2^63) convert without overflow.
    if (!std::isfinite(value) || value != std::floor(value) || value < -9223372036854775808.0 ||
        value >= 9223372036854775808.0)
        return false;
    out = static_cast<int64_t>(value);
    return true;
}

}  // namespace

bool Settings::MergeFile(const std::filesystem::path& file, bool required) {
    const std::optional<Json> parsed =
        ReadJsonObject<Json>(file, {.reader = "Settings",
                                    .fallback = "kept the earlier settings",
                                    .error = true,
                                    .optional = !required,
                                    .comments = true});
    // Nothing has been written to m_Values yet, so a failed read leaves the earlier layers whole.
    if (!parsed) return false;
    std::map<std::string, Json> flat;
    Flatten("", *parsed, flat);
    flat.erase("");  // an empty top-level object flattens to one empty key
    // Overrides key by key: keys that the file does not mention keep their earlier values.
    for (auto& [key, value] : flat) m_Values[key] = std::move(value);
    return true;
}

bool Settings::SetFromArgument(std::string_view keyEqualsValue) {
    // Splits at the first '=', so "url=a=b" gives key "url" and text "a=b".
    const auto equals = keyEqualsValue.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        Log::Error("Settings: expected --set KEY=VALUE, got \"" + std::string(keyEqualsValue) +
                   "\"");
        return false;
    }
    const std::string key(keyEqualsValue.substr(0, equals));
    const std::string text(keyEqualsValue.substr(equals + 1));
    // Text that is not JSON (or nests absurdly deep) is taken as it is, as a string.
    std::optional<Json> value = json::ParseText<Json>(text);
    Set(key, value ? std::move(*value) : Json(text));
    return true;
}

void Settings::Set(const std::string& key, Json value) {
    if (value.is_object() && !value.empty()) {
        std::map<std::string, Json> flat;
        Flatten(key, value, flat);
        for (auto& [flatKey, item] : flat) m_Values[flatKey] = std::move(item);
    } else {
        m_Values[key] = std::move(value);
    }
    // Lets a new value of the wrong type under this key be logged again.
    m_Warned.erase(key);
}

// A stored JSON null counts as present here, while GetValue returns null for both that and a
// missing key.
bool Settings::Has(const std::string& key) const {
    return m_Values.count(key) != 0;
}

Json Settings::GetValue(const std::string& key) const {
    const auto found = m_Values.find(key);
    return found == m_Values.end() ? Json() : found->second;
}

std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
    const auto found = m_Values.find(key);
    if (found == m_Values.end()) return fallback;
    const Json& value = found->second;
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    WarnWrongType(key, "a string");
    return fallback;
}

int64_t Settings::GetInt(const std::string& key, int64_t fallback) const {
    const auto found = m_Values.find(key);
    if (found == m_Values.end()) return fallback;
    const Json& value = found->second;
    int64_t result = 0;
    double number = 0;
    // Must come before the integer test, which is also true for unsigned numbers. A value above
    // the int64_t maximum falls through to the warning instead of wrapping.
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return static_cast<int64_t>(value.get<uint64_t>());
    } else if (value.is_number_integer()) {
        return value.get<int64_t>();
    } else if (value.is_number_float()) {
        if (IntegralDouble(value.get<double>(), result)) return result;
    } else if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // Tried before the double route, which would round integers beyond 2^53; that second route
        // admits "60.0" and "6e1".
        if (ParseInt(text, result)) return result;
        if (ParseDouble(text, number) && IntegralDouble(number, result)) return result;
    }
    WarnWrongType(key, "an integer");
    return fallback;
}

double Settings::GetDouble(const std::string& key, double fallback) const {
    const auto found = m_Values.find(key);
    if (found == m_Values.end()) return fallback;
    const Json& value = found->second;
    double result = 0;
    if (value.is_number()) return value.get<double>();
    if (value.is_string() && ParseDouble(value.get_ref<const std::string&>(), result))
        return result;
    WarnWrongType(key, "a number");
    return fallback;
}

bool Settings::GetBool(const std::string& key, bool fallback) const {
    const auto found = m_Values.find(key);
    if (found == m_Values.end()) return fallback;
    const Json& value = found->second;
    if (value.is_boolean()) return value.get<bool>();
    // Floats do not pass, so 1.0 warns and gives the fallback, as does the integer 2.
    if (value.is_number_integer()) {
        if (value.get<int64_t>() == 1) return true;
        if (value.get<int64_t>() == 0) return false;
    } else if (value.is_string()) {
        const std::string_view text = Trimmed(value.get_ref<const std::string&>());
        if (text == "true" || text == "1") return true;
        if (text == "false" || text == "0") return false;
    }
    WarnWrongType(key, "a boolean");
    return fallback;
}

void Settings::WarnWrongType(const std::string& key, const char* wanted) const {
    // Keyed by setting alone, so a key read every frame logs once, even when different getters
    // reject it.
    if (!m_Warned.insert(key).second) return;
    Log::Warning("Settings: \"" + key + "\" is " + json::Shown(GetValue(key)) + ", not " + wanted +
                 "; using the default");
}

}  // namespace platform
