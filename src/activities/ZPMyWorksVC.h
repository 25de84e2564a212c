#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "kit/HUDDelegate.h"
#include "kit/ZPVidOraVCProtocol.h"
#include "platform/ui/ViewController.h"

class ZPMyworkViewController;
namespace ui {
class ProgressHUD;
}

// The container of the own works list ("PasteStoryBoard" / "ZPMyWorksVC"): it makes a fresh
// list at every appearance, shows the list's busy overlay and messages, and opens what the list
// asks for — a post's comments (the first-generation post detail, "segueToCommentDetail") and a
// topic (the first-generation topic detail, "segueFromVidOraToTopic").
class ZPMyWorksVC : public ui::ViewController,
                    public ZPVidOraVCProtocol,
                    public HUDDelegate,
                    public HUDDelegateShowHUD,
                    public HUDDelegateHideHUD,
                    public HUDDelegateShowHUDwithMessage {
public:
    static constexpr const char* kStoryboard = "PasteStoryBoard";
    static constexpr const char* kIdentifier = "ZPMyWorksVC";
    static constexpr const char* kDetailSegue = "segueToCommentDetail";
    static constexpr const char* kTopicSegue = "segueFromVidOraToTopic";

    ZPMyWorksVC();
    ~ZPMyWorksVC() override;

    const std::shared_ptr<ZPMyworkViewController>& myWorkViewController() const { return myWorkViewController_; }
    const std::shared_ptr<ui::ProgressHUD>& userHUD() const { return userHUD_; }

    // ---- ZPVidOraVCProtocol
    void jumpListDetailWithVidOraData(const std::shared_ptr<Result>& vidOra) override;
    void jumpToTopicWithVidOraData(const std::shared_ptr<Result>& vidOra) override;
    void jumpToTopicWithThemeData(const std::shared_ptr<Result>& theme) override;
    // The list asks for neither.
    void jumpToCartoonWithCartoon(const std::shared_ptr<ZPCartoonGroup>&) override {}
    void tipShowWithStr(const std::string&, int32_t) override {}

    // ---- HUDDelegate
    void showHUD() override;
    void hideHUD() override;
    // An empty message hides the overlay; any other shows it alone for 1.2 s.
    void showHUDwithMessage(const std::string& message) override;

    // The refresh action: the list loads its first page again.
    void clickRefresh();
    // Takes the list out (screen and view).
    void removeMyWorkViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

    const char* typeName() const override { return "ZPMyWorksVC"; }

private:
    std::shared_ptr<ui::ProgressHUD> overlay();

    std::shared_ptr<ZPMyworkViewController> myWorkViewController_;
    std::shared_ptr<ui::ProgressHUD> userHUD_;
};
