/*
 * Runs the registration page. viewDidLoad builds every control once, and the table places them
 * into cells it builds lazily and caches. Commit checks the form and then posts the registration
 * with the seven values from registrationParams. On success it logs in with the same account and
 * password, announces the login and closes the container. Two action sheets set the gender and the
 * avatar, and the avatar comes from a default picture or the image picker. The result is kept in
 * currentPortraitNum, selectImageData and is_choosed_protrait. The container is held only weakly
 * and serves as the host for the spinner and the sheets.
 */
#include "account/ZPRegisterTVC.h"

#include <nlohmann/json.hpp>

#include "account/AccountMessages.h"
#include "account/AccountRules.h"
#include "account/AccountViews.h"
#include "account/ImagePickerScreen.h"
#include "account/ZPLoginRegisterVC.h"
#include "account/ZPLoginTVC.h"
#include "model/AppState.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Strings.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace {

// The title label is 50 tall to match the row height and is 48 wide from x 16, so it ends at 64
// and controls can start at x 72.
std::shared_ptr<ui::Label> registerTVCRowTitle(const std::string& text) {
    auto label = std::make_shared<ui::Label>(gfx::Rect(16, 0, 48, 50));
    label->setText(text);
    label->setFont(gfx::Font::system(15));
    return label;
}

}  // namespace

ZPRegisterTVC::ZPRegisterTVC() : ui::TableViewController(ui::TableViewStyle::Grouped) {}

ZPRegisterTVC::~ZPRegisterTVC() = default;

// Needs the page to be owned by a shared_ptr already, because shared_from_this has no owner to
// refer to otherwise.
std::shared_ptr<ZPRegisterTVC> ZPRegisterTVC::self() { return std::static_pointer_cast<ZPRegisterTVC>(shared_from_this()); }

void ZPRegisterTVC::viewDidLoad() {
    tableView()->setBounces(false);
    // Starts as an empty string, so registrationParams sends an empty seventh element until a
    // picture is picked.
    selectImageData = std::string();
    // The dynamic cast gives null when the stored container is gone or is another type. In that
    // case containerView returns null and the sheets fall back to this page's own view.
    myLoginRegisterVC_ = std::dynamic_pointer_cast<ZPLoginRegisterVC>(AppState::shared().myLoginRegisterVC.lock());
    auto weak = std::weak_ptr<ZPRegisterTVC>(self());
    // Turns a member function into a button action that holds only a weak pointer. Buttons then
    // never keep the page alive, and a tap after the page is destroyed does nothing.
    auto act = [weak](void (ZPRegisterTVC::*action)()) {
        return [weak, action] {
            if (auto page = weak.lock()) ((*page).*action)();
        };
    };
    myUsernameTF_ = AccountViews::field("请输入邮箱", false);
    myPasswordTF_ = AccountViews::field("不少于8位", true);
    myNicknameTF_ = AccountViews::field("不超过8个汉字或16个字母", false);
    // The tags 1, 2 and 3 are the keys myUserEndEdit uses to move focus from one field to the
    // next.
    long tag = 1;
    for (const auto& field : {myUsernameTF_, myPasswordTF_, myNicknameTF_}) {
        field->setTag(tag++);
        field->addTarget(ui::ControlEventEditingDidEndOnExit, [weak](ui::Control& sender) {
            if (auto page = weak.lock()) page->myUserEndEdit(static_cast<ui::TextField&>(sender));
        });
    }
    myChoosePortraitBtn_ = AccountViews::textButton("选择头像", 15, act(&ZPRegisterTVC::clickChoosePortrait));
    myChoosePortraitBtn_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    currentPortraitIV_ = std::make_shared<ui::ImageView>();
    currentPortraitIV_->setContentMode(ui::ContentMode::ScaleAspectFill);
    currentPortraitIV_->layer()->setCornerRadius(18);
    currentPortraitIV_->setClipsToBounds(true);
    myChooseGenderBtn_ = AccountViews::textButton("请选择", 15, act(&ZPRegisterTVC::clickChooseGender));
    myChooseGenderBtn_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    myRegisterCommitBtn_ = AccountViews::coralButton("注册", 5, act(&ZPRegisterTVC::clickRegisterCommit));
    // A pattern image from the navigation bar artwork replaces the coral fill set by coralButton.
    myRegisterCommitBtn_->setBackgroundColor(gfx::Color::pattern(gfx::Image::named("NavigationBar-Backgroud")));
    protocolBtn_ = AccountViews::textButton("注册即表示同意《用户协议》", 12, act(&ZPRegisterTVC::protocolBtn));
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto page = weak.lock()) page->closeAllTextFeild();
    });
    tap->numberOfTouchesRequired = 1;
    // Touches still reach the buttons and fields, because the tap only dismisses the keyboard.
    tap->setCancelsTouchesInView(false);
    tap->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self()));
    view()->addGestureRecognizer(tap);
}

double ZPRegisterTVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // The last row holds the commit button, from y 14 to 58, and the agreement button, from y 68
    // to 92, so it needs 110 points while every other row needs 50.
    return indexPath.section == 2 && indexPath.row == 1 ? 110 : 50;
}

std::shared_ptr<ui::TableViewCell> ZPRegisterTVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                        const ui::IndexPath& indexPath) {
    // An index outside the three by two grid returns no cell.
    if (indexPath.section < 0 || indexPath.section > 2 || indexPath.row < 0 || indexPath.row > 1) return nullptr;
    // Each cell is built once and then returned from the cache. Frames therefore use the table
    // width at the first build and do not change when the width changes later.
    auto& cell = cells_[indexPath.section][indexPath.row];
    if (cell) return cell;
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double width = tableView.bounds().width();
    auto content = cell->contentView();
    // Puts the title on the left and spans the control from x 72 to width minus right. With a
    // width of 375 and right at 16, the control is 287 wide. A right of 40 leaves room for the
    // disclosure arrow.
    auto place = [&](const char* title, const std::shared_ptr<ui::View>& control, double right) {
        content->addSubview(registerTVCRowTitle(title));
        control->setFrame({72, 5, width - 72 - right, 40});
        content->addSubview(control);
    };
    // Numbers the rows in order: section 0 gives 0 for account and 1 for password, section 1 gives
    // 2 for nickname and 3 for avatar, and section 2 gives 4 for gender and 5, the default case,
    // for the buttons.
    switch (indexPath.section * 2 + indexPath.row) {
    case 0: place("账号", myUsernameTF_, 16); break;
    case 1: place("密码", myPasswordTF_, 16); break;
    case 2: place("昵称", myNicknameTF_, 16); break;
    case 3:
        place("头像", myChoosePortraitBtn_, 40);
        // Places a 36 by 36 thumbnail ending 48 points from the right edge, next to the disclosure
        // arrow. With a width of 375 it starts at x 291.
        currentPortraitIV_->setFrame({width - 40 - 44, 7, 36, 36});
        content->addSubview(currentPortraitIV_);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        break;
    case 4:
        place("性别", myChooseGenderBtn_, 40);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        break;
    default:
        myRegisterCommitBtn_->setFrame({20, 14, width - 40, 44});
        protocolBtn_->setFrame({20, 68, width - 40, 24});
        content->addSubview(myRegisterCommitBtn_);
        content->addSubview(protocolBtn_);
        break;
    }
    return cell;
}

ui::View* ZPRegisterTVC::containerView() const {
    // Gives null once the container is gone, so spinner and sheet calls get a null host.
    auto container = myLoginRegisterVC_.lock();
    return container ? container->view().get() : nullptr;
}

void ZPRegisterTVC::closeAllTextFeild() {
    for (const auto& field : {myUsernameTF_, myPasswordTF_, myNicknameTF_}) {
        if (field) field->resignFirstResponder();
    }
}

// Return in the account field moves focus to the password and then to the nickname. Return in the
// nickname field closes the keyboard and submits, but only when the nickname is not empty.
void ZPRegisterTVC::myUserEndEdit(ui::TextField& field) {
    if (field.tag() == 1) {
        myPasswordTF_->becomeFirstResponder();
    } else if (field.tag() == 2) {
        myNicknameTF_->becomeFirstResponder();
    } else {
        field.resignFirstResponder();
        if (!myNicknameTF_->text().empty()) clickRegisterCommit();
    }
}

void ZPRegisterTVC::showToast(const std::string& text) { AccountMessages::showToast(*this, text); }

void ZPRegisterTVC::clickRegisterCommit() {
    const std::string account = myUsernameTF_->text();
    const std::string password = myPasswordTF_->text();
    const std::string nickname = myNicknameTF_->text();
    // Every condition is evaluated before the loop, and the first failing one, in the listed
    // order, is the only toast shown. With an empty account and a bad password, only the
    // empty-account text appears.
    const struct {
        bool failed;
        const char* text;
    } checks[] = {
        {account.empty(), "账号不能为空"},
        {password.empty(), "密码不能为空"},
        {base::isBlank(nickname), "昵称不能为空"},
        {AccountRules::checkNickLength(nickname) > AccountRules::kMaxNickWeight, "昵称过长"},
        {AccountRules::checkContainLawless(nickname), "昵称非法"},
        {!AccountRules::isEmailAddress(account), "邮箱格式输入不合法"},
        {AccountRules::isShortPassword(password), "密码长度小于8位"},
        {!is_choosed_protrait, "请选择头像"},
    };
    for (const auto& check : checks) {
        if (check.failed) {
            showToast(check.text);
            return;
        }
    }
    doRegister();
}

ZPPersonUtil::Params ZPRegisterTVC::registrationParams() const {
    // The numbers are sent as decimal strings. An own picture sends "-1" as the avatar, and the
    // gender is "0", "1" or "2".
    ZPPersonUtil::Params params{myUsernameTF_->text(),
                                myPasswordTF_->text(),
                                myNicknameTF_->text(),
                                base::stringf("%lld", static_cast<long long>(currentPortraitNum)),
                                base::stringf("%lld", static_cast<long long>(currentGenderNum)),
                                std::string("1")};
    // A seventh element is always added: the picture bytes when there are any, and an empty string
    // otherwise. An empty string is also sent after a default avatar was chosen, because that
    // choice resets the data.
    if (selectImageData && !selectImageData->empty()) {
        params.emplace_back(ZPPersonUtil::Data{*selectImageData});
    } else {
        params.emplace_back(std::string());
    }
    return params;
}

void ZPRegisterTVC::doRegister() {
    // The spinner goes on the container, and the result handlers hide it on that same view.
    AccountMessages::showSpinner(containerView(), 0);
    // The flag is sent as 1 once the nickname was refused after the account was created, and as 0
    // otherwise.
    ZPPersonUtil::postRegisterFirstByApi("register", registrationParams(), is_already_first_step ? 1 : 0,
                                         [page = self()](const ZPPersonUtil::RegisterResult& result) {
                                             page->registerResult(result);
                                         });
}

void ZPRegisterTVC::registerResult(const ZPPersonUtil::RegisterResult& result) {
    // A list of strings means the registration went through. Its contents are not read, and the
    // page logs in at once with the form's account and password and the stored push device token.
    if (std::holds_alternative<std::vector<std::string>>(result)) {
        ZPPersonUtil::postLoginByApi(
            "login", {myUsernameTF_->text(), myPasswordTF_->text()},
            base::UserDefaults::standard().stringForKey("PushDeviceToken"),
            [page = self()](const ZPPersonUtil::LoginResult& login) { page->loginResult(login); },
            // A lost connection or a reply that is no JSON is no refusal: the account exists, the
            // container stays open and says what the login page beside it says of such a login.
            [page = self()](const base::Error&) {
                // Hides the spinner on the container and shows the network notice on this page's
                // own view for the standard toast time.
                ui::ProgressHUD::hideHUDForView(page->containerView(), true);
                AccountMessages::showText(page->view().get(), ZPLoginTVC::kNetworkNotice, AccountMessages::kToastSeconds);
            });
    } else {
        // A refusal without a message still tells the user the registration did not go through.
        const auto* text = std::get_if<std::string>(&result);
        // The exact nickname-taken text is the only refusal that locks the first step and sets the
        // flag for the next attempt.
        AccountMessages::showRefusal(text ? *text : std::string());
        if (text && *text == kNicknameTaken) {
            is_already_first_step = true;
            closeFirstStepInput();
        }
    }
    // Runs in both branches. In the success branch the login is still pending at this point, and
    // its handlers hide the spinner again when the login answers.
    ui::ProgressHUD::hideHUDForView(containerView(), true);
}

void ZPRegisterTVC::loginResult(const ZPPersonUtil::LoginResult& result) {
    ui::ProgressHUD::hideHUDForView(containerView(), true);
    auto info = std::get_if<std::shared_ptr<ZPPersonLoginInfo>>(&result);
    if (!info) {
        // The account exists but the login was refused: the container stays open with the
        // service's answer instead of announcing a login that did not happen.
        AccountMessages::showRefusal(std::get<std::string>(result));
        return;
    }
    // The order is: keep the login info, post the reload notice for the person center, store the
    // info globally, then leave.
    loginInfo = *info;
    base::NotificationCenter::defaultCenter().post("personCenterNotification", this,
                                                   nlohmann::json{{"fromFlag", "needReload"}});
    AppState::shared().myPersonLoginInfo = *info;
    exitCurrentVC();
}

void ZPRegisterTVC::closeFirstStepInput() {
    // Only the account and password fields lock, so the nickname can still be edited for the
    // retry.
    for (const auto& field : {myUsernameTF_, myPasswordTF_}) {
        field->setEnabled(false);
        field->setTextColor(gfx::Color::lightGray());
    }
}

void ZPRegisterTVC::exitCurrentVC() {
    // Looks the container up again through AppState instead of using the weak member, and does
    // nothing when it is absent.
    if (auto container = std::dynamic_pointer_cast<ZPLoginRegisterVC>(AppState::shared().myLoginRegisterVC.lock())) {
        container->backToBefore();
    }
}

void ZPRegisterTVC::clickChooseGender() {
    auto sheet = std::make_shared<ui::ActionSheet>("", std::weak_ptr<ui::ActionSheetDelegate>(self()), "不详", "",
                                                   std::vector<std::string>{"男", "女"});
    sheet->setTag(kGenderSheetTag);
    // The sheet is shown over the whole container when there is one, and over this page otherwise.
    sheet->showInView(containerView() ? containerView() : view().get());
}

void ZPRegisterTVC::clickChoosePortrait() {
    auto sheet = std::make_shared<ui::ActionSheet>("", std::weak_ptr<ui::ActionSheetDelegate>(self()), "取消", "",
                                                   std::vector<std::string>{"选择默认头像", "从相册中选择", "拍照"});
    sheet->setTag(kPortraitSheetTag);
    sheet->showInView(containerView() ? containerView() : view().get());
}

void ZPRegisterTVC::clickedButtonAtIndex(ui::ActionSheet& actionSheet, long buttonIndex) {
    if (actionSheet.tag() == kGenderSheetTag) {
        static const char* const kWords[] = {"男", "女"};
        // Index 0 or 1 picks a word and stores index plus one; any other index means "不详" and 0.
        // For example, index 1 shows "女" and stores 2.
        const bool stated = buttonIndex == 0 || buttonIndex == 1;
        myChooseGenderBtn_->setTitle(stated ? kWords[buttonIndex] : "不详", ui::ControlStateNormal);
        currentGenderNum = stated ? buttonIndex + 1 : 0;
        return;
    }
    // Sheets with any other tag are ignored.
    if (actionSheet.tag() != kPortraitSheetTag) return;
    auto container = myLoginRegisterVC_.lock();
    switch (buttonIndex) {
    case 0:
        if (container) {
            // Passes the current zero-based avatar number to the segue as a std::any.
            container->performSegueWithIdentifier(ZPLoginRegisterVC::kPortraitSegue, std::any(currentPortraitNum));
            container->changeMyTrianglePosition();
        }
        break;
    case 1:
    case 2:
        // Button 1 opens the photo library and button 2 opens the camera, both with this page as
        // the picker delegate.
        ImagePickerScreen::presentForAvatar(
            *this, buttonIndex == 1 ? media::ImagePickerSourceType::PhotoLibrary : media::ImagePickerSourceType::Camera,
            std::weak_ptr<media::ImagePickerDelegate>(self()));
        if (container) container->changeMyTrianglePosition();
        break;
    default:
        break;
    }
}

void ZPRegisterTVC::changeCurrentPortrait(int64_t number) {
    currentPortraitIV_->setImage(gfx::Image::named(base::stringf("avatar_%lld.jpg", static_cast<long long>(number))));
    // The picture file names are numbered from 1, but the stored number starts at 0, so
    // avatar_3.jpg stores 2. Clearing the data makes registrationParams send an empty picture.
    currentPortraitNum = number - 1;
    selectImageData.reset();
    is_choosed_protrait = true;
}

void ZPRegisterTVC::imagePickerControllerDidFinishPickingMediaWithInfo(media::ImagePicker&,
                                                                      const media::PickedMedia& info) {
    dismissViewControllerAnimated(true);
    is_choosed_protrait = true;
    // Uses the JPEG the picker already prepared when it is a string, and otherwise encodes the
    // scaled picture here. The avatar number becomes -1.
    selectImage = AccountRules::avatarPicture(info);
    // Encoded on the picker's worker.
    const auto* jpeg = std::any_cast<std::string>(&info.prepared);
    selectImageData = jpeg ? *jpeg : AccountRules::avatarJpeg(selectImage);
    currentPortraitIV_->setImage(selectImage);
    currentPortraitNum = -1;
}

void ZPRegisterTVC::protocolBtn() {
    auto agreement = ui::ScreenRegistry::shared().make("Main", "ProtocolViewController");
    // Pushes the agreement only when the page is in a navigation stack and the screen could be
    // made.
    if (auto nav = navigationController(); nav && agreement) nav->pushViewController(agreement, true);
}
