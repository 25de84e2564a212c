#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace ui {
class Button;
}

// A topic's vote page of the service in a web view, with a share button for the whole vote
// list. The page asks to share one entry by starting a navigation to "/webApp/vote/" followed
// by the entry as JSON ("article_id", "thumb_image", "vote_cnt"); such navigations are cancelled
// and open the share sheet. Only http and https pages of the service's own host load or share.
// Inputs: "themeID" (number or text), "theme_title", "theme_feature_img" (texts).
class ZPVoteWebViewController : public ui::ViewController, public ui::WebViewDelegate, public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "ZPVoteWebViewController";

    ZPVoteWebViewController();
    ~ZPVoteWebViewController() override;

    int64_t themeID = 0;
    std::optional<std::string> theme_title;
    std::string theme_feature_img;
    std::string user_id;
    std::shared_ptr<ui::WebView> topicVoteWebview;
    const std::shared_ptr<ui::Button>& shareButton() const { return shareButton_; }

    bool setValueForKey(const std::string& key, const std::any& value) override;
    void viewDidLoad() override;

    bool shouldStartLoadWithRequest(ui::WebView& webView, const ui::WebRequest& request,
                                    ui::WebViewNavigationType navigationType) override;
    void voteListShareAction();
    void voteListShare();
    void shareTieWithJSONString(const std::string& jsonText);
    void shareBasicWithURL(const std::string& url, const std::optional<std::string>& title, const std::string& imageURL,
                           const std::string& forwardStr);

    // The page this screen loads (before escaping).
    std::string votePageAddress() const;
    const char* typeName() const override { return "ZPVoteWebViewController"; }

private:
    std::shared_ptr<ui::Button> shareButton_;
};
