#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/scene/vector3.h"

namespace platform {

/// The size an SVG document gives itself, in CSS pixels: its root element's width and height,
/// completed from its viewBox; empty when it gives none. Every reader of sprite sizes uses it,
/// so that drawing and hit outlines agree.
std::optional<Vector2> SvgSize(std::string_view doc);
/// The same for the SVG file `file`; empty when it cannot be read.
std::optional<Vector2> SvgFileSize(const std::filesystem::path& file);

}  // namespace platform
