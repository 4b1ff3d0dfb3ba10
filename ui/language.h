#pragma once

#include <string>
#include <utility>

/// A label's text in both of the game's languages.
class Language {
public:
    /// The display languages, stored in the profile as their numbers.
    enum class Country { England = 0, Vietnam = 1 };

    Language() = default;
    /// Note the order: Vietnamese first.
    Language(std::string vietNam, std::string english)
        : english(std::move(english)), vietnamese(std::move(vietNam)) {}

    /// The English text for England, the Vietnamese one for any other value.
    const std::string& GetLanguage(Country country) const {
        return country == Country::England ? english : vietnamese;
    }

    std::string english;
    std::string vietnamese;
};
