#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ext/Sharing.h"

namespace ext {

class ShareSheetView;

// The sharing component on this system: its sheet is a plain view over the key window with
// the platforms in order; picking one records what that platform would be sent and answers
// as configured (a test sets the response code), else with the failure code and the message
// that sharing is not available on this system. The finish toast shows the outcome.
class StandInSharing : public Sharing, public std::enable_shared_from_this<StandInSharing> {
public:
    void setAppKey(const std::string& appKey) override;
    void setWXAppId(const std::string& appId, const std::string& appSecret, const std::string& url) override;
    void setQQWithAppId(const std::string& appId, const std::string& appKey, const std::string& url) override;
    void openNewSinaSSOWithRedirectURL(const std::string& redirectURL) override;
    bool handleOpenURL(const std::string& url) override;
    void presentSnsController(ui::View* host, const ShareSheetRequest& request) override;
    void presentSnsIconSheetView(ui::View* host, const ShareSheetRequest& request) override;
    void setFinishToast(bool shown, int position) override;
    ShareData& data() override { return data_; }

    // ---- configuration (tests)
    void setAnswer(std::optional<int> responseCode) { answer_ = responseCode; }

    // ---- what happened
    struct Sent {
        std::string platform;
        SharePlatformContent content;
        int wechatMessageType = 0;
        std::optional<ShareData::UrlResource> urlResource;
        int responseCode = 0;
    };
    const std::vector<Sent>& sent() const { return sent_; }
    std::shared_ptr<ShareSheetView> currentSheet() const { return sheet_.lock(); }
    bool finishToastShown() const { return toastShown_; }
    int finishToastPosition() const { return toastPosition_; }

    // ---- the sheet's answers
    void share(const std::string& platform);
    void cancel();

private:
    void present(ui::View* host, const ShareSheetRequest& request, ShareSheetStyle style);
    void closeSheet();

    ShareData data_;
    std::string appKey_;
    std::optional<int> answer_;
    std::vector<Sent> sent_;
    std::weak_ptr<ShareSheetView> sheet_;
    std::weak_ptr<ShareDelegate> delegate_;
    bool toastShown_ = false;
    int toastPosition_ = 0;
};

}  // namespace ext
