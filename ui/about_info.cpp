#include "ui/about_info.h"

#include "platform/scene/game_object.h"
#include "ui/uis_manager.h"

void AboutInfo::OnEnable() {
    // English for England, Vietnamese for any other stored value, as every label reads it.
    currentInfo = UIsManager::GetLanguage() == Language::Country::England ? 0 : 1;
    if (currentInfo < static_cast<int>(contents.size()) && contents[currentInfo]) {
        contents[currentInfo]->SetActive(true);
    }
}

void AboutInfo::Back() {
    if (currentInfo < static_cast<int>(contents.size()) && contents[currentInfo]) {
        contents[currentInfo]->SetActive(false);
    }
    Object().SetActive(false);
}
