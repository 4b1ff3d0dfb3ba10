#pragma once

#include <string_view>

namespace server {

enum class PageLanguage { English, Vietnamese };

/// The language a browser asks for in its Accept-Language header, q-values honoured (the
/// earlier of two equal ones wins); English when it names neither English nor Vietnamese.
PageLanguage ChoosePageLanguage(std::string_view acceptLanguage);

/// Everything the web board says, in one language. The game's own words where it has them.
struct PageTexts {
    std::string_view code;     ///< the page's lang attribute
    std::string_view game;     ///< the game's name
    std::string_view tagline;  ///< under the name, as on the splash screen
    std::string_view title;    ///< the Rank screen's title
    std::string_view rank;     ///< the places' column
    std::string_view player;   ///< the names' column
    std::string_view best;     ///< the distances' column
    std::string_view empty;    ///< the line in place of a board nobody is on yet
    std::string_view live;     ///< under the board: it refreshes itself
    std::string_view offline;  ///< under the board when a refresh could not reach the server
    char thousands = ',';      ///< groups the digits of a distance
};

const PageTexts& TextsFor(PageLanguage language);

}  // namespace server
