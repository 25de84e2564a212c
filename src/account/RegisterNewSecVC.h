#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "model/ZPPersonLoginInfo.h"
#include "platform/gfx/Image.h"
#include "platform/media/ImagePicker.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ViewController.h"
#include "usercenter/ZPChoosePortraitProtocol.h"

namespace ui {
class Button;
class TextField;
}  // namespace ui

// The last step of phone registration (interface file "RegisterNewSecVC", title "注册"):
// avatar (a default one, the album or the camera; uploaded the moment it is chosen), gender,
// nickname and password. The register button checks the form, registers with
// "register_phone", signs the new user in with the password login and returns to the root
// of the stack.
class RegisterNewSecVC : public ui::ViewController,
                         public ui::ActionSheetDelegate,
                         public media::ImagePickerDelegate,
                         public ZPChoosePortraitProtocol {
public:
    static constexpr const char* kInterfaceFile = "RegisterNewSecVC";
    static constexpr long kAvatarSheetTag = 1000;
    static constexpr long kGenderSheetTag = 1001;
    // The interface file's constants and what a small screen makes of them.
    struct Constraints {
        double textFieldHeight = 165;
        double firstHeight = 60;
        double secondHeight = 60;
        double authorImageHeight = 16;
        double userTextHeight = 10;
        double sexImageHeight = 16;
        double passTextHeight = 10;
        double rightHeight = 20;
        double buttonHeight = 30;
        double passImageHeight = 16;
        double seexTextHeight = 14;
    };
    static Constraints smallScreenConstraints();

    RegisterNewSecVC();
    ~RegisterNewSecVC() override;

    std::string phoneNum;
    int64_t currentGenderNum = 0;
    bool is_choosed_protrait = false;
    gfx::Image selectImage;
    std::string selectImageData;
    // The "result" of the last avatar upload that succeeded; its "id" goes with the
    // registration.
    const nlohmann::json& avatarDic() const { return *avatarDic_; }

    const std::shared_ptr<ui::Button>& userAvatarBtn() const { return userAvatarBtn_; }
    const std::shared_ptr<ui::View>& backView() const { return backView_; }
    const std::shared_ptr<ui::Button>& registerBtn() const { return registerBtn_; }
    const std::shared_ptr<ui::TextField>& nickNameTextField() const { return nickNameTextField_; }
    const std::shared_ptr<ui::TextField>& sexTextField() const { return sexTextField_; }
    // The gender row's control (runs sexBtnAction).
    const std::shared_ptr<ui::Button>& sexBtn() const { return sexBtn_; }
    const std::shared_ptr<ui::TextField>& passWordTextField() const { return passWordTextField_; }
    const Constraints& constraints() const { return constraints_; }

    void uploadAvatarAction();
    void sexBtnAction();
    void registerAction();
    void showToast(const std::string& text);

    void clickedButtonAtIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;
    void changeCurrentPortrait(int64_t number) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(media::ImagePicker& picker,
                                                            const media::PickedMedia& info) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

    const char* typeName() const override { return "RegisterNewSecVC"; }

private:
    std::shared_ptr<RegisterNewSecVC> self();
    void uploadAvatar(std::string jpeg);
    void registered(std::shared_ptr<ZPPersonLoginInfo> info);
    void applySmallScreenConstraints();
    void layoutForm();

    std::unique_ptr<nlohmann::json> avatarDic_;
    Constraints constraints_;
    std::shared_ptr<ui::Button> userAvatarBtn_, registerBtn_, sexBtn_;
    std::shared_ptr<ui::View> backView_;
    std::shared_ptr<ui::TextField> nickNameTextField_, sexTextField_, passWordTextField_;
    std::shared_ptr<ui::View> rule1_, rule2_;
};
