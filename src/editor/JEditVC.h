#pragma once
#include <memory>
#include <string>

#include "canvas/JTextChooseVC.h"
#include "editor/JRahmenVC.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"
#include "stickers/picker/ExpressionVC.h"
#include "stickers/shop/JCollectionVCProtocol.h"

class JEditView;
class VidOraEditView;
class JCollectionVC;
class EditPictureBottomBarBtn;
namespace ui {
class Button;
class ImageView;
}  // namespace ui

// The first-generation editor ("cameraTool" / "JEditVC"), one instance for the app's life
// (`myEditVC`). It takes the square from the first-generation camera or framing screen,
// scales it to 1200 × 1200 (through a JPEG 0.3 round trip) and shows it under the layer view
// with a blurred, darkened copy behind; frames, four bubble styles and stickers go on the
// layer view; "下一步" merges picture, frame layer and layers into 1200 × 1200 and pushes
// "cameraTool" / "JUploadViewController" (made by name, input "image"). The flow's shared
// keys and notifications are the constants below.
class JEditVC : public ui::ViewController,
                public JRahmenVCProtocol,
                public JTextChooseVCProtocol,
                public JCollectionVCProtocol,
                public ExpressionVCProtocol,
                public ui::ActionSheetDelegate,
                public ui::AlertViewDelegate {
public:
    static constexpr const char* kStoryboard = "cameraTool";
    static constexpr const char* kIdentifier = "JEditVC";
    static constexpr const char* kUploadIdentifier = "JUploadViewController";
    static constexpr int kPictureSide = 1200;
    // The blurred backdrop has this many times fewer pixels across than the picture.
    static constexpr int kBackdropReduction = 4;
    static constexpr double kIntakeQuality = 0.3;
    static constexpr double kMergeDelay = 0.2;
    static constexpr double kTextChooseDuration = 0.2;
    // User defaults shared by the first-generation flow.
    static constexpr const char* kTopicTitleKey = "udTopicTitle";
    static constexpr const char* kTopicThemeKey = "udTopicTheme";
    static constexpr const char* kPackageKey = "package";
    static constexpr const char* kBackFromCameraKey = "backFromCamera";
    static constexpr const char* kComeFromTopicKey = "comeFromTopic";
    // Its notifications (no sender, no data).
    static constexpr const char* kShowCameraNotification = "shouldShowCameraNotification";
    static constexpr const char* kClearAllNotification = "shouldClearAllStateInEditVC";

    JEditVC();
    ~JEditVC() override;

    // The shared editor: made on first call (through the registry when "cameraTool" /
    // "JEditVC" is registered), the same afterwards; forgotten between tests.
    static std::shared_ptr<JEditVC> myEditVC();

    // ---- from the camera and framing screens
    // What the editor makes of a picture it is given: the 1200 × 1200 picture (through the
    // JPEG round trip) and its blurred, darkened backdrop. Touches no view: any thread, so a
    // screen handing over a photo can have it made on a worker.
    struct Intake {
        gfx::Image image;
        gfx::Image backdrop;
    };
    static Intake intake(const gfx::Image& picture);
    // setIntake(intake(picture)).
    void setImage(const gfx::Image& picture);
    void setIntake(Intake ready);
    const gfx::Image& image() const { return image_; }
    void setFromVC(const std::shared_ptr<ui::ViewController>& from) { fromVC_ = from; }
    std::shared_ptr<ui::ViewController> fromVC() const { return fromVC_.lock(); }

    // ---- actions
    void insertRahmen();
    void insertText();
    void insertFace();
    void insertFilter() {}
    void showMore();
    void backBtnPressed();
    void nextBtnPressed();
    // The merge: picture, frame layer and layers into 1200 × 1200; pushes the publish form.
    void save();
    // The merged comic without pushing anything (what save hands on).
    gfx::Image mergedImage();
    // The sticker panel half over the editor (made on first use).
    void showCollectionVC();
    void tapCloseTextChoose();
    // On "shouldClearAllStateInEditVC": every layer goes, the frame layer too.
    void clearAll();

    // ---- delegates
    void changeRahmenInEditView(const std::string& rahmenName) override;
    void removeRahmenView() override;
    void clickNoneModelText() override;
    void clickNormalModelText() override;
    void clickPinkCornerModelText() override;
    void clickPicCornerModelText() override;
    void shouldAddExpression(const gfx::Image& image) override;
    void didPressDownloadBtn() override;
    void didShowFull(bool) override {}
    void shouldGetExpression(const gfx::Image& image) override;
    void didDismissWithButtonIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;
    void willDismissWithButtonIndex(ui::AlertView& alertView, long buttonIndex) override;

    // ---- view controller
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    // ---- state
    const std::shared_ptr<JEditView>& editView() const { return editView_; }
    const std::shared_ptr<VidOraEditView>& canvasView() const { return canvasView_; }
    const std::shared_ptr<ui::ImageView>& groundGlassView() const { return groundGlassView_; }
    const std::shared_ptr<ui::ImageView>& myDefaultRahmenIV() const { return myDefaultRahmenIV_; }
    const std::shared_ptr<ui::View>& myRahmenChoose() const { return myRahmenChoose_; }
    const std::shared_ptr<ui::View>& myShowTextChoose() const { return myShowTextChoose_; }
    const std::shared_ptr<JRahmenVC>& rahmenVC() const { return rahmenVC_; }
    const std::shared_ptr<JTextChooseVC>& textChooseVC() const { return textChooseVC_; }
    const std::shared_ptr<JCollectionVC>& collectionVC() const { return collectionVC_; }
    const std::shared_ptr<ui::ViewController>& downloadVC() const { return downloadVC_; }
    const std::shared_ptr<ExpressionVC>& myExpressionVC() const { return myExpressionVC_; }
    const std::shared_ptr<ui::Button>& backBtn() const { return backBtn_; }
    const std::shared_ptr<ui::Button>& nextBtn() const { return nextBtn_; }

    const char* typeName() const override { return "JEditVC"; }

private:
    std::shared_ptr<JEditVC> self();
    // Steps 3 and 4 of the intake: the layer view's stored background, the picture under it
    // and the blurred backdrop.
    void showImage();
    void addFrameLayer();
    void removeFrameLayer();
    void addTextStyle(int64_t style);
    std::shared_ptr<EditPictureBottomBarBtn> makeTool(int k, const char* title, const char* picture, void (JEditVC::*action)());

    gfx::Image image_;
    gfx::Image backdrop_;
    std::weak_ptr<ui::ViewController> fromVC_;
    std::shared_ptr<VidOraEditView> canvasView_;
    std::shared_ptr<JEditView> editView_;
    std::shared_ptr<ui::ImageView> groundGlassView_;
    std::shared_ptr<ui::ImageView> myDefaultRahmenIV_;
    std::shared_ptr<ui::View> myRahmenChoose_;
    std::shared_ptr<ui::View> myShowTextChoose_;
    std::shared_ptr<JRahmenVC> rahmenVC_;
    std::shared_ptr<JTextChooseVC> textChooseVC_;
    std::shared_ptr<JCollectionVC> collectionVC_;
    std::shared_ptr<ui::ViewController> downloadVC_;
    std::shared_ptr<ExpressionVC> myExpressionVC_;
    std::shared_ptr<ui::Button> backBtn_;
    std::shared_ptr<ui::Button> nextBtn_;
    base::ObserverToken clearObserver_;
};
