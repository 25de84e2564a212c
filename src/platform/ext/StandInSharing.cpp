/*
 * Implements the sharing component by recording each call in the shared call log and showing the
 * share sheet as a ShareSheetView over a window. Presenting resets the share data to the request's
 * text and image, keeps the delegate weakly and shows a sheet whose callbacks reach share() or
 * cancel() through a weak self. A pick records a Sent entry with the content ShareData gives for
 * that platform and closes the sheet. It then answers the delegate on a later run-loop turn with
 * the configured response code, showing the finish toast first when enabled. present() uses
 * weak_from_this, so the sheet's callbacks reach this object only when a shared_ptr owns it.
 */
#include "platform/ext/StandInSharing.h"

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ext/CallLog.h"
#include "platform/ext/ReturnAddress.h"
#include "platform/ext/ShareSheetView.h"
#include "platform/ui/Window.h"

namespace ext {

namespace {

// A comma is added only once the output is non-empty, so leading empty strings add no separator.
std::string shareJoined(const std::vector<std::string>& values) {
    std::string out;
    for (const auto& v : values) {
        out += (out.empty() ? "" : ",") + v;
    }
    return out;
}

// Describes a picture for the call log as its pixel size, such as "640x480", or as "none" for a
// null image.
std::string shareImageText(const gfx::Image& image) {
    if (image.isNull()) {
        return "none";
    }
    return std::to_string(image.pixelWidth()) + "x" + std::to_string(image.pixelHeight());
}

}  // namespace

// The stored key is what handleOpenURL matches schemes against.
void StandInSharing::setAppKey(const std::string& appKey) {
    CallLog::shared().record("share", "setAppKey", {keyArg("appKey", appKey, "shareAppKey")});
    appKey_ = appKey;
}

// The id, secret and url are only recorded, not stored.
void StandInSharing::setWXAppId(const std::string& appId, const std::string& appSecret, const std::string& url) {
    CallLog::shared().record("share", "setWXAppId",
                             {keyArg("appId", appId, "wechatAppId"), keyArg("appSecret", appSecret, "wechatAppSecret"),
                              textArg("url", url)});
}

// The id, key and url are only recorded, not stored.
void StandInSharing::setQQWithAppId(const std::string& appId, const std::string& appKey, const std::string& url) {
    CallLog::shared().record("share", "setQQWithAppId",
                             {keyArg("appId", appId, "qqAppId"), keyArg("appKey", appKey, "qqAppKey"),
                              textArg("url", url)});
}

void StandInSharing::openNewSinaSSOWithRedirectURL(const std::string& redirectURL) {
    CallLog::shared().record("share", "openNewSinaSSOWithRedirectURL", {textArg("redirectURL", redirectURL)});
}

// A URL is claimed only when it parses and its scheme equals "sina." followed by the key from
// setAppKey. With no key set, nothing is claimed.
bool StandInSharing::handleOpenURL(const std::string& url) {
    const auto parts = ReturnAddress::parse(url);
    const bool ours = parts && !appKey_.empty() && parts->scheme == "sina." + appKey_;
    CallLog::shared().record("share", "handleOpenURL", {flagArg("handled", ours)});
    return ours;
}

// share() reads these values when a platform is picked, not when the sheet is presented.
void StandInSharing::setFinishToast(bool shown, int position) {
    CallLog::shared().record("share", "setFinishToast", {flagArg("shown", shown), numberArg("position", position)});
    toastShown_ = shown;
    toastPosition_ = position;
}

void StandInSharing::presentSnsController(ui::View* host, const ShareSheetRequest& request) {
    present(host, request, ShareSheetStyle::List);
}

void StandInSharing::presentSnsIconSheetView(ui::View* host, const ShareSheetRequest& request) {
    present(host, request, ShareSheetStyle::Icons);
}

// Both presentation styles arrive here and differ only in the logged method name and the sheet
// style.
void StandInSharing::present(ui::View* host, const ShareSheetRequest& request, ShareSheetStyle style) {
    CallLog::shared().record(
        "share", style == ShareSheetStyle::List ? "presentSnsController" : "presentSnsIconSheetView",
        {keyArg("appKey", request.appKey, "shareAppKey"), textArg("shareText", request.shareText),
         textArg("shareImage", request.shareImageName.empty() ? shareImageText(request.shareImage) : request.shareImageName),
         textArg("platforms", shareJoined(request.platforms)), flagArg("delegate", request.hasDelegate)});
    // One sheet at a time: a new one replaces what is on screen.
    if (auto old = sheet_.lock()) {
        old->dismiss();
    }
    // The data is reset on every presentation, so content set for an earlier sheet does not carry
    // over, and the request's text and image become the defaults.
    data_.clear();
    data_.setDefaults(request.shareText, request.shareImage);
    delegate_ = request.delegate;

    // The host's window is preferred, then the key window. With neither, no sheet is shown and no
    // delegate callback follows, although the data and delegate were already replaced.
    ui::Window* window = host ? host->window() : nullptr;
    if (!window) {
        window = ui::Window::keyWindow();
    }
    if (!window) {
        base::Log::line("Sharing is not available on this system: no window to show the sheet in");
        return;
    }
    std::weak_ptr<StandInSharing> weak = weak_from_this();
    auto sheet = std::make_shared<ShareSheetView>(
        window->bounds(), style, request.platforms,
        [weak](const std::string& platform) {
            if (auto self = weak.lock()) {
                self->share(platform);
            }
        },
        [weak] {
            if (auto self = weak.lock()) {
                self->cancel();
            }
        });
    window->addSubview(sheet);
    sheet_ = sheet;
}

void StandInSharing::closeSheet() {
    if (auto sheet = sheet_.lock()) {
        sheet->dismiss();
    }
    sheet_.reset();
}

// The response code comes from setAnswer. Without one, the code is kShareResponseFailed and the
// response carries the not-available message.
void StandInSharing::share(const std::string& platform) {
    Sent sent;
    sent.platform = platform;
    sent.content = data_.content(platform);
    sent.wechatMessageType = data_.wechatMessageType();
    sent.urlResource = data_.urlResource();
    sent.responseCode = answer_.value_or(kShareResponseFailed);
    std::vector<CallArg> args = {textArg("platform", platform), textArg("url", sent.content.url),
                                 textArg("title", sent.content.title), textArg("text", sent.content.text),
                                 textArg("image", shareImageText(sent.content.image)),
                                 numberArg("wechatMessageType", sent.wechatMessageType)};
    // The URL resource fields are logged only when the share data has one.
    if (sent.urlResource) {
        args.push_back(numberArg("urlResourceKind", sent.urlResource->kind));
        args.push_back(textArg("urlResource", sent.urlResource->url));
    }
    args.push_back(numberArg("responseCode", sent.responseCode));
    CallLog::shared().record("share", "share", std::move(args));
    sent_.push_back(sent);
    closeSheet();

    ShareResponse response;
    response.responseCode = sent.responseCode;
    response.platform = platform;
    if (!answer_) {
        response.message = "Sharing is not available on this system";
        base::Log::line(response.message);
    }
    // The delegate and toast settings are copied now, so a later present() or setFinishToast does
    // not change this answer.
    auto delegate = delegate_;
    const bool toast = toastShown_;
    const int position = toastPosition_;
    // The platform answers on a later turn, as a real share comes back from another app.
    base::RunLoop::main().post([delegate, response, toast, position] {
        // The toast appears only if a key window exists when this turn runs. Its text depends only
        // on whether the code equals kShareResponseSuccess.
        if (toast) {
            if (ui::Window* window = ui::Window::keyWindow()) {
                showToast(*window, response.responseCode == kShareResponseSuccess ? "分享成功" : "分享失败", position);
            }
        }
        // A live delegate always gets the finish callback before the close callback.
        if (auto target = delegate.lock()) {
            target->didFinishGetUMSocialDataInViewController(response);
            target->didCloseUIViewController();
        }
    });
}

// Cancelling records no Sent entry and shows no toast. On a later turn the delegate only hears
// that the sheet closed.
void StandInSharing::cancel() {
    CallLog::shared().record("share", "cancel");
    closeSheet();
    auto delegate = delegate_;
    base::RunLoop::main().post([delegate] {
        if (auto target = delegate.lock()) {
            target->didCloseUIViewController();
        }
    });
}

}  // namespace ext
