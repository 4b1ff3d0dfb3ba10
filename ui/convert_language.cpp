/*
 * Looks its label up once, keeps it, and does nothing when the object has none.
 */
#include "ui/convert_language.h"

#include "platform/scene/game_object.h"
#include "ui/uis_manager.h"

void ConvertLanguage::UpdateLanguage() {
    if (!contents) contents = Object().GetComponent<platform::TextLabel>();
    if (!contents) return;
    contents->SetText(languages.GetLanguage(UIsManager::GetLanguage()));
}
