#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "stickers/store/JExpressionPackage.h"

// The package download as the download screens start it.
namespace package_download {

// Starts the zip package download. The download operation only removes an archive left at
// its target by an earlier, interrupted download and then calls nothing back; in that case
// the download is started once more at once. When still nothing runs, `completion` comes in a
// later turn all the same, so a waiting overlay never stays. `completion` runs at most once.
void start(const std::shared_ptr<JExpressionPackage>& package, std::function<void()> completion,
           std::function<void(float fraction)> progress);

// "download_exp_cat" (POST, value {"exp_cat_id":<id>}, no "Cookie" header of its own): the
// service's download counter. The reply is only logged, after `successPrefix`.
void postDownloadCount(int64_t packageID, const char* successPrefix);

}  // namespace package_download
