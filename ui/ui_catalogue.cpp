/*
 * Collects the names of screens and dialogues for one world, dropping repeats as they are added
 * and ordering the screens by layer only when they are asked for.
 */
#include "ui/ui_catalogue.h"

#include <algorithm>
#include <memory>

#include "platform/scene/world.h"

UiCatalogue& UiCatalogue::Of(platform::World& world) {
    return world.Service<UiCatalogue>();
}

void UiCatalogue::AddScreen(std::string name, Layer layer) {
    // A name already present keeps its first layer, even if it is added again with another.
    const bool known = std::any_of(m_Screens.begin(), m_Screens.end(),
                                   [&](const Entry& e) { return e.name == name; });
    if (!known) m_Screens.push_back({std::move(name), layer});
}

void UiCatalogue::AddDialogue(std::string name) {
    if (std::find(m_Dialogues.begin(), m_Dialogues.end(), name) == m_Dialogues.end()) {
        m_Dialogues.push_back(std::move(name));
    }
}

std::vector<std::string> UiCatalogue::Screens() const {
    // Sorting a copy leaves registration order intact; a bar, then pages A and B, come out as A,
    // B, bar.
    std::vector<Entry> ordered = m_Screens;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Entry& a, const Entry& b) { return a.layer < b.layer; });
    std::vector<std::string> names;
    for (const Entry& e : ordered) names.push_back(e.name);
    return names;
}
