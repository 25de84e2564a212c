#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/HuaTiShouYeCellData.h"
#include "editor/CameraLibraryGroupsVC.h"
#include "model/PictureItem.h"
#include "platform/ext/PhotoEditor.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

class LibraryAllScreenVC;

// The list of picked pictures the multi-picture flow passes around: one list object shared
// by the picker, its full-screen view and (in the container) the editor.
using PictureItemList = std::vector<std::shared_ptr<PictureItem>>;

// What the full-screen view of one library picture tells the picker when it has closed.
class LibraryAllScreenVCDelegate {
public:
    virtual ~LibraryAllScreenVCDelegate() = default;
    virtual void getChoseArray(const std::shared_ptr<PictureItemList>& choseArray) = 0;
};

// The multi-picture library picker: the library's photos album by album (newest first, the
// camera cell at position 0), up to kMaxPictures ticked in ticking order, a look at one photo
// full screen, a capture through the photo-editing component's camera, and confirm.
//
// Root mode (`bShowInRoot`, the root of its own navigation controller; openers: the tab bar's
// create button, the topic page, the activity pages): confirm copies each ticked photo into
// Caches/OriginalPhotoImages on a worker, one after another, reads it back and pushes the
// container with the pictures; cancel dismisses the flow. Embedded mode (the container's
// add-pictures overlay): confirm gives new items their full-size picture and calls
// `blkComplete` 0.5 s later; cancel calls `blkCancel`.
//
// Also "Main" / "SharePicLibraryVC" (made in root mode) with the named inputs "huaTiData"
// (HuaTiShouYeCellData, by value or shared), "ActivityName" (text), "bShowInRoot" (flag).
class SharePicLibraryVC : public ui::ViewController,
                          public ui::CollectionViewDataSource,
                          public ui::CollectionViewDelegateFlowLayout,
                          public LibraryAllScreenVCDelegate,
                          public CameraLibraryDelegate,
                          public ext::PhotoCameraDelegate,
                          public ui::KeyValueCoding {
public:
    static constexpr size_t kMaxPictures = 9;
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "SharePicLibraryVC";
    static constexpr const char* kCopyFolder = "OriginalPhotoImages";
    // A picture copied at confirm is read up to this many bytes; a larger file is left out.
    static constexpr std::int64_t kMaxCopyBytes = std::int64_t{64} << 20;
    static constexpr double kEmbeddedCompleteDelay = 0.5;
    static constexpr double kReloadAfterCaptureDelay = 0.2;

    SharePicLibraryVC();
    ~SharePicLibraryVC() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }
    bool setValueForKey(const std::string& key, const std::any& value) override;
    const char* typeName() const override { return "SharePicLibraryVC"; }

    // ---- set by the host
    // The ticked pictures in ticking order; a host that gives none gets a new empty list.
    std::shared_ptr<PictureItemList> choseArray;
    bool bShowInRoot = false;
    std::shared_ptr<HuaTiShouYeCellData> huaTiData;
    std::optional<std::string> ActivityName;
    std::function<void()> blkCancel;
    std::function<void()> blkComplete;

    // Where the copy of a picture goes: `fileName` inside `folder` when it is a plain file
    // name, else `generatedName` (the asset's id); nothing when neither fits.
    static std::optional<std::filesystem::path> copyPath(const std::filesystem::path& folder, const std::string& fileName,
                                                         const std::string& generatedName);

    // A topic input: a HuaTiShouYeCellData by value or shared.
    static bool topicInput(const std::any& value, std::shared_ptr<HuaTiShouYeCellData>& out);

    // ---- operations
    static bool checkAuthorization();
    void groupDidSelectedIndex(long index, const media::AssetsGroupPtr& group) override;
    void showLibraryGroupsEvent();
    void cameraLibrarySelectGroup(const media::AssetsGroupPtr& group);
    void setLibraryCollectionData(const std::string& persistentID);
    // Ticks or unticks the picture at grid position `tag` (photo tag − 1).
    void tapSelect(long tag);
    void getChoseArray(const std::shared_ptr<PictureItemList>& choseArray) override;
    void takePhotoWithCamera();
    void showCameraController();
    void onCameraComponent(ext::PhotoCamera& camera, const gfx::Image& captureResult);
    void loadDataFromLocal();
    void cancelClick();
    void cancel() { cancelClick(); }
    void confirmClick();
    // "确定(n/9)" with the number of ticked pictures.
    void refreshConfirmTitle();

    // ---- the camera component
    void cameraDidCapture(ext::PhotoCamera& camera, const gfx::Image& picture) override;
    // The component's general result: one line in its debug log, nothing else.
    void onComponent(ext::PhotoCamera& controller, const gfx::Image& result, const base::Error* error) override;

    // ---- the grid
    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    gfx::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                                     const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

    // ---- state
    std::vector<media::AssetsGroupPtr> listGroup;
    std::map<std::string, std::vector<media::AssetPtr>> allGroupPictures;
    media::AssetsGroupPtr currentLibraryGroup;
    std::vector<media::AssetPtr> currentLibraryAssets;
    std::shared_ptr<ui::CollectionView> libraryCollectionView;
    std::shared_ptr<ui::Button> confirmBtn;
    std::shared_ptr<ui::Button> backBtn;
    // The album title (name and arrow) and the album list, shared with the camera flow; a tap
    // on the title opens or closes the list.
    std::shared_ptr<SelectLibraryGroupView> selectLibraryGroupBtn;
    std::shared_ptr<CameraLibraryGroupsVC> groupsVC;
    std::shared_ptr<ext::PhotoCamera> camera;
    bool confirming() const { return confirming_; }

private:
    std::shared_ptr<SharePicLibraryVC> self();
    // Lists the albums with photos, then their photos; `keepCurrent` keeps the album shown.
    void loadLibrary(bool keepCurrent);
    void libraryListed(bool keepCurrent);
    void showCurrentGroup();
    void showLimitAlert();
    void closeGroupsList();
    // Root confirm: copy and read back the picture of item `index`, then the next one.
    void copyNext(size_t index);
    void finishEmbeddedConfirm();
    void copiesDone();
    void tickCapturedPhoto();

    std::shared_ptr<media::AssetsLibrary> alAssetsLibrary_;
    std::shared_ptr<ui::View> hud_;
    bool confirming_ = false;
    bool embeddedDelayPassed_ = false;
    bool embeddedReadsDone_ = false;
    std::vector<std::shared_ptr<PictureItem>> confirmItems_;
    std::vector<std::shared_ptr<PictureItem>> confirmResult_;
    size_t confirmFailures_ = 0;
    size_t confirmTooLarge_ = 0;
    // Asset ids of the saved-photos album before a capture; the new one is the capture.
    std::optional<std::set<std::string>> beforeCapture_;
};
