/*
 * A two-row menu table for one topic. Picking row 0 shares the topic; picking row 1 pushes the
 * administrator-application web page. share fills the share data per platform after presenting the
 * sheet. The topic's picture is fetched on its own and replaces the default image whenever it
 * arrives. Everything is read from huaTiData, so the holder must set it before a row is picked.
 */
#include "topics/TopicMoreVC.h"

#include "kit/ShareSheet.h"
#include "kit/ColorHex.h"
#include "model/ServiceAddress.h"
#include "platform/base/Settings.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Font.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "platform/net/Url.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"

TopicMoreCell::TopicMoreCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    moreImageVIew = std::make_shared<ui::ImageView>(gfx::Rect(15, 10, 20, 20));
    moreImageVIew->setContentMode(ui::ContentMode::ScaleAspectFit);
    moreContent = std::make_shared<ui::Label>(gfx::Rect(45, 10, 100, 20));
    moreContent->setFont(gfx::Font::system(14));
    moreContent->setTextColor(colorWithHex(0x595757));
    // The divider frame here is temporary; layoutSubviews moves it to the bottom edge and sizes it
    // to the cell.
    cellLine = std::make_shared<ui::ImageView>(gfx::Rect(10, 39.5, 130, 0.5));
    cellLine->setBackgroundColor(colorWithHex(0xDCDCDC));
    contentView()->addSubview(moreImageVIew);
    contentView()->addSubview(moreContent);
    contentView()->addSubview(cellLine);
}

void TopicMoreCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    // At a content width of 160 and height 40 the divider runs from x 10 to 150 at y 39.5.
    cellLine->setFrame({10, bounds.height() - 0.5, bounds.width() - 20, 0.5});
}

TopicMoreVC::TopicMoreVC() = default;

void TopicMoreVC::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(gfx::Color::white());
    topicMoreTableView_ = std::make_shared<ui::TableView>(root->bounds());
    topicMoreTableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    topicMoreTableView_->registerNib([] { return std::make_shared<TopicMoreCell>(); }, TopicMoreCell::kReuseIdentifier);
    topicMoreTableView_->setScrollEnabled(false);
    topicMoreTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The hosting page lets touches on views of this tag through to its dismissing tap.
    topicMoreTableView_->setTag(1111);
    auto self = std::static_pointer_cast<TopicMoreVC>(shared_from_this());
    topicMoreTableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    topicMoreTableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    root->addSubview(topicMoreTableView_);
    // The row order matters: didSelectRowAtIndexPath and cellForRowAtIndexPath pick the action and
    // the icon by index 0 and 1.
    contentArray_ = {"分享", "申请管理员"};
}

long TopicMoreVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(contentArray_.size()); }

std::shared_ptr<ui::TableViewCell> TopicMoreVC::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<TopicMoreCell>(
        tableView.dequeueReusableCellWithIdentifier(TopicMoreCell::kReuseIdentifier, indexPath));
    const bool first = indexPath.row == 0;
    cell->moreContent->setText(contentArray_[static_cast<size_t>(indexPath.row)]);
    cell->moreImageVIew->setImage(gfx::Image::named(first ? "topicMore_share" : "administrator"));
    // Only the first row shows a divider, as the line between the two rows.
    cell->cellLine->setHidden(!first);
    return cell;
}

double TopicMoreVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return kRowHeight; }

void TopicMoreVC::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.row == 0) share();
    if (indexPath.row == 1) applyForAdministrator();
}

std::string TopicMoreVC::shareLink() const {
    const std::string id = huaTiData ? huaTiData->strID.value_or("") : std::string();
    // With no topic the id is empty and the link ends in "theme_id=".
    return ServiceAddress::rootAddress() + "/share/theme.html?theme_id=" + net::formEncode(id);
}

// The sheet is shown first and its data filled afterwards, so the texts are set before the user
// can pick a platform.
void TopicMoreVC::share() {
    const std::string link = shareLink();
    const std::string name = huaTiData ? huaTiData->strName.value_or("") : std::string();
    auto sharing = ext::Sharing::shared();
    ext::ShareSheetRequest request = kit::shareSheetRequest();
    request.delegate = std::static_pointer_cast<ext::ShareDelegate>(std::static_pointer_cast<TopicMoreVC>(shared_from_this()));
    request.hasDelegate = true;
    sharing->presentSnsController(view().get(), request);
    sharing->setFinishToast(true, ext::kShareToastCenter);
    auto& data = sharing->data();
    data.setWechatMessageType(0);

    // The topic's picture replaces "58.png" when it arrives (on the main loop); a failed fetch
    // leaves "58.png".
    const std::string picture = huaTiData ? huaTiData->strImagePath.value_or("") : std::string();
    if (!picture.empty()) {
        // The captured sharing handle keeps the share data reachable until the download finishes;
        // a null image leaves the earlier picture in place.
        net::fetchDecodedPicture(net::HttpClient::shared(), picture, [sharing](const gfx::Image& image) {
            if (image.isNull()) return;
            for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone, ext::kShareSina}) {
                sharing->data().setImage(platform, image);
            }
        });
    }

    // WeChat session and QQ Zone use the topic name as the title; WeChat Timeline uses the slogan
    // for both title and text.
    data.setUrl(ext::kShareWechatSession, link);
    data.setTitle(ext::kShareWechatSession, name);
    data.setText(ext::kShareWechatSession, kSlogan);
    data.setUrl(ext::kShareWechatTimeline, link);
    data.setTitle(ext::kShareWechatTimeline, kSlogan);
    data.setText(ext::kShareWechatTimeline, kSlogan);
    data.setUrl(ext::kShareQzone, link);
    data.setTitle(ext::kShareQzone, name);
    data.setText(ext::kShareQzone, kSlogan);
    // Weibo gets a single text, as "#name#" followed by the account, a space, the slogan and the
    // link, with no space before the link.
    data.setText(ext::kShareSina, "#" + name + "#" + kWeiboAccount + " " + kSlogan + link);
}

void TopicMoreVC::applyForAdministrator() {
    auto page = ui::ScreenRegistry::shared().make("Main", "H5ViewController");
    auto parent = parentViewController();
    // The menu is shown as a child, so the parent's navigation controller is tried first. If
    // either the page or a navigation controller is missing, nothing is pushed.
    auto nav = parent ? parent->navigationController() : navigationController();
    if (!page || !nav) return;
    ui::setValueForKey(page.get(), "url", std::string(ServiceAddress::rootAddress() + "/html/theme_admin/intro.html"));
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, true);
}
