/*
 * Fills a share-sheet request from the settings' app key, a placeholder text, a picture loaded by
 * name and a platform list.
 */
#include "kit/ShareSheet.h"

#include "platform/base/Settings.h"
#include "platform/gfx/Image.h"

namespace kit {

ext::ShareSheetRequest shareSheetRequest(const std::string& pictureName, std::vector<std::string> platforms) {
    ext::ShareSheetRequest request;
    request.appKey = base::Settings::shared().shareAppKey();
    request.shareText = "你要分享的文字";
    request.shareImage = gfx::Image::named(pictureName);
    request.shareImageName = pictureName;
    // An empty list, which is the default, gives the four default platforms. A non-empty list is
    // moved in unchanged, with its order kept.
    request.platforms = platforms.empty() ? std::vector<std::string>{ext::kShareWechatSession, ext::kShareWechatTimeline,
                                                                     ext::kShareSina, ext::kShareQzone}
                                          : std::move(platforms);
    return request;
}

}  // namespace kit
