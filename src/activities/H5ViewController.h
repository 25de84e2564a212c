#pragma once
#include <memory>
#include <string>

#include "platform/ui/AlertView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace ui {
class Button;
}

// One web page of the service with a back and a share button ("Main" / "H5ViewController";
// named inputs "url" and "title", and the share texts "strShare_title", "strShare_word",
// "strShare_path" and "strBanner_id"). The page loads once, when the view loads; when it has
// not finished 5 s after the screen was first shown, the screen says "数据错误" and closes.
// Sharing sends the page's address and counts the banner that led here.
class H5ViewController : public ui::ViewController,
                         public ui::WebViewDelegate,
                         public ui::AlertViewDelegate,
                         public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "H5ViewController";
    static constexpr double kLoadCheckSeconds = 5;

    H5ViewController();
    ~H5ViewController() override;

    std::string strURL;
    std::string strShare_title;
    std::string strShare_word;
    std::string strShare_path;
    std::string strBanner_id;
    void setStrURL(std::string url) { strURL = std::move(url); }
    bool setValueForKey(const std::string& key, const std::any& value) override;

    std::shared_ptr<ui::WebView> webView() const { return webView_.lock(); }
    const std::shared_ptr<ui::Button>& shareButton() const { return shareButton_; }
    bool loaded() const { return loaded_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void shareAction();
    void checkLoaded();

    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    const char* typeName() const override { return "H5ViewController"; }

private:
    std::weak_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::Button> shareButton_;
    bool loaded_ = false;
    bool checkScheduled_ = false;
};
