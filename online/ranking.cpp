#include "online/ranking.h"

#include <algorithm>

#include "app/current_world.h"
#include "app/sound_manager.h"
#include "online/rank_info.h"
#include "online/velo_services.h"
#include "platform/log/log.h"
#include "platform/net/http.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "ui/sliding_page.h"
#include "ui/uis_manager.h"

namespace {

// The board shows this many places.
constexpr size_t kShownPlaces = 10;

}  // namespace

Ranking* Ranking::Instance() {
    return platform::Instance<Ranking>(CurrentWorld());
}

Ranking::Ranking() {
    HandleMessage("PlayAnimation", [this] { PlayAnimation(); });
    HandleMessage("StopAnimation", [this] { StopAnimation(); });
}

UIsManager* Ranking::Screens() {
    // The manager's messages come before the screen's first frame.
    if (!mUIs) mUIs = UIsManager::Instance();
    return mUIs.Get();
}

void Ranking::OnFirstFrame() {
    GetWorld().SetInstance(this);
    Screens();
    if (!backBtton) return;
    backBtton->AddListener([this] {
        if (UIsManager* manager = Screens()) {
            manager->ChangeStatusButton(backBtton, false);
            manager->Back();
        }
        if (SoundManager* sound = SoundManager::Instance()) sound->PlayAudio(sound->buttonBack);
    });
}

float Ranking::HiddenX() const {
    return sliding_page::HiddenX(rectTran, direction);
}

void Ranking::OnEnable() {
    // The slide in starts just out of sight, however wide the screen is now.
    if (rectTran) rectTran->anchoredPosition = {HiddenX(), 0};
    LoadLeaderboard();
}

void Ranking::OnDisable() {
    // The fetch stopped with the screen: nothing is on its way any more.
    ShowWaiting(false);
    if (backBtton) backBtton->SetInteractable(true);
}

// The back key leaves the page as its back button does.
void Ranking::OnUpdate() {
    sliding_page::BackKeyClicks(*this, backBtton);
}

void Ranking::LoadLeaderboard() {
    for (RankInfo* row : rankList) {
        if (row) row->Object().SetActive(false);
    }
    ShowWaiting(true);
    StartTask(GetRequest(Velo_Services::Address(GetWorld(), Velo_Services::leaderboardPath)));
}

platform::Task Ranking::GetRequest(std::string uri) {
    platform::Http& http = platform::Http::Of(GetWorld());
    platform::HttpRequest request;
    request.url = uri;
    const platform::HttpReply reply = co_await http.Get(request);
    ShowWaiting(false);
    if (reply.transportError) {
        platform::Log::Error("Ranking: no reply from the leaderboard at " + uri + ": " +
                             reply.error);
        ShowWarningInternet(true);
        co_return;
    }
    ShowWarningInternet(false);
    if (!datas.Import(reply.body)) co_return;
    SortUserRanking();
    CreateRankList();
}

void Ranking::SortUserRanking() {
    std::stable_sort(datas.data.begin(), datas.data.end(),
                     [](const RankData& a, const RankData& b) { return a.score > b.score; });
}

void Ranking::CreateRankList() {
    const size_t shown = std::min({datas.data.size(), rankList.size(), kShownPlaces});
    if (rankList.size() < std::min(datas.data.size(), kShownPlaces)) {
        platform::Log::Warning("Ranking: the board has " + std::to_string(rankList.size()) +
                               " rows for " + std::to_string(datas.data.size()) + " entries");
    }
    for (size_t i = 0; i < shown; ++i) {
        RankInfo* row = rankList[i];
        if (!row) continue;
        const RankData& entry = datas.data[i];
        row->Object().SetActive(true);
        row->UpdateInfo(static_cast<int>(i) + 1, entry.name, entry.score, entry.id_users);
    }
}

void Ranking::ShowWarningInternet(bool isShow) {
    if (warningInternet) warningInternet->SetActive(isShow);
}

void Ranking::ShowWaiting(bool isShow) {
    // At quit the screen's pieces may already be gone.
    if (waitingSign && !GetWorld().IsQuitting()) waitingSign->SetActive(isShow);
}

void Ranking::PlayAnimation() {
    UIsManager* screens = Screens();
    if (!screens || !rectTran) return;
    // Reopened while sliding out: the slide-out's end would hide the screen being looked at,
    // and the screen, still active, is not activated again, so the board is fetched here.
    platform::Tween* leaving = screens->tweenStopRank.Get();
    if (leaving && leaving->IsActive()) {
        leaving->Kill();
        LoadLeaderboard();
    }
    if (backBtton) backBtton->SetInteractable(true);
    screens->PlayAnimationRank(*rectTran);
}

void Ranking::StopAnimation() {
    UIsManager* screens = Screens();
    if (!screens || !rectTran) return;
    platform::Ref<platform::GameObject> self(&Object());
    screens->StopAnimationRank(*rectTran, HiddenX(), [self] {
        if (platform::GameObject* screen = self.Get()) screen->SetActive(false);
    });
}
