#include "sample-service/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/FileManager.h"

namespace sample {

std::filesystem::path temporaryOf(const std::filesystem::path& file) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    return temporary;
}

bool replaceFileDurably(const std::filesystem::path& file, std::string_view bytes, std::string* why) {
    const std::filesystem::path temporary = temporaryOf(file);
    auto fail = [&](const char* step, int error) {
        if (why) *why = std::string(step) + ": " + std::strerror(error);
        return false;
    };
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail("open", errno);
    auto abandon = [&](const char* step) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail(step, error);
    };
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return abandon("write");
        done += static_cast<size_t>(n);
    }
    // A temporary file left by an earlier run may have had another mode.
    if (::fchmod(fd, 0600) != 0) return abandon("chmod");
    // Without these the rename can reach the disk before the data, or not at all: a power cut
    // then loses what the client was told is kept (or leaves an empty file).
    if (::fsync(fd) != 0) return abandon("sync");
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return fail("close", error);
    }
    base::StopPoints::stop("sample-file.synced");
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return fail("rename", error);
    }
    base::StopPoints::stop("sample-file.renamed");
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return fail("open the folder", errno);
    const bool synced = ::fsync(folderFd) == 0;
    const int error = errno;
    ::close(folderFd);
    // The new file is in place; only its name may not have reached the disk yet.
    if (!synced && error != EINVAL && error != EROFS) return fail("sync the folder", error);
    return true;
}

}  // namespace sample
