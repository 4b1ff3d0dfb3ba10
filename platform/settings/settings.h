#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "platform/settings/setting_key.h"

namespace platform {

/// The game's settings: flat keys such as "server.base_url" with JSON values, layered as
/// assets/data/settings.json, then the data folder's settings file, then `--set key=value`
/// (each later layer overrides the earlier ones). Build it at start-up; then read it on the main
/// thread (not thread safe).
class Settings {
public:
    /// Merges a JSON object file over the current values (flat keys like "server.base_url"; a
    /// nested object {"server": {"base_url": ...}} is flattened to the same keys). Missing file:
    /// returns false silently when !required, logs when required; malformed file or non-object:
    /// logs one line naming the file, keeps the earlier values, returns false.
    bool MergeFile(const std::filesystem::path& file, bool required);
    /// "key=value": value parsed as JSON when it is valid JSON (numbers, true/false), else taken
    /// as a string. False + log on malformed input (no '=' or empty key).
    bool SetFromArgument(std::string_view keyEqualsValue);
    /// Sets one value (a nested object is flattened under `key`).
    void Set(const std::string& key, nlohmann::json value);
    /// True when `key` has a value.
    bool Has(const std::string& key) const;
    /// A string value; numbers and booleans give their JSON text ("60", "true"), since
    /// `--set id=123` stores a number. Other types or a missing key: `fallback`.
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    /// An integer (also an integral float, or a string holding one, e.g. "60"); else `fallback`.
    int64_t GetInt(const std::string& key, int64_t fallback = 0) const;
    /// A number (also a string holding one, e.g. "0.5"); else `fallback`.
    double GetDouble(const std::string& key, double fallback = 0) const;
    /// A boolean (also "true"/"false"/"1"/"0" as strings, and the numbers 1 and 0); else
    /// `fallback`.
    bool GetBool(const std::string& key, bool fallback = false) const;
    /// The value of a declared key, or its default.
    std::string Get(const SettingKey<const char*>& key) const {
        return GetString(key.key, key.fallback);
    }
    /// The value of a declared key, or its default.
    double Get(const SettingKey<double>& key) const { return GetDouble(key.key, key.fallback); }
    /// The value of a declared key, or its default.
    int64_t Get(const SettingKey<int64_t>& key) const { return GetInt(key.key, key.fallback); }
    /// The value of a declared key, or its default.
    bool Get(const SettingKey<bool>& key) const { return GetBool(key.key, key.fallback); }
    /// The raw value, or null when missing.
    nlohmann::json GetValue(const std::string& key) const;
    /// Every key and value, sorted by key (for logging and `--help`).
    const std::map<std::string, nlohmann::json>& Values() const { return m_Values; }

private:
    /// Logs once per key that its value has the wrong type for a getter.
    void WarnWrongType(const std::string& key, const char* wanted) const;

    std::map<std::string, nlohmann::json> m_Values;
    mutable std::set<std::string> m_Warned;
};

}  // namespace platform
