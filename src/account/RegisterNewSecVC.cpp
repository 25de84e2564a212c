/*
 * Runs the second registration page, which collects an avatar, a nickname, a gender and a password
 * for a phone number. A chosen avatar, whether a default picture, a library photo or a camera
 * photo, is uploaded at once. The upload's "result" is kept in avatarDic_, and its "id" is later
 * sent with the registration. registerAction checks the fields in order and calls the phone
 * registration. On success, registered signs in again with the same phone and password and leaves
 * the page. Layout is computed from constraints_, which small screens replace before laying out
 * again.
 */
#include "account/RegisterNewSecVC.h"

#include <nlohmann/json.hpp>

#include "account/AccountMessages.h"
#include "account/AccountRules.h"
#include "account/AccountViews.h"
#include "account/ImagePickerScreen.h"
#include "account/LoginOrRegisterUtil.h"
#include "model/AppState.h"
#include "model/ZPPersonParser.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Strings.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextField.h"
#include "service/ZPPersonUtil.h"
#include "usercenter/ZPChoosePortraitCVC.h"

namespace {

// The avatar button is a square of this side. Its corner radius of 43 (half of 86) makes it round.
constexpr double kRegisterSecAvatarSide = 86;

std::string registerSecPushId() {
    return base::UserDefaults::standard().stringForKey("PushDeviceToken").value_or("");
}

// Asks the person centre to reload, with the given sender as the notification's object.
void registerSecPostReload(const void* sender) {
    base::NotificationCenter::defaultCenter().post("personCenterNotification", sender,
                                                   nlohmann::json{{"fromFlag", "needReload"}});
}

}  // namespace

// Used only when AccountRules reports a small screen. These values replace constraints_ as a
// whole.
RegisterNewSecVC::Constraints RegisterNewSecVC::smallScreenConstraints() {
    Constraints small;
    small.textFieldHeight = 150;
    small.firstHeight = 50;
    small.secondHeight = 50;
    small.authorImageHeight = 12;
    small.userTextHeight = 7;
    small.sexImageHeight = 12;
    small.passTextHeight = 7;
    small.rightHeight = 15;
    small.buttonHeight = 8;
    small.passImageHeight = 13;
    small.seexTextHeight = 10;
    return small;
}

// avatarDic_ starts as an empty object, so reading "id" before any upload finds no key.
RegisterNewSecVC::RegisterNewSecVC() : avatarDic_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}

RegisterNewSecVC::~RegisterNewSecVC() = default;

// Requires that the page is owned by a shared_ptr, which the sheets, the pickers and the network
// callbacks rely on.
std::shared_ptr<RegisterNewSecVC> RegisterNewSecVC::self() {
    return std::static_pointer_cast<RegisterNewSecVC>(shared_from_this());
}

void RegisterNewSecVC::loadView() {
    auto root = std::make_shared<ui::View>(ui::Device::screenBounds());
    root->setBackgroundColor(gfx::Color::fromRGB255(245, 245, 245));
    // Button actions hold the page weakly, so a button never keeps a closed page alive.
    auto weak = std::weak_ptr<RegisterNewSecVC>(self());
    // Turns a member function into a tap action that does nothing once the page is gone.
    auto act = [weak](void (RegisterNewSecVC::*action)()) {
        return [weak, action] {
            if (auto page = weak.lock()) ((*page).*action)();
        };
    };
    userAvatarBtn_ = AccountViews::pictureButton("register_avatar", act(&RegisterNewSecVC::uploadAvatarAction));
    userAvatarBtn_->imageView()->setContentMode(ui::ContentMode::ScaleAspectFill);
    backView_ = std::make_shared<ui::View>();
    backView_->setBackgroundColor(gfx::Color::white());
    nickNameTextField_ = AccountViews::field("请输入昵称", false);
    sexTextField_ = AccountViews::field("请选择性别", false);
    sexTextField_->setUserInteractionEnabled(false);
    passWordTextField_ = AccountViews::field("请设置密码（不少于8位）", true);
    sexBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    sexBtn_->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto page = weak.lock()) page->sexBtnAction();
    });
    rule1_ = AccountViews::rule({});
    rule2_ = AccountViews::rule({});
    // The order sets the stacking: sexBtn_ lies above the gender field, which ignores touches, so
    // a tap on the middle row opens the gender sheet.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{nickNameTextField_, rule1_, sexTextField_,
                                                                          sexBtn_, rule2_, passWordTextField_}) {
        backView_->addSubview(v);
    }
    registerBtn_ = AccountViews::coralButton("注册", 0, act(&RegisterNewSecVC::registerAction));
    root->addSubview(userAvatarBtn_);
    root->addSubview(backView_);
    root->addSubview(registerBtn_);
    setView(root);
    layoutForm();
}

// The panel's height is split into three equal rows for nickname, gender and password. For
// example, with the small-screen values on a 375-wide view: the avatar top is 64 + 25 = 89, the
// panel top is 89 + 86 + 25 = 200, each row is 150 / 3 = 50, the inner width is 375 - 48 = 327,
// and the register button top is 200 + 150 + 8 + 10 = 368.
void RegisterNewSecVC::layoutForm() {
    // The views exist only after loadView, so a layout requested earlier is skipped.
    if (!isViewLoaded()) return;
    const double width = view()->bounds().width(), side = 24;
    const double avatarTop = 64 + constraints_.firstHeight / 2;
    userAvatarBtn_->setFrame({(width - kRegisterSecAvatarSide) / 2, avatarTop, kRegisterSecAvatarSide, kRegisterSecAvatarSide});
    const double panelTop = avatarTop + kRegisterSecAvatarSide + constraints_.secondHeight / 2;
    const double panel = constraints_.textFieldHeight, row = panel / 3, inner = width - 2 * side;
    backView_->setFrame({side, panelTop, inner, panel});
    nickNameTextField_->setFrame({16, constraints_.userTextHeight, inner - 32, row - 2 * constraints_.userTextHeight});
    rule1_->setFrame({12, row - 0.25, inner - 24, 0.5});
    // The gender field is shorter by rightHeight, which leaves room at the row's right end. With
    // the small values it is 327 - 32 - 15 = 280 wide.
    sexTextField_->setFrame({16, row + constraints_.seexTextHeight, inner - 32 - constraints_.rightHeight,
                             row - 2 * constraints_.seexTextHeight});
    sexBtn_->setFrame({0, row, inner, row});
    rule2_->setFrame({12, 2 * row - 0.25, inner - 24, 0.5});
    passWordTextField_->setFrame({16, 2 * row + constraints_.passTextHeight, inner - 32, row - 2 * constraints_.passTextHeight});
    registerBtn_->setFrame({side, panelTop + panel + constraints_.buttonHeight + 10, inner, 46});
}

void RegisterNewSecVC::viewDidLoad() {
    setTitle("注册");
    ui::NavigationBar::setBackButtonsShowOnlyArrow(true);
    if (auto nav = navigationController()) nav->navigationBar()->setTintColor(gfx::Color::black());
    backView_->layer()->setBorderWidth(0.5);
    backView_->layer()->setBorderColor(AccountMessages::coral());
    backView_->layer()->setCornerRadius(10);
    backView_->setClipsToBounds(true);
    registerBtn_->layer()->setCornerRadius(10);
    userAvatarBtn_->layer()->setCornerRadius(43);
    userAvatarBtn_->setClipsToBounds(true);
    *avatarDic_ = nlohmann::json::object();
}

// On other screens the constraints stay as they are. Running on both appear events is harmless,
// because the values are the same each time.
void RegisterNewSecVC::applySmallScreenConstraints() {
    if (!AccountRules::isSmallScreen()) return;
    constraints_ = smallScreenConstraints();
    layoutForm();
}

void RegisterNewSecVC::viewWillAppear(bool) {
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false);
        nav->navigationBar()->setTranslucent(true);
    }
    nickNameTextField_->resignFirstResponder();
    passWordTextField_->resignFirstResponder();
    applySmallScreenConstraints();
}

void RegisterNewSecVC::viewDidAppear(bool) { applySmallScreenConstraints(); }

void RegisterNewSecVC::viewWillDisappear(bool) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void RegisterNewSecVC::viewDidLayoutSubviews() { layoutForm(); }

void RegisterNewSecVC::touchesBegan(const ui::TouchSet&, const ui::Event&) {
    nickNameTextField_->resignFirstResponder();
    passWordTextField_->resignFirstResponder();
}

void RegisterNewSecVC::showToast(const std::string& text) { AccountMessages::showToast(*this, text); }

// The sheet's answer comes back to clickedButtonAtIndex, where the tag tells it apart from the
// gender sheet.
void RegisterNewSecVC::uploadAvatarAction() {
    auto sheet = std::make_shared<ui::ActionSheet>("", std::weak_ptr<ui::ActionSheetDelegate>(self()), "取消", "",
                                                   std::vector<std::string>{"选择默认头像", "从相册中选择", "拍照"});
    sheet->setTag(kAvatarSheetTag);
    sheet->showInView(view().get());
}

void RegisterNewSecVC::sexBtnAction() {
    auto sheet = std::make_shared<ui::ActionSheet>("", std::weak_ptr<ui::ActionSheetDelegate>(self()), "不详", "",
                                                   std::vector<std::string>{"男", "女"});
    sheet->setTag(kGenderSheetTag);
    sheet->showInView(view().get());
}

// Gender maps to 1 for "男" and 2 for "女". For example, a buttonIndex of 1 shows "女" and sends 2.
void RegisterNewSecVC::clickedButtonAtIndex(ui::ActionSheet& actionSheet, long buttonIndex) {
    if (actionSheet.tag() == kGenderSheetTag) {
        // The cancel button, also a tap outside the sheet, leaves the gender unstated.
        static const char* const kWords[] = {"男", "女"};
        const bool stated = buttonIndex == 0 || buttonIndex == 1;
        sexTextField_->setText(stated ? kWords[buttonIndex] : "不详");
        currentGenderNum = stated ? buttonIndex + 1 : 0;
        return;
    }
    if (actionSheet.tag() != kAvatarSheetTag) return;
    switch (buttonIndex) {
    // The default-avatar chooser is pushed only when both the screen and a navigation controller
    // exist. Otherwise the choice is dropped.
    case 0: {
        auto chooser = std::dynamic_pointer_cast<ZPChoosePortraitCVC>(
            ui::ScreenRegistry::shared().make(ZPChoosePortraitCVC::kStoryboard, ZPChoosePortraitCVC::kIdentifier));
        auto nav = navigationController();
        if (!chooser || !nav) return;
        chooser->setMyDelegate(std::weak_ptr<ZPChoosePortraitProtocol>(self()));
        setHidesBottomBarWhenPushed(true);
        nav->pushViewController(chooser, true);
        break;
    }
    case 1:
    case 2:
        // Index 1 opens the photo library and index 2 the camera. The picker reports back to this
        // page.
        ImagePickerScreen::presentForAvatar(
            *this, buttonIndex == 1 ? media::ImagePickerSourceType::PhotoLibrary : media::ImagePickerSourceType::Camera,
            std::weak_ptr<media::ImagePickerDelegate>(self()));
        break;
    default:
        break;
    }
}

// The number picks the bundled picture. For example, 3 gives "avatar_3.jpg".
void RegisterNewSecVC::changeCurrentPortrait(int64_t number) {
    is_choosed_protrait = true;
    const gfx::Image picture = gfx::Image::named(base::stringf("avatar_%lld.jpg", static_cast<long long>(number)));
    userAvatarBtn_->setImage(picture, ui::ControlStateNormal);
    // A default avatar goes at full quality.
    uploadAvatar(AccountRules::fullQualityJpeg(picture));
}

void RegisterNewSecVC::imagePickerControllerDidFinishPickingMediaWithInfo(media::ImagePicker&,
                                                                         const media::PickedMedia& info) {
    dismissViewControllerAnimated(true);
    is_choosed_protrait = true;
    selectImage = AccountRules::avatarPicture(info);
    // Encoded on the picker's worker.
    const auto* jpeg = std::any_cast<std::string>(&info.prepared);
    // If the picker already encoded a JSON-free JPEG string, it is used. Otherwise the picture is
    // encoded here.
    selectImageData = jpeg ? *jpeg : AccountRules::avatarJpeg(selectImage);
    userAvatarBtn_->setImage(selectImage, ui::ControlStateNormal);
    uploadAvatar(selectImageData);
}

void RegisterNewSecVC::uploadAvatar(std::string jpeg) {
    // Each choice uploads; the last answer to arrive decides. A failed upload is silent and
    // leaves the last successful one in place.
    LoginOrRegisterUtil::postAvatarByApi(
        "upload_avatar", {std::move(jpeg)},
        [page = self()](nlohmann::json result) { *page->avatarDic_ = std::move(result); },
        nullptr);
}

// The checks run in the order listed, and only the first that fails is shown. For example, a blank
// nickname with an empty password shows only "昵称不能为空".
void RegisterNewSecVC::registerAction() {
    const std::string nickname = nickNameTextField_->text();
    const std::string password = passWordTextField_->text();
    const struct {
        bool failed;
        const char* text;
    } checks[] = {
        {base::isBlank(nickname), "昵称不能为空"},
        {password.empty(), "密码不能为空"},
        {AccountRules::checkNickLength(nickname) > AccountRules::kMaxNickWeight, "昵称过长"},
        {AccountRules::checkContainLawless(nickname), "昵称非法"},
        {!AccountRules::isMobileNumber(phoneNum), "手机号码格式输入不合法"},
        {AccountRules::isShortPassword(password), "密码长度小于8位"},
        {!is_choosed_protrait, "请选择头像"},
    };
    for (const auto& check : checks) {
        if (check.failed) {
            showToast(check.text);
            return;
        }
    }
    const std::string pushId = registerSecPushId();
    base::Log::line(base::jsonExcerpt(*avatarDic_) + "~~~~~~~~~~~~~~");
    // Sends the avatar "id" from the last successful upload and the gender as 0, 1 or 2. Any
    // failure only shows "注册失败".
    LoginOrRegisterUtil::phoneRegisterNumPassword(
        phoneNum, password, base::integerValue(*avatarDic_, "id"), nickname, currentGenderNum, pushId,
        [page = self()](std::shared_ptr<ZPPersonLoginInfo> info) { page->registered(std::move(info)); },
        [page = self()](const std::optional<base::Error>&) { page->showToast("注册失败"); });
}

// Registration has already stored the new user. This then signs in with the same phone and typed
// password and uses that login's record.
void RegisterNewSecVC::registered(std::shared_ptr<ZPPersonLoginInfo> info) {
    registerSecPostReload(this);
    AppState::shared().myPersonLoginInfo = std::move(info);
    auto page = self();
    ZPPersonUtil::postLoginByApi(
        "login", {phoneNum, passWordTextField_->text()}, base::UserDefaults::standard().stringForKey("PushDeviceToken"),
        [page](const ZPPersonUtil::LoginResult& result) {
            // A login record means the sign-in succeeded. The page then leaves by popping to the
            // root, or is dismissed when it has no navigation controller.
            if (auto info = std::get_if<std::shared_ptr<ZPPersonLoginInfo>>(&result)) {
                AppState::shared().myPersonLoginInfo = *info;
                if (auto nav = page->navigationController()) {
                    nav->popToRootViewControllerAnimated(true);
                } else {
                    page->dismissViewControllerAnimated(true);
                }
                registerSecPostReload(page.get());
                return;
            }
            // Any other result holds the service's refusal text, which is shown to the user.
            AccountMessages::showRefusal(std::get<std::string>(result));
        },
        // A lost connection or a reply that is no JSON is no refusal: the user is stored as
        // registered and stays here, told what failed requests say.
        [page](const base::Error&) {
            AccountMessages::showText(page->view().get(), AccountMessages::kNetworkMessage, AccountMessages::kToastSeconds);
        });
}
