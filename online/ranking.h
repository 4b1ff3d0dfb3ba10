#pragma once

#include <string>
#include <vector>

#include "online/rank_data.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace platform {
class Button;
class GameObject;
class RectTransform;
}  // namespace platform
class RankInfo;
class UIsManager;

/// The leaderboard screen "Rank": at every opening it fetches the board from the game server and
/// shows the best ten, highest first, the player's own row marked; a notice says when the server
/// cannot be reached. It slides in over the main menu and out again.
class Ranking : public platform::Component {
public:
    /// The live leaderboard, or null while it is not shown.
    static Ranking* Instance();

    platform::Button* backBtton = nullptr;
    /// The rows' container; kept for the scene, the rows are placed in it once.
    platform::GameObject* m_Contents = nullptr;
    /// Template of a row; the rows are built with the scene, not cloned.
    std::string rankPre;
    /// The rows from first place down; row k stands for place k.
    std::vector<RankInfo*> rankList;
    /// The panel that slides.
    platform::RectTransform* rectTran = nullptr;
    /// Where the hidden panel rests, in reference units along x; further out on screens wider
    /// than that, so that it rests out of sight.
    int direction = 1100;
    /// Shown while the last fetch found no server.
    platform::GameObject* warningInternet = nullptr;
    /// Shown while a fetch is on its way.
    platform::GameObject* waitingSign = nullptr;
    /// The last board the server sent.
    RankListDatas datas;
    /// The screen manager; looked up when first needed.
    platform::Ref<UIsManager> mUIs;

    /// Answers the screen manager's "PlayAnimation" and "StopAnimation".
    Ranking();
    /// Hides every row and fetches the board anew.
    void LoadLeaderboard();
    /// The fetch of `uri`: the rows when a reply comes, the notice when none does.
    platform::Task GetRequest(std::string uri);
    /// Sorts the board's entries by score, highest first.
    void SortUserRanking();
    /// Shows the first ten entries in the rows; the other rows stay hidden.
    void CreateRankList();
    /// Shows or hides the no-connection notice.
    void ShowWarningInternet(bool isShow);
    /// Slides the panel in.
    void PlayAnimation();
    /// Slides the panel out, then hides the screen.
    void StopAnimation();

protected:
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    UIsManager* Screens();
    float HiddenX() const;
    void ShowWaiting(bool isShow);
};
