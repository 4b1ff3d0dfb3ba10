#pragma once

#include "platform/scene/component.h"
#include "platform/ui/text_label.h"
#include "ui/language.h"

/// Fills its label with the text of the current language, on every activation and on request.
class ConvertLanguage : public platform::Component {
public:
    /// The label to fill; when not set, the label on the same object is taken on first use.
    platform::TextLabel* contents = nullptr;
    /// The label's text in both languages; set in the scene.
    Language languages;

    /// Shows the text of the current language.
    void UpdateLanguage();

protected:
    void OnEnable() override { UpdateLanguage(); }
};
