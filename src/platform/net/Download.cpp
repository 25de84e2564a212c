/*
 * Downloads a URL into a file through HttpClient, and clears the partial files named
 * "<name>.part-XXXXXX" that killed downloads leave behind. downloadToFile first removes the stale
 * partial files of its own destination. It then builds a Request whose path, overwrite flag and
 * limits come from DownloadOptions, and wraps the progress callback so that each call also carries
 * a fraction. The completion turns the Response into a DownloadResult: a transport error passes
 * through, a non-2xx status becomes an HttpStatus error, and otherwise the result succeeds with
 * the destination path.
 */
#include "platform/base/TurnWatch.h"
#include "platform/net/Download.h"

#include <algorithm>
#include <filesystem>

#include "platform/base/FileManager.h"
#include "platform/base/Strings.h"

namespace net {

float progressFraction(int64_t written, int64_t expected) {
    // A missing length (-1), a zero length or nothing written gives 0. For example, 50 of 200
    // bytes gives 0.25, and 300 of a declared 200 clamps to 1.
    if (expected <= 0 || written <= 0) return 0.0f;
    return std::clamp(static_cast<float>(written) / static_cast<float>(expected), 0.0f, 1.0f);
}

namespace {

constexpr std::string_view kDownloadPartTag = ".part-";
constexpr size_t kDownloadPartRandom = 6;  // mkostemp's XXXXXX

// "<prefix>.part-XXXXXX"; any prefix when `prefix` is empty.
bool downloadIsPartName(std::string_view name, std::string_view prefix) {
    // At least one character must come before the tag. For "a.zip.part-abc123" (17 characters), at
    // = 17 - 6 - 6 = 5, the text from 5 is ".part-", and the prefix "a.zip" must equal name[0, 5).
    if (name.size() < kDownloadPartTag.size() + kDownloadPartRandom + 1) return false;
    size_t at = name.size() - kDownloadPartRandom - kDownloadPartTag.size();
    if (name.substr(at, kDownloadPartTag.size()) != kDownloadPartTag) return false;
    return prefix.empty() || name.substr(0, at) == prefix;
}

}  // namespace

int removeStalePartialDownloads(const std::string& folder) {
    // The empty prefix accepts any "<name>.part-XXXXXX" in the folder, and the count comes
    // straight from removeStaleItems.
    return base::FileManager::removeStaleItems(folder, [](std::string_view name) { return downloadIsPartName(name, {}); });
}

TransferHandle downloadToFile(HttpClient& client, std::string url, std::string destination,
                              std::function<void(const DownloadProgress&)> progress,
                              std::function<void(const DownloadResult&)> completion, DownloadOptions options) {
    {
        // Left by a download of the same file that a kill ended.
        const std::filesystem::path dest(destination);
        const std::string name = dest.filename().string();
        // A destination with no file name, such as one ending in a separator, skips the cleanup,
        // because the empty prefix would otherwise match every partial file in the folder.
        if (!name.empty()) {
            base::FileManager::removeStaleItems(dest.parent_path(),
                                                [&](std::string_view item) { return downloadIsPartName(item, name); });
        }
    }
    Request request;
    request.url = std::move(url);
    request.downloadPath = destination;
    request.overwriteDownload = options.overwrite;
    request.mayResend = true;  // a read
    request.noProgressTimeout = options.noProgressTimeout;
    request.timeout = options.timeout;
    request.maxBodyBytes = options.maxBytes;
    if (progress) {
        request.downloadProgress = [progress = std::move(progress)](int64_t done, int64_t expected) {
            progress(DownloadProgress{done, expected, progressFraction(done, expected)});
        };
    }
    // The destination is captured by value for the result path, which is set only on success, so a
    // failed result keeps an empty path.
    return client.send(std::move(request), [destination, completion = std::move(completion)](Response response) {
        DownloadResult result;
        result.status = response.status;
        if (response.error) {
            result.error = response.error;
        } else if (!response.ok2xx()) {
            result.error = NetError{ErrorCode::HttpStatus,
                                    base::stringf("download failed with status %d", response.status), 0};
        } else {
            result.succeeded = true;
            result.path = destination;
        }
        // Without a completion the result is built and then dropped.
        if (!completion) return;
        base::creditTurn(completion.target_type());
        completion(result);
    });
}

}  // namespace net
