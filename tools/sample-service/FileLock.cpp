#include "sample-service/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sample {

FileLock::~FileLock() { release(); }

void FileLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::filesystem::path FileLock::lockFileOf(const std::filesystem::path& file) {
    std::filesystem::path lock = file;
    lock += ".lock";
    return lock;
}

FileLock::Taken FileLock::take(const std::filesystem::path& file, std::string& why) {
    // A second take while held returns Held without checking that it is the same file.
    if (fd_ >= 0) return Taken::Held;
    const std::filesystem::path lock = lockFileOf(file);
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = "cannot open " + lock.string() + ": " + std::strerror(errno);
        return Taken::Failed;
    }
    int result;
    do {
        // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting;
        // only an interrupted call is retried.
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            why = file.string() + " is in use by another sample service (it holds " + lock.string() +
                  "); stop that one, or give this one a file of its own";
            return Taken::InUse;
        }
        why = "cannot lock " + lock.string() + ": " + std::strerror(error);
        return Taken::Failed;
    }
    fd_ = fd;
    return Taken::Held;
}

}  // namespace sample
