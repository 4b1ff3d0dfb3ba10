#pragma once

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

/// The strip at the top of the menus with the wallet. For now it only keeps the wallet written:
/// its labels and counting come with the menus.
class TopBar : public platform::Component {
public:
    /// The live top bar, or null.
    static TopBar* Instance();
    /// Brings the wallet display up to date, then writes the profile.
    void UpdateInformation();

private:
    static platform::Ref<TopBar> m_Instance;
};
