#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/json_text.h"

namespace platform {

/// How a reader of a data file tells that the file cannot be used: one log line,
/// "<reader>: <file> <why>; <fallback>".
struct DataFileDef {
    /// Who reads the file, the line's first word ("Waves", "Products").
    std::string_view reader;
    /// What the game does instead ("the built-in waves are used").
    std::string_view fallback;
    /// An error line for files the game cannot do well without; else a warning.
    bool error = false;
    /// A missing file is no failure and logs nothing (an override that may be absent).
    bool optional = false;
    /// The file may hold // and /* */ comments.
    bool comments = false;
};

/// Reads the whole of `file` into `text`; false, with the def's line, when it cannot be read.
bool ReadDataText(const std::filesystem::path& file, const DataFileDef& def, std::string& text);
/// Logs the def's line for `source` (a file name) and `why`.
void LogDataFailure(const DataFileDef& def, std::string_view source, std::string_view why);

/// Parses `text` from `source` as a JSON object, never throwing; empty, with the def's line,
/// when it is not valid JSON (nesting too deep and numbers beyond double range included) or not
/// an object.
template <class Json = nlohmann::ordered_json>
std::optional<Json> ParseJsonObject(std::string_view text, std::string_view source,
                                    const DataFileDef& def) {
    if (json::NestsDeeperThan(text, json::kMaxDepth, def.comments)) {
        LogDataFailure(
            def, source,
            "nests lists and objects deeper than " + std::to_string(json::kMaxDepth) + " levels");
        return std::nullopt;
    }
    std::optional<Json> root = json::ParseText<Json>(text, nullptr, def.comments);
    if (!root) {
        LogDataFailure(def, source, "is not valid JSON");
        return std::nullopt;
    }
    if (!root->is_object()) {
        LogDataFailure(def, source, "is not a JSON object");
        return std::nullopt;
    }
    return root;
}

/// Reads a designer or stored data file as a JSON object: opens, parses and checks it, or logs
/// one line and returns empty so that the caller falls back.
template <class Json = nlohmann::ordered_json>
std::optional<Json> ReadJsonObject(const std::filesystem::path& file, const DataFileDef& def) {
    std::string text;
    if (!ReadDataText(file, def, text)) return std::nullopt;
    return ParseJsonObject<Json>(text, file.string(), def);
}

}  // namespace platform
