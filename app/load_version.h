#pragma once

#include "platform/scene/component.h"
#include "platform/ui/text_label.h"

/// Shows the application's version on a label.
class LoadVersion : public platform::Component {
public:
    /// The label to fill; set in the scene.
    platform::TextLabel* txtInfo = nullptr;

protected:
    void OnFirstFrame() override;
};
