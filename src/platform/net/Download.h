#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"

namespace net {

struct DownloadProgress {
    int64_t written = 0;
    int64_t expected = -1;  // -1 when the reply gave no length
    float fraction = 0;     // written / expected clamped to [0, 1]; 0 without a length
};

struct DownloadResult {
    bool succeeded = false;
    std::string path;              // the destination, there only when succeeded
    int status = 0;
    std::optional<NetError> error; // set exactly when !succeeded
};

struct DownloadOptions {
    bool overwrite = false;                    // else an existing destination is an error
    std::optional<double> noProgressTimeout;   // unset: the client's default
    // Unset: the client's limit that follows the declared length (HttpClient::downloadTimeLimit);
    // zero or less: none.
    std::optional<double> timeout;
    std::optional<size_t> maxBytes;            // unset: the client's download cap
};

float progressFraction(int64_t written, int64_t expected);

// GET `url` streamed into `destination`: written under a temporary name in the same folder
// and renamed into place once a 2xx reply has arrived whole; on any failure (transport error,
// non-2xx status, cap, cancel) nothing is left behind. An existing destination is refused
// (DestinationExists) unless overwrite is asked for; the existing file is left alone. Progress
// and completion run on the main thread, every progress call before the completion.
// Partial files of downloads into `folder` ("<name>.part-XXXXXX") that no live download
// holds: a kill leaves them. downloadToFile removes those of its destination before it starts;
// the stores that keep downloads call this when they open. Gives the number removed.
int removeStalePartialDownloads(const std::string& folder);

TransferHandle downloadToFile(HttpClient& client, std::string url, std::string destination,
                              std::function<void(const DownloadProgress&)> progress,
                              std::function<void(const DownloadResult&)> completion,
                              DownloadOptions options = {});

}  // namespace net
