#pragma once

#include <string_view>

#include "platform/scene/component.h"

/// A debug text sink that is switched off in this game: it drops what it is given.
class ShowLog : public platform::Component {
public:
    /// Discards `contents`.
    static void Text(std::string_view contents) { (void)contents; }
};
