#pragma once
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "service/ZpApiUtilPostsRecords.h"

class ZPModifyNickNameViewController;

// Told when the service accepted a new nickname.
class ModifyNickNameVCDelegate {
public:
    virtual ~ModifyNickNameVCDelegate() = default;
    virtual void closeModifyVC(ZPModifyNickNameViewController& editor) = 0;
};

// The nickname editor ("Secondary" / "zpModifyNickNameViewController"): one field of at most
// eight characters not counting spaces; the spaces are removed and the service judges the rest.
class ZPModifyNickNameViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    static constexpr const char* kStoryboard = "Secondary";
    static constexpr const char* kIdentifier = "zpModifyNickNameViewController";
    static constexpr size_t kMaxLength = 8;
    static constexpr double kNoticeSeconds = 1.2;

    ZPModifyNickNameViewController();
    ~ZPModifyNickNameViewController() override;

    std::string nickName;
    std::shared_ptr<ui::TextField> nickNameTextField;
    std::weak_ptr<ModifyNickNameVCDelegate> delegate;

    void viewDidLoad() override;
    // The back button reads "返回" whatever the screen below is called.
    void viewWillAppear(bool animated) override;
    void commitNickName();
    bool shouldChangeCharactersInRange(ui::TextField& textField, gfx::TextRange range,
                                       const std::string& replacement) override;
    static std::string removeSpace(const std::string& text);
    // The service's answer to a rename (see the editor's failure texts).
    void renameAnswered(const NicknameChangeReply& reply);

    const char* typeName() const override { return "ZPModifyNickNameViewController"; }

private:
    void notice(const std::string& text);
};
