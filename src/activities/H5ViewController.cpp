/*
 * A web page screen. Callers set its URL, title and share texts by string key before it loads.
 * viewDidLoad builds the web view and starts the request. viewWillAppear sets the back and share
 * bar buttons and, once per controller, a timed load check. If the page has not finished by the
 * time the check fires, the page is hidden and an alert is shown whose button pops the screen. The
 * share button fills the share data from the stored texts, fetches the share picture
 * asynchronously and reports the banner to the service.
 */
#include "activities/H5ViewController.h"

#include "kit/ShareSheet.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ext/Sharing.h"
#include "platform/gfx/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "service/ZpApiUtil.h"

H5ViewController::H5ViewController() = default;
H5ViewController::~H5ViewController() = default;

bool H5ViewController::setValueForKey(const std::string& key, const std::any& value) {
    const auto* text = std::any_cast<std::string>(&value);
    // Only string values are taken; any other type, or an unknown key, returns false.
    if (!text) return false;
    if (key == "url") strURL = *text;
    else if (key == "title") setTitle(*text);
    else if (key == "strShare_title") strShare_title = *text;
    else if (key == "strShare_word") strShare_word = *text;
    else if (key == "strShare_path") strShare_path = *text;
    else if (key == "strBanner_id") strBanner_id = *text;
    else return false;
    return true;
}

void H5ViewController::viewDidLoad() {
    setAutomaticallyAdjustsScrollViewInsets(false);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->navigationBar()->setTranslucent(false);
    }
    auto page = std::make_shared<ui::WebView>(view()->bounds());
    page->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    page->setScalesPageToFit(true);
    // The controller is its own web view delegate, so the start and finish callbacks below drive
    // the notice and loaded_.
    page->setDelegate(std::static_pointer_cast<H5ViewController>(shared_from_this()));
    view()->addSubview(page);
    webView_ = page;
    // strURL must be set before the view loads, since setting it later starts no new request.
    page->loadRequest(strURL);
}

void H5ViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->navigationBar()->setTranslucent(false);
    }
    // The button actions and the delayed check hold only a weak reference, so they do not keep the
    // controller alive.
    std::weak_ptr<H5ViewController> weak = std::static_pointer_cast<H5ViewController>(shared_from_this());
    auto back = std::make_shared<ui::Button>(gfx::Rect(0, 0, 40, 40));
    back->setBackgroundColor(gfx::Color::clear());
    back->setImage(gfx::Image::named("back_topic"), ui::ControlStateNormal);
    back->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        auto vc = weak.lock();
        if (auto nav = vc ? vc->navigationController() : nullptr) nav->popViewControllerIfOnStack(vc.get(), true);
    }, "backAction:");
    navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(back)});
    shareButton_ = std::make_shared<ui::Button>(gfx::Rect(0, 0, 35, 35));
    shareButton_->setBackgroundColor(gfx::Color::clear());
    shareButton_->setImage(gfx::Image::named("shareBtn_topic_blank"), ui::ControlStateNormal);
    shareButton_->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->shareAction();
    }, "shareAction:");
    navigationItem().setRightBarButtonItems(
        {ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(shareButton_)});
    // checkScheduled_ limits the check to one per controller although viewWillAppear repeats, and
    // loaded_ is cleared as the check is scheduled.
    if (!checkScheduled_) {
        checkScheduled_ = true;
        loaded_ = false;
        base::RunLoop::main().after(kLoadCheckSeconds, [weak] {
            if (auto vc = weak.lock()) vc->checkLoaded();
        });
    }
}

void H5ViewController::checkLoaded() {
    // Setting loaded_ here keeps a second call from showing another alert.
    if (loaded_) return;
    loaded_ = true;
    if (auto page = webView()) page->setHidden(true);
    // This removes any notice left by webViewDidStartLoad before the alert appears.
    ui::ProgressHUD::hideHUDForView(view().get(), true);
    auto alert = std::make_shared<ui::AlertView>(std::string(), "数据错误",
                                                 std::static_pointer_cast<H5ViewController>(shared_from_this()), "确定");
    alert->show();
}

void H5ViewController::clickedButtonAtIndex(ui::AlertView&, long) {
    // The alert's only button pops this screen, if it is still on the stack.
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

void H5ViewController::webViewDidStartLoad(ui::WebView&) { ui::ProgressHUD::showHUDAddedTo(view().get(), true); }

void H5ViewController::webViewDidFinishLoad(ui::WebView&) {
    loaded_ = true;
    ui::ProgressHUD::hideHUDForView(view().get(), true);
}

void H5ViewController::shareAction() {
    if (auto sharing = ext::Sharing::shared()) {
        ext::ShareSheetRequest request = kit::shareSheetRequest();
        sharing->presentSnsIconSheetView(view().get(), request);
        sharing->setFinishToast(true, ext::kShareToastCenter);
        auto& data = sharing->data();
        data.setWechatMessageType(0);
        // The picture is fetched only when a path is set. On arrival it is set for four platforms,
        // and a null picture or a vanished share component drops it.
        if (!strShare_path.empty()) {
            std::weak_ptr<ext::Sharing> weakSharing = sharing;
            net::fetchDecodedPicture(net::HttpClient::shared(), strShare_path, [weakSharing](const gfx::Image& picture) {
                auto component = weakSharing.lock();
                if (!component || picture.isNull()) return;
                for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone,
                                             ext::kShareSina}) {
                    component->data().setImage(platform, picture);
                }
            });
        }
        // The link, title and text go to three platforms, while kShareSina gets one combined text
        // instead.
        for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone}) {
            data.setUrl(platform, strURL);
            data.setTitle(platform, strShare_title);
            data.setText(platform, strShare_word);
        }
        // Plain text: the page's texts are never read as markup.
        data.setText(ext::kShareSina, "#" + strShare_title + "#" + strShare_word + strURL);
    }
    // This runs even when no sharing component exists. An empty banner id is sent as "0", and both
    // outcomes are ignored.
    ZpApiUtil::recommendBannerCount(strBanner_id.empty() ? "0" : strBanner_id, [](bool) {}, [](const std::optional<base::Error>&) {});
}
