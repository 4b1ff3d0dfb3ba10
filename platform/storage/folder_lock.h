#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

/// Holds a folder for this process alone: an advisory lock on a file in it, kept until the lock
/// goes or the process ends. The kernel drops it when the process dies, so a crash or a kill
/// never leaves the folder held.
class DataFolderLock {
public:
    enum class Outcome {
        Held,         ///< this process holds the folder
        HeldByOther,  ///< another running process holds it
        Unavailable,  ///< the lock file cannot be made (a read-only folder, say)
    };
    struct Result {
        Outcome outcome = Outcome::Unavailable;
        /// Set when Held.
        std::unique_ptr<DataFolderLock> lock;
        /// Why, when not Held.
        std::string error;
    };

    /// Tries once to take `file`, without waiting; creates the file if need be.
    static Result Take(const std::filesystem::path& file);

private:
    // Only Take makes one.
    struct Key {
        explicit Key() = default;
    };

public:
    DataFolderLock(Key, int fd) : m_Fd(fd) {}
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    int m_Fd;
};

}  // namespace platform
