/*
 * Keeps one random id per install in the data folder and answers questions about the application
 * and its platform. The constructor does the disk work once: LoadOrCreateId reads a stored id, or
 * makes one with NewId and hands it to WriteAtomically. When there is no folder or the write
 * fails, the id lives in memory for this run and m_IdPersistent stays false. The other methods
 * then read stored members, a build macro or SDL.
 */
#include "platform/device/device_info.h"

#include <SDL.h>

#include <array>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/log/log.h"

#ifndef STARFLOE_VERSION
#define STARFLOE_VERSION "0.0.0"
#endif

namespace platform {
namespace {

constexpr const char* kIdFile = "device-id";
constexpr const char* kBadIdFile = "device-id.bad";

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

/// Writes `text` to `file` through a temporary file and a rename, so a kill leaves old or new.
bool WriteAtomically(const std::filesystem::path& file, const std::string& text,
                     std::string& reason) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing first makes buffered write errors, such as a full disk, show in the stream
        // state tested next.
        out.flush();
        if (!out) {
            reason = "cannot write " + temporary.string();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    // The block above has closed the stream, and the temporary file sits in the same folder, so
    // the rename stays within one directory.
    std::filesystem::rename(temporary, file, error);
    if (error) {
        // The message is taken before the cleanup, because remove overwrites `error`.
        reason = error.message();
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace

DeviceInfo::DeviceInfo(std::filesystem::path dataDir, std::string applicationId, bool headless)
    : m_ApplicationId(std::move(applicationId)), m_Headless(headless) {
    m_UniqueId = LoadOrCreateId(dataDir);
}

const std::string& DeviceInfo::UniqueId() const {
    return m_UniqueId;
}

const std::string& DeviceInfo::ApplicationId() const {
    return m_ApplicationId;
}

std::string DeviceInfo::Version() const {
    return STARFLOE_VERSION;
}

std::string DeviceInfo::PlatformName() const {
    return SDL_GetPlatform();
}

bool DeviceInfo::OpenURL(const std::string& url) {
    if (url.empty()) {
        Log::Warning("OpenURL: no URL given");
        return false;
    }
    // Headless runs report success without starting a browser; an empty URL was refused above, so
    // it fails in both modes.
    if (m_Headless) {
        Log::Info("OpenURL: " + url);
        return true;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("OpenURL: cannot open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

std::string DeviceInfo::NewId() {
    std::random_device device;
    std::array<unsigned char, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const auto word = static_cast<uint32_t>(device());
        // Splits each 32-bit word into four bytes, lowest first: 0x11223344 gives 44 33 22 11.
        for (size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<unsigned char>(word >> (8 * j));
    }
    // Keeps the low four bits and fixes the high ones: 0xab becomes 0x4b. The next line turns 0xff
    // into 0xbf.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id;
    id.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, the ones
        // IsValidId checks.
        if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
        id += kDigits[bytes[i] >> 4];
        id += kDigits[bytes[i] & 0x0f];
    }
    return id;
}

bool DeviceInfo::IsValidId(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !IsHex(text[i])) return false;
    }
    return true;
}

std::string DeviceInfo::LoadOrCreateId(const std::filesystem::path& dataDir) {
    if (dataDir.empty()) {
        Log::Info("DeviceInfo: no data folder; the device id is new for this run");
        return NewId();
    }
    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    const std::filesystem::path file = dataDir / kIdFile;
    // An error from create_directories or exists also prevents the write further down, and its
    // message becomes the reason in the warning.
    if (!error && std::filesystem::exists(file, error)) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        std::string text = content.str();
        // The saved file ends in a newline, so 37 bytes come back and must shrink to 36 before
        // IsValidId.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        if (in && IsValidId(text)) {
            m_IdPersistent = true;
            return text;
        }
        std::error_code moveError;
        // Moved aside before the new id is written, since WriteAtomically would replace the file
        // and its content would be lost.
        std::filesystem::rename(file, dataDir / kBadIdFile, moveError);
        Log::Warning("DeviceInfo: " + file.string() + " is damaged; " +
                     (moveError ? "it could not be kept (" + moveError.message() + ")"
                                : "kept it as " + (dataDir / kBadIdFile).string()) +
                     " and made a new id");
    }
    const std::string id = NewId();
    std::string reason = error ? error.message() : "";
    if (!error && WriteAtomically(file, id + "\n", reason)) {
        m_IdPersistent = true;
        return id;
    }
    Log::Warning("DeviceInfo: cannot keep the device id in " + dataDir.string() + " (" + reason +
                 "); the id is new for this run");
    return id;
}

}  // namespace platform
