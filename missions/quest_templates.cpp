/*
 * Builds the quest screen as a tree of UI objects and wires its parts into the Quest and Mission
 * components. RegisterQuestTemplates stores a builder under the screen's name; when that builder
 * runs, BuildQuest makes the sliding page, the two counter labels and one Row for each entry of
 * the mission table. The components keep plain pointers to the objects built here. Everything
 * starts neutral: the screen hidden, the claim buttons disabled and the counters at zero.
 */
#include "missions/quest_templates.h"

#include <string>

#include "missions/mission.h"
#include "missions/mission_table.h"
#include "missions/quest.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "ui/game_texts.h"
#include "ui/screens.h"
#include "ui/ui_catalogue.h"
#include "ui/ui_factory.h"

using platform::Color;
using platform::GameObject;
using platform::TextAlignment;
using platform::Vector2;
using platform::World;
using F = UiFactory;

namespace {

constexpr float kRowsTop = -242;  // under the title and the counter
constexpr float kRowHeight = 166;
constexpr float kRowStep = 174;

// One row: icon, title, reward (or the received stamp over its place) and the claim button.
Mission& Row(World& world, GameObject& panel, const GameTexts& texts, const MissionTable::Row& data,
             int index) {
    // The y is the row's centre, hence the half height: row 0 sits at -242 - 83 = -325 and row 1
    // at -325 - 174 = -499, which leaves 8 units between rows.
    const float y = kRowsTop - kRowHeight / 2 - static_cast<float>(index) * kRowStep;
    GameObject& row = F::Rect(world, &panel, "mission" + std::to_string(index + 1),
                              F::At({0.5f, 1}, {0, y}, {960, kRowHeight}));
    auto& mission = row.AddComponent<Mission>();
    mission.id = data.id;
    mission.type = data.type;
    mission.reward = data.reward;
    mission.sprNotComplete = "quest_row_locked";
    mission.sprReadyToReceive = "quest_row_ready";
    mission.sprReceived = "quest_row_done";
    mission.imgRow = &F::AddImage(row, mission.sprNotComplete);

    // In the ring that the row art draws at its left end.
    GameObject& icon = F::Rect(world, &row, "icon", F::At({0, 0.5f}, {111, 7}, {96, 96}));
    F::AddImage(icon, data.Icon()).preserveAspect = true;
    F::Localized(world, row, "txtTitle", data.title, 40, F::Cream,
                 F::At({0, 0.5f}, {380, 0}, {370, 100}))
        .alignment = TextAlignment::MiddleLeft;

    // Placed from the right edge. In a 960-wide row the title spans 195 to 565, the reward 570 to
    // 760 and the claim button 765 to 935, so widening one means moving its neighbour.
    GameObject& reward = F::Rect(world, &row, "reward", F::At({1, 0.5f}, {-295, 0}, {190, 100}));
    GameObject& coin = F::Rect(world, &reward, "icon", F::At({0, 0.5f}, {35, 0}, {70, 70}));
    // A type other than Diamond falls back to the gold icon.
    F::AddImage(coin, data.type == ItemType::Diamond ? "icon_diamond" : "icon_gold")
        .preserveAspect = true;
    F::Caption(world, reward, "txtReward", std::to_string(data.reward), 48, F::Gold,
               F::At({0, 0.5f}, {132, 0}, {115, 80}))
        .alignment = TextAlignment::MiddleLeft;
    mission.rewardQuest = &reward;

    GameObject& stamp = F::Rect(world, &row, "received", F::At({1, 0.5f}, {-295, 0}, {180, 140}));
    F::AddImage(stamp, "received_stamp").preserveAspect = true;
    // The stamp has the same centre as the reward, so showing both would overlap them; it starts
    // hidden.
    stamp.SetActive(false);
    mission.textRecieve = &stamp;

    platform::Button& claim = F::MakeButton(world, &row, "btnClaim", "btn_claim",
                                            F::At({1, 0.5f}, {-110, 0}, {170, 110}));
    F::Localized(world, claim.Object(), "txtClaim", texts.Get("quest.claim"), 40, F::Cream,
                 F::At({0.5f, 0.5f}, {0, 4}, {150, 80}));
    // Starts disabled to match the locked row art set above.
    claim.SetInteractable(false);
    mission.rewardButton = &claim;
    return mission;
}

GameObject& BuildQuest(World& world, const GameTexts& texts, const MissionTable& missions) {
    GameObject& screen = F::Rect(world, nullptr, Screens::quest, F::Fill());
    // Switched off before Quest is added, because Quest's pointers stay null until the lines below
    // fill them.
    screen.SetActive(false);
    auto& quest = screen.AddComponent<Quest>();

    // Takes the distance from Quest itself, so that the page and the component share one number.
    const F::SlidingPageParts page =
        F::SlidingPage(world, screen, quest.direction, "quest_panel", texts.Get("quest.title"), 84,
                       F::At({0.5f, 1}, {0, -118}, {480, 120}));
    quest.rectTran = page.slider->GetComponent<platform::RectTransform>();
    quest.backBtton = page.back;
    GameObject& panel = *page.panel;

    // "3" beside "/ 8", meeting at the slash.
    quest.txMissionCounter = &F::Caption(world, panel, "txtMissionCounter", "0", 60, F::Gold,
                                         F::At({1, 1}, {-220, -118}, {110, 96}));
    quest.txMissionCounter->alignment = TextAlignment::MiddleRight;
    // The counter's box ends at -220 + 55 = -165 and this one begins at -90 - 60 = -150, so the
    // facing alignments keep the two texts together however many digits they have.
    quest.txtTotalMission = &F::Caption(world, panel, "txtTotalMission", "/ 0", 60, F::Cream,
                                        F::At({1, 1}, {-90, -118}, {120, 96}));
    quest.txtTotalMission->alignment = TextAlignment::MiddleLeft;

    // Keeps table order in listMissions; only the object names count from 1, so index 0 becomes
    // "mission1".
    for (size_t i = 0; i < missions.rows.size(); ++i) {
        quest.listMissions.push_back(
            &Row(world, panel, texts, missions.rows[i], static_cast<int>(i)));
    }
    return screen;
}

}  // namespace

void RegisterQuestTemplates(World& world) {
    // Works on the world it is handed and looks up texts and missions when it runs, not at
    // registration.
    world.RegisterTemplate(Screens::quest, [](World& w) -> GameObject& {
        return BuildQuest(w, GameTexts::Of(w), MissionTable::Of(w));
    });
    UiCatalogue::Of(world).AddScreen(Screens::quest);
}
