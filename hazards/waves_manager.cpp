#include "hazards/waves_manager.h"

#include <algorithm>
#include <optional>

#include "app/current_world.h"
#include "hazards/fall_columns.h"
#include "hazards/foods_manager.h"
#include "hazards/obstacle.h"
#include "hazards/obstacle_builders.h"
#include "hazards/obstacles_manager.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "run/game.h"
#include "run/game_play.h"
#include "run/offset_movement.h"
#include "run/player.h"

namespace {

// Where the penguin may go when there is no penguin to ask.
constexpr float kDefaultMinX = -4.1f;
constexpr float kDefaultMaxX = 4.3f;
// The penguin's lowest line, for when there is no penguin to ask.
constexpr float kDefaultPenguinY = -4.5f;

// How long the spawner waits after releasing an obstacle of this kind and level; empty means it
// does not wait at all. Big and slow-to-dodge things buy the player a longer breath.
std::optional<float> WaitAfter(ObstacleName type, Level level, bool firstOfWave, float d,
                               platform::Random& random) {
    const auto pick = [&](float first, float lo, float hi) {
        return firstOfWave ? d + first : d + random.Range(lo, hi);
    };
    switch (type) {
        case ObstacleName::BlackHole:
            if (level == Level::Normal) return pick(2, 2, 3);
            if (level == Level::Super) return pick(12, 10, 13);
            return std::nullopt;
        case ObstacleName::Meteorite:
            if (level == Level::Super) return pick(3, 2, 4);
            if (level == Level::Normal) return pick(1, 0.5f, 2);
            return firstOfWave ? d + random.Range(0.5f, 2.0f) : d + random.Range(0.1f, 1.0f);
        case ObstacleName::Planet:
            return pick(1, 0.5f, 1.5f);
        case ObstacleName::Ice:
        case ObstacleName::None:
            break;
    }
    return firstOfWave ? d + random.Range(0.5f, 2.0f) : d + random.Range(0.1f, 1.0f);
}

}  // namespace

WavesManager* WavesManager::Instance() {
    return platform::Instance<WavesManager>(CurrentWorld());
}

void WavesManager::OnFirstFrame() {
    GetWorld().SetInstance(this);
    m_Wave = Wave::Waiting;
    m_TotalObstaclesThisWave = 0;
    m_GamePlay = GamePlay::Instance();
}

void WavesManager::StartFirstWave() {
    m_Wave = Wave::wave_1;
    m_CurrentData = m_Datalist.empty() ? nullptr : &m_Datalist[0];
    if (!m_CurrentData) platform::Log::Warning("Waves: the wave list is empty; no obstacle comes");
}

void WavesManager::GameStarting() {
    const Game* game = Game::Instance();
    StartTask(Spawn(game ? game->m_Player.Get() : nullptr));
}

float WavesManager::GetSpeed() const {
    return m_CurrentData ? m_CurrentData->m_Speed : m_DefaultSpeed;
}

platform::Vector3 WavesManager::SetPosBlackHoleSuper(Player* target) {
    if (!target) {
        const Game* game = Game::Instance();
        target = game ? game->m_Player.Get() : nullptr;
    }
    return BlackHoleSuperStart(target);
}

platform::Vector3 WavesManager::BlackHoleSuperStart(const Player* target) {
    const float minX = target ? target->minX : kDefaultMinX;
    const float maxX = target ? target->maxX : kDefaultMaxX;
    const float x = GetWorld().GetRandom().Range(0, 2) == 0 ? minX + 0.5f : maxX - 0.5f;
    return {x, 25, 0};
}

void WavesManager::GoldBonusWave() {
    GamePlay* hud = m_GamePlay.Get();
    if (!hud) hud = GamePlay::Instance();
    if (hud) hud->UpdateTopGamePlay(hud->food, hud->gold + 5);
}

float WavesManager::RunSpeed() const {
    const Game* game = Game::Instance();
    return game ? game->GetSpeed() : 0;
}

float WavesManager::SpawnTime() const {
    if (const Game* game = Game::Instance()) return game->GetSpawnTime();
    const float w = GetSpeed();
    return w + w / 4.5f;
}

Obstacle* WavesManager::TakeObstacle(const std::string& name, ObstaclesManager* pool) {
    // Any pooled obstacle of the template's kind and level will do, whatever it was cloned from.
    if (const std::optional<ObstacleKind> kind = ObstacleTemplateKind(GetWorld(), name);
        kind && pool) {
        for (const platform::Ref<Obstacle>& queued : pool->m_Queues) {
            Obstacle* obstacle = queued.Get();
            if (!obstacle || obstacle->m_Type != kind->type || obstacle->m_Level != kind->level)
                continue;
            obstacle->Object().SetActive(true);
            obstacle->Respawn();
            return obstacle;
        }
    }
    platform::GameObject* clone = GetWorld().Clone(name);
    if (!clone) return nullptr;
    Obstacle* obstacle = clone->GetComponent<Obstacle>();
    if (!obstacle) {
        platform::Log::Error("Waves: template " + name + " is not an obstacle");
        GetWorld().Destroy(*clone);
    }
    return obstacle;
}

platform::Task WavesManager::Spawn(Player* player) {
    // The penguin may go before the run does; ask it only while it lives.
    const platform::Ref<Player> penguin(player);
    float d = SpawnTime();
    const platform::Ref<ObstaclesManager> pool(ObstaclesManager::Instance());
    co_await platform::WaitSeconds{1};
    if (!m_CurrentData) {
        platform::Log::Warning(
            "Waves: the spawner started before the first wave; no obstacle comes");
        co_return;
    }
    std::vector<std::string> templates = m_CurrentData->m_List;
    platform::Random& random = GetWorld().GetRandom();
    // Whether the last wave's current round has released anything, so that a last wave of
    // templates that cannot be made ends the waves instead of trying every frame for ever.
    bool releasedThisRound = false;
    // The last release brought this one with it (no wait between them).
    bool together = false;
    while (m_TotalObstaclesThisWave < static_cast<float>(m_CurrentData->m_Total)) {
        if (RunSpeed() == 0) {
            // Paused, or the continue offer is open: the next one comes d seconds after play
            // resumes.
            co_await platform::WaitUntil{[this] { return RunSpeed() != 0; }};
            co_await platform::WaitSeconds{d};
            co_await platform::NextFrame{};
            continue;
        }
        if (templates.empty()) {
            platform::Log::Warning("Waves: wave " + std::to_string(static_cast<int>(m_Wave)) +
                                   " has no obstacle to release; the waves end here");
            co_return;
        }
        const std::string& name = templates[random.Range(0, static_cast<int>(templates.size()))];
        std::optional<float> wait;
        if (Obstacle* obstacle = TakeObstacle(name, pool.Get())) {
            const bool superHole =
                obstacle->m_Type == ObstacleName::BlackHole && obstacle->m_Level == Level::Super;
            const platform::Vector3 start =
                superHole ? BlackHoleSuperStart(penguin.Get())
                          : platform::Vector3{random.Range(FallColumns::kMinX, FallColumns::kMaxX),
                                              FallColumns::kStartY, 0};
            obstacle->UpdatePos(start);
            releasedThisRound = true;
            if (ObstaclesManager* live = pool.Get()) live->Add(obstacle);
            wait = WaitAfter(obstacle->m_Type, obstacle->m_Level, m_TotalObstaclesThisWave == 0, d,
                             random);
            if (superHole && wait) {
                // The breath after a super black hole lasts until it has fallen level with the
                // penguin: in a fast wave it is gone long before the table's wait ends, and the
                // screen would stand empty.
                const Player* p = penguin.Get();
                const float line = p ? p->GetTransform().Position().y : kDefaultPenguinY;
                *wait = std::min(*wait, std::max(0.0f, start.y - line) * obstacle->smoothing / 5);
            }
            // Two side by side at most: a third at once could wall off the column.
            if (!wait && together) wait = d;
            together = !wait;
        }
        // A template that cannot be cloned still counts, so a broken one cannot hold up the run.
        if (wait) co_await platform::WaitSeconds{*wait};
        m_TotalObstaclesThisWave += 1;
        if (m_TotalObstaclesThisWave == static_cast<float>(m_CurrentData->m_Total)) {
            if (static_cast<int>(m_Wave) >= static_cast<int>(m_Datalist.size()) - 1) {
                // The last entry is never played. The last wave played starts over for as long
                // as the run lasts, with no bonus: the hardest wave holds, so a long run never
                // empties.
                if (!releasedThisRound) {
                    platform::Log::Warning("Waves: wave " +
                                           std::to_string(static_cast<int>(m_Wave)) +
                                           " released nothing; the waves end here");
                    co_return;
                }
                releasedThisRound = false;
                m_TotalObstaclesThisWave = 0;
            } else {
                if (OffsetMovement* background = offsetMovement.Get())
                    background->ChangeEffectMovement();
                m_Wave = static_cast<Wave>(static_cast<int>(m_Wave) + 1);
                m_CurrentData = &m_Datalist[static_cast<size_t>(m_Wave) - 1];
                templates = m_CurrentData->m_List;
                m_TotalObstaclesThisWave = 0;
                releasedThisRound = false;
                GoldBonusWave();
                d = SpawnTime();
            }
        }
        if (const Game* game = Game::Instance(); game && game->isDead) {
            StopAllTasks();
            if (ObstaclesManager* live = pool.Get()) live->RefreshAll();
            if (FoodsManager* foods = FoodsManager::Instance()) foods->RefreshAll();
            co_return;
        }
        co_await platform::NextFrame{};
    }
}
