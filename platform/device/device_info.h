#pragma once

#include <filesystem>
#include <string>

namespace platform {

/// Facts about this install and the device it runs on, plus opening links. Construct it once at
/// start-up on the main thread; the const members may then be read from any thread.
class DeviceInfo {
public:
    /// dataDir may be empty/unwritable: then the id is random per run and a line is logged.
    DeviceInfo(std::filesystem::path dataDir, std::string applicationId, bool headless);
    /// Unique id of this install, the same across runs; random (uuid-v4 style hex), never a
    /// hardware serial; kept in dataDir/"device-id".
    const std::string& UniqueId() const;
    /// The application id given at construction (e.g. "com.example.starfloe").
    const std::string& ApplicationId() const;
    /// Application version from the build (macro STARFLOE_VERSION, a compile definition of the
    /// library).
    std::string Version() const;
    /// Running platform name, e.g. "Linux" (SDL_GetPlatform()).
    std::string PlatformName() const;
    /// Opens the URL in the browser (SDL_OpenURL); in headless runs only logs "OpenURL: <url>".
    /// Returns success. Call on the main thread.
    bool OpenURL(const std::string& url);
    /// True when the id is kept in the data folder (false: a new id each run).
    bool IsIdPersistent() const { return m_IdPersistent; }

    /// A new random id in the canonical uuid-v4 form (36 characters, lower-case hex and dashes).
    static std::string NewId();
    /// True when `text` has the form NewId() produces.
    static bool IsValidId(const std::string& text);

private:
    std::string LoadOrCreateId(const std::filesystem::path& dataDir);

    std::string m_ApplicationId;
    bool m_Headless = false;
    bool m_IdPersistent = false;
    std::string m_UniqueId;
};

}  // namespace platform
