#pragma once

#include "platform/scene/component.h"

/// Keeps the player's name inside its label's width: long names get a smaller font. The bound
/// is the widest letter of the face times the number of letters, so no name in Latin or
/// Vietnamese letters spills over, whatever they are.
class NameFit : public platform::Component {
public:
    /// The font size of a short name, in reference units.
    float fontSize = 52;
    /// Width of the widest letter, in ems: "W" of the bold face is 1.1, and the font is rounded
    /// to whole pixels and outlined.
    float widestLetter = 1.15f;

protected:
    void OnLateUpdate() override;
};
