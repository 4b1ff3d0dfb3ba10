#pragma once

#include <filesystem>
#include <memory>

#include "app/launch_options.h"

/// The game's process: opens the services, runs the frame loop of the world, and quits through
/// the quit hooks however it ends (window closed, SIGINT or SIGTERM, --quit-after).
class Application {
public:
    /// Takes the parsed flags.
    explicit Application(LaunchOptions options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// Runs until quit; returns the process exit code.
    int Run();

    /// The folder with data, sprites and sounds: next to the binary, else the build's copy.
    static std::filesystem::path AssetsDir();

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};
