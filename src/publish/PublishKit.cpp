/*
 * Helpers the publish forms share: result alerts, the spinner overlay, pushing the topic chooser,
 * and mapping a failed upload's error to a user message. uploadFailureMessage checks the error's
 * domain first and then its code or user info. Each branch ends in one of the header's fixed
 * texts, or in text built from them.
 */
#include "publish/PublishKit.h"

#include <any>
#include <cstdint>

#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Strings.h"
#include "platform/base/Text.h"
#include "platform/net/NetError.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "publish/ShareUtil.h"
#include "service/JNetworkManager.h"
#include "service/ServiceError.h"

namespace publish {

void showResultAlert(const std::string& title, const std::string& message, long tag,
                     std::weak_ptr<ui::AlertViewDelegate> delegate) {
    // The alert shows "我知道啦" as its only button, and the tag lets a shared delegate tell alerts
    // apart.
    auto alert = std::make_shared<ui::AlertView>(title, message, std::move(delegate), "我知道啦");
    alert->setTag(tag);
    alert->show();
}

std::string uploadFailureMessage(const std::optional<base::Error>& error) {
    if (!error) return kRefusedText;
    const std::string& domain = error->domain();
    if (domain == ShareUtil::kErrorDomain) {
        const int64_t index = base::integerValue(error->userInfo(), "index");
        // A positive "index" names the picture: index 3 gives "第3张图片太大，无法发表，请换一张试试"; zero or a
        // missing index falls back to the generic text.
        if (index > 0) return base::stringf("第%lld张图片太大，无法发表，请换一张试试", static_cast<long long>(index));
        return kPictureTooLargeText;
    }
    if (domain == JNetworkManager::kErrorDomain) {
        // Only these two codes mean a picture problem; every other code from this domain counts as
        // a network failure.
        if (error->code() == JNetworkManager::PictureTooLarge || error->code() == JNetworkManager::PictureNotEncoded) {
            return kPictureTooLargeText;
        }
        return kNetworkFailureText;
    }
    if (domain == ServiceError::kJsonDomain) return kUnreadableReplyText;
    if (domain == ServiceError::kTransportDomain) {
        switch (static_cast<net::ErrorCode>(error->code())) {
            case net::ErrorCode::HttpStatus: {
                const int64_t status = base::integerValue(error->userInfo(), "status");
                // A status that is zero, negative or missing gives the plain refusal with no
                // number.
                if (status <= 0) return kRefusedText;
                // 5xx is the server's fault and anything lower is a refusal, both with the status
                // appended: 503 gives the fault text with "（HTTP 503）", and 404 gives the refusal
                // with "（HTTP 404）".
                return base::stringf("%s（HTTP %lld）", status >= 500 ? kServerFaultText : kRefusedText,
                                     static_cast<long long>(status));
            }
            case net::ErrorCode::ContentTypeRefused:
            case net::ErrorCode::ProtocolError:
            case net::ErrorCode::BodyTooLarge: return kUnreadableReplyText;
            default: return kNetworkFailureText;
        }
    }
    // The service's own error record.
    const auto message = error->localizedDescriptionEntry();
    // An empty or absent description gives the plain refusal.
    return message && !message->empty() ? *message : std::string(kRefusedText);
}

void showProgress(ui::View& view) {
    ui::ProgressHUD::showHUDAddedTo(&view, true);
}

void hideProgress(ui::View& view) {
    ui::ProgressHUD::hideHUDForView(&view, true);
}

void pushTopicChooser(ui::ViewController& form, const std::shared_ptr<HuaTiShouYeCellData>& topic) {
    // The chooser is built by storyboard name; if it or the form's navigation controller is
    // missing, the function logs and pushes nothing.
    auto chooser = ui::ScreenRegistry::shared().make("Main", "SearchHuaTiFromShareViewController");
    auto nav = form.navigationController();
    if (!chooser || !nav) {
        base::Log::line("topic chooser unavailable");
        return;
    }
    // The inputs are set by key name, so they must match the chooser's property names.
    ui::setValueForKey(chooser.get(), "delegate", std::any(form.shared_from_this()));
    ui::setValueForKey(chooser.get(), "dataAleadyTheme", std::any(topic));
    ui::setValueForKey(chooser.get(), "pageType", std::any(int64_t{topic && topic->hasTopic() ? 2 : 3}));
    nav->pushViewController(chooser, true);
}

std::string trimmedDescription(const std::string& text) { return base::trimWhitespace(text); }

}  // namespace publish
