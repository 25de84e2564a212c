#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "account/AccountRules.h"
#include "platform/gfx/Image.h"
#include "platform/media/ImagePicker.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewController.h"
#include "usercenter/ZPChoosePortraitProtocol.h"
#include "usercenter/screens/ZPModifyNickNameViewController.h"

struct ZPPersonLoginInfo;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// The profile editor ("Main" / "zPEditPersonInfoTVC"): avatar (own picture or one of the 30
// default ones), nickname and gender of the app's login record itself, saved by the commit
// button. An unfinished registration is completed here instead of changed.
class ZPEditPersonInfoTVC : public ui::TableViewController,
                            public ZPChoosePortraitProtocol,
                            public ui::ActionSheetDelegate,
                            public ui::AlertViewDelegate,
                            public media::ImagePickerDelegate,
                            public ModifyNickNameVCDelegate {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "zPEditPersonInfoTVC";
    static constexpr long kAvatarSheetTag = 1;
    static constexpr long kGenderSheetTag = 2;
    static constexpr long kNickAlertTag = 3;

    ZPEditPersonInfoTVC();
    ~ZPEditPersonInfoTVC() override;

    std::shared_ptr<ui::ImageView> myPortraitIV;
    std::shared_ptr<ui::Label> myNickLab;
    std::shared_ptr<ui::Label> myGenderLab;
    std::shared_ptr<ui::Button> myCommitBtn;
    std::shared_ptr<ZPPersonLoginInfo> info;
    std::weak_ptr<ui::ViewController> aboutUsTVC;
    std::optional<std::string> choosedImageData;
    gfx::Image choosedImage;
    int64_t currentPortraitNum = 0;
    int64_t currentGenderNum = 0;
    bool isReturnFromChoosePortrait = false;
    bool is_from_camera = false;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    long numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    long numberOfRowsInSection(ui::TableView&, long section) override { return section == 0 ? 1 : 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    double heightForFooterInSection(ui::TableView&, long) override { return 10; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void changeCurrentPortrait(int64_t number) override;
    void clickedButtonAtIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(media::ImagePicker& picker,
                                                            const media::PickedMedia& media) override;
    void imagePickerControllerDidCancel(media::ImagePicker& picker) override;

    // The nickname editor accepted a new nickname: pop it and show what was typed there.
    void closeModifyVC(ZPModifyNickNameViewController& editor) override;
    // The registration completion's nickname rules (those of the account area).
    static int64_t checkNickLength(std::string_view nickname);
    static bool checkContainLawless(std::string_view nickname);
    void clickCommitEdit();
    void clickBack();
    void refreshPersonCenter();
    void syncDataToApp();
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;
    gfx::Rect maskRect();

    // The address a record's `avatar_path` names, full address or service path alike.
    static std::string avatarAddress(const std::string& avatarPath);
    // A picked picture as upload data: the registration's size bound and quality steps, with
    // this editor's own size log lines (KB as "%f"). `encoder` stands in for the JPEG encoder.
    static std::string compressAvatar(const gfx::Image& picture, const AccountRules::AvatarEncoder& encoder = {});

    const char* typeName() const override { return "ZPEditPersonInfoTVC"; }

private:
    std::shared_ptr<ZPEditPersonInfoTVC> self();
    void showDefaultAvatar(int64_t number);
    void fetchUploadData(const std::string& avatarPath);
    void commitRegistration();
    void commitProfile();
    void uploadOwnPicture();
    void hideProgress();
    void leaveSaved();
    std::shared_ptr<ui::TableViewCell> avatarCell_;
    std::shared_ptr<ui::TableViewCell> nickCell_;
    std::shared_ptr<ui::TableViewCell> genderCell_;
    std::shared_ptr<ui::ActionSheet> sheet_;
    std::shared_ptr<ui::AlertView> alert_;
};
