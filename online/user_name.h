#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// Most characters (Unicode code points, not bytes) a player's name may have; the game server
/// keeps the same rule.
inline constexpr size_t kUserNameMaxCharacters = 24;

/// Why a typed name cannot be sent.
enum class UserNameProblem { None, Empty, TooLong, NotText };

/// A typed name, trimmed of the blanks around it, and whether it may be sent.
struct UserNameCheck {
    std::string name;
    UserNameProblem problem = UserNameProblem::None;
};

/// Trims `typed` and checks it: not empty, at most kUserNameMaxCharacters characters, and
/// valid UTF-8 without control characters.
UserNameCheck CheckUserName(std::string_view typed);
