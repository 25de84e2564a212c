/*
 * Shows the picture editor full screen and keeps a second picker parked one screen height below it
 * as an add-pictures overlay. viewDidLoad installs both children, makes the picker work on the
 * editor's list, and routes the picker's cancel/confirm and the editor's add action back here.
 * showLibrary snapshots the list into arrayBackup, then slides the picker up. Cancel rebuilds the
 * list from that snapshot, while confirm keeps whatever the picker changed. Both refresh the
 * editor strip and slide the overlay away.
 */
#include "publish/IssuePictureViewController.h"

#include "platform/base/Strings.h"
#include "platform/base/Weak.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

IssuePictureViewController::IssuePictureViewController()
    : editPicVC(std::make_shared<EditPicVC>()), libraryVC(std::make_shared<SharePicLibraryVC>()) {}

IssuePictureViewController::~IssuePictureViewController() = default;

// Builds a separate record field by field, so later flag changes on the original do not reach the
// backup.
std::shared_ptr<PictureItem> IssuePictureViewController::copyItem(const PictureItem& item) {
    auto copy = std::make_shared<PictureItem>();
    copy->image = item.image;
    copy->imageAsset = item.imageAsset;
    copy->bShowShake = item.bShowShake;
    copy->bSelected = item.bSelected;
    copy->subVC = item.subVC;
    return copy;
}

bool IssuePictureViewController::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "pictureImage") {
        gfx::Image picture;
        if (!ui::anyValue(value, picture) || !picture) return false;
        // The list is created by the first picture, so later code that dereferences it finds a
        // list.
        if (!editPicVC->choseArray) editPicVC->choseArray = std::make_shared<PictureItemList>();
        auto item = std::make_shared<PictureItem>();
        item->image = picture;
        // Only the picture that lands in an empty list starts selected: the first call gives true,
        // and every later one gives false.
        item->bSelected = editPicVC->choseArray->empty();
        editPicVC->choseArray->push_back(item);
        return true;
    }
    // The value is parsed by SharePicLibraryVC::topicInput into the editor's topic, and its
    // success is returned as is.
    if (key == "huaTiData") return SharePicLibraryVC::topicInput(value, editPicVC->huaTiData);
    if (key == "ActivityName") {
        std::string name;
        if (!ui::anyValue(value, name)) return false;
        editPicVC->ActivityName = name;
        return true;
    }
    // Unknown keys are refused.
    return false;
}

void IssuePictureViewController::viewDidLoad() {
    // A strong handle to this controller, needed to build the callbacks at the end.
    auto me = std::static_pointer_cast<IssuePictureViewController>(shared_from_this());
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(true);
        nav->navigationBar()->setHidden(true);
    }
    arrayBackup.clear();
    auto root = view();
    const gfx::Size screen = ui::Device::screenSize();

    addChildViewController(editPicVC);
    editPicVC->view()->setFrame(gfx::Rect(0, 0, screen.width, screen.height));
    root->addSubview(editPicVC->view());
    editPicVC->didMoveToParentViewController(this);

    libraryVC->bShowInRoot = false;
    // If the picker has no list yet, it takes the editor's list object, so both act on one list.
    if (!libraryVC->choseArray) libraryVC->choseArray = editPicVC->choseArray;
    addChildViewController(libraryVC);
    // The picker starts exactly one screen below the visible area; on a 375×667 screen its frame
    // is (0, 667, 375, 667).
    libraryVC->view()->setFrame(gfx::Rect(0, screen.height, screen.width, screen.height));
    root->addSubview(libraryVC->view());
    libraryVC->didMoveToParentViewController(this);

    libraryVC->blkCancel = base::weakly(me, [](IssuePictureViewController& s) { s.libraryCancelled(); });
    libraryVC->blkComplete = base::weakly(me, [](IssuePictureViewController& s) { s.libraryCompleted(); });
    editPicVC->blkAdd = base::weakly(me, [](IssuePictureViewController& s) { s.showLibrary(); });
}

void IssuePictureViewController::slideOverlay(bool up) {
    // The flag changes at once, before the slide animation has finished.
    overlayShown_ = up;
    const gfx::Size screen = ui::Device::screenSize();
    auto overlay = libraryVC->view();
    const gfx::Rect frame(0, up ? 0 : screen.height, screen.width, screen.height);
    ui::View::animate(kSlideDuration, [overlay, frame] { overlay->setFrame(frame); });
}

void IssuePictureViewController::showLibrary() {
    arrayBackup.clear();
    // The snapshot is taken before the picker can touch the shared list, and its records are fresh
    // copies.
    for (const auto& item : *editPicVC->choseArray) arrayBackup.push_back(copyItem(*item));
    // Re-points the picker at the editor's current list, in case the editor's list object has been
    // replaced.
    libraryVC->choseArray = editPicVC->choseArray;
    libraryVC->libraryCollectionView->reloadData();
    // The confirm title counts what is already chosen; with 3 pictures it reads "确定(3/9)".
    libraryVC->confirmBtn->setTitle(
        base::stringf("确定(%lu/9)", static_cast<unsigned long>(editPicVC->choseArray->size())), ui::ControlStateNormal);
    slideOverlay(true);
}

void IssuePictureViewController::libraryCancelled() {
    auto& list = *editPicVC->choseArray;
    // The list is emptied in place rather than replaced, so the picker, which holds the same
    // object, sees the restored contents.
    list.clear();
    for (const auto& item : arrayBackup) list.push_back(copyItem(*item));
    editPicVC->reloadStrip();
    slideOverlay(false);
}

void IssuePictureViewController::libraryCompleted() {
    // Nothing is restored here; the picker edited the shared list directly.
    editPicVC->reloadStrip();
    slideOverlay(false);
}
