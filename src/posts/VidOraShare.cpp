/*
 * Opens the shared sharing component's sheet and fills in the text, title and link for every
 * platform right away. When a picture path is given, it then fetches the picture asynchronously
 * and sets it on all four platforms once it arrives. Nothing happens when no sharing component
 * exists.
 */
#include "posts/VidOraShare.h"

#include <memory>

#include "kit/ShareSheet.h"
#include "model/ServiceAddress.h"
#include "platform/ext/Sharing.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"

namespace posts {

void presentVidOraShareSheet(ui::View* host, int64_t articleId, bool hasThemeTitle,
                             const std::optional<std::string>& picturePath,
                             std::function<gfx::Image(const gfx::Image&)> prepare) {
    auto sharing = ext::Sharing::shared();
    if (!sharing) return;
    // The title is a single blank when the post has a topic title and empty otherwise. The same
    // title goes to both WeChat targets and to QQ zone.
    const std::string title = hasThemeTitle ? " " : "";
    const std::string link = ServiceAddress::rootAddress() + "/webApp/forward.html?id=" + std::to_string(articleId);
    sharing->presentSnsController(host, kit::shareSheetRequest());
    sharing->setFinishToast(true, ext::kShareToastCenter);
    auto& data = sharing->data();
    data.setWechatMessageType(ext::kShareWechatMessageImage);
    for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline}) {
        data.setUrl(platform, link);
        data.setTitle(platform, title);
        data.setText(platform, kVidOraShareSlogan);
    }
    data.setUrl(ext::kShareQzone, link);
    data.setTitle(ext::kShareQzone, title);
    data.setText(ext::kShareQzone, kVidOraShareQzoneText);
    // Weibo is given no URL here, so the link travels inside its text, after a blank.
    data.setText(ext::kShareSina, std::string(kVidOraShareQzoneText) + " " + link);
    if (!picturePath) return;
    // Held weakly, so a fetch that finishes after the sharing component is gone changes nothing.
    std::weak_ptr<ext::Sharing> weakSharing = sharing;
    // Decoded, and prepared (a mark drawn over a picture of up to 16 MP), on the worker that
    // reads the reply; the main thread only hands the result to the sheet.
    net::HttpClient::shared().sendReading(
        net::pictureRequest(*picturePath), [weakSharing, prepare = std::move(prepare)](net::Response response) {
            gfx::Image picture;
            if (response.ok2xx()) picture = gfx::Image::fromData(std::string_view(response.body));
            // prepare runs only on a decoded picture. A failed request or an undecodable body
            // leaves picture null.
            if (!picture.isNull() && prepare) picture = prepare(picture);
            return std::function<void()>([weakSharing, picture] {
                auto component = weakSharing.lock();
                // A null picture, including one that prepare returns, is never set, so the sheet
                // keeps the picture it already had.
                if (!component || picture.isNull()) return;
                for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone,
                                             ext::kShareSina}) {
                    component->data().setImage(platform, picture);
                }
            });
        });
}

}  // namespace posts
