#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/component.h"

namespace platform {
class Image;
class TextLabel;
}  // namespace platform

/// One row of the leaderboard: the player's name and best distance. The row's place (its rank
/// badge and number) is the scene's: the row k of the board always stands for place k.
class RankInfo : public platform::Component {
public:
    /// What the player's own row adds to the name.
    static constexpr const char* kOwnMark = " (YOU)";
    /// What follows the distance.
    static constexpr const char* kUnit = " meters";

    platform::TextLabel* txtUserName = nullptr;
    platform::TextLabel* m_Points = nullptr;
    /// Sprites of the rank badges; the scene has already chosen this row's.
    std::vector<std::string> ranks;
    platform::Image* m_RankImage = nullptr;
    platform::TextLabel* m_RankText = nullptr;
    /// The rank last shown here; -1 before the first.
    int uRank = -1;
    /// The row's plate, and its looks for another player and for the player themself.
    platform::Image* imgRow = nullptr;
    std::string sprRow;
    std::string sprOwnRow;

    /// Shows `userName` and `score` as place `rank`. The row is the player's own when `idUsers`
    /// is the id of the server's record of the player; without that record (or without an id
    /// here), when `userName` is the profile's name.
    void UpdateInfo(int rank, const std::string& userName, int score,
                    std::optional<int32_t> idUsers = std::nullopt);
    /// True while the row shows the player's own entry.
    bool IsOwn() const { return m_Own; }

    /// `name` as plain text that fits `label`'s width after `suffix`: control characters become
    /// spaces, broken UTF-8 becomes U+FFFD, and a name too long is cut and ends in "…".
    static std::string FitName(platform::TextLabel& label, const std::string& name,
                               const std::string& suffix);

private:
    bool m_Own = false;
};
