/*
 * Runs the single-picture publish form. viewDidLoad builds a topic strip, a scrolling middle area
 * with the picture and a CameraDescriptionTextView, a toggle bar and a bottom bar, all sized from
 * the screen width through cameraUploadBar. The bottom button calls uploadEvent, which either
 * writes the picture to the album and then records the save through ShareUtil, or checks for a
 * topic and uploads through JNetworkManager. Each outcome ends in an alert, and
 * clickedButtonAtIndex reads its tag to decide whether to dismiss the flow and, through closeFlow,
 * clear the theme camera context. Keyboard notifications slide the middle area, and selectTheme
 * takes a topic chosen elsewhere.
 */
#include "publish/CameraUploadVC.h"

#include <nlohmann/json.hpp>

#include "kit/AnimationUtil.h"
#include "kit/ZingboFont.h"
#include "model/AppState.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/ext/Analytics.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "publish/PublishKit.h"
#include "publish/ShareUtil.h"
#include "service/JNetworkManager.h"

namespace {

// Tag of the check image in the toggle bar; changeSavePictureToLocal finds the image again by
// searching the root view for this tag.
constexpr long kCameraUploadCheckTag = 1;

// The bar height of the form: 0.12 of the screen width.
double cameraUploadBar(double width) {
    // For a 375-point-wide screen: 375 * 9 / 75 = 45 points.
    return width * 9 / 75;
}

}  // namespace

CameraUploadVC::CameraUploadVC() = default;
CameraUploadVC::~CameraUploadVC() = default;

// Keyed setter for the two named inputs; it returns what ui::anyValue reports, and false for any
// other key. Both must be set before viewDidLoad, which reads them once to build the picture view
// and the topic button.
bool CameraUploadVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "toUploadImage") return ui::anyValue(value, toUploadImage);
    if (key == "huaTiData") return ui::anyValue(value, huaTiData);
    return false;
}

void CameraUploadVC::viewDidLoad() {
    auto self = std::static_pointer_cast<CameraUploadVC>(shared_from_this());
    auto& center = base::NotificationCenter::defaultCenter();
    // Both observers go to keyboardChange, which tells show from hide by the notification name;
    // didReceiveMemoryWarning resets the tokens kept here.
    keyboardShow_ = center.addObserver(ui::Keyboard::WillShowNotification,
                                       base::weakly(self, [](CameraUploadVC& s, const base::Notification& n) { s.keyboardChange(n); }));
    keyboardHide_ = center.addObserver(ui::Keyboard::WillHideNotification,
                                       base::weakly(self, [](CameraUploadVC& s, const base::Notification& n) { s.keyboardChange(n); }));

    const gfx::Size screen = ui::Device::screenSize();
    const double W = screen.width, H = screen.height, B = cameraUploadBar(W);
    auto root = view();
    root->setFrame({0, 0, W, H});
    root->setBackgroundColor(gfx::Color::white());

    // Topic strip with its button.
    topicView = std::make_shared<ui::ImageView>(gfx::Rect(20, H - 3.5 * B, 8 * W / 15 + 20, B));
    const gfx::Image strip = gfx::Image::named("topic_rect.png");
    topicView->setImage(strip);
    // The strip takes the image's own size when the image loads; otherwise it keeps the computed
    // width 8W/15 + 20 and height B.
    if (strip) topicView->setFrame({20, H - 3.5 * B, strip.size().width, strip.size().height});
    topicView->setUserInteractionEnabled(true);
    topicBtn = std::make_shared<ui::Button>(gfx::Rect(48, 5, 8 * W / 15 - 10, 30));
    topicBtn->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    topicBtn->titleLabel()->setFont(getFontMiddle(1));
    topicBtn->titleLabel()->setLineBreakMode(gfx::LineBreakMode::TruncateTail);
    topicBtn->setTitleColor(publish::topicTitleColor(), ui::ControlStateNormal);
    // The button's tag carries the topic id, and 0 means no topic; uploadEvent refuses to publish
    // while the tag is 0.
    if (huaTiData && huaTiData->hasTopic()) {
        topicBtn->setTitle(huaTiData->strName.value_or(""), ui::ControlStateNormal);
        topicBtn->setTag(static_cast<long>(huaTiData->topicId()));
    } else {
        topicBtn->setTitle(publish::kNoTopicTitle, ui::ControlStateNormal);
        topicBtn->setTag(0);
    }
    topicBtn->addTarget(ui::ControlEventTouchUpInside,
                        base::weakly(self, [](CameraUploadVC& s, ui::Control&) { s.selectCameraTopic(); }), "selectCameraTopic");
    topicView->addSubview(topicBtn);

    // Middle area: the picture and the description box.
    const double M = H - 50 - 64 - 2 * B;
    // M is the screen height less 50, 64 and two bars; a 375 by 667 screen with B = 45 gives 667 -
    // 114 - 90 = 463.
    middleViewHeight = M;
    middleView = std::make_shared<ui::ScrollView>(gfx::Rect(0, 0, W, M));
    middleViewFrame = middleView->frame();
    auto picture = std::make_shared<ui::ImageView>(gfx::Rect(15, 20, W - 30, W - 30));
    picture->setImage(toUploadImage);
    middleView->addSubview(picture);
    // The box gets what is left of M after the square picture (W - 30), 45 points, a bar and 20
    // more, and never less than 100. For 375 by 667: 463 - 45 - 345 - 45 - 20 = 8, so D becomes
    // 100.
    const double D = std::max(100.0, M - 45 - (W - 30) - B - 20);
    // The picture runs from y 20 to W - 10, so the box at W + 25 starts 35 points below it.
    descriptionTextView = CameraDescriptionTextView::initWithFrame({15, W + 25, W - 30, D});
    const auto& title = base::valueForKey(AppState::shared().dictionaryForThemeCamera(), "AppTopicTitle");
    // The theme line is set only when the theme camera context holds a non-empty string under
    // AppTopicTitle; otherwise it stays blank.
    if (title.is_string() && !title.get<std::string>().empty()) descriptionTextView->setThemeName(title.get<std::string>());
    middleView->addSubview(descriptionTextView);
    // The content width is zero. The height covers the picture, 45 points and the box, so it can
    // exceed M and then the area scrolls.
    middleView->setContentSize({0, (W - 30) + 45 + D});

    // Bottom bar: close and publish.
    auto bottom = std::make_shared<ui::View>(gfx::Rect(0, H - B, W, B));
    bottom->setBackgroundColor(gfx::Color::white());
    auto close = std::make_shared<ui::Button>(gfx::Rect(0, 0, B, B));
    close->setBackgroundColor(gfx::Color::lightGray());
    close->setImage(gfx::Image::named("close_shareUp.png"), ui::ControlStateNormal);
    close->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    close->addTarget(ui::ControlEventTouchUpInside, base::weakly(self, [](CameraUploadVC& s, ui::Control&) { s.finish(); }),
                     "finish:");
    bottom->addSubview(close);
    nextBtn = std::make_shared<ui::Button>(gfx::Rect(B, 0, W - B, B));
    nextBtn->setBackgroundColor(gfx::Color::fromRGB255(244, 122, 111));
    nextBtn->setTitle("发布", ui::ControlStateNormal);
    nextBtn->titleLabel()->setFont(gfx::Font::boldSystem(17));
    nextBtn->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    nextBtn->setTitleColor(gfx::Color::lightGray(), ui::ControlStateHighlighted);
    nextBtn->addTarget(ui::ControlEventTouchUpInside,
                       base::weakly(self, [](CameraUploadVC& s, ui::Control&) { s.uploadEvent(); }), "uploadEvent:");
    bottom->addSubview(nextBtn);
    // One device pixel high: 1 divided by the screen scale.
    auto hairline = std::make_shared<ui::View>(gfx::Rect(0, 0, W, 1 / ui::Device::screenScale()));
    hairline->setBackgroundColor(gfx::Color::fromRGB255(223, 223, 223));
    bottom->addSubview(hairline);

    // Toggle bar: "仅保存至本地".
    auto toggleBar = std::make_shared<ui::View>(gfx::Rect(0, H - 2 * B, W, B));
    toggleBar->setBackgroundColor(gfx::Color::fromRGB255(241, 241, 241));
    auto toggle = std::make_shared<ui::View>(gfx::Rect(W / 2, 0, W / 2, B));
    // Only the right half of the toggle bar takes taps; the check and label are placed inside that
    // half at W/2 - 130 and W/2 - 100.
    toggle->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        base::weakly(self, [](CameraUploadVC& s, ui::GestureRecognizer&) { s.changeSavePictureToLocal(); })));
    auto check = std::make_shared<ui::ImageView>(gfx::Rect(W / 2 - 130, (B - 20) / 2, 20, 20));
    check->setImage(gfx::Image::named("JsaveToLocalBtnUnselected"));
    check->setTag(kCameraUploadCheckTag);
    toggle->addSubview(check);
    auto label = std::make_shared<ui::Label>(gfx::Rect(W / 2 - 100, (B - 20) / 2, W / 2 - 36, 20));
    label->setText("仅保存至本地");
    label->setFont(gfx::Font::boldSystem(14));
    label->setTextColor(gfx::Color::fromRGB255(136, 136, 136));
    toggle->addSubview(label);
    toggleBar->addSubview(toggle);

    root->addSubview(topicView);
    root->addSubview(middleView);
    root->addSubview(bottom);
    root->addSubview(toggleBar);
}

void CameraUploadVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        // The navigation bar is hidden without animation each time the form appears.
        nav->setNavigationBarHidden(true, false);
        nav->navigationBar()->setTranslucent(true);
    }
}

void CameraUploadVC::didReceiveMemoryWarning() {
    keyboardShow_.reset();
    keyboardHide_.reset();
}

void CameraUploadVC::finish() {
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

void CameraUploadVC::uploadEvent() {
    // In save-only mode no topic is needed, and the album path runs instead.
    if (isSaveToLocalFlag) return saveToAlbum();
    if (topicBtn->tag() == 0) {
        publish::showResultAlert("还没有选择话题哦！", "", kNoTopicTag,
                                 std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this()));
        return;
    }
    // The overlay stays up until one of the two callbacks below hides it, or published does.
    publish::showProgress(*view());
    auto self = std::static_pointer_cast<CameraUploadVC>(shared_from_this());
    // The id sent comes from huaTiData, not from the button's tag; viewDidLoad and selectTheme set
    // both together.
    const int64_t themeId = huaTiData ? huaTiData->topicId() : 0;
    // The first callback gets a result holding either an error or a record; the second gets
    // failures as an error alone. Every path hides the overlay.
    JNetworkManager::sharedManager()->uploadImage(
        toUploadImage, "", descriptionTextView->getDescriptionContent(), {}, themeId,
        base::weakly(self,
                     [](CameraUploadVC& s, const JNetworkManager::UploadResult& result) {
                         if (const auto* error = std::get_if<base::Error>(&result)) {
                             // The service refused the post: its message.
                             publish::hideProgress(*s.view());
                             publish::showResultAlert("发表失败", publish::uploadFailureMessage(*error), 0);
                             return;
                         }
                         // A success whose record is not the expected type still counts as
                         // published, with a null record; clickedButtonAtIndex then stores no mark
                         // state.
                         const auto* record = std::get_if<std::shared_ptr<ZPMarkUploadReturn>>(&result);
                         s.published(record ? *record : nullptr);
                     }),
        // The network ("网络原因导致上传失败"), a refusal by status, a reply that cannot be read,
        // or a comic that could not be made small enough: each says so.
        base::weakly(self, [](CameraUploadVC& s, const base::Error& error) {
            publish::hideProgress(*s.view());
            publish::showResultAlert("发表失败", publish::uploadFailureMessage(error), 0);
        }));
}

void CameraUploadVC::published(const std::shared_ptr<ZPMarkUploadReturn>& record) {
    // Kept for clickedButtonAtIndex, which stores its mark state when the success alert is
    // answered.
    glMarkUploadReturn = record;
    if (auto analytics = ext::Analytics::shared()) analytics->event("EVENT_USER_PUBLISH_VIDORA");
    publish::hideProgress(*view());
    publish::showResultAlert("发表成功", "", kPublishedTag, std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this()));
    // The person center is told to reload at once, while the topic refresh is posted for the next
    // main run-loop turn.
    base::NotificationCenter::defaultCenter().post("personCenterNotification", this, nlohmann::json{{"fromFlag", "needReload"}});
    base::RunLoop::main().post([] {
        base::NotificationCenter::defaultCenter().post("NOTICE_REFRESH_HUA_TI_ER_JI", nullptr,
                                                       nlohmann::json{{"NOTICE_REFRESH_HUA_TI_ER_JI", "FaBu"}});
    });
}

void CameraUploadVC::saveToAlbum() {
    publish::showProgress(*view());
    // The comic is only kept once the album has it: a failed write keeps the form (and the
    // comic) and says so, instead of reporting a save that did not happen.
    media::imageWriteToSavedPhotosAlbum(
        toUploadImage, base::weakly(std::static_pointer_cast<CameraUploadVC>(shared_from_this()),
                                    [](CameraUploadVC& s, const std::optional<media::Error>& error) {
                                        if (error) {
                                            base::Log::line("album write failed: " + error->description);
                                            publish::hideProgress(*s.view());
                                            publish::showResultAlert("保存失败", "图片没能存进相册，请检查相册后再试", 0);
                                            return;
                                        }
                                        // The save is reported to the service only after the album
                                        // write succeeds; the overlay is still up, and
                                        // saveArticleRecord hides it.
                                        s.saveArticleRecord();
                                    }));
}

void CameraUploadVC::saveArticleRecord() {
    auto self = std::static_pointer_cast<CameraUploadVC>(shared_from_this());
    // The alerts get the form as delegate through a weak pointer taken here.
    auto delegate = std::weak_ptr<ui::AlertViewDelegate>(std::dynamic_pointer_cast<ui::AlertViewDelegate>(self));
    ShareUtil::saveArticleRecordSuccess(base::weakly(self,
                                                     [delegate](CameraUploadVC& s, bool) {
                                                         publish::hideProgress(*s.view());
                                                         // Both outcomes use kSavedTag, so answering either
                                                         // alert closes the flow; with no topic set, the
                                                         // context is kept.
                                                         publish::showResultAlert("保存成功", "", kSavedTag, delegate);
                                                     }),
                                        base::weakly(self, [delegate](CameraUploadVC& s, const std::optional<base::Error>&) {
                                            publish::hideProgress(*s.view());
                                            publish::showResultAlert("保存失败", "网络原因导致上传失败", kSavedTag, delegate);
                                        }));
}

void CameraUploadVC::clickedButtonAtIndex(ui::AlertView& alertView, long) {
    // The topic decides first: with a topic, answering any alert routed here closes the flow and
    // clears the context. Without one, only kSavedTag closes it and keeps the context, so
    // answering the published alert leaves the form open.
    const int64_t T = huaTiData ? huaTiData->topicId() : 0;
    const long tag = alertView.tag();
    if (T != 0) {
        if (tag == kPublishedTag && glMarkUploadReturn) {
            // Mark state is stored only for the published alert, and only when a record came back.
            base::UserDefaults::standard().setString(ZPMarkUploadReturn::kMarkStateKey, glMarkUploadReturn->markStateText());
        }
        closeFlow(true);
        return;
    }
    if (tag == kSavedTag) closeFlow(false);
}

void CameraUploadVC::closeFlow(bool clearContext) {
    // The context is cleared in the completion, after the dismissal; the closure captures only the
    // flag, not the form.
    dismissViewControllerAnimated(true, [clearContext] {
        if (!clearContext) return;
        auto& state = AppState::shared();
        auto& context = state.dictionaryForThemeCamera();
        // Four theme keys are erased, and the downloaded ids and the set kind go back to zero.
        for (const char* key : {"AppTopicTitle", "AppTopicTheme", "AppTopicExp", "AppTopicExpKind"}) context.erase(key);
        state.downloadedExpCatId = 0;
        state.downloadedExpKindId = 0;
        state.setExpKindId = 0.0;
    });
}

void CameraUploadVC::selectCameraTopic() {
    // The chooser is pushed only once the theme list request succeeds; the list itself goes
    // unused, and no failure callback is passed.
    ShareUtil::getThemeListSuccess(
        base::weakly(std::static_pointer_cast<CameraUploadVC>(shared_from_this()),
                     [](CameraUploadVC& s, std::vector<std::shared_ptr<ThemeList>>) { publish::pushTopicChooser(s, s.huaTiData); }),
        nullptr);
}

void CameraUploadVC::selectTheme(const std::shared_ptr<HuaTiShouYeCellData>& topic) {
    huaTiData = topic;
    // A null topic leaves tag 0 and an empty title, so uploadEvent asks for a topic again. The
    // title also switches to the small font.
    topicBtn->setTag(static_cast<long>(topic ? topic->topicId() : 0));
    topicBtn->setTitle(topic ? topic->strName.value_or("") : "", ui::ControlStateNormal);
    topicBtn->titleLabel()->setFont(getFontSmall(1));
    topicBtn->setTitleColor(publish::topicTitleColor(), ui::ControlStateNormal);
}

void CameraUploadVC::changeSavePictureToLocal() {
    // If the check image is not found, the flag and the button title still flip.
    auto check = std::dynamic_pointer_cast<ui::ImageView>(view()->viewWithTag(kCameraUploadCheckTag));
    if (isSaveToLocalFlag) {
        if (check) check->setImage(gfx::Image::named("JsaveToLocalBtnUnselected"));
        nextBtn->setTitle("发布", ui::ControlStateNormal);
        isSaveToLocalFlag = false;
    } else {
        if (check) {
            check->setImage(gfx::Image::named("select_share.png"));
            AnimationUtil::twinkleLikeAnimation(check);
        }
        nextBtn->setTitle("保存", ui::ControlStateNormal);
        isSaveToLocalFlag = true;
    }
}

void CameraUploadVC::keyboardChange(const base::Notification& notification) {
    const auto& info = notification.userInfo();
    const double duration = base::doubleValue(info, ui::Keyboard::AnimationDurationUserInfoKey);
    const unsigned curve = static_cast<unsigned>(base::integerValue(info, ui::Keyboard::AnimationCurveUserInfoKey));
    // k is the keyboard's height at the end of its animation.
    const double k = ui::Keyboard::frameFromUserInfo(info, ui::Keyboard::FrameEndUserInfoKey).height();
    const double B = cameraUploadBar(ui::Device::screenSize().width);
    gfx::Rect frame = middleViewFrame;
    if (notification.name == ui::Keyboard::WillShowNotification) {
        const double top = middleViewFrame.y();
        // On show, the area moves up by the keyboard height less three bars, or by k alone when k
        // equals the saved top; on hide, the saved frame returns. With top 0, k = 260 and B = 45,
        // the new y is 0 - 260 + 135 = -125.
        frame.origin.y = k == top ? top - k : top - k + 3 * B;
    }
    // The frame change runs in an animation block that uses the keyboard's own duration and curve,
    // so the area moves with the keyboard.
    ui::View::beginAnimations("keyboardChange");
    ui::View::setAnimationDuration(duration);
    ui::View::setAnimationCurve(curve);
    middleView->setFrame(frame);
    ui::View::commitAnimations();
}
