/*
 * Builds a navigation-based image picker around media::ImagePicker. create makes either a camera
 * page or a photo-library page the root, and every page reaches the controller only through a weak
 * reference. The library page enumerates asset groups into albums and also appends every photo to
 * the controller's assets_, which pickAssetAt indexes. Tapping an album pushes a grid that picks
 * through the picker. The camera page shows the current camera frame, the caller's overlay and
 * optional shutter and cancel buttons, and is refreshed after each setting change or picture.
 */
#include "platform/ext/ImagePickerController.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/ext/AssetPictureSlot.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/media/Camera.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace ext {

namespace {
// The library row height. Posters are inset 4 points, so they are 78 points square.
constexpr double kPickerRowHeight = 86;
// Tags let a reused cell find the subviews made for it earlier instead of gaining new ones.
constexpr long kPickerThumbTag = 1;
constexpr long kPickerNameTag = 2;
constexpr long kPickerCountTag = 3;
}  // namespace

// The camera page: the live frame, the caller's overlay, and the picker's own controls.
class ImagePickerCameraPage : public ui::ViewController {
public:
    explicit ImagePickerCameraPage(std::weak_ptr<ImagePickerController> owner) : owner_(std::move(owner)) {}

    void viewDidLoad() override {
        view()->setBackgroundColor(gfx::Color::black());
        // Starts at the full bounds; refresh later sizes it to the camera frame.
        preview_ = std::make_shared<ui::ImageView>(view()->bounds());
        preview_->setContentMode(ui::ContentMode::ScaleAspectFill);
        preview_->setClipsToBounds(true);
        view()->addSubview(preview_);
        const gfx::Rect b = view()->bounds();
        // A round 72-point shutter, centred, with its bottom 24 points above the view's bottom.
        shutter_ = std::make_shared<ui::Button>(gfx::Rect(b.width() / 2 - 36, b.height() - 96, 72, 72));
        shutter_->setBackgroundColor(gfx::Color::white());
        shutter_->layer()->setCornerRadius(36);
        // The buttons capture the owner weakly, so a tap after the controller is gone does
        // nothing.
        shutter_->addTarget(ui::ControlEventTouchUpInside, [owner = owner_](ui::Control&) {
            if (auto o = owner.lock()) o->takePicture();
        });
        cancel_ = std::make_shared<ui::Button>(gfx::Rect(12, b.height() - 78, 60, 36));
        cancel_->setTitle("取消", ui::ControlStateNormal);
        cancel_->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
        cancel_->addTarget(ui::ControlEventTouchUpInside, [owner = owner_](ui::Control&) {
            if (auto o = owner.lock()) o->cancel();
        });
        view()->addSubview(shutter_);
        view()->addSubview(cancel_);
    }

    void viewWillAppear(bool animated) override {
        ui::ViewController::viewWillAppear(animated);
        // Refreshed on each appearance, so settings changed while the page was hidden take effect.
        refresh();
    }

    void refresh() {
        auto owner = owner_.lock();
        if (!owner || !isViewLoaded()) return;
        // As the phone's camera view: the frame at the screen's width from the top, over at least
        // the view's 3:4 area. A frame wider than that (the sample photos lie landscape) fills the
        // area, its sides cut, instead of leaving the lower part of the screen black.
        const gfx::Image frame = owner->previewImage();
        const gfx::Size size = frame.size();
        const double W = view()->bounds().width();
        // For a view 400 wide, a 4000×3000 frame gives max(300, 533.3) = 533.3, so it fills the
        // 3:4 area with its sides cut. A 3000×4000 frame also gives 533.3. An empty frame covers
        // the whole view instead.
        const double height = size.width > 0 ? std::max(W * size.height / size.width, W * 4 / 3) : 0;
        preview_->setFrame(size.width > 0 ? gfx::Rect(0, 0, W, height) : view()->bounds());
        preview_->setImage(frame);
        const bool controls = owner->picker()->showsCameraControls();
        shutter_->setHidden(!controls);
        cancel_->setHidden(!controls);
        if (const auto& overlay = owner->cameraOverlayView()) {
            // The overlay is given the page's bounds and added only when it is not already here,
            // so repeated refreshes leave alone any frame the caller set afterwards.
            if (overlay->superview().get() != view().get()) {
                overlay->setFrame(view()->bounds());
                view()->addSubview(overlay);
            }
        }
    }

    bool prefersStatusBarHidden() const override { return true; }
    const char* typeName() const override { return "ImagePickerCameraPage"; }

private:
    std::weak_ptr<ImagePickerController> owner_;
    std::shared_ptr<ui::ImageView> preview_;
    std::shared_ptr<ui::Button> shutter_;
    std::shared_ptr<ui::Button> cancel_;
};

// One album's pictures, newest first, four to a row; a tap picks one.
class ImagePickerAlbumPage : public ui::ViewController, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    ImagePickerAlbumPage(std::weak_ptr<ImagePickerController> owner, media::AssetsGroupPtr group,
                         std::vector<media::AssetPtr> assets)
        : owner_(std::move(owner)), group_(std::move(group)), assets_(std::move(assets)) {}

    void viewDidLoad() override {
        setTitle(group_ ? group_->name() : std::string());
        view()->setBackgroundColor(gfx::Color::white());
        navigationItem().setRightBarButtonItem(
            std::make_shared<ui::BarButtonItem>("取消", ui::BarButtonItemStyle::Plain, [owner = owner_](ui::BarButtonItem&) {
                if (auto o = owner.lock()) o->cancel();
            }));
        const double W = view()->bounds().width();
        auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
        // Four columns with three 1-point gaps. A view 375 wide gives floor(372 / 4) = 93-point
        // squares.
        const double side = std::floor((W - 3) / 4);
        layout->setItemSize({side, side});
        layout->setMinimumInteritemSpacing(1);
        layout->setMinimumLineSpacing(1);
        grid_ = std::make_shared<ui::CollectionView>(view()->bounds(), layout);
        grid_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        grid_->setBackgroundColor(gfx::Color::white());
        grid_->registerClass<ui::CollectionViewCell>("photo");
        // The page serves as the grid's data source and delegate through weak references.
        auto self = std::static_pointer_cast<ImagePickerAlbumPage>(shared_from_this());
        grid_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
        grid_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
        view()->addSubview(grid_);
    }

    long numberOfItemsInSection(ui::CollectionView&, long) override { return static_cast<long>(assets_.size()); }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override {
        auto cell = collectionView.dequeueReusableCellWithReuseIdentifier("photo", indexPath);
        // A reused cell already has its thumbnail, found by tag; only a fresh cell gets a new one.
        auto thumb = std::dynamic_pointer_cast<ui::ImageView>(cell->contentView()->viewWithTag(kPickerThumbTag));
        if (!thumb) {
            thumb = std::make_shared<ui::ImageView>(cell->contentView()->bounds());
            thumb->setTag(kPickerThumbTag);
            thumb->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
            thumb->setContentMode(ui::ContentMode::ScaleAspectFill);
            thumb->setClipsToBounds(true);
            cell->contentView()->addSubview(thumb);
        }
        const auto item = static_cast<size_t>(indexPath.item());
        // There is one slot per thumbnail view, so a reused cell's slot is handed its new asset.
        // An index out of range passes nullptr.
        slots_[thumb.get()].show(thumb, item < assets_.size() ? assets_[item] : nullptr,
                                 media::AssetPictureKind::Thumbnail);
        return cell;
    }
    void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) override {
        const auto item = static_cast<size_t>(indexPath.item());
        // Taps outside the asset list are ignored.
        if (auto o = owner_.lock(); o && item < assets_.size()) o->picker()->pickAsset(assets_[item]);
    }

    const std::shared_ptr<ui::CollectionView>& grid() const { return grid_; }
    const char* typeName() const override { return "ImagePickerAlbumPage"; }

private:
    std::weak_ptr<ImagePickerController> owner_;
    media::AssetsGroupPtr group_;
    std::vector<media::AssetPtr> assets_;
    std::shared_ptr<ui::CollectionView> grid_;
    std::map<const ui::View*, AssetPictureSlot> slots_;  // by thumbnail view: decoded off the main thread
};

// The library page, as the phone's: the albums that hold photos, each with its newest photo,
// its name and its number of photos; a tap opens the album.
class ImagePickerLibraryPage : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit ImagePickerLibraryPage(std::weak_ptr<ImagePickerController> owner) : owner_(std::move(owner)) {}

    void viewDidLoad() override {
        setTitle("照片");
        view()->setBackgroundColor(gfx::Color::white());
        navigationItem().setRightBarButtonItem(
            std::make_shared<ui::BarButtonItem>("取消", ui::BarButtonItemStyle::Plain, [owner = owner_](ui::BarButtonItem&) {
                if (auto o = owner.lock()) o->cancel();
            }));
        table_ = std::make_shared<ui::TableView>(view()->bounds());
        table_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        auto self = std::static_pointer_cast<ImagePickerLibraryPage>(shared_from_this());
        table_->setDataSource(self);
        table_->setDelegate(self);
        view()->addSubview(table_);
        // Started after table_ exists, because the enumeration callback reloads the table.
        load();
    }

    void load() {
        auto owner = owner_.lock();
        if (!owner) return;
        // The library is stored on the controller, and the enumeration below runs on it.
        owner->library_ = std::make_shared<media::AssetsLibrary>();
        // The callback holds the page weakly and returns once the page or the controller is gone.
        auto weak = std::weak_ptr<ImagePickerLibraryPage>(std::static_pointer_cast<ImagePickerLibraryPage>(shared_from_this()));
        owner->library_->enumerateGroupsWithTypes(
            media::kAssetsGroupAll,
            [weak](const media::AssetsGroupPtr& group, bool*) {
                auto page = weak.lock();
                auto o = page ? page->owner_.lock() : nullptr;
                if (!o) return;
                // The table is reloaded only when a null group arrives; non-null groups just add
                // to albums_.
                if (!group) return page->table_->reloadData();
                // Only photos are collected, in reverse enumeration order, and null assets are
                // skipped.
                group->setAssetsFilter(media::AssetsFilter::AllPhotos);
                std::vector<media::AssetPtr> photos;
                group->enumerateAssetsWithOptions(media::EnumerationOptions::Reverse,
                                                  [&photos](const media::AssetPtr& asset, std::size_t, bool*) {
                                                      if (asset) photos.push_back(asset);
                                                  });
                // Groups with no photos are left out, so every album has a front photo for its
                // poster.
                if (photos.empty()) return;
                // The controller's flat list grows in the order groups arrive, and pickAssetAt
                // indexes that order.
                o->assets_.insert(o->assets_.end(), photos.begin(), photos.end());
                page->albums_.push_back({group, std::move(photos)});
            },
            [](const media::Error&) {});
    }

    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(albums_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        auto cell = tableView.dequeueReusableCellWithIdentifier("album");
        if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "album");
        auto poster = std::dynamic_pointer_cast<ui::ImageView>(cell->contentView()->viewWithTag(kPickerThumbTag));
        auto name = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(kPickerNameTag));
        auto count = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(kPickerCountTag));
        // Subviews are built once per fresh cell and found again by tag on reuse. The label widths
        // follow the table width at build time.
        if (!poster) {
            const double W = tableView.bounds().width();
            poster = std::make_shared<ui::ImageView>(gfx::Rect(8, 4, kPickerRowHeight - 8, kPickerRowHeight - 8));
            poster->setTag(kPickerThumbTag);
            poster->setContentMode(ui::ContentMode::ScaleAspectFill);
            poster->setClipsToBounds(true);
            name = std::make_shared<ui::Label>(gfx::Rect(kPickerRowHeight + 12, 20, W - kPickerRowHeight - 24, 22));
            name->setTag(kPickerNameTag);
            name->setFont(gfx::Font::system(17));
            count = std::make_shared<ui::Label>(gfx::Rect(kPickerRowHeight + 12, 46, W - kPickerRowHeight - 24, 18));
            count->setTag(kPickerCountTag);
            count->setFont(gfx::Font::system(14));
            count->setTextColor(gfx::Color::gray());
            for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{poster, name, count}) {
                cell->contentView()->addSubview(v);
            }
        }
        const auto row = static_cast<size_t>(indexPath.row);
        if (row < albums_.size()) {
            const auto& album = albums_[row];
            // photos is never empty (see load), so front() is the album's first photo in reverse
            // order.
            slots_[poster.get()].show(poster, album.photos.front(), media::AssetPictureKind::Thumbnail);
            name->setText(album.group->name());
            count->setText(std::to_string(album.photos.size()));
        }
        return cell;
    }
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kPickerRowHeight; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        tableView.deselectRowAtIndexPath(indexPath, true);
        const auto row = static_cast<size_t>(indexPath.row);
        auto nav = navigationController();
        if (row >= albums_.size() || !nav) return;
        // The album page gets the same weak owner and its own copy of the album's photo list.
        nav->pushViewController(std::make_shared<ImagePickerAlbumPage>(owner_, albums_[row].group, albums_[row].photos), true);
    }

    const char* typeName() const override { return "ImagePickerLibraryPage"; }

private:
    struct Album {
        media::AssetsGroupPtr group;
        std::vector<media::AssetPtr> photos;  // newest first
    };
    std::weak_ptr<ImagePickerController> owner_;
    std::shared_ptr<ui::TableView> table_;
    std::vector<Album> albums_;
    std::map<const ui::View*, AssetPictureSlot> slots_;  // by poster view
};

ImagePickerController::ImagePickerController(media::ImagePickerSourceType source) : picker_(media::ImagePicker::create()) {
    // The source is set on the picker before any page exists.
    picker_->setSourceType(source);
}

// The picker is closed when the controller is destroyed, as well as on dismissal.
ImagePickerController::~ImagePickerController() { picker_->close(); }

void ImagePickerController::viewWillDisappear(bool animated) {
    ui::NavigationController::viewWillDisappear(animated);
    // Only a dismissal closes the picker; disappearing for any other reason leaves it open.
    if (isBeingDismissed()) picker_->close();
}

std::shared_ptr<ImagePickerController> ImagePickerController::create(media::ImagePickerSourceType source) {
    auto controller = std::make_shared<ImagePickerController>(source);
    std::shared_ptr<ui::ViewController> page;
    if (source == media::ImagePickerSourceType::Camera) {
        // The page keeps only a weak reference to the controller. page_ is locked on each use, so
        // it is held weakly too.
        page = std::make_shared<ImagePickerCameraPage>(controller);
        // The camera page fills the screen with no navigation bar.
        controller->setNavigationBarHidden(true, false);
    } else {
        page = std::make_shared<ImagePickerLibraryPage>(controller);
    }
    controller->page_ = page;
    controller->setViewControllers({page}, false);
    return controller;
}

void ImagePickerController::setShowsCameraControls(bool on) {
    picker_->setShowsCameraControls(on);
    // Only a camera page is refreshed. On a library page the cast yields null and the setting is
    // just stored in the picker.
    if (auto page = std::dynamic_pointer_cast<ImagePickerCameraPage>(page_.lock())) page->refresh();
}

void ImagePickerController::setCameraOverlayView(std::shared_ptr<ui::View> overlay) {
    overlay_ = std::move(overlay);
    if (auto page = std::dynamic_pointer_cast<ImagePickerCameraPage>(page_.lock())) page->refresh();
}

void ImagePickerController::takePicture() {
    picker_->takePicture();
    // The camera moves on to its next frame.
    if (auto page = std::dynamic_pointer_cast<ImagePickerCameraPage>(page_.lock())) page->refresh();
}

void ImagePickerController::pickAssetAt(size_t index) {
    // An index past the collected photos is ignored.
    if (index < assets_.size()) picker_->pickAsset(assets_[index]);
}

// Read fresh each time the camera page refreshes.
gfx::Image ImagePickerController::previewImage() const { return media::CameraFrames::currentFrame(); }

}  // namespace ext
