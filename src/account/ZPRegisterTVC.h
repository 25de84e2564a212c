#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "model/ZPPersonLoginInfo.h"
#include "platform/gfx/Image.h"
#include "platform/media/ImagePicker.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableViewController.h"
#include "service/ZPPersonUtil.h"
#include "usercenter/ZPChoosePortraitProtocol.h"

namespace ui {
class Button;
class ImageView;
class TextField;
}  // namespace ui

class ZPLoginRegisterVC;

// The second page of the earlier login container ("Main" / "sbRegisterTVC"): an account named
// by an e-mail address, with password, nickname, avatar and gender. It checks the form,
// sends the two-step registration and then the password login. When the service refuses the
// nickname after the account was made, the account and password lock and the next attempt
// sends only the second step.
class ZPRegisterTVC : public ui::TableViewController,
                      public ui::ActionSheetDelegate,
                      public ui::GestureRecognizerDelegate,
                      public media::ImagePickerDelegate,
                      public ZPChoosePortraitProtocol {
public:
    static constexpr const char* kIdentifier = "sbRegisterTVC";
    static constexpr const char* kNicknameTaken = "此昵称已被使用啦";
    static constexpr long kGenderSheetTag = 1;
    static constexpr long kPortraitSheetTag = 2;

    ZPRegisterTVC();
    ~ZPRegisterTVC() override;

    const std::shared_ptr<ui::TextField>& myUsernameTF() const { return myUsernameTF_; }
    const std::shared_ptr<ui::TextField>& myPasswordTF() const { return myPasswordTF_; }
    const std::shared_ptr<ui::TextField>& myNicknameTF() const { return myNicknameTF_; }
    const std::shared_ptr<ui::Button>& myChoosePortraitBtn() const { return myChoosePortraitBtn_; }
    const std::shared_ptr<ui::ImageView>& currentPortraitIV() const { return currentPortraitIV_; }
    const std::shared_ptr<ui::Button>& myChooseGenderBtn() const { return myChooseGenderBtn_; }
    const std::shared_ptr<ui::Button>& myRegisterCommitBtn() const { return myRegisterCommitBtn_; }
    std::shared_ptr<ZPLoginRegisterVC> myLoginRegisterVC() const { return myLoginRegisterVC_.lock(); }

    // 0-based default avatar, -1 for an own picture, 0 before any choice.
    int64_t currentPortraitNum = 0;
    // 0 "不详", 1 "男", 2 "女".
    int64_t currentGenderNum = 0;
    gfx::Image selectImage;
    // Empty data once the view loads; nothing after a default avatar was chosen.
    std::optional<std::string> selectImageData;
    bool is_choosed_protrait = false;
    bool is_already_first_step = false;
    std::shared_ptr<ZPPersonLoginInfo> loginInfo;

    void clickRegisterCommit();
    void myUserEndEdit(ui::TextField& field);
    void clickChooseGender();
    void clickChoosePortrait();
    void protocolBtn();
    void showToast(const std::string& text);
    void closeFirstStepInput();
    void exitCurrentVC();
    void closeAllTextFeild();
    // The seven elements: account, password, nickname, avatar number, gender, "1", picture.
    ZPPersonUtil::Params registrationParams() const;

    void clickedButtonAtIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;
    void changeCurrentPortrait(int64_t number) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(media::ImagePicker& picker,
                                                            const media::PickedMedia& info) override;

    // ---- table: three sections of static rows
    long numberOfSectionsInTableView(ui::TableView& tableView) override { return 3; }
    long numberOfRowsInSection(ui::TableView& tableView, long section) override { return 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, long section) override { return 0.1; }
    double heightForFooterInSection(ui::TableView& tableView, long section) override { return 10; }
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void viewDidLoad() override;

    const char* typeName() const override { return "ZPRegisterTVC"; }

private:
    std::shared_ptr<ZPRegisterTVC> self();
    void doRegister();
    void registerResult(const ZPPersonUtil::RegisterResult& result);
    void loginResult(const ZPPersonUtil::LoginResult& result);
    ui::View* containerView() const;

    std::shared_ptr<ui::TextField> myUsernameTF_, myPasswordTF_, myNicknameTF_;
    std::shared_ptr<ui::Button> myChoosePortraitBtn_, myChooseGenderBtn_, myRegisterCommitBtn_, protocolBtn_;
    std::shared_ptr<ui::ImageView> currentPortraitIV_;
    std::weak_ptr<ZPLoginRegisterVC> myLoginRegisterVC_;
    std::shared_ptr<ui::TableViewCell> cells_[3][2];
    std::shared_ptr<ui::View> spinnerHost_;
};
