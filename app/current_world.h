#pragma once

#include "platform/scene/world.h"

/// The world the game runs in; the managers' Instance lookups search it. Null between runs.
platform::World* CurrentWorld();

/// Makes `world` the current one while alive (the application's, or a test's).
class CurrentWorldScope {
public:
    explicit CurrentWorldScope(platform::World& world);
    ~CurrentWorldScope();
    CurrentWorldScope(const CurrentWorldScope&) = delete;
    CurrentWorldScope& operator=(const CurrentWorldScope&) = delete;

private:
    platform::World* m_Previous;
};
