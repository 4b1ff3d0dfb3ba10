#include "run/run_templates.h"

#include "platform/ui/rect_transform.h"
#include "run/game_play.h"
#include "ui/screens.h"

void RegisterRunTemplates(platform::World& world) {
    world.RegisterTemplate(Screens::gamePlay, [](platform::World& w) -> platform::GameObject& {
        platform::GameObject& screen = w.CreateObject(Screens::gamePlay);
        auto& rect = screen.AddComponent<platform::RectTransform>();
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
        rect.sizeDelta = {0, 0};
        screen.AddComponent<GamePlay>();
        screen.SetActive(false);
        return screen;
    });
}
