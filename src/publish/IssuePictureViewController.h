#pragma once
#include <memory>

#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ViewController.h"
#include "publish/EditPicVC.h"
#include "publish/SharePicLibraryVC.h"

// The screen the picker pushes on confirm: the multi-picture editor filling it and a second
// picker as the add-pictures overlay, waiting one screen height below and sliding up (0.3 s)
// over the editor. While the overlay is up the editor's list is shared with it and a copy of
// every record is kept, so cancel restores the list as it was (records copied anew, the same
// per-picture editors).
//
// Also "Main" / "IssuePictureViewController" with the named inputs "pictureImage" (a
// gfx::Image; each one adds a picture, the first selected), "huaTiData" and "ActivityName".
class IssuePictureViewController : public ui::ViewController, public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "IssuePictureViewController";

    static constexpr double kSlideDuration = 0.3;

    IssuePictureViewController();
    ~IssuePictureViewController() override;

    void viewDidLoad() override;
    bool setValueForKey(const std::string& key, const std::any& value) override;
    bool prefersStatusBarHidden() const override { return true; }
    const char* typeName() const override { return "IssuePictureViewController"; }

    // The editor's add cell: the overlay slides up with the editor's own list.
    void showLibrary();
    // The overlay's cancel / confirm.
    void libraryCancelled();
    void libraryCompleted();
    bool overlayShown() const { return overlayShown_; }

    std::shared_ptr<EditPicVC> editPicVC;
    std::shared_ptr<SharePicLibraryVC> libraryVC;
    PictureItemList arrayBackup;

    static std::shared_ptr<PictureItem> copyItem(const PictureItem& item);

private:
    void slideOverlay(bool up);
    bool overlayShown_ = false;
};
