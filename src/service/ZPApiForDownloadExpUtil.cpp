/*
 * Downloads a sticker package's pictures one sticker at a time inside a single task on a
 * concurrent queue, and each fetch blocks that task. For each sticker the full picture and its
 * thumbnail are fetched and saved by downloadExpSavePicture. The resulting paths are posted to the
 * main run loop and written into the shared records there before progress runs. A final
 * main-thread post runs the completion and then records the download for the first sticker's
 * package.
 */
#include "service/ZPApiForDownloadExpUtil.h"

#include <string>
#include <utility>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/net/Url.h"
#include "service/HttpHandler.h"
#include "service/HttpUtil.h"
#include "stickers/store/ZPImageHandler.h"

namespace {

// One picture of a shop sticker: fetched, decoded and saved under its address's last path
// component; the stored location, or "save_failed".
std::string downloadExpSavePicture(const std::optional<std::string>& address, int64_t packageId) {
    // With no address there is no request and the result is save_failed.
    if (!address) return ZPImageHandler::kSaveFailed;
    HttpUtil util;
    util.setHttpUrl(*address);
    util.setHttpMethod("GET");
    util.setHttpHead("Content-Type", "application/x-www-form-urlencoded");
    auto bytes = util.getDataFromHTTP();
    // A failed fetch yields an empty Image, which is still handed to the save call.
    gfx::Image picture = bytes ? gfx::Image::fromData(*bytes) : gfx::Image();
    // The address is escaped before its last path component is taken. If there is no component,
    // nothing is saved.
    auto fileName = net::lastPathComponent(net::escapeUrl(*address));
    if (!fileName) return ZPImageHandler::kSaveFailed;
    return ZPImageHandler::saveImageToExpDownloadDirectory(picture, *fileName, std::to_string(packageId));
}

}  // namespace

void ZPApiForDownloadExpUtil::downloadExpImage(Stickers stickers, std::function<void(size_t done, size_t total)> progress,
                                               std::function<void(const Stickers& stickers)> completionBlock) {
    auto queue = base::DispatchQueue::createConcurrent("ZGBComics.queue");
    queue->async([stickers = std::move(stickers), progress = std::move(progress),
                  completionBlock = std::move(completionBlock)] {
        const size_t total = stickers.size();
        for (size_t i = 0; i < total; ++i) {
            const auto& sticker = stickers[i];
            std::string local = ZPImageHandler::kSaveFailed;
            std::string localThumb = ZPImageHandler::kSaveFailed;
            // A null sticker keeps save_failed for both paths but still counts toward progress.
            if (sticker) {
                local = downloadExpSavePicture(sticker->exp_path, sticker->exp_cat_id);
                base::Log::line("saved exp path = " + local);
                localThumb = downloadExpSavePicture(sticker->exp_path_t, sticker->exp_cat_id);
                base::Log::line("saved exp thumb path = " + localThumb);
            }
            // The records are shared with the screen: they change only on the main thread.
            base::RunLoop::main().post([sticker, local, localThumb, done = i + 1, total, progress] {
                if (sticker) {
                    sticker->exp_local_path = local;
                    sticker->exp_local_path_t = localThumb;
                }
                if (progress) progress(done, total);
            });
        }
        // Posted after the last per-sticker post of this task.
        base::RunLoop::main().post([stickers, completionBlock] {
            if (completionBlock) completionBlock(stickers);
            // Recording is skipped for an empty list or a null first sticker.
            if (stickers.empty() || !stickers.front()) return;
            HttpHandler::postTickerRecorderTask(0, std::nullopt, std::vector<int64_t>{stickers.front()->exp_cat_id},
                                                std::nullopt, std::nullopt, std::nullopt);
        });
    });
}
