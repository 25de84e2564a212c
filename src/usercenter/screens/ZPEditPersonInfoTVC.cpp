/*
 * The profile editor. It builds three fixed cells (avatar in section 0; nickname and gender after
 * it) from the login record in AppState, and prepares picture data from cached bytes or by
 * fetching the service's own avatar picture. Row taps open action sheets, a nickname alert, or a
 * pushed nickname editor. Their results update currentGenderNum, currentPortraitNum (0–29 for a
 * bundled avatar, -1 for the user's own picture), choosedImage and choosedImageData. Saving takes
 * one of two paths. If registration is unfinished, it posts "register". Otherwise it posts
 * "modify_user_info" and, for an own picture, "change_avatar". Successful paths copy the chosen
 * values back into the record, post "personCenterNotification" and pop the editor.
 */
#include "usercenter/screens/ZPEditPersonInfoTVC.h"

#include <nlohmann/json.hpp>

#include "account/AccountRules.h"
#include "account/ImagePickerScreen.h"
#include "kit/ColorHex.h"
#include "kit/TimedTextHUD.h"
#include "model/AppState.h"
#include "model/ServiceAddress.h"
#include "model/ZPPersonLoginInfo.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Strings.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Jpeg.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "platform/net/Url.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WebImage.h"
#include "service/ZPPersonUtil.h"
#include "usercenter/ZPChoosePortraitCVC.h"

namespace {

// Placeholder nickname. The nickname alert clears it from its field, and an empty entry puts it
// back on the label.
constexpr const char* kUnchosenNick = "点击修改昵称";

// Takes a one-based number: avatar index 0 is "avatar_1.jpg", and index 29 is "avatar_30.jpg".
std::string defaultAvatarName(int64_t oneBased) {
    return base::stringf("avatar_%lld.jpg", static_cast<long long>(oneBased));
}

// 1 and 2 are the two stated genders. Every other value, 0 included, reads as unstated.
std::string genderWord(int64_t gender) { return gender == 1 ? "男" : gender == 2 ? "女" : "不详"; }

// Builds a selectable-looking row whose caption is centred vertically: y = (80 - 20) / 2 = 30 for
// the avatar row and 12 for 44-pt rows. The value view keeps the frame its caller gave it.
std::shared_ptr<ui::TableViewCell> editorRow(const std::string& caption, const std::shared_ptr<ui::View>& value,
                                             double rowHeight = 44) {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "editPersonInfoCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->contentView()->setBackgroundColor(gfx::Color::white());
    auto label = std::make_shared<ui::Label>(gfx::Rect(15, (rowHeight - 20) / 2, 100, 20));
    label->setText(caption);
    label->setFont(gfx::Font::system(15));
    cell->contentView()->addSubview(label);
    cell->contentView()->addSubview(value);
    return cell;
}

}  // namespace

ZPEditPersonInfoTVC::ZPEditPersonInfoTVC() { setTitle("编辑资料"); }

ZPEditPersonInfoTVC::~ZPEditPersonInfoTVC() = default;

std::shared_ptr<ZPEditPersonInfoTVC> ZPEditPersonInfoTVC::self() {
    return std::static_pointer_cast<ZPEditPersonInfoTVC>(shared_from_this());
}

std::string ZPEditPersonInfoTVC::avatarAddress(const std::string& avatarPath) {
    if (avatarPath.rfind("http://", 0) == 0 || avatarPath.rfind("https://", 0) == 0) return avatarPath;
    return net::joinUrl(ServiceAddress::baseAddress(), avatarPath);
}

void ZPEditPersonInfoTVC::viewDidLoad() {
    const double width = view()->bounds().width();
    myPortraitIV = std::make_shared<ui::ImageView>(gfx::Rect(width - 100, 10, 60, 60));
    myPortraitIV->layer()->setCornerRadius(5);
    myPortraitIV->setClipsToBounds(true);
    myNickLab = std::make_shared<ui::Label>(gfx::Rect(110, 12, width - 150, 20));
    myNickLab->setTextAlignment(gfx::TextAlignment::Right);
    myNickLab->setTextColor(gfx::Color::black());
    myNickLab->setFont(gfx::Font::system(15));
    myGenderLab = std::make_shared<ui::Label>(gfx::Rect(110, 12, width - 150, 20));
    myGenderLab->setTextAlignment(gfx::TextAlignment::Right);
    myGenderLab->setFont(gfx::Font::system(15));
    avatarCell_ = editorRow("头像", myPortraitIV, 80);
    nickCell_ = editorRow("昵称", myNickLab);
    genderCell_ = editorRow("性别", myGenderLab);

    myCommitBtn = std::make_shared<ui::Button>(gfx::Rect(20, 20, width - 40, 40));
    myCommitBtn->layer()->setCornerRadius(5);
    myCommitBtn->setBackgroundColor(gfx::Color::pattern(gfx::Image::named("NavigationBar-Backgroud")));
    myCommitBtn->setTitle("保存", ui::ControlStateNormal);
    auto weak = std::weak_ptr<ZPEditPersonInfoTVC>(self());
    myCommitBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->clickCommitEdit();
    }, "clickCommitEdit:");
    auto footer = std::make_shared<ui::View>(gfx::Rect(0, 0, width, 80));
    footer->addSubview(myCommitBtn);
    auto table = tableView();
    table->setTableFooterView(footer);
    table->setBounces(true);
    table->setBackgroundColor(colorWithHex(0xEFEFF4));

    // Without a login record the rows stay empty and info stays null, so clickCommitEdit does
    // nothing.
    auto record = AppState::shared().myPersonLoginInfo;
    if (!record) return;
    info = record;
    // Cached picture bytes win. A fetch is started only when there are none and a path exists.
    if (info->currentPortraitData) {
        choosedImageData = info->currentPortraitData;
    } else if (info->avatar_path) {
        fetchUploadData(*info->avatar_path);
    }
    if (info->currentPortrait) choosedImage = *info->currentPortrait;
    myGenderLab->setText(genderWord(info->gender));
    currentGenderNum = info->gender;
    currentPortraitNum = info->avatar;
    if (info->currentPortrait) {
        myPortraitIV->setImage(*info->currentPortrait);
    } else if ((info->avatar < 0 || info->avatar > 29) && !info->avatar_path.value_or("").empty()) {
        ui::setImageWithURL(*myPortraitIV, avatarAddress(info->avatar_path.value_or("")), gfx::Image());
    } else if (info->avatar >= 0 && info->avatar <= 29) {
        myPortraitIV->setImage(gfx::Image::named(defaultAvatarName(info->avatar + 1)));
    }
    auto user = ZpUser::currentZpUser();
    const std::string saved = user && user->user_nick ? *user->user_nick : "";
    // A saved nickname starting with '+' is not shown. The record's nickname replaces it, or the
    // label stays empty if the record has none.
    myNickLab->setText(!saved.empty() && saved.front() == '+' ? info->nickname.value_or("") : saved);
}

void ZPEditPersonInfoTVC::fetchUploadData(const std::string& avatarPath) {
    // Only pictures of the service itself become upload data, and only when they decode.
    const std::string address = avatarAddress(avatarPath);
    auto target = net::Url::parse(address);
    auto root = net::Url::parse(ServiceAddress::rootAddress());
    // An address that fails to parse, or whose origin differs from the root address, is neither
    // requested nor used.
    if (!target || !root || !target->sameOrigin(*root)) {
        base::Log::line("profile editor: avatar address outside the service, not fetched");
        return;
    }
    auto weak = std::weak_ptr<ZPEditPersonInfoTVC>(self());
    // Checked as a picture on the worker that reads the reply.
    net::HttpClient::shared().sendReading(net::pictureRequest(address), [weak](net::Response response) {
        // Only a 2xx reply whose body decodes as an image is kept. Any other reply carries an
        // empty body to the main-thread step.
        const bool picture = response.ok2xx() && !gfx::Image::fromData(std::string_view(response.body)).isNull();
        return std::function<void()>([weak, picture, body = picture ? std::move(response.body) : decltype(response.body){}]() mutable {
            auto vc = weak.lock();
            // Picture data that already exists, for example from a picture picked while the fetch
            // ran, is never replaced by the fetched bytes.
            if (!vc || !picture || vc->choosedImageData) return;
            vc->choosedImageData = std::move(body);
        });
    });
}

void ZPEditPersonInfoTVC::viewDidAppear(bool animated) {
    ui::TableViewController::viewDidAppear(animated);
    // The completion prompt appears only while registration is unfinished, and not when returning
    // from the portrait chooser or picker. The flag is cleared on every appearance.
    if (info && info->finished_register == 0 && !isReturnFromChoosePortrait) {
        TimedTextHUD::show(view().get(), "请完善您的信息", 1.0);
    }
    isReturnFromChoosePortrait = false;
}

std::shared_ptr<ui::TableViewCell> ZPEditPersonInfoTVC::cellForRowAtIndexPath(ui::TableView&,
                                                                              const ui::IndexPath& indexPath) {
    // Section 0 is always the avatar cell. Other sections give the nickname for row 0 and the
    // gender for any other row.
    if (indexPath.section == 0) return avatarCell_;
    return indexPath.row == 0 ? nickCell_ : genderCell_;
}

double ZPEditPersonInfoTVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // Matches the heights that editorRow laid its captions out for.
    return indexPath.section == 0 ? 80 : 44;
}

void ZPEditPersonInfoTVC::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    // The sheet and alert get weak delegates. sheet_ and alert_ hold them while they are shown.
    auto delegate = std::weak_ptr<ui::ActionSheetDelegate>(self());
    if (indexPath.section == 0) {
        sheet_ = std::make_shared<ui::ActionSheet>("", delegate, "取消", "",
                                                   std::vector<std::string>{"选择默认头像", "从相册中选择", "拍照"});
        sheet_->setTag(kAvatarSheetTag);
        sheet_->showInView(view().get());
        return;
    }
    if (indexPath.row == 1) {
        // Cancel is offered as "unstated", so dismissing the sheet also clears the gender.
        sheet_ = std::make_shared<ui::ActionSheet>("", delegate, "不详", "", std::vector<std::string>{"男", "女"});
        sheet_->setTag(kGenderSheetTag);
        sheet_->showInView(view().get());
        return;
    }
    // While registration is unfinished the nickname is edited in an alert. Afterwards the separate
    // nickname editor is pushed.
    if (info && info->finished_register == 0) {
        alert_ = std::make_shared<ui::AlertView>("修改昵称", "", std::weak_ptr<ui::AlertViewDelegate>(self()), "取消",
                                                 std::vector<std::string>{"确定"});
        alert_->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
        alert_->setTag(kNickAlertTag);
        const std::string nick = info->nickname.value_or("");
        if (auto field = alert_->textFieldAtIndex(0)) field->setText(nick == kUnchosenNick ? "" : nick);
        alert_->show();
        return;
    }
    auto nav = navigationController();
    // If the registry cannot make the editor, or there is no navigation controller, the tap does
    // nothing.
    auto editor = std::dynamic_pointer_cast<ZPModifyNickNameViewController>(ui::ScreenRegistry::shared().make(
        ZPModifyNickNameViewController::kStoryboard, ZPModifyNickNameViewController::kIdentifier));
    if (!nav || !editor) return;
    editor->delegate = std::weak_ptr<ModifyNickNameVCDelegate>(self());
    auto user = ZpUser::currentZpUser();
    editor->nickName = user && user->user_nick ? *user->user_nick : std::string();
    nav->pushViewController(editor, true);
}

void ZPEditPersonInfoTVC::clickedButtonAtIndex(ui::ActionSheet& actionSheet, long buttonIndex) {
    if (actionSheet.tag() == kGenderSheetTag) {
        // The cancel button, and any other dismissal, leaves the gender unstated.
        const bool stated = buttonIndex == 0 || buttonIndex == 1;
        // Button 0 gives 1 and button 1 gives 2, the same values genderWord names.
        currentGenderNum = stated ? buttonIndex + 1 : 0;
        myGenderLab->setText(genderWord(currentGenderNum));
        return;
    }
    if (actionSheet.tag() != kAvatarSheetTag) return;
    // Button 0 opens the bundled-avatar chooser, 1 the photo library and 2 the camera.
    if (buttonIndex == 0) {
        // Set before leaving, so viewDidAppear on return does not prompt again.
        isReturnFromChoosePortrait = true;
        auto chooser = std::dynamic_pointer_cast<ZPChoosePortraitCVC>(
            ui::ScreenRegistry::shared().make(ZPChoosePortraitCVC::kStoryboard, ZPChoosePortraitCVC::kIdentifier));
        auto nav = navigationController();
        if (!chooser || !nav) return;
        chooser->setMyDelegate(std::weak_ptr<ZPChoosePortraitProtocol>(self()));
        nav->pushViewController(chooser, true);
    } else if (buttonIndex == 1 || buttonIndex == 2) {
        is_from_camera = buttonIndex == 2;
        isReturnFromChoosePortrait = true;
        ImagePickerScreen::presentForAvatar(
            *this, is_from_camera ? media::ImagePickerSourceType::Camera : media::ImagePickerSourceType::PhotoLibrary,
            std::weak_ptr<media::ImagePickerDelegate>(self()),
            [](const gfx::Image& picture) { return compressAvatar(picture); });
    }
}

void ZPEditPersonInfoTVC::clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    // Only the confirm button (index 1) of the nickname alert changes anything.
    if (alertView.tag() != kNickAlertTag || buttonIndex != 1) return;
    auto field = alertView.textFieldAtIndex(0);
    const std::string typed = field ? field->text() : "";
    // An empty entry shows the placeholder but leaves the record's nickname as it was.
    if (typed.empty()) {
        myNickLab->setText(kUnchosenNick);
        return;
    }
    if (info) info->nickname = typed;
    myNickLab->setText(typed);
}

void ZPEditPersonInfoTVC::changeCurrentPortrait(int64_t number) {
    myPortraitIV->setImage(gfx::Image::named(defaultAvatarName(number)));
    // The chooser reports one-based numbers: 5 shows "avatar_5.jpg" and stores index 4.
    currentPortraitNum = number - 1;
    isReturnFromChoosePortrait = true;
}

void ZPEditPersonInfoTVC::imagePickerControllerDidFinishPickingMediaWithInfo(media::ImagePicker&,
                                                                            const media::PickedMedia& media) {
    dismissViewControllerAnimated(true);
    // The edited image is preferred; the original is used only when no edit exists.
    choosedImage = media.editedImage.isNull() ? media.originalImage : media.editedImage;
    // Encoded on the picker's worker.
    const auto* jpeg = std::any_cast<std::string>(&media.prepared);
    // If the picker prepared no JPEG string, the picture is compressed here on the calling thread.
    choosedImageData = jpeg ? *jpeg : compressAvatar(choosedImage);
    myPortraitIV->setImage(choosedImage);
    // -1 marks an own picture, which sends commitProfile on to the upload.
    currentPortraitNum = -1;
}

std::string ZPEditPersonInfoTVC::compressAvatar(const gfx::Image& picture, const AccountRules::AvatarEncoder& encoder) {
    // The registration's bound and steps (1.0 down by 0.05, at most 205,823 bytes where that
    // reaches it), logged in KB as this editor has always logged them.
    auto kib = [](size_t bytes) { return static_cast<double>(bytes) / 1024.0; };
    gfx::JpegFitOptions fit;
    fit.floorQuality = AccountRules::kLowestAvatarQuality;
    bool first = true;
    // The first size tried is logged as the original size. Every candidate is accepted once it is
    // at most kMaxAvatarBytes.
    fit.fits = [&first, kib](size_t bytes) {
        if (first) base::Log::linef("编辑头像原始大小:%f", kib(bytes));
        first = false;
        return bytes <= AccountRules::kMaxAvatarBytes;
    };
    fit.onStep = [kib](float, size_t bytes) { base::Log::linef("编辑头像压缩中:%f", kib(bytes)); };
    fit.encoder = encoder;
    auto result = gfx::Jpeg::encodeToFit(picture, fit);
    base::Log::linef("编辑最终大小:%f", kib(result.data.size()));
    // The encoded bytes are copied into a string, because picture data is carried as std::string.
    return std::string(result.data.begin(), result.data.end());
}

void ZPEditPersonInfoTVC::imagePickerControllerDidCancel(media::ImagePicker&) { dismissViewControllerAnimated(true); }

void ZPEditPersonInfoTVC::closeModifyVC(ZPModifyNickNameViewController& editor) {
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(&editor, true);
    // The label takes whatever the editor's text field holds, or an empty string if the field does
    // not exist.
    myNickLab->setText(editor.nickNameTextField ? editor.nickNameTextField->text() : std::string());
    refreshPersonCenter();
}

int64_t ZPEditPersonInfoTVC::checkNickLength(std::string_view nickname) { return AccountRules::checkNickLength(nickname); }

// The registration pages' check logs the match's length; the editor's own check is silent.
bool ZPEditPersonInfoTVC::checkContainLawless(std::string_view nickname) {
    // Any '+' anywhere in the nickname rejects it.
    return nickname.find('+') != std::string_view::npos;
}

void ZPEditPersonInfoTVC::clickBack() {
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

void ZPEditPersonInfoTVC::refreshPersonCenter() {
    // Carries fromFlag "needReload" so listeners know to reload.
    base::NotificationCenter::defaultCenter().post("personCenterNotification", this,
                                                   nlohmann::json{{"fromFlag", "needReload"}});
}

void ZPEditPersonInfoTVC::syncDataToApp() {
    if (!info) return;
    // Writes back only the portrait index and gender. The nickname is set elsewhere.
    info->avatar = static_cast<int32_t>(currentPortraitNum);
    info->gender = static_cast<int32_t>(currentGenderNum);
}

void ZPEditPersonInfoTVC::prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) {
    int64_t marked = 0;
    // Only an int64_t sender is forwarded; any other sender leaves the destination unchanged.
    if (ui::anyValue(sender, marked)) ui::setValueForKey(segue.destinationViewController().get(), "currentPortraitNum", marked);
}

gfx::Rect ZPEditPersonInfoTVC::maskRect() {
    const double width = view()->bounds().width();
    // A width × width square starting 64 pt from the top.
    return gfx::Rect(0, 64, width, width);
}

void ZPEditPersonInfoTVC::hideProgress() { ui::ProgressHUD::hideHUDForView(view().get(), true); }

void ZPEditPersonInfoTVC::leaveSaved() {
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
    refreshPersonCenter();
}

void ZPEditPersonInfoTVC::clickCommitEdit() {
    if (!info) return;
    if (info->finished_register == 0) {
        commitRegistration();
    } else {
        commitProfile();
    }
}

void ZPEditPersonInfoTVC::commitRegistration() {
    const std::string nick = myNickLab->text();
    // The '+' check runs first, then the length weight against kMaxNickWeight. Each failure shows
    // a toast raised by 150 pt and sends nothing.
    if (checkContainLawless(nick)) {
        TimedTextHUD::show(view().get(), "昵称非法", 1.0)->setYOffset(-150);
        return;
    }
    if (checkNickLength(nick) > AccountRules::kMaxNickWeight) {
        TimedTextHUD::show(view().get(), "昵称过长", 1.0)->setYOffset(-150);
        return;
    }
    ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    // Sent in order: two empty strings, nickname, portrait index, gender and "1", then the picture
    // bytes or an empty string, so the seventh entry is always present.
    ZPPersonUtil::Params params{std::string(), std::string(), nick, std::to_string(currentPortraitNum),
                                std::to_string(currentGenderNum), std::string("1")};
    if (choosedImageData) {
        params.emplace_back(ZPPersonUtil::Data{*choosedImageData});
    } else {
        params.emplace_back(std::string());
    }
    ZPPersonUtil::postRegisterFirstByApi("register", params, 1, [weak = std::weak_ptr<ZPEditPersonInfoTVC>(self())](
                                                                    const ZPPersonUtil::RegisterResult& result) {
        auto vc = weak.lock();
        if (!vc) return;
        vc->hideProgress();
        // A vector result means success. A string result is shown as the error. Any other
        // alternative shows an empty toast.
        if (!std::holds_alternative<std::vector<std::string>>(result)) {
            const auto* text = std::get_if<std::string>(&result);
            TimedTextHUD::show(vc->view().get(), text ? *text : std::string(), 1.0);
            return;
        }
        vc->syncDataToApp();
        vc->info->finished_register = 1;
        // The own picture is cached in the record only when bytes exist. Otherwise the record
        // keeps its previous picture.
        if (vc->choosedImageData) {
            vc->info->currentPortrait = std::make_shared<gfx::Image>(vc->choosedImage);
            vc->info->currentPortraitData = vc->choosedImageData;
        }
        vc->leaveSaved();
        // Set after the editor has popped.
        AppState::shared().shouldBackFromLoginVC = true;
    });
}

void ZPEditPersonInfoTVC::commitProfile() {
    ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    ZPPersonUtil::Params params{std::to_string(currentGenderNum), std::to_string(currentPortraitNum), std::string("1")};
    auto weak = std::weak_ptr<ZPEditPersonInfoTVC>(self());
    ZPPersonUtil::postModifyInfoByApi("modify_user_info", params, [weak](const std::optional<std::string>& answer) {
        auto vc = weak.lock();
        if (!vc) return;
        const bool ok = answer && *answer == "YES";
        // For an own picture, success keeps the overlay up and goes on to the upload. Failure
        // hides the overlay and shows a toast.
        if (vc->currentPortraitNum == -1) {
            if (!ok) {
                vc->hideProgress();
                TimedTextHUD::show(vc->view().get(), "修改信息失败", 1.0);
                return;
            }
            vc->uploadOwnPicture();
            return;
        }
        vc->hideProgress();
        if (!ok) {
            TimedTextHUD::show(vc->view().get(), "修改默认头像失败", 1.8);
            return;
        }
        vc->syncDataToApp();
        // A bundled avatar replaces any cached own picture, so the record's picture is cleared.
        vc->myPortraitIV->setImage(gfx::Image::named(defaultAvatarName(vc->currentPortraitNum + 1)));
        vc->info->currentPortrait = nullptr;
        vc->leaveSaved();
    });
}

void ZPEditPersonInfoTVC::uploadOwnPicture() {
    if (!choosedImageData) {
        // Nothing to send (the picture could not be fetched and none was picked): the
        // service keeps the picture it has.
        base::Log::line("profile editor: no picture data, upload skipped");
        syncDataToApp();
        hideProgress();
        leaveSaved();
        return;
    }
    auto weak = std::weak_ptr<ZPEditPersonInfoTVC>(self());
    ZPPersonUtil::postChangeAvatarByApi("change_avatar", {ZPPersonUtil::Data{*choosedImageData}},
                                        [weak](const std::string& answer) {
        auto vc = weak.lock();
        if (!vc) return;
        // Only the exact answer "avatar_error" counts as failure. Every other answer is treated as
        // success.
        if (answer == "avatar_error") {
            vc->hideProgress();
            TimedTextHUD::show(vc->view().get(), "头像上传失败", 1.0);
            return;
        }
        vc->info->currentPortrait = std::make_shared<gfx::Image>(vc->choosedImage);
        vc->info->currentPortraitData = vc->choosedImageData;
        vc->syncDataToApp();
        vc->hideProgress();
        // The success toast is shown on the screen held in aboutUsTVC, and only if that screen
        // still exists.
        if (auto more = vc->aboutUsTVC.lock()) TimedTextHUD::show(more->view().get(), "上传头像成功", 1.0);
        vc->leaveSaved();
    });
}
