/*
 * Gathers the names under which dialogues are registered and found. A dialogue built by the shared
 * shell also takes its title from the text id "dialog." plus this name, so changing a value means
 * changing the matching key in the texts file.
 */
#pragma once

/// Names of the dialogues; a dialogue is found by its root object's name.
struct DialogueString {
    static constexpr const char* warningBuyDlg = "DialogueWarningBuy";
    static constexpr const char* buyDlg = "DialogueBuy";
    static constexpr const char* quitDlg = "DialogueQuit";
    static constexpr const char* gameOverDlg = "DialogueGameOver";
    static constexpr const char* itemDetailDlg = "DialogueItemDetail";
    static constexpr const char* settingDlg = "DialogueSetting";
    static constexpr const char* treasureDlg = "DialogueTreasure";
    static constexpr const char* warningTreasureDlg = "DialogueWarningTreasure";
    static constexpr const char* pauseGame = "DialoguePause";
    static constexpr const char* continuePlay = "DialogueContinuePlay";
    static constexpr const char* luckyChestGame = "DialogueLuckyChest";
    // Starts with "Dialog", not "Dialogue" as the values above do.
    static constexpr const char* warning = "DialogWarning";
    static constexpr const char* createusername = "DialogueCreateUsername";
};
