#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "hazards/obstacle_data.h"

/// The waves designers write in assets/data/waves.json:
///
///     {"waves": [{"m_List": ["Meteorite_Small", "Ice_Small"], "m_Speed": 2, "m_Total": 12}, ...]}
///
/// Unknown keys (such as "about") are ignored. A missing m_Speed or m_Total takes the data
/// default (5 and 20). A file that cannot be read or holds no usable wave gives the built-in
/// waves with one log line; a bad wave is left out with one log line. Never throws.
namespace wave_data {

/// Tells whether a template of this name exists.
using KnownTemplate = std::function<bool(std::string_view name)>;

/// The waves of `file`, or the built-in ones.
std::vector<ObstacleData> Load(const std::filesystem::path& file);
/// The waves of JSON `text`; `source` names it in log lines.
std::vector<ObstacleData> Parse(std::string_view text, std::string_view source);
/// Leaves out template names that `known` refuses, and waves left with none (one log line
/// each); the built-in waves when no wave is left.
std::vector<ObstacleData> KeepKnownTemplates(std::vector<ObstacleData> waves,
                                             const KnownTemplate& known, std::string_view source);
/// A short, gentle list of waves for when the designers' file is unusable.
std::vector<ObstacleData> BuiltIn();

}  // namespace wave_data
