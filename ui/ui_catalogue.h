#pragma once

#include <string>
#include <vector>

namespace platform {
class World;
}  // namespace platform

/// The screens and dialogues of the game, as each folder registers its own with its templates:
/// the screen manager clones the screens in layer order, the dialogue manager the dialogues.
/// A new part of the game adds its screen or dialogue here from its own folder and edits no
/// list elsewhere. Owned by its world.
class UiCatalogue final {
public:
    /// Where a screen sits among the others; within a layer, registration order.
    enum class Layer { Page = 0, Bar = 1, Dialogues = 2 };

    /// The catalogue of `world`, added now if it has none; call it while registering templates.
    static UiCatalogue& Of(platform::World& world);

    /// Adds the screen whose template is `name`; a name added twice is kept once.
    void AddScreen(std::string name, Layer layer = Layer::Page);
    /// Adds the dialogue whose template is `name`; a name added twice is kept once.
    void AddDialogue(std::string name);
    /// The screens, pages first, then the bars, then the dialogue layer.
    std::vector<std::string> Screens() const;
    /// The dialogues, in registration order.
    const std::vector<std::string>& Dialogues() const { return m_Dialogues; }

private:
    struct Entry {
        std::string name;
        Layer layer;
    };
    std::vector<Entry> m_Screens;
    std::vector<std::string> m_Dialogues;
};
