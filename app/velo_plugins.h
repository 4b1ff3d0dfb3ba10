#pragma once

/// A placeholder for platform plug-ins; it holds nothing.
class Velo_Plugins {
public:
    Velo_Plugins() = default;
};
