/*
 * The publish form for a picture post or a text-only post. viewDidLoad builds a bottom bar (close
 * and publish), a table whose picture-grid and text sections are filled by the data-source
 * methods, a topic strip and, for picture posts, a watermark toggle. The topic button's tag is the
 * topic id that goes up: 0 means no topic, and kActivityTopicTag means an activity without one.
 * uploadContents checks the topic and the content, then hands text, pictures, topic, watermark
 * flag and hd_id to ShareUtil::manyPictureUpload. The alert that reports success is the only one
 * whose button closes the form.
 */
#include "publish/ShareUploadVC.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "kit/AnimationUtil.h"
#include "kit/ZingboFont.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "publish/LocalAllScreenVC.h"
#include "publish/PublishKit.h"
#include "publish/ShareUtil.h"

namespace {

constexpr const char* kShareCellId = "shareCell";
constexpr const char* kDescribeCellId = "describeCell";

// The bottom bar's height is 9/75 of the screen width. For example, a 375-point screen gives a
// 45-point bar.
double shareUploadBar(double width) {
    return width * 9 / 75;
}

}  // namespace

ShareUploadVC::ShareUploadVC() = default;
ShareUploadVC::~ShareUploadVC() = default;

// The count is n + 1 slots at 4 per row, and each row is a square side of (width − 85) / 4 plus
// 25. For example, n = 4 and width 375 give ceil(5/4) = 2 rows of 72.5 + 25, so 195 in all. n = 0
// still gives one row.
double ShareUploadVC::pictureGridHeight(size_t n, double width) {
    const double rows = std::ceil(static_cast<double>(n + 1) / 4);
    return rows * ((width - 85) / 4 + 25);
}

// Each known key returns ui::anyValue's result. ActivityName is read into a local first, so a
// value of the wrong type leaves the old name in place. Unknown keys return false.
bool ShareUploadVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "isOnlyText") return ui::anyValue(value, isOnlyText);
    if (key == "imageList") return ui::anyValue(value, imageList);
    if (key == "huaTiData") return ui::anyValue(value, huaTiData);
    if (key == "ActivityName") {
        std::string name;
        if (!ui::anyValue(value, name)) return false;
        ActivityName = name;
        return true;
    }
    return false;
}

void ShareUploadVC::viewDidLoad() {
    auto self = std::static_pointer_cast<ShareUploadVC>(shared_from_this());
    const gfx::Size screen = ui::Device::screenSize();
    const double W = screen.width, H = screen.height, B = shareUploadBar(W);
    auto root = view();
    root->setBackgroundColor(gfx::Color::white());
    // The watermark starts on at every load, whatever the flag held before.
    isSaveWaterImage = true;
    // Read once here and sent as hd_id with the post.
    hd_id = base::UserDefaults::standard().integerForKey("hd_id");

    closeBtn = std::make_shared<ui::Button>(gfx::Rect(0, H - B, B, B));
    closeBtn->setBackgroundColor(gfx::Color::lightGray());
    closeBtn->setImage(gfx::Image::named("close_shareUp.png"), ui::ControlStateNormal);
    closeBtn->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    closeBtn->addTarget(ui::ControlEventTouchUpInside,
                        base::weakly(self, [](ShareUploadVC& s, ui::Control&) { s.closeCurrentVC(); }), "closeCurrentVC");
    uploadBtn = std::make_shared<ui::Button>(gfx::Rect(B, H - B, W - B, B));
    uploadBtn->setBackgroundColor(publish::topicTitleColor());
    uploadBtn->setTitle("发布", ui::ControlStateNormal);
    uploadBtn->titleLabel()->setFont(gfx::Font::system(15));
    uploadBtn->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    uploadBtn->addTarget(ui::ControlEventTouchUpInside,
                         base::weakly(self, [](ShareUploadVC& s, ui::Control&) { s.uploadContents(); }), "uploadContents");

    // The table fills the screen less the bar, the topic strip's height (8W/75) and 100 more.
    // Scrolling is off, so anything below that height stays hidden.
    tableView = std::make_shared<ui::TableView>(gfx::Rect(0, 10, W, H - 8 * W / 75 - B - 100));
    tableView->setScrollEnabled(false);
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->registerClass<SharePictureCell>(kShareCellId);
    tableView->registerClass<DescribeCell>(kDescribeCellId);
    tableView->setDataSource(self);
    tableView->setDelegate(self);

    topicView = std::make_shared<ui::ImageView>(gfx::Rect(15, H - 3 * B, 8 * W / 15 + 20, 8 * W / 75 + 5));
    const gfx::Image strip = gfx::Image::named("topic_rect.png");
    topicView->setImage(strip);
    // The computed frame is only a fallback; when the strip image loads, its own size replaces it.
    if (strip) topicView->setFrame({15, H - 3 * B, strip.size().width, strip.size().height});
    topicView->setUserInteractionEnabled(true);
    topicBtn = std::make_shared<ui::Button>(gfx::Rect(48, 5, 8 * W / 15, 30));
    topicBtn->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    topicBtn->titleLabel()->setFont(getFontSmall(1));
    topicBtn->setTitleColor(publish::topicTitleColor(), ui::ControlStateNormal);
    topicBtn->addTarget(ui::ControlEventTouchUpInside,
                        base::weakly(self, [](ShareUploadVC& s, ui::Control&) { s.selectTopic(); }), "selectTopic");
    // A topic with an id wins. An empty id counts as no topic, otherwise its name and topicId
    // become title and tag. Failing that, an activity name sets tag kActivityTopicTag and disables
    // the button, so the topic cannot be changed.
    if (huaTiData && huaTiData->strID) {
        if (huaTiData->strID->empty()) {
            topicBtn->setTitle(publish::kNoTopicTitle, ui::ControlStateNormal);
            topicBtn->setTag(0);
        } else {
            topicBtn->setTitle(huaTiData->strName.value_or(""), ui::ControlStateNormal);
            topicBtn->setTag(static_cast<long>(huaTiData->topicId()));
        }
    } else if (ActivityName && !ActivityName->empty()) {
        topicBtn->setTitle(*ActivityName, ui::ControlStateNormal);
        topicBtn->setTag(kActivityTopicTag);
        topicBtn->setUserInteractionEnabled(false);
    } else {
        topicBtn->setTitle(publish::kNoTopicTitle, ui::ControlStateNormal);
        topicBtn->setTag(0);
    }
    topicView->addSubview(topicBtn);

    root->addSubview(tableView);
    root->addSubview(topicView);
    root->addSubview(closeBtn);
    root->addSubview(uploadBtn);

    // The icon is tagged so changeSaveWaterImage can find it again inside waterView. The tap area
    // is the right half of the row.
    if (!isOnlyText) {
        waterView = std::make_shared<ui::View>(gfx::Rect(0, H - 2 * B, W, 30));
        auto toggle = std::make_shared<ui::View>(gfx::Rect(W / 2, 0, W / 2, B));
        toggle->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
            base::weakly(self, [](ShareUploadVC& s, ui::GestureRecognizer&) { s.changeSaveWaterImage(); })));
        auto icon = std::make_shared<ui::ImageView>(gfx::Rect(W / 2 - 110, (B - 20) / 2, 20, 20));
        icon->setImage(gfx::Image::named("nine_pic_watermark_on"));
        icon->setTag(kWatermarkIconTag);
        toggle->addSubview(icon);
        auto label = std::make_shared<ui::Label>(gfx::Rect(W / 2 - 80, (B - 20) / 2, W / 2 - 36, 20));
        label->setText("保留水印");
        label->setFont(getFontSmall(1));
        label->setTextColor(gfx::Color::fromRGB255(136, 136, 136));
        toggle->addSubview(label);
        waterView->addSubview(toggle);
        root->addSubview(waterView);
    }
}

void ShareUploadVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Hidden again on every appearance, because the form draws its own bottom bar.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

// A touch outside the text view ends editing and drops the keyboard.
void ShareUploadVC::touchesBegan(const ui::TouchSet&, const ui::Event&) {
    view()->endEditing(true);
}

long ShareUploadVC::numberOfSectionsInTableView(ui::TableView&) {
    // A text-only post has just the text section. Otherwise section 0 is the picture grid and
    // section 1 the text, which is the layout isTextRow relies on.
    return isOnlyText ? 1 : 2;
}

long ShareUploadVC::numberOfRowsInSection(ui::TableView&, long) {
    return 1;
}

bool ShareUploadVC::isTextRow(const ui::IndexPath& indexPath) const {
    return isOnlyText || indexPath.section == 1;
}

double ShareUploadVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (isTextRow(indexPath)) return 100;
    return pictureGridHeight(imageList.size(), ui::Device::screenSize().width);
}

std::shared_ptr<ui::TableViewCell> ShareUploadVC::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    const bool text = isTextRow(indexPath);
    // Both identifiers were registered in viewDidLoad, so the dequeue yields the matching cell
    // class.
    auto cell = table.dequeueReusableCellWithIdentifier(text ? kDescribeCellId : kShareCellId, indexPath);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (text) {
        fillText(*cell);
    } else {
        fillPictures(*cell);
    }
    return cell;
}

// The cell may be reused, so its old pictures go first. The grid has 4 columns of side S, with a
// 20-point left margin, 15-point gaps and a 10-point top margin. For example, W = 375 gives S =
// 72.5, and picture i = 5 lands at column 1, row 1: (107.5, 97.5).
void ShareUploadVC::fillPictures(ui::TableViewCell& cell) {
    auto content = cell.contentView();
    auto old = content->subviews();
    for (auto& v : old) v->removeFromSuperview();
    auto self = std::static_pointer_cast<ShareUploadVC>(shared_from_this());
    const double S = (ui::Device::screenSize().width - 85) / 4;
    for (size_t i = 0; i < imageList.size(); ++i) {
        const double x = 20 + static_cast<double>(i % 4) * (S + 15);
        const double y = 10 + static_cast<double>(i / 4) * (S + 15);
        auto picture = std::make_shared<ui::ImageView>(gfx::Rect(x, y, S, S));
        picture->setImage(imageList[i]);
        picture->setContentMode(ui::ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        // The tap handler reads this tag back, so showLocalAllScreen can recover the index.
        picture->setTag(kPictureTagBase + static_cast<long>(i));
        picture->setUserInteractionEnabled(true);
        picture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
            base::weakly(self, [](ShareUploadVC& s, ui::GestureRecognizer& tap) {
                if (tap.view()) s.showLocalAllScreen(tap.view()->tag());
            })));
        content->addSubview(picture);
    }
}

// The text view is made once and moved into whichever cell shows the text row now, so typed text
// survives reloads.
void ShareUploadVC::fillText(ui::TableViewCell& cell) {
    if (!desTextView) {
        const double W = ui::Device::screenSize().width;
        desTextView = std::make_shared<ui::TextView>(gfx::Rect(15, 5, W - 47.5, 80));
        desTextView->setFont(gfx::Font::system(15));
        desTextView->setReturnKeyType(ui::ReturnKeyType::Done);
        desTextView->setDelegate(std::static_pointer_cast<ShareUploadVC>(shared_from_this()));
        placeholderLabel = std::make_shared<ui::Label>(gfx::Rect(4, 2, 200, 30));
        placeholderLabel->setFont(gfx::Font::system(15));
        placeholderLabel->setText("想说点啥啊...");
        placeholderLabel->setTextColor(gfx::Color::lightGray().withAlpha(0.8f));
        desTextView->addSubview(placeholderLabel);
        updatePlaceholder();
    }
    if (desTextView->superview().get() != cell.contentView().get()) cell.contentView()->addSubview(desTextView);
}

// The placeholder shows only while the text is empty. Every text-view callback below calls this.
void ShareUploadVC::updatePlaceholder() {
    if (!desTextView) return;
    desTextView->setReturnKeyType(ui::ReturnKeyType::Done);
    placeholderLabel->setHidden(!desTextView->text().empty());
}

void ShareUploadVC::textViewDidBeginEditing(ui::TextView&) {
    updatePlaceholder();
}

void ShareUploadVC::textViewDidEndEditing(ui::TextView&) {
    updatePlaceholder();
}

void ShareUploadVC::textViewDidChange(ui::TextView&) {
    updatePlaceholder();
}

// Only a replacement of exactly "\n" (the Done key) ends editing instead of inserting. Pasted text
// that contains newlines goes in.
bool ShareUploadVC::shouldChangeTextInRange(ui::TextView& textView, gfx::TextRange, const std::string& replacement) {
    if (replacement == "\n") {
        textView.resignFirstResponder();
        return false;
    }
    return true;
}

void ShareUploadVC::showLocalAllScreen(long tag) {
    auto pager = std::make_shared<LocalAllScreenVC>();
    // The page is the tag less the base: tag 1003 opens page 3. Nothing is pushed when the form
    // has no navigation controller.
    pager->currentPage = tag - kPictureTagBase;
    pager->photoArray = imageList;
    if (auto nav = navigationController()) nav->pushViewController(pager, true);
}

void ShareUploadVC::selectTopic() {
    auto self = std::static_pointer_cast<ShareUploadVC>(shared_from_this());
    // The fetched list itself is not used; a successful fetch only leads to the chooser, which
    // gets the current topic.
    ShareUtil::getThemeListSuccess(
        base::weakly(self, [](ShareUploadVC& s, std::vector<std::shared_ptr<ThemeList>>) { publish::pushTopicChooser(s, s.huaTiData); }),
        base::weakly(self, [](ShareUploadVC&, const std::optional<base::Error>&) {
            base::Log::line("解析失败~~~");
            publish::showResultAlert("哎呀糟糕，网络不通Kiru爬不过去鸟！", "", 0);
        }));
}

// The chooser's callback. A null topic sets tag 0, so publishing is refused until a topic is
// picked.
void ShareUploadVC::selectTheme(const std::shared_ptr<HuaTiShouYeCellData>& topic) {
    huaTiData = topic;
    topicBtn->setTag(static_cast<long>(topic ? topic->topicId() : 0));
    topicBtn->setTitle(topic ? topic->strName.value_or("") : "", ui::ControlStateNormal);
    topicBtn->titleLabel()->setFont(getFontSmall(1));
    topicBtn->setTitleColor(publish::topicTitleColor(), ui::ControlStateNormal);
}

// The flag is what goes up as the watermark choice. The icon twinkles only when the watermark is
// turned back on.
void ShareUploadVC::changeSaveWaterImage() {
    auto icon = waterView ? std::dynamic_pointer_cast<ui::ImageView>(waterView->viewWithTag(kWatermarkIconTag)) : nullptr;
    if (isSaveWaterImage) {
        if (icon) icon->setImage(gfx::Image::named("nine_pic_watermark_off"));
        isSaveWaterImage = false;
    } else {
        if (icon) {
            icon->setImage(gfx::Image::named("nine_pic_watermark_on"));
            AnimationUtil::twinkleLikeAnimation(icon);
        }
        isSaveWaterImage = true;
    }
}

void ShareUploadVC::uploadContents() {
    auto self = std::static_pointer_cast<ShareUploadVC>(shared_from_this());
    // The alerts get the form as a weak delegate, so an open alert does not keep the form alive.
    auto delegate = std::weak_ptr<ui::AlertViewDelegate>(std::static_pointer_cast<ui::AlertViewDelegate>(self));
    // The topic is checked before the content, so a post lacking both reports the missing topic.
    if (topicBtn->tag() == 0) {
        base::Log::line("未选择话题");
        publish::showResultAlert("还没有选择话题哦！", "", kNoTopicTag, delegate);
        return;
    }
    const std::string text = desTextView ? desTextView->text() : std::string();
    // Blank text with no pictures is refused. Text alone, or pictures alone, passes.
    if (base::isBlank(text) && imageList.empty()) {
        base::Log::line("没有文字和图片");
        publish::showResultAlert("请输入文章内容！~", "", kNoContentTag, delegate);
        return;
    }
    publish::showProgress(*view());
    std::vector<ShareUtil::PostPicture> pictures;
    for (std::size_t i = 0; i < imageList.size(); ++i) {
        // Pictures are paired with imageJpegs by index. A missing or absent entry sends null, so
        // that picture itself is prepared.
        pictures.push_back({imageList[i], i < imageJpegs.size() ? imageJpegs[i] : nullptr});
    }
    // file_count is the picture count and theme_id is the topic button's tag. Both callbacks take
    // the form through base::weakly.
    ShareUtil::manyPictureUpload(
        publish::trimmedDescription(text), static_cast<int64_t>(imageList.size()), topicBtn->tag(), std::move(pictures),
        isSaveWaterImage, hd_id,
        base::weakly(self,
                     [delegate](ShareUploadVC& s, ShareUtil::Published published) {
                         base::Log::line("发布后返回的东西 ……" + published.excerpt);
                         publish::hideProgress(*s.view());
                         // The id the service returned is kept on the form.
                         s.article_id = published.articleId;
                         publish::showResultAlert("发表成功", "", kPublishedTag, delegate);
                         // The refresh notice is posted in a later turn of the main run loop,
                         // after this callback returns.
                         base::RunLoop::main().post([] {
                             base::NotificationCenter::defaultCenter().post(
                                 "NOTICE_REFRESH_HUA_TI_ER_JI", nullptr, nlohmann::json{{"NOTICE_REFRESH_HUA_TI_ER_JI", "FenXiang"}});
                         });
                     }),
        base::weakly(self, [delegate](ShareUploadVC& s, const std::optional<base::Error>& error) {
            publish::hideProgress(*s.view());
            publish::showResultAlert("发表失败", publish::uploadFailureMessage(error), kFailedTag, delegate);
        }));
}

void ShareUploadVC::clickedButtonAtIndex(ui::AlertView& alertView, long) {
    // Only the button of the published alert closes the form. The failure and validation alerts
    // just go away.
    if (alertView.tag() == kPublishedTag) dismissViewControllerAnimated(true);
}

// When the form sits on a stack under another root, as at the end of the multi-picture flow, it
// pops itself. When it is the root or has no navigation controller, the presented flow is
// dismissed.
void ShareUploadVC::closeCurrentVC() {
    auto nav = navigationController();
    if (nav && !nav->viewControllers().empty() && nav->viewControllers().front().get() != this) {
        nav->popViewControllerIfOnStack(this, true);
        return;
    }
    dismissViewControllerAnimated(true);
}
