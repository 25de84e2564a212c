#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "stickers/store/ExpItemsInfo.h"

// Downloads a shop package's pictures.
class ZPApiForDownloadExpUtil {
public:
    using Stickers = std::vector<std::shared_ptr<ExpItemsInfo>>;

    // On a work queue, one sticker after another: fetches exp_path and exp_path_t (blocking,
    // 10 s without progress), saves each under Documents/ExpDownload/<exp_cat_id>/ by the
    // address's last path component and stores the location it was saved at, or "save_failed"
    // (a failed fetch, a non-picture, an address that is not http or https, a name that is not
    // a plain png/jpg/jpeg file). The local paths are written on the main thread, then
    // progress(i + 1, count) runs there; after the last sticker completion(stickers) runs, and
    // then, for a non-empty list, the download is recorded with the service
    // ("post_sticker_record" with the first sticker's exp_cat_id).
    static void downloadExpImage(Stickers stickers, std::function<void(size_t done, size_t total)> progress,
                                 std::function<void(const Stickers& stickers)> completionBlock);
};
