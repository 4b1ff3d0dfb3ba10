/*
 * Turns JSON text into the list of waves, replacing it with the built-in ones when nothing usable
 * is left. Load reads the file and hands its text to Parse, which checks the entries one by one,
 * so a bad entry costs only itself. KeepKnownTemplates is a separate pass over a finished list,
 * because it needs a caller's test of which template names exist.
 */
#include "hazards/wave_data.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "platform/json/data_file.h"
#include "platform/log/log.h"

namespace wave_data {

namespace {

using Json = nlohmann::json;

std::string WaveName(size_t index) {
    return "wave " + std::to_string(index + 1);
}

// Why the wave cannot be played, or empty when it can.
std::optional<std::string> ReadWave(const Json& entry, ObstacleData& wave) {
    if (!entry.is_object()) return "it is not an object";
    const auto list = entry.find("m_List");
    if (list == entry.end() || !list->is_array()) return "m_List is not a list of template names";
    for (const Json& name : *list) {
        // The type test has to come first, since get_ref throws on a value that is not a string.
        if (!name.is_string() || name.get_ref<const std::string&>().empty())
            return "m_List holds something other than a template name";
        // A later bad name still fails the wave, so `wave` can be left half filled; Parse then
        // drops it whole.
        wave.m_List.push_back(name.get<std::string>());
    }
    if (wave.m_List.empty()) return "m_List is empty";
    // Without this key the wave keeps the default of 5 from ObstacleData. The largest value
    // accepted is 1000.
    if (const auto speed = entry.find("m_Speed"); speed != entry.end()) {
        // The speed divides every fall and sets every gap: it has to be a real, positive one.
        if (!speed->is_number() || !std::isfinite(speed->get<double>()) ||
            speed->get<double>() <= 0 || speed->get<double>() > 1000) {
            return "m_Speed must be a number above 0";
        }
        wave.m_Speed = speed->get<float>();
    }
    if (const auto total = entry.find("m_Total"); total != entry.end()) {
        // A float with no fraction counts as whole: 12.0 passes, 12.5 does not.
        const bool whole = total->is_number_integer() ||
                           (total->is_number_float() && std::isfinite(total->get<double>()) &&
                            std::floor(total->get<double>()) == total->get<double>());
        // The range is tested before the cast below, because converting a double that does not fit
        // int32_t is undefined. Zero and negative totals pass here and are dealt with in Parse.
        if (!whole || total->get<double>() > std::numeric_limits<int32_t>::max() ||
            total->get<double>() < std::numeric_limits<int32_t>::min()) {
            return "m_Total must be a whole number";
        }
        wave.m_Total = static_cast<int32_t>(total->get<double>());
    }
    return std::nullopt;
}

constexpr platform::DataFileDef kWavesFile{.reader = "Waves",
                                           .fallback = "the built-in waves are used"};

std::vector<ObstacleData> Fallback(std::string_view source, std::string_view why) {
    platform::LogDataFailure(kWavesFile, source, why);
    return BuiltIn();
}

}  // namespace

std::vector<ObstacleData> Load(const std::filesystem::path& file) {
    std::string text;
    if (!platform::ReadDataText(file, kWavesFile, text)) return BuiltIn();
    return Parse(text, file.string());
}

std::vector<ObstacleData> Parse(std::string_view text, std::string_view source) {
    const std::optional<Json> parsed = platform::ParseJsonObject<Json>(text, source, kWavesFile);
    if (!parsed) return BuiltIn();
    const Json& root = *parsed;
    const auto list = root.find("waves");
    if (list == root.end() || !list->is_array()) return Fallback(source, "has no \"waves\" list");
    std::vector<ObstacleData> waves;
    for (size_t i = 0; i < list->size(); ++i) {
        ObstacleData wave;
        if (const auto why = ReadWave((*list)[i], wave)) {
            platform::Log::Warning("Waves: " + WaveName(i) + " of " + std::string(source) +
                                   " left out: " + *why);
            continue;
        }
        // Such a wave only draws a warning and stays in the list, so its total reaches the caller
        // unchanged.
        if (wave.m_Total <= 0) {
            platform::Log::Warning("Waves: " + WaveName(i) + " of " + std::string(source) +
                                   " releases no obstacle; no wave after it is played");
        }
        waves.push_back(std::move(wave));
    }
    // Reached both when the "waves" array is empty and when every entry in it was refused.
    if (waves.empty()) return Fallback(source, "holds no usable wave");
    return waves;
}

std::vector<ObstacleData> KeepKnownTemplates(std::vector<ObstacleData> waves,
                                             const KnownTemplate& known, std::string_view source) {
    // Takes its list by value, so it can erase names and move waves out freely. A wave loses just
    // its unknown names and goes only when no name remains.
    const auto keep = [&](std::vector<ObstacleData> list, std::string_view from) {
        std::vector<ObstacleData> kept;
        for (size_t i = 0; i < list.size(); ++i) {
            ObstacleData& wave = list[i];
            std::erase_if(wave.m_List, [&](const std::string& name) {
                if (known(name)) return false;
                platform::Log::Warning("Waves: " + WaveName(i) + " of " + std::string(from) +
                                       " names no template \"" + name + "\"; it is left out");
                return true;
            });
            if (wave.m_List.empty()) {
                platform::Log::Warning("Waves: " + WaveName(i) + " of " + std::string(from) +
                                       " left out: none of its templates exists");
                continue;
            }
            kept.push_back(std::move(wave));
        }
        return kept;
    };
    // With no test to ask, the list goes back unfiltered.
    if (!known) return waves;
    std::vector<ObstacleData> kept = keep(std::move(waves), source);
    if (!kept.empty()) return kept;
    platform::Log::Warning("Waves: " + std::string(source) +
                           " holds no playable wave; the built-in waves are used");
    // The built-in waves go through the same filter, so the result is empty if none of their
    // templates is known either; callers must allow for that.
    return keep(BuiltIn(), "the built-in waves");
}

std::vector<ObstacleData> BuiltIn() {
    // Three gentle waves of small and normal rocks and ice; the fourth entry is never played.
    const std::vector<std::string> calm = {"Meteorite_Small", "Ice_Small"};
    const std::vector<std::string> mixed = {"Meteorite_Small", "Meteorite_Normal", "Ice_Small",
                                            "Ice_Normal"};
    const std::vector<std::string> busy = {"Meteorite_Small", "Meteorite_Normal", "Ice_Normal",
                                           "Planet_Normal", "BlackHole_Normal"};
    // A smaller speed value means a faster fall: at 5 / w, 2.0 gives 2.5 units per second and 1.6
    // gives 3.125.
    return {
        ObstacleData{calm, 2.0f, 12},
        ObstacleData{mixed, 1.6f, 15},
        ObstacleData{busy, 1.3f, 18},
        ObstacleData{busy, 1.3f, 18},
    };
}

}  // namespace wave_data
