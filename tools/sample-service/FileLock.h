#pragma once
#include <filesystem>
#include <string>

namespace sample {

// Holds a file that one service rewrites whole from its own memory (the state, the sessions)
// for as long as the object lives, so a second service on the same file refuses to start
// instead of overwriting the first one's changes with its own. The lock (flock) is on
// "<file>.lock" beside it: the file itself is replaced by a rename at every write, and a lock
// on it would stay with the replaced copy. The lock file is never removed (removing it could
// let two holders lock two different files of one name).
class FileLock {
public:
    enum class Taken { Held, InUse, Failed };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock at once or not at all; `why` says what stood in the way.
    Taken take(const std::filesystem::path& file, std::string& why);
    bool held() const { return fd_ >= 0; }
    void release();

    static std::filesystem::path lockFileOf(const std::filesystem::path& file);

private:
    int fd_ = -1;
};

}  // namespace sample
