/*
 * Builds the leaderboard screen and hands its parts to the Ranking component that runs it.
 * BuildRank sets up a sliding page, fills its panel with one Row per place, a spinner and the
 * offline Notice, and stores pointers to them in Ranking's fields. Rows, spinner and notice start
 * inactive, since Ranking decides during each fetch what is seen. A row's badge and number are
 * fixed here; its name and distance stay empty until RankInfo::UpdateInfo fills them.
 */
#include "online/rank_templates.h"

#include <string>

#include "online/rank_info.h"
#include "online/ranking.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "ui/game_texts.h"
#include "ui/screens.h"
#include "ui/spinner.h"
#include "ui/ui_catalogue.h"
#include "ui/ui_factory.h"

using platform::Color;
using platform::GameObject;
using platform::TextAlignment;
using platform::Vector2;
using platform::World;
using F = UiFactory;

namespace {

// Matches the ten places Ranking shows at most; with fewer rows the last places would be dropped
// with a logged warning.
constexpr int kRows = 10;
constexpr float kRowsTop = -250;  // under the title band
constexpr float kRowHeight = 128;
constexpr float kRowStep = 138;

// Places 1 to 3 wear a medal; the others a plain disc with their number.
const char* BadgeOf(int place) {
    switch (place) {
        case 1:
            return "rank_badge_gold";
        case 2:
            return "rank_badge_silver";
        case 3:
            return "rank_badge_bronze";
        default:
            return "rank_badge";
    }
}

// One row: the place's badge and number, the name over the distance.
RankInfo& Row(World& world, GameObject& contents, int place) {
    // The middle of the row, so half a height comes off the top edge: place 1 lies at -250 - 64 =
    // -314, place 10 at -314 - 9 * 138 = -1556. Step minus height leaves a gap of 10.
    const float y = kRowsTop - kRowHeight / 2 - static_cast<float>(place - 1) * kRowStep;
    GameObject& object = F::Rect(world, &contents, "Rank " + std::to_string(place),
                                 F::At({0.5f, 1}, {0, y}, {960, kRowHeight}));
    auto& row = object.AddComponent<RankInfo>();
    row.sprRow = "rank_row";
    row.sprOwnRow = "rank_row_you";
    row.imgRow = &F::AddImage(object, row.sprRow);
    row.ranks = {"rank_badge_gold", "rank_badge_silver", "rank_badge_bronze", "rank_badge"};

    GameObject& badge = F::Rect(world, &object, "rankImage", F::At({0, 0.5f}, {84, 2}, {112, 112}));
    row.m_RankImage = &F::AddImage(badge, BadgeOf(place));
    row.m_RankImage->preserveAspect = true;
    // On a medal the number sits in its face, a little above the ribbon's notch.
    row.m_RankText = &F::Caption(world, badge, "txtRank", std::to_string(place),
                                 place == 10 ? 44 : 50, place <= 3 ? Color::White() : F::Cream,
                                 F::At({0.5f, 0.5f}, {0, place <= 3 ? 4.0f : 0.0f}, {100, 80}));

    // Offsets are middles measured from the row's left edge: the name begins at 565 - 375 = 190,
    // level with the distance icon, and the points at 597 - 343 = 254, 20 units after the icon
    // ends.
    row.txtUserName = &F::Caption(world, object, "txtUserName", "", 44, F::Cream,
                                  F::At({0, 0.5f}, {565, 24}, {750, 64}));
    row.txtUserName->alignment = TextAlignment::MiddleLeft;
    GameObject& distance = F::Rect(world, &object, "icon", F::At({0, 0.5f}, {212, -30}, {44, 44}));
    F::AddImage(distance, "icon_distance").preserveAspect = true;
    row.m_Points = &F::Caption(world, object, "txtPoints", "", 36, F::Gold,
                               F::At({0, 0.5f}, {597, -30}, {686, 52}));
    row.m_Points->alignment = TextAlignment::MiddleLeft;
    object.SetActive(false);
    return row;
}

// The card that says the server cannot be reached.
GameObject& Notice(World& world, GameObject& panel, const GameTexts& texts) {
    // Lies over the area of the rows, which are inactive when it comes up: LoadLeaderboard hides
    // them and only an imported board shows them again.
    GameObject& notice =
        F::Rect(world, &panel, "warningInternet", F::At({0.5f, 1}, {0, -600}, {860, 420}));
    F::AddImage(notice, "rank_notice");
    GameObject& icon = F::Rect(world, &notice, "icon", F::At({0.5f, 0.5f}, {0, 108}, {150, 150}));
    F::AddImage(icon, "icon_offline").preserveAspect = true;
    F::Localized(world, notice, "txtTitle", texts.Get("rank.offline_title"), 54, F::Gold,
                 F::At({0.5f, 0.5f}, {0, -6}, {780, 72}));
    platform::TextLabel& hint =
        F::Localized(world, notice, "txtHint", texts.Get("rank.offline_hint"), 36, F::Cream,
                     F::At({0.5f, 0.5f}, {0, -106}, {740, 110}));
    hint.wrap = true;
    notice.SetActive(false);
    return notice;
}

GameObject& BuildRank(World& world, const GameTexts& texts) {
    GameObject& screen = F::Rect(world, nullptr, Screens::rank, F::Fill());
    // Inactive before Ranking is added, because its OnEnable starts a fetch and uses the panel and
    // rows that are linked further down.
    screen.SetActive(false);
    auto& ranking = screen.AddComponent<Ranking>();

    // Ranking must exist by now: the page takes its direction, 1100 by default.
    const F::SlidingPageParts page =
        F::SlidingPage(world, screen, ranking.direction, "rank_panel", texts.Get("rank.title"), 68,
                       F::At({0.5f, 1}, {20, -118}, {640, 110}));
    ranking.rectTran = page.slider->GetComponent<platform::RectTransform>();
    ranking.backBtton = page.back;
    GameObject& panel = *page.panel;

    GameObject& contents = F::Rect(world, &panel, "contents", F::Fill());
    ranking.m_Contents = &contents;
    // Pushed in place order, since CreateRankList puts entry i into rankList[i] and numbers it i +
    // 1.
    for (int place = 1; place <= kRows; ++place) {
        ranking.rankList.push_back(&Row(world, contents, place));
    }

    GameObject& waiting =
        F::Rect(world, &panel, "waiting", F::At({0.5f, 1}, {0, -860}, {140, 140}));
    F::AddImage(waiting, "loading_spinner");
    waiting.AddComponent<Spinner>();
    waiting.SetActive(false);
    ranking.waitingSign = &waiting;

    ranking.warningInternet = &Notice(world, panel, texts);
    return screen;
}

}  // namespace

void RegisterRankTemplates(World& world) {
    world.RegisterTemplate(Screens::rank,
                           [](World& w) -> GameObject& { return BuildRank(w, GameTexts::Of(w)); });
    UiCatalogue::Of(world).AddScreen(Screens::rank);
}
