/*
 * Backs a single-row publish form whose cell holds the comic, a description input, the stored
 * topic title and a save-to-album switch. The controller builds that cell once and reuses it, so
 * typed text and the switch survive table reloads. "发表" collects the description and the topic
 * stored in user defaults, then starts one upload guarded by isUploading_. When the switch is on,
 * it also writes a JPEG to the album. Success shows an alert whose dismissal posts notifications,
 * leaves the flow and clears the stored topic keys; failure just re-enables publishing.
 */
#include "publish/JUploadViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/ext/Analytics.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Jpeg.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "publish/PublishKit.h"
#include "service/JNetworkManager.h"

namespace {

// User-defaults keys holding the topic chosen earlier in the flow; clickedButtonAtIndex removes
// both when the flow ends.
constexpr const char* kJUploadTopicTitleKey = "udTopicTitle";
constexpr const char* kJUploadTopicThemeKey = "udTopicTheme";

// Accepts the stored theme as an integer, a floating number (truncated: 3.9 gives 3) or a numeric
// string parsed by std::stoll ("42" gives 42, "12abc" gives 12, "abc" gives nullopt). A missing
// key or any other type also gives nullopt.
std::optional<int64_t> storedTopicTheme() {
    const auto value = base::UserDefaults::standard().objectForKey(kJUploadTopicThemeKey);
    if (!value) return std::nullopt;
    if (value->is_number_integer()) return value->get<int64_t>();
    if (value->is_number()) return static_cast<int64_t>(value->get<double>());
    if (value->is_string()) {
        try {
            return std::stoll(value->get<std::string>());
        } catch (...) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

// ---- JUploadCell

JUploadCell::JUploadCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    mImageView_ = std::make_shared<ui::ImageView>(gfx::Rect(10, 10, 130, 130));
    mImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    mImageView_->setClipsToBounds(true);
    // A tap on the comic puts the keyboard away.
    mImageView_->setUserInteractionEnabled(true);
    // The tap handler captures this cell directly and ends editing anywhere in it.
    mImageView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { dismissKeyboard(); }));
    mTextView_ = std::make_shared<ui::TextView>(gfx::Rect(150, 10, 160, 80));
    // The placeholder is real text in light gray; textViewShouldBeginEditing removes it and
    // userInputs ignores it.
    mTextView_->setText(kPlaceholder);
    mTextView_->setFont(gfx::Font::system(15));
    mTextView_->setTextColor(gfx::Color::lightGray());
    mTitleLabel_ = std::make_shared<ui::Label>(gfx::Rect(150, 92, 160, 20));
    mTitleLabel_->setHidden(true);
    saveToLocalBtn_ = std::make_shared<ui::Button>(gfx::Rect(150, 114, 26, 26));
    saveToLocalBtn_->setImage(gfx::Image::named("JswitchOffBtn"), ui::ControlStateNormal);
    saveToLocalBtn_->setImage(gfx::Image::named("JswitchOnBtn"), ui::ControlStateSelected);
    saveToLocalLabel_ = std::make_shared<ui::Label>(gfx::Rect(180, 114, 130, 26));
    saveToLocalLabel_->setText("保存到相册");
    saveToLocalLabel_->setFont(gfx::Font::system(13));
    saveToLocalLabel_->setTextColor(gfx::Color::fromRGB255(32, 32, 32));
    // All five views go into the content view, so layoutSubviews can resize them against its
    // width.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{mImageView_, mTextView_, mTitleLabel_, saveToLocalBtn_,
                                                                          saveToLocalLabel_}) {
        contentView()->addSubview(v);
    }
}

JUploadCell::~JUploadCell() = default;

// Widths follow the content view, keeping a 10 pt right margin. At width 320 the text view is 160
// wide, as in the constructor; at 375 it is 215.
void JUploadCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double w = contentView()->bounds().width();
    mTextView_->setFrame({150, 10, w - 160, 80});
    mTitleLabel_->setFrame({150, 92, w - 160, 20});
    saveToLocalLabel_->setFrame({180, 114, w - 190, 26});
}

void JUploadCell::setImage(const gfx::Image& image) {
    image_ = image;
    mImageView_->setImage(image);
    // shared_from_this requires the cell to be owned by a shared_ptr when the picture is set.
    mTextView_->setDelegate(std::dynamic_pointer_cast<ui::TextViewDelegate>(shared_from_this()));
}

void JUploadCell::setShouldSaveToLocal(bool on) {
    shouldSaveToLocal_ = on;
    saveToLocalBtn_->setSelected(on);
}

void JUploadCell::setTopicTitle(const std::string& title) {
    topicTitle_ = title;
    // The label stays hidden until a title arrives; "Daily" would show as "#Daily".
    mTitleLabel_->setText("#" + title);
    mTitleLabel_->setFont(gfx::Font::system(15));
    mTitleLabel_->setTextColor(gfx::Color::pattern(gfx::Image::named("NavigationBar-Backgroud")));
    mTitleLabel_->setHidden(false);
}

std::string JUploadCell::userInputs() const {
    const std::string& text = mTextView_->text();
    // Text equal to the placeholder counts as empty, whether it was never touched or was typed
    // back in.
    return text == kPlaceholder ? std::string() : text;
}

void JUploadCell::dismissKeyboard() { endEditing(true); }

bool JUploadCell::textViewShouldBeginEditing(ui::TextView& textView) {
    // Only the first edit clears the placeholder. If the user later empties the field, it stays
    // empty and is not restored.
    if (!firstInput_) {
        textView.setText("");
        textView.setTextColor(gfx::Color::black());
        firstInput_ = true;
    }
    return true;
}

// ---- JUploadViewController

JUploadViewController::JUploadViewController() { setHidesBottomBarWhenPushed(true); }

JUploadViewController::~JUploadViewController() = default;

// Only valid once the controller is owned by a shared_ptr; every weak callback below is built from
// it.
std::shared_ptr<JUploadViewController> JUploadViewController::self() {
    return std::static_pointer_cast<JUploadViewController>(shared_from_this());
}

bool JUploadViewController::setValueForKey(const std::string& key, const std::any& value) {
    if (key != "image") return false;
    // The pointer form of any_cast yields null unless the value holds exactly a gfx::Image, so
    // other types are refused without throwing.
    const auto* picture = std::any_cast<gfx::Image>(&value);
    if (!picture) return false;
    image_ = *picture;
    return true;
}

void JUploadViewController::viewDidLoad() {
    setTitle("发表");
    view()->setBackgroundColor(gfx::Color::fromRGB255(241, 241, 241));
    setAutomaticallyAdjustsScrollViewInsets(false);
    mTableView_ = std::make_shared<ui::TableView>(view()->bounds());
    mTableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // The controller serves as the data source and delegate of its own table.
    mTableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    mTableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    mTableView_->registerClass<JUploadCell>(JUploadCell::kReuseIdentifier);
    // An empty footer view replaces the table's default footer below the single row.
    mTableView_->setTableFooterView(std::make_shared<ui::View>());
    view()->addSubview(mTableView_);
    navigationItem().setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(
        "发表", ui::BarButtonItemStyle::Plain,
        base::weakly(self(), [](JUploadViewController& s, ui::BarButtonItem&) { s.uploadBtnPressed(); })));
    navigationItem().setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(
        "返回", ui::BarButtonItemStyle::Plain,
        base::weakly(self(), [](JUploadViewController& s, ui::BarButtonItem&) { s.backBtnPressed(); })));
    myUploadBtn_ = std::make_shared<ui::Button>(gfx::Rect(0, 0, 60, 30));
    myUploadBtn_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    indicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    // The spinner is centred horizontally at 64 + 150 + 30 = 244 pt from the top, just below the
    // row.
    indicator_->setCenter({view()->bounds().width() / 2, 64 + kRowHeight + 30});
    view()->addSubview(indicator_);
    // The switch defaults to on each time the view loads.
    shouldSaveToLocal_ = true;
}

void JUploadViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The bar comes back without animation, in case an earlier screen hid it.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void JUploadViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    // The row starts below the bar, whether the bar lies over this view or above it.
    double top = 0;
    if (auto nav = navigationController(); nav && !nav->isNavigationBarHidden()) {
        const auto& bar = nav->navigationBar();
        // top is the bar's bottom edge in this view's coordinates, clamped at 0. A bar at y 20, 44
        // pt tall, gives 64, so the table starts at 64 and is 64 pt shorter than the view. A
        // hidden bar gives 0.
        top = std::max(0.0, bar->convertRectToView(bar->bounds(), view().get()).maxY());
    }
    const gfx::Rect b = view()->bounds();
    mTableView_->setFrame({0, top, b.width(), std::max(0.0, b.height() - top)});
}

long JUploadViewController::numberOfRowsInSection(ui::TableView&, long) { return 1; }

double JUploadViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return kRowHeight; }

std::shared_ptr<ui::TableViewCell> JUploadViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath&) {
    // After the first build, the same cell is returned and only its switch is resynced, so the
    // typed description and firstInput state outlive reloadData.
    if (uploadCell_) {
        uploadCell_->setShouldSaveToLocal(shouldSaveToLocal_);
        return uploadCell_;
    }
    auto cell = std::dynamic_pointer_cast<JUploadCell>(tableView.dequeueReusableCellWithIdentifier(JUploadCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<JUploadCell>(ui::TableViewCellStyle::Default, JUploadCell::kReuseIdentifier);
    cell->setImage(image_);
    cell->setShouldSaveToLocal(shouldSaveToLocal_);
    // The topic title is read from defaults only when the cell is first built.
    if (auto title = base::UserDefaults::standard().stringForKey(kJUploadTopicTitleKey)) cell->setTopicTitle(*title);
    // Because the cell is cached, this target is added only once.
    cell->saveToLocalBtn()->addTarget(ui::ControlEventTouchUpInside,
                                      base::weakly(self(), [](JUploadViewController& s, ui::Control&) { s.saveToLocalBtnPressed(); }),
                                      "saveToLocalBtnPressed:");
    uploadCell_ = cell;
    return cell;
}

void JUploadViewController::saveToLocalBtnPressed() {
    shouldSaveToLocal_ = !shouldSaveToLocal_;
    if (uploadCell_) uploadCell_->setShouldSaveToLocal(shouldSaveToLocal_);
    // The reload comes back through cellForRowAtIndexPath and returns the cached cell.
    mTableView_->reloadData();
}

void JUploadViewController::backBtnPressed() {
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

void JUploadViewController::uploadBtnPressed() {
    // The flag is cleared only by uploadFailed or published, so taps in between are ignored.
    if (isUploading_) return;
    isUploading_ = true;
    // An empty description results both when no cell exists yet and when the placeholder is still
    // showing.
    const std::string description = uploadCell_ ? uploadCell_->userInputs() : std::string();
    const std::string title = base::UserDefaults::standard().stringForKey(kJUploadTopicTitleKey).value_or("");
    const std::optional<int64_t> themeId = storedTopicTheme();
    publish::showProgress(*view());
    auto me = self();
    JNetworkManager::sharedManager()->uploadImage(
        image_, title, description, {}, themeId,
        base::weakly(me,
                     [](JUploadViewController& s, const JNetworkManager::UploadResult& result) {
                         // The result is a variant: an error alternative goes to the failure path,
                         // and the record alternative is published.
                         if (const auto* error = std::get_if<base::Error>(&result)) {
                             s.uploadFailed(publish::uploadFailureMessage(*error));
                             return;
                         }
                         const auto* record = std::get_if<std::shared_ptr<ZPMarkUploadReturn>>(&result);
                         // Any other alternative publishes with a null record.
                         s.published(record ? *record : nullptr);
                     }),
        base::weakly(me, [](JUploadViewController& s, const base::Error& error) {
            s.uploadFailed(publish::uploadFailureMessage(error));
        }));
    if (shouldSaveToLocal_) {
        // A copy for the album on every attempt, whatever the upload's outcome; encoded on a
        // worker, as a large comic takes a while.
        auto library = std::make_shared<media::AssetsLibrary>();
        // The lambda holds the library and its own copy of the image while the worker runs, and
        // the JPEG is encoded at quality 1.0. This happens on every attempt that passes the guard.
        base::DispatchQueue::global()->async([library, image = image_] {
            library->writeImageDataToSavedPhotosAlbum(
                gfx::Jpeg::encode(image, 1.0), [](const std::string& url, const std::optional<media::Error>& error) {
                    base::Log::line(error ? "album write failed: " + error->description : "album write: " + url);
                });
        });
    }
}

void JUploadViewController::uploadFailed(const std::string& message) {
    // Clearing the flag lets "发表" start a new attempt.
    isUploading_ = false;
    publish::hideProgress(*view());
    // Tag 0 and no delegate, so closing this alert does not run clickedButtonAtIndex's exit path.
    publish::showResultAlert("发表失败", message, 0);
}

void JUploadViewController::published(const std::shared_ptr<ZPMarkUploadReturn>& record) {
    // Kept for clickedButtonAtIndex, which reads the mark state from it.
    glMarkUploadReturn_ = record;
    if (auto analytics = ext::Analytics::shared()) analytics->event("EVENT_USER_PUBLISH_VIDORA");
    isUploading_ = false;
    indicator_->stopAnimating();
    publish::hideProgress(*view());
    // Tag kSuccessTag with this controller as delegate, so dismissing the alert runs
    // clickedButtonAtIndex.
    publish::showResultAlert("发表成功", "", kSuccessTag, std::static_pointer_cast<ui::AlertViewDelegate>(self()));
    auto& center = base::NotificationCenter::defaultCenter();
    center.post("shouldClearAllStateInEditVC");
    center.post("personCenterNotification", this, nlohmann::json{{"fromFlag", "needReload"}});
}

void JUploadViewController::clickedButtonAtIndex(ui::AlertView& alertView, long) {
    auto& defaults = base::UserDefaults::standard();
    defaults.setBool("backFromCamera", true);
    base::NotificationCenter::defaultCenter().post("shouldShowCameraNotification");
    // The mark state is saved only for a topic post (the theme key must still exist), from the
    // success alert and with a record. The check has to run before the keys are removed below.
    if (defaults.objectForKey(kJUploadTopicThemeKey) && alertView.tag() == kSuccessTag && glMarkUploadReturn_) {
        defaults.setString(ZPMarkUploadReturn::kMarkStateKey, glMarkUploadReturn_->markStateText());
    }
    if (auto nav = navigationController()) {
        if (defaults.boolForKey("comeFromTopic")) {
            const auto& stack = nav->viewControllers();
            // With a stack of 5 this pops to the third controller. With 2 or fewer entries nothing
            // is popped, but the flag is still cleared.
            if (stack.size() > 2) nav->popToViewController(stack[2].get(), true);
            defaults.setBool("comeFromTopic", false);
        } else {
            nav->popToRootViewControllerAnimated(true);
        }
    }
    // The stored topic is dropped so the next publish does not inherit it.
    defaults.removeObjectForKey(kJUploadTopicTitleKey);
    defaults.removeObjectForKey(kJUploadTopicThemeKey);
    defaults.synchronize();
}
