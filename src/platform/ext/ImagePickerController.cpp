#include "platform/ext/ImagePickerController.h"

#include "platform/gfx/Color.h"
#include "platform/media/Camera.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace ext {

namespace {
constexpr double kPickerRowHeight = 84;
constexpr long kPickerThumbTag = 1;
}  // namespace

// The camera page: the live frame, the caller's overlay, and the picker's own controls.
class ImagePickerCameraPage : public ui::ViewController {
public:
    explicit ImagePickerCameraPage(std::weak_ptr<ImagePickerController> owner) : owner_(std::move(owner)) {}

    void viewDidLoad() override {
        view()->setBackgroundColor(gfx::Color::black());
        preview_ = std::make_shared<ui::ImageView>(view()->bounds());
        preview_->setContentMode(ui::ContentMode::ScaleAspectFill);
        preview_->setClipsToBounds(true);
        view()->addSubview(preview_);
        const gfx::Rect b = view()->bounds();
        shutter_ = std::make_shared<ui::Button>(gfx::Rect(b.width() / 2 - 36, b.height() - 96, 72, 72));
        shutter_->setBackgroundColor(gfx::Color::white());
        shutter_->layer()->setCornerRadius(36);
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
        refresh();
    }

    void refresh() {
        auto owner = owner_.lock();
        if (!owner || !isViewLoaded()) return;
        // As the phone's camera view: the frame at the screen's width, from the top.
        const gfx::Image frame = owner->previewImage();
        const gfx::Size size = frame.size();
        const double W = view()->bounds().width();
        preview_->setFrame(size.width > 0 ? gfx::Rect(0, 0, W, W * size.height / size.width) : view()->bounds());
        preview_->setImage(frame);
        const bool controls = owner->picker()->showsCameraControls();
        shutter_->setHidden(!controls);
        cancel_->setHidden(!controls);
        if (const auto& overlay = owner->cameraOverlayView()) {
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

// The library page: every album's pictures, newest first.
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
        load();
    }

    void load() {
        auto owner = owner_.lock();
        if (!owner) return;
        owner->library_ = std::make_shared<media::AssetsLibrary>();
        auto weak = std::weak_ptr<ImagePickerLibraryPage>(std::static_pointer_cast<ImagePickerLibraryPage>(shared_from_this()));
        owner->library_->enumerateGroupsWithTypes(
            media::kAssetsGroupAll,
            [weak](const media::AssetsGroupPtr& group, bool*) {
                auto page = weak.lock();
                auto o = page ? page->owner_.lock() : nullptr;
                if (!o) return;
                if (!group) return page->table_->reloadData();
                group->enumerateAssetsWithOptions(media::EnumerationOptions::Reverse,
                                                  [&o](const media::AssetPtr& asset, std::size_t, bool*) {
                                                      if (asset) o->assets_.push_back(asset);
                                                  });
            },
            [](const media::Error&) {});
    }

    long numberOfRowsInSection(ui::TableView&, long) override {
        auto o = owner_.lock();
        return o ? static_cast<long>(o->assets_.size()) : 0;
    }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        auto cell = tableView.dequeueReusableCellWithIdentifier("asset");
        if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "asset");
        auto thumb = std::dynamic_pointer_cast<ui::ImageView>(cell->contentView()->viewWithTag(kPickerThumbTag));
        if (!thumb) {
            thumb = std::make_shared<ui::ImageView>(gfx::Rect(12, 6, kPickerRowHeight - 12, kPickerRowHeight - 12));
            thumb->setTag(kPickerThumbTag);
            thumb->setContentMode(ui::ContentMode::ScaleAspectFill);
            thumb->setClipsToBounds(true);
            cell->contentView()->addSubview(thumb);
        }
        auto o = owner_.lock();
        const auto row = static_cast<size_t>(indexPath.row);
        thumb->setImage(o && row < o->assets_.size() ? o->assets_[row]->thumbnail() : gfx::Image());
        return cell;
    }
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kPickerRowHeight; }
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override {
        if (auto o = owner_.lock()) o->pickAssetAt(static_cast<size_t>(indexPath.row));
    }

    const char* typeName() const override { return "ImagePickerLibraryPage"; }

private:
    std::weak_ptr<ImagePickerController> owner_;
    std::shared_ptr<ui::TableView> table_;
};

ImagePickerController::ImagePickerController(media::ImagePickerSourceType source) : picker_(media::ImagePicker::create()) {
    picker_->setSourceType(source);
}

ImagePickerController::~ImagePickerController() = default;

std::shared_ptr<ImagePickerController> ImagePickerController::create(media::ImagePickerSourceType source) {
    auto controller = std::make_shared<ImagePickerController>(source);
    std::shared_ptr<ui::ViewController> page;
    if (source == media::ImagePickerSourceType::Camera) {
        page = std::make_shared<ImagePickerCameraPage>(controller);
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
    if (index < assets_.size()) picker_->pickAsset(assets_[index]);
}

gfx::Image ImagePickerController::previewImage() const { return media::CameraFrames::currentFrame(); }

}  // namespace ext
