#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Image.h"
#include "platform/media/AssetPictures.h"
#include "platform/media/ImagePicker.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ViewController.h"

namespace ext {
class ImagePickerController;
}
namespace media {
class AssetsLibrary;
}
namespace ui {
class Button;
class ImageView;
}  // namespace ui
class JImageVC;
class JEditVC;

// The first-generation camera ("cameraTool" / "JCameraVC"), pushed without animation by the
// centre-tab bridge (no topic) or the join-topic bridge (named inputs "topic_title" text,
// "topic_theme_id" and "packageId" integers). It presents the platform's capture view with
// its overlay: a white mask with a clear square window (x 0, y 64, side = the view's width),
// back, switch, flash, shutter and album buttons, two shutter halves and the newest album
// photo on the album button. A shot is cut to the window and goes to the shared editor; an
// album photo goes to the framing screen first.
//
// The overlay is a view of its own (`overlayView`), owned here: the capture view shows it
// over the live frame while presented, and this screen shows it otherwise.
class JCameraVC : public ui::ViewController, public media::ImagePickerDelegate, public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "cameraTool";
    static constexpr const char* kIdentifier = "JCameraVC";
    static constexpr const char* kBackFromCameraKey = "backFromCamera";
    static constexpr double kWindowTop = 64;

    JCameraVC();
    ~JCameraVC() override;

    // ---- inputs
    void setTopic_title(std::optional<std::string> title) { topic_title_ = std::move(title); }
    void setTopic_theme_id(std::optional<int64_t> id) { topic_theme_id_ = id; }
    void setPackageId(std::optional<int64_t> id) { packageId_ = id; }
    bool setValueForKey(const std::string& key, const std::any& value) override;

    // ---- from the editor
    void refresh();
    void setShouldBackToEditVC(bool on) { shouldBackToEditVC_ = on; }
    bool shouldBackToEditVC() const { return shouldBackToEditVC_; }

    // ---- actions
    void backBtnPressed();
    void switchBtnPressed();
    void flashBtnPressed();
    void cameraBtnPressed();
    void albumBtnPressed();
    void retakeBtnPressed();
    void sureBtnPressed();

    // ---- steps
    void shouldShowCamera() { showCamera_ = true; }
    void configureMaskView();
    gfx::Rect maskRect() const;
    void showLatestPhotoInAlbum();
    void configureImagePickerController();
    void showImagePicker();
    void showCameraUI(bool on);
    // A shot: turned upright, cut to the window square, handed to the editor.
    void showCameraImage(const gfx::Image& picture);
    // The window square of a shot (upright, whole pixels, scale 1) for a view `viewWidth`
    // wide, the window `mask` and a screen `screenHeight` high; no picture for none. Touches
    // no view: the capture view's worker cuts shots with it.
    static gfx::Image windowSquare(const gfx::Image& picture, double viewWidth, const gfx::Rect& mask,
                                   double screenHeight);
    // The cut of an upright shot of e × f pixels for a view `viewWidth` wide, the window
    // `mask` and a screen `screenHeight` high.
    static gfx::Rect cutRect(gfx::Size shot, double viewWidth, const gfx::Rect& mask, double screenHeight);

    // ---- capture view
    void imagePickerControllerDidFinishPickingMediaWithInfo(media::ImagePicker& picker, const media::PickedMedia& info) override;
    void imagePickerControllerDidCancel(media::ImagePicker& picker) override;
    // A photo too large for the decoders (or broken): a message, and the camera stays.
    void imagePickerControllerDidFailToReadPicture(media::ImagePicker& picker) override;
    static constexpr const char* kUnreadablePhotoMessage = "这张照片太大或已损坏，换一张试试吧";

    // ---- view controller
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    // ---- state
    bool showCamera() const { return showCamera_; }
    int cameraFlashMode() const { return cameraFlashMode_; }
    const gfx::Image& finalImage() const { return finalImage_; }
    const std::shared_ptr<ext::ImagePickerController>& cameraPicker() const { return cameraPicker_; }
    const std::shared_ptr<ext::ImagePickerController>& albumPicker() const { return albumPicker_; }
    const std::shared_ptr<JImageVC>& imageVC() const { return imageVC_; }
    const std::shared_ptr<JEditVC>& editVC() const { return editVC_; }
    const std::shared_ptr<ui::View>& overlayView() const { return overlayView_; }
    const std::shared_ptr<ui::Button>& backBtn() const { return backBtn_; }
    const std::shared_ptr<ui::Button>& switchBtn() const { return switchBtn_; }
    const std::shared_ptr<ui::Button>& flashBtn() const { return flashBtn_; }
    const std::shared_ptr<ui::Button>& cameraBtn() const { return cameraBtn_; }
    const std::shared_ptr<ui::Button>& albumBtn() const { return albumBtn_; }
    const std::shared_ptr<ui::Button>& retakeBtn() const { return retakeBtn_; }
    const std::shared_ptr<ui::Button>& sureBtn() const { return sureBtn_; }
    const std::shared_ptr<ui::ImageView>& maskView() const { return maskView_; }
    const std::shared_ptr<ui::View>& camFatherView() const { return camFatherView_; }
    const std::shared_ptr<ui::ImageView>& cameraImageView() const { return cameraImageView_; }
    const std::shared_ptr<ui::ImageView>& camTopView() const { return camTopView_; }
    const std::shared_ptr<ui::ImageView>& camBottomView() const { return camBottomView_; }

    const char* typeName() const override { return "JCameraVC"; }

private:
    std::shared_ptr<JCameraVC> self();
    void buildOverlay();
    // After each appearance: the capture view again when it was asked for.
    void cameraAppeared();
    void writeTopicKeys();
    void openShutter();
    void closeShutter();
    void showAlert(const std::string& message);
    // What the capture view's worker makes of a shot (the window square and the editor's intake
    // of it), for this screen's geometry now; and the turn of an album photo upright.
    media::ImagePicker::Preparation shotPreparation();
    static media::ImagePicker::Preparation albumPreparation();
    // A shot's window square with the editor's intake of it.
    struct PreparedShot;
    // The square becomes finalImage_ and goes to the shared editor, which is pushed.
    void showEditor(PreparedShot shot);

    std::optional<std::string> topic_title_;
    std::optional<int64_t> topic_theme_id_;
    std::optional<int64_t> packageId_;
    bool showCamera_ = false;
    bool shouldBackToEditVC_ = false;
    int cameraFlashMode_ = 0;
    gfx::Image finalImage_;
    std::shared_ptr<ext::ImagePickerController> cameraPicker_;
    std::shared_ptr<ext::ImagePickerController> albumPicker_;
    std::shared_ptr<media::AssetsLibrary> library_;
    media::AssetPictureHandle albumThumbLoad_;  // the album button's photo, decoded on a worker
    std::shared_ptr<JImageVC> imageVC_;
    std::shared_ptr<JEditVC> editVC_;
    std::shared_ptr<ui::View> overlayView_;
    std::shared_ptr<ui::Button> backBtn_;
    std::shared_ptr<ui::Button> switchBtn_;
    std::shared_ptr<ui::Button> flashBtn_;
    std::shared_ptr<ui::Button> cameraBtn_;
    std::shared_ptr<ui::Button> albumBtn_;
    std::shared_ptr<ui::Button> retakeBtn_;
    std::shared_ptr<ui::Button> sureBtn_;
    std::shared_ptr<ui::ImageView> maskView_;
    std::shared_ptr<ui::View> camFatherView_;
    std::shared_ptr<ui::ImageView> cameraImageView_;
    std::shared_ptr<ui::ImageView> camTopView_;
    std::shared_ptr<ui::ImageView> camBottomView_;
    base::ObserverToken showCameraObserver_;
};
