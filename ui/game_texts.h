#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "ui/language.h"

namespace platform {
class World;
}

/// The game's own texts in both languages, read from the designer's texts file. Each world has
/// its own (GameTexts::Of), so a test or a second world never shares what the first reported.
class GameTexts {
public:
    GameTexts() = default;
    /// The texts of `world`'s assets folder (data/texts.json).
    explicit GameTexts(platform::World& world);
    /// The world's texts, read on first use.
    static GameTexts& Of(platform::World& world);
    /// Reads `file` ({"id": {"en": "...", "vi": "..."}}); a missing or broken file logs one line
    /// and leaves the table empty, so every label shows its id instead.
    static GameTexts Load(const std::filesystem::path& file);
    /// The pair for `id`; an unknown id logs once and gives the id in both languages.
    Language Get(const std::string& id) const;
    /// The text for `id` in the language the player chose.
    std::string Text(const std::string& id) const;
    /// Number of texts read.
    size_t Size() const { return m_Texts.size(); }

private:
    std::map<std::string, Language, std::less<>> m_Texts;
    // The ids already reported missing, once each per set of texts; labels may ask from any
    // thread that formats text.
    mutable std::set<std::string, std::less<>> m_Reported;
    std::unique_ptr<std::mutex> m_ReportedLock = std::make_unique<std::mutex>();
};
