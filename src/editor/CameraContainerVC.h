#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "editor/CameraLibraryGroupsVC.h"
#include "editor/CameraLibraryVC.h"
#include "editor/CameraVC.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

class CameraEditPictureVC;
struct HuaTiShouYeCellData;

// The root of the camera flow (inside a CameraNavigationC): the library page and the capture
// page side by side under a top bar (cancel, the album title, "下一步") and over a bottom bar
// of two tabs ("相簿", "拍照"). A cropped or taken square goes to the single-picture editor,
// pushed on the flow's stack. Registered as "Camera" / "CameraContainerVC", "cameraTool" /
// "CameraContainerVC" and the interface screen "CameraContainerVC", with the named input
// "huaTiData" (a HuaTiShouYeCellData, by value or shared; for runs opened by name also the
// texts "strID" and "strName", and "currentPageIndex" 1 to start on the capture page).
class CameraContainerVC : public ui::ViewController,
                          public ui::ScrollViewDelegate,
                          public CameraLibraryDelegate,
                          public CameraLibraryGroupDelegate,
                          public cameraCompleteTakingPhotoDelegate,
                          public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Camera";
    static constexpr const char* kToolStoryboard = "cameraTool";
    static constexpr const char* kIdentifier = "CameraContainerVC";
    static constexpr double kGroupsDuration = 0.2;
    static constexpr long kTabLabelTag = 1;
    static constexpr long kTabIndicatorTag = 2;

    CameraContainerVC();
    ~CameraContainerVC() override;

    void setHuaTiData(std::shared_ptr<HuaTiShouYeCellData> topic) { huaTiData_ = std::move(topic); }
    const std::shared_ptr<HuaTiShouYeCellData>& huaTiData() const { return huaTiData_; }
    bool setValueForKey(const std::string& key, const std::any& value) override;

    // ---- actions
    void finish();
    void switchToLibrary();
    void switchToCamera();
    void showLibraryGroupsEvent();
    void libraryNextStep();
    void setBottomFlag(long flag);

    // ---- what the pages send
    void groupDidSelectedIndex(long index, const media::AssetsGroupPtr& assetsGroup) override;
    void cameraLibrarySelectGroup(const media::AssetsGroupPtr& group) override;
    void cameracompleteCropPhoto(const gfx::Image& picture) override;
    void cameraTakePhoto(const gfx::Image& picture) override;
    void cameraOpenLibrary() override { switchToLibrary(); }
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    void viewDidLoad() override;
    bool prefersStatusBarHidden() const override { return true; }

    // ---- state
    long currentPageIndex() const { return currentPageIndex_; }
    const std::shared_ptr<ui::ScrollView>& containerScrollView() const { return containerScrollView_; }
    const std::shared_ptr<ui::View>& bottomLeftView() const { return bottomLeftView_; }
    const std::shared_ptr<ui::View>& bottomRightView() const { return bottomRightView_; }
    const std::shared_ptr<ui::Button>& cancelBtn() const { return cancelBtn_; }
    const std::shared_ptr<ui::Button>& nextBtn() const { return nextBtn_; }
    const std::shared_ptr<ui::View>& libraryTopControlView() const { return libraryTopControlView_; }
    const std::shared_ptr<SelectLibraryGroupView>& selectLibraryGroupBtn() const { return selectLibraryGroupBtn_; }
    const std::shared_ptr<CameraLibraryGroupsVC>& groupsVC() const { return groupsVC_; }
    const std::shared_ptr<CameraLibraryVC>& libraryVC() const { return libraryVC_; }
    std::shared_ptr<CameraVC> cameraVC() const { return cameraVC_.lock(); }
    const std::shared_ptr<CameraEditPictureVC>& editVC() const { return editVC_; }
    const char* typeName() const override { return "CameraContainerVC"; }

private:
    std::shared_ptr<CameraContainerVC> self();
    std::shared_ptr<ui::View> makeTab(const gfx::Rect& frame, const char* title, void (CameraContainerVC::*action)());
    void openEditor(const gfx::Image& picture, bool keepLayers);

    long currentPageIndex_ = 0;
    int64_t startPage_ = 0;
    std::shared_ptr<HuaTiShouYeCellData> huaTiData_;
    std::shared_ptr<ui::ScrollView> containerScrollView_;
    std::shared_ptr<ui::View> bottomLeftView_;
    std::shared_ptr<ui::View> bottomRightView_;
    std::shared_ptr<ui::Button> cancelBtn_;
    std::shared_ptr<ui::Button> nextBtn_;
    std::shared_ptr<ui::View> libraryTopControlView_;
    std::shared_ptr<SelectLibraryGroupView> selectLibraryGroupBtn_;
    std::shared_ptr<CameraLibraryGroupsVC> groupsVC_;
    std::shared_ptr<CameraLibraryVC> libraryVC_;
    std::weak_ptr<CameraVC> cameraVC_;
    std::shared_ptr<CameraEditPictureVC> editVC_;
};
