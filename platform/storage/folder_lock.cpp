#include "platform/storage/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

DataFolderLock::Result DataFolderLock::Take(const std::filesystem::path& file) {
    Result result;
    // Close-on-exec: a program the game starts must not keep the folder held after it quits.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // In a folder that has become read-only the file made earlier still holds the lock.
    const int createError = errno;
    if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = "cannot open " + file.string() + ": " + std::strerror(createError);
        return result;
    }
    int taken = 0;
    do {
        taken = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (taken != 0 && errno == EINTR);
    if (taken != 0) {
        const int why = errno;
        ::close(fd);
        result.error = file.string() + ": " + std::strerror(why);
        result.outcome = why == EWOULDBLOCK ? Outcome::HeldByOther : Outcome::Unavailable;
        return result;
    }
    result.outcome = Outcome::Held;
    result.lock = std::make_unique<DataFolderLock>(Key{}, fd);
    return result;
}

DataFolderLock::~DataFolderLock() {
    ::close(m_Fd);
}

}  // namespace platform
