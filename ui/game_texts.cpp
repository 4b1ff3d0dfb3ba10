/*
 * Reads a world's texts from JSON into a map, then answers lookups by id. The language is asked
 * for on each Text call, so a switch needs no reload, but strings already handed out stay as they
 * were.
 */
#include "ui/game_texts.h"

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/json/data_file.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "ui/uis_manager.h"

GameTexts::GameTexts(platform::World& world)
    : GameTexts(Load(world.Services().assets / "data" / "texts.json")) {}

GameTexts& GameTexts::Of(platform::World& world) {
    return world.Service<GameTexts>();
}

GameTexts GameTexts::Load(const std::filesystem::path& file) {
    GameTexts texts;
    const std::optional<nlohmann::json> root = platform::ReadJsonObject<nlohmann::json>(
        file, {.reader = "Texts", .fallback = "every label shows its id", .error = true});
    if (!root) return texts;
    for (const auto& [id, pair] : root->items()) {
        // An entry lacking either string is dropped whole, so its label shows the id in both
        // languages.
        if (!pair.is_object() || !pair.value("en", nlohmann::json()).is_string() ||
            !pair.value("vi", nlohmann::json()).is_string()) {
            platform::Log::Warning("Text " + id + " needs an \"en\" and a \"vi\" string");
            continue;
        }
        texts.m_Texts[id] = Language(pair["vi"].get<std::string>(), pair["en"].get<std::string>());
    }
    return texts;
}

Language GameTexts::Get(const std::string& id) const {
    if (auto it = m_Texts.find(id); it != m_Texts.end()) return it->second;
    // Loading fills m_Texts and lookups only read it; m_Reported changes inside const calls, so it
    // needs the lock.
    std::lock_guard<std::mutex> guard(*m_ReportedLock);
    if (m_Reported.insert(id).second) platform::Log::Warning("No text for " + id);
    return Language(id, id);
}

std::string GameTexts::Text(const std::string& id) const {
    return Get(id).GetLanguage(UIsManager::GetLanguage());
}
