#pragma once

/// Names of the screens of the screen manager; a screen is found by its object's name.
struct Screens {
    static constexpr const char* splash = "Splash";
    static constexpr const char* main = "Main";
    static constexpr const char* shop = "Shop";
    static constexpr const char* quest = "Quest";
    static constexpr const char* rank = "Rank";
    static constexpr const char* bag = "Bag";
    static constexpr const char* gamePlay = "GamePlay";
    static constexpr const char* topBar = "TopBar";
    static constexpr const char* dialogue_Manager = "DialogueManager";
};
