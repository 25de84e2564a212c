/*
 * Shows a topic's vote page from the service in a web view and builds share sheets from it.
 * viewDidLoad loads votePageAddress. shouldStartLoadWithRequest lets only the vote list itself
 * load, and turns every other navigation on the service's host into a call to
 * shareTieWithJSONString, which reads an entry from the path. Both the share button
 * (voteListShare) and page-asked shares end in shareBasicWithURL, which fills the per-platform
 * share data and fetches the picture afterwards. setValueForKey must run before viewDidLoad for
 * the title and theme to reach the page.
 */
#include "activities/ZPVoteWebViewController.h"

#include "kit/ShareSheet.h"
#include <nlohmann/json.hpp>

#include "model/ServiceAddress.h"
#include "platform/base/Json.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/ext/Sharing.h"
#include "platform/gfx/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "platform/net/Url.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"

namespace {

constexpr const char* kVoteListPath = "/webApp/vote/stick_theme_content.html";
constexpr size_t kVotePrefixLength = 13;  // "/webApp/vote/"

// Whether `url` is an http or https address of the service's own host.
bool isServicePage(const std::string& url) {
    // If either address fails to parse, the page counts as foreign.
    auto page = net::Url::parse(url);
    auto service = net::Url::parse(ServiceAddress::rootAddress());
    return page && service && page->sameOrigin(*service);
}

}  // namespace

ZPVoteWebViewController::ZPVoteWebViewController() { setHidesBottomBarWhenPushed(true); }
ZPVoteWebViewController::~ZPVoteWebViewController() = default;

bool ZPVoteWebViewController::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "themeID") {
        // themeID takes an int64, an int, or text converted through a JSON string; any other type
        // leaves it unchanged and returns false.
        if (const auto* n = std::any_cast<int64_t>(&value)) themeID = *n;
        else if (const auto* i = std::any_cast<int>(&value)) themeID = *i;
        else if (const auto* t = std::any_cast<std::string>(&value)) themeID = base::integerValue(nlohmann::json(*t));
        else return false;
        return true;
    }
    // Every other key needs text, and a non-text value or an unknown key returns false.
    const auto* text = std::any_cast<std::string>(&value);
    if (!text) return false;
    if (key == "theme_title") theme_title = *text;
    else if (key == "theme_feature_img") theme_feature_img = *text;
    else return false;
    return true;
}

std::string ZPVoteWebViewController::votePageAddress() const {
    // The JSON is built by concatenation, with user_id inserted as it stands: user_id "42" and
    // themeID 7 give ?value={"user_type":1,"user_id":42,"theme_id":7,"is_app":1}.
    return ServiceAddress::rootAddress() + kVoteListPath + "?value={\"user_type\":1,\"user_id\":" + user_id +
           ",\"theme_id\":" + std::to_string(themeID) + ",\"is_app\":1}";
}

void ZPVoteWebViewController::viewDidLoad() {
    // Signed out the page still gets a number in its JSON.
    user_id = base::UserDefaults::standard().stringForKey("uid").value_or("0");
    // Without a theme_title, a fixed title is shown instead.
    if (!theme_title) setTitle("投票");
    else setTitle(*theme_title);
    view()->setBackgroundColor(gfx::Color::white());
    shareButton_ = std::make_shared<ui::Button>(gfx::Rect(0, 0, 35, 35));
    shareButton_->setBackgroundColor(gfx::Color::clear());
    shareButton_->setImage(gfx::Image::named("shareBtn_topic_blank"), ui::ControlStateNormal);
    // The button holds the controller weakly through base::weakly.
    shareButton_->addTarget(ui::ControlEventTouchUpInside,
                            base::weakly(std::static_pointer_cast<ZPVoteWebViewController>(shared_from_this()),
                                         [](ZPVoteWebViewController& self, ui::Control&) { self.voteListShareAction(); }),
                            "voteListShareAction:");
    navigationItem().setRightBarButtonItems({std::make_shared<ui::BarButtonItem>(shareButton_)});
    topicVoteWebview = std::make_shared<ui::WebView>(view()->bounds());
    topicVoteWebview->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    topicVoteWebview->setBackgroundColor(gfx::Color::clear());
    topicVoteWebview->setDelegate(std::static_pointer_cast<ZPVoteWebViewController>(shared_from_this()));
    view()->addSubview(topicVoteWebview);
    // The address is escaped only here, at load time, since votePageAddress returns it unescaped.
    topicVoteWebview->loadRequest(net::escapeUrl(votePageAddress()));
}

bool ZPVoteWebViewController::shouldStartLoadWithRequest(ui::WebView&, const ui::WebRequest& request,
                                                         ui::WebViewNavigationType) {
    // Pages elsewhere neither load nor choose what is shared.
    if (!isServicePage(request.url)) return false;
    const std::string path = request.mainDocumentPath();
    // The vote list is the only page allowed to load.
    if (path == kVoteListPath) return true;
    if (path.size() < kVotePrefixLength) return false;
    // Any other path of at least 13 characters has its first 13 cut off, and the rest is read as
    // the entry's JSON. The navigation is cancelled in either case.
    shareTieWithJSONString(path.substr(kVotePrefixLength));
    return false;
}

void ZPVoteWebViewController::voteListShareAction() { voteListShare(); }

void ZPVoteWebViewController::voteListShare() {
    std::optional<std::string> title;
    // The title is a single space when theme_title is set and is absent otherwise; the topic
    // itself goes into the text.
    if (theme_title) title = " ";
    // The shared link uses user_type 2 and is_app 0 and carries no user id, unlike the page this
    // screen loads.
    const std::string link = ServiceAddress::rootAddress() + kVoteListPath + "?value={\"user_type\":2,\"theme_id\":" +
                             std::to_string(themeID) + ",\"is_app\":0}";
    const std::string text = "我在@Zingbo漫画APP 上分享了一张很赞的照片！#你的照片会说话# 爱玩速戳>>：" +
                             theme_title.value_or("") + "  @Zingbo漫画APP";
    shareBasicWithURL(link, title, theme_feature_img, text);
}

void ZPVoteWebViewController::shareTieWithJSONString(const std::string& jsonText) {
    // The entry a page names in its address: a few fields, so a longer text is none.
    constexpr size_t kVoteEntryMaxBytes = 8192;
    // An oversize or unparsable entry becomes null, and the share still goes ahead with an empty
    // article id, no picture and no vote count.
    const nlohmann::json entry = jsonText.size() <= kVoteEntryMaxBytes
                                     ? base::parseJson(jsonText).value_or(nlohmann::json())
                                     : nlohmann::json();
    std::string articleId, thumb;
    int64_t votes = 0;
    if (entry.is_object()) {
        // article_id is read only when present, and thumb_image only when it is a string.
        if (base::hasKey(entry, "article_id")) articleId = base::stringValue(entry, "article_id");
        if (const auto& t = base::valueForKey(entry, "thumb_image"); t.is_string()) thumb = t.get<std::string>();
        votes = base::integerValue(entry, "vote_cnt");
    }
    const std::string topic = theme_title.value_or("");
    // A nonzero vote_cnt puts the count into the text: 12 votes place "12" before the request to
    // vote. A count of 0, or a missing one, picks the text without a number.
    const std::string text = votes != 0 ? "我在@Zingbo漫画APP 参加了#" + topic + "活动，得了" + std::to_string(votes) +
                                              "票快快帮我投票，么~"
                                        : "我在@Zingbo漫画APP 参加了#" + topic + "活动，快快帮我投票，么~";
    const std::string link = ServiceAddress::rootAddress() + "/webApp/vote/stick_content.html?value={\"theme_id\":" +
                             std::to_string(themeID) + ",\"article_id\":" + articleId + "}";
    shareBasicWithURL(link, std::string(" "), thumb, text);
}

void ZPVoteWebViewController::shareBasicWithURL(const std::string& url, const std::optional<std::string>& title,
                                                const std::string& imageURL, const std::string& forwardStr) {
    auto sharing = ext::Sharing::shared();
    // Without a sharing component, no sheet is shown.
    if (!sharing) return;
    ext::ShareSheetRequest request = kit::shareSheetRequest("icon.png");
    // The sheet is presented first, and its fields are filled right afterwards on the same data
    // object.
    sharing->presentSnsIconSheetView(view().get(), request);
    auto& data = sharing->data();
    data.setWechatMessageType(ext::kShareWechatMessageWeb);
    const std::string link = net::escapeUrl(url, ",");
    if (!imageURL.empty()) {
        std::weak_ptr<ext::Sharing> weakSharing = sharing;
        // The picture arrives later. It is set on all four platforms only if the sharing component
        // still exists and the picture decoded.
        net::fetchDecodedPicture(net::HttpClient::shared(), imageURL, [weakSharing](const gfx::Image& picture) {
            auto component = weakSharing.lock();
            if (!component || picture.isNull()) return;
            for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone, ext::kShareSina})
                component->data().setImage(platform, picture);
        });
    }
    data.setUrl(ext::kShareWechatSession, link);
    if (title) data.setTitle(ext::kShareWechatSession, *title);
    data.setText(ext::kShareWechatSession, forwardStr);
    data.setUrl(ext::kShareWechatTimeline, link);
    // The timeline uses the forward text as its title, whatever the title argument says.
    data.setTitle(ext::kShareWechatTimeline, forwardStr);
    data.setText(ext::kShareWechatTimeline, forwardStr);
    data.setUrl(ext::kShareQzone, link);
    if (title) data.setTitle(ext::kShareQzone, *title);
    data.setText(ext::kShareQzone, forwardStr);
    // No link field is set for Sina, so the link is appended to its text after a space.
    data.setText(ext::kShareSina, forwardStr + " " + link);
}
