/*
 * Keeps one global world pointer that each scope replaces and later restores, so nested scopes
 * must end in reverse order.
 */
#include "app/current_world.h"

namespace {
platform::World* g_Current = nullptr;
}

platform::World* CurrentWorld() {
    return g_Current;
}

CurrentWorldScope::CurrentWorldScope(platform::World& world) : m_Previous(g_Current) {
    g_Current = &world;
}

CurrentWorldScope::~CurrentWorldScope() {
    g_Current = m_Previous;
}
