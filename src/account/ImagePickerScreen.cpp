/*
 * Wraps a media::ImagePicker in a screen of its own. The constructor sets the picker's source,
 * editing and delegate, and present() shows the screen inside a new navigation controller.
 * viewDidLoad then builds one of two layouts: a shutter button that calls takePicture, or a table
 * filled from an AssetsLibrary enumeration into assets_. Selecting a row hands that asset to
 * pickAsset. The picker is closed in three places: when "取消" is tapped (after cancel() tells the
 * delegate), when the screen or its navigation controller is being dismissed, and in the
 * destructor.
 */
#include "account/ImagePickerScreen.h"

#include "platform/ext/AssetPictureSlot.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableViewCell.h"

namespace {

// The row height also sizes the thumbnail: 84 - 12 gives a 72-point square at x 12, y 6, which
// leaves 6 points below it.
constexpr double kImagePickerRowHeight = 84;

// A row's thumbnail comes from a worker (a library photo may take seconds to decode even
// scaled down); the slot withdraws it when the row is reused for another photo.
class PictureRow : public ui::TableViewCell {
public:
    PictureRow() : ui::TableViewCell(ui::TableViewCellStyle::Default, "picture") {}
    ext::AssetPictureSlot thumbSlot;
};

}  // namespace

ImagePickerScreen::ImagePickerScreen(media::ImagePickerSourceType source,
                                     std::weak_ptr<media::ImagePickerDelegate> delegate)
    : picker_(media::ImagePicker::create()) {
    picker_->setSourceType(source);
    picker_->setAllowsEditing(true);
    // The delegate reaches the picker only as a weak reference, so the picker never keeps it
    // alive.
    picker_->setDelegate(std::move(delegate));
}

ImagePickerScreen::~ImagePickerScreen() {
    // A worker may still hold the picker for a moment: what it finishes reaches nobody.
    picker_->close();
}

std::shared_ptr<ImagePickerScreen> ImagePickerScreen::present(ui::ViewController& presenter,
                                                              media::ImagePickerSourceType source,
                                                              std::weak_ptr<media::ImagePickerDelegate> delegate) {
    // make_shared is required here because viewDidLoad and loadLibrary call shared_from_this,
    // which only works on a screen already owned by a shared_ptr.
    auto screen = std::make_shared<ImagePickerScreen>(source, std::move(delegate));
    presenter.presentViewController(std::make_shared<ui::NavigationController>(screen), true);
    return screen;
}

std::shared_ptr<ImagePickerScreen> ImagePickerScreen::presentForAvatar(ui::ViewController& presenter,
                                                                       media::ImagePickerSourceType source,
                                                                       std::weak_ptr<media::ImagePickerDelegate> delegate,
                                                                       AccountRules::AvatarEncoding encode) {
    auto screen = present(presenter, source, std::move(delegate));
    screen->picker()->setPreparation(AccountRules::avatarOfPick(std::move(encode)));
    return screen;
}

void ImagePickerScreen::viewDidLoad() {
    view()->setBackgroundColor(gfx::Color::white());
    const bool camera = picker_->sourceType() == media::ImagePickerSourceType::Camera;
    setTitle(camera ? "拍照" : "照片");
    // The closure holds only a weak pointer, so the bar button never keeps the screen alive, and a
    // tap after the screen is gone does nothing.
    navigationItem().setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(
        "取消", ui::BarButtonItemStyle::Plain,
        [weak = std::weak_ptr<ImagePickerScreen>(std::static_pointer_cast<ImagePickerScreen>(shared_from_this()))](
            ui::BarButtonItem&) {
            if (auto screen = weak.lock()) screen->cancel();
        }));
    if (camera) {
        const gfx::Rect bounds = view()->bounds();
        // The shutter is centred near the bottom: on a 320 by 568 view it sits at x 124, y 448 and
        // is 72 points wide. A corner radius of 36, half that width, makes it a circle.
        shutter_ = std::make_shared<ui::Button>(gfx::Rect(bounds.width() / 2 - 36, bounds.height() - 120, 72, 72));
        shutter_->setBackgroundColor(gfx::Color::fromRGB255(247, 114, 110));
        shutter_->layer()->setCornerRadius(36);
        shutter_->setTitle("拍照", ui::ControlStateNormal);
        // The closure holds the picker itself rather than the screen, so a tap only needs the
        // picker.
        shutter_->addTarget(ui::ControlEventTouchUpInside, [picker = picker_](ui::Control&) { picker->takePicture(); });
        view()->addSubview(shutter_);
        // The camera layout returns here, so table_ stays null and the library is never
        // enumerated; the table callbacks cannot run without a table.
        return;
    }
    table_ = std::make_shared<ui::TableView>(view()->bounds());
    table_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto self = std::static_pointer_cast<ImagePickerScreen>(shared_from_this());
    table_->setDataSource(self);
    table_->setDelegate(self);
    view()->addSubview(table_);
    loadLibrary();
}

// Groups are enumerated one at a time and each group's assets are appended to assets_, so
// newest-first order holds within a group. Enumeration errors are ignored and leave the list as it
// is.
void ImagePickerScreen::loadLibrary() {
    library_ = std::make_shared<media::AssetsLibrary>();
    auto weak = std::weak_ptr<ImagePickerScreen>(std::static_pointer_cast<ImagePickerScreen>(shared_from_this()));
    library_->enumerateGroupsWithTypes(
        media::kAssetsGroupAll,
        [weak](const media::AssetsGroupPtr& group, bool*) {
            auto screen = weak.lock();
            if (!screen) return;
            // A null group marks the end of the enumeration, and only then is the table reloaded,
            // once, with everything collected.
            if (!group) {
                screen->table_->reloadData();
                return;
            }
            // Newest first, as the phone's picker lists them.
            group->enumerateAssetsWithOptions(media::EnumerationOptions::Reverse,
                                              [&screen](const media::AssetPtr& asset, std::size_t, bool*) {
                                                  if (asset) screen->assets_.push_back(asset);
                                              });
        },
        [](const media::Error&) {});
}

void ImagePickerScreen::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    auto nav = navigationController();
    // The picker is closed only on a real dismissal. Pushing another screen on top of this one
    // leaves the picker open.
    if (isBeingDismissed() || (nav && nav->isBeingDismissed())) picker_->close();
}

void ImagePickerScreen::cancel() {
    // The delegate is told first. The dismissal that follows reaches viewWillDisappear, which then
    // closes the picker.
    picker_->cancel();
    dismissViewControllerAnimated(true);
}

long ImagePickerScreen::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(assets_.size()); }

std::shared_ptr<ui::TableViewCell> ImagePickerScreen::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                            const ui::IndexPath& indexPath) {
    // A reused cell of some other type fails the cast and is replaced by a new PictureRow.
    auto cell = std::dynamic_pointer_cast<PictureRow>(tableView.dequeueReusableCellWithIdentifier("picture"));
    if (!cell) cell = std::make_shared<PictureRow>();
    // The image view is looked up by tag 1, so a reused row keeps its single thumbnail view
    // instead of gaining another.
    auto thumb = std::dynamic_pointer_cast<ui::ImageView>(cell->contentView()->viewWithTag(1));
    if (!thumb) {
        thumb = std::make_shared<ui::ImageView>(gfx::Rect(12, 6, kImagePickerRowHeight - 12, kImagePickerRowHeight - 12));
        thumb->setTag(1);
        thumb->setContentMode(ui::ContentMode::ScaleAspectFill);
        thumb->setClipsToBounds(true);
        cell->contentView()->addSubview(thumb);
    }
    const auto row = static_cast<size_t>(indexPath.row);
    // A row beyond the list passes no asset to the slot.
    cell->thumbSlot.show(thumb, row < assets_.size() ? assets_[row] : nullptr, media::AssetPictureKind::Thumbnail);
    return cell;
}

double ImagePickerScreen::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return kImagePickerRowHeight; }

void ImagePickerScreen::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto row = static_cast<size_t>(indexPath.row);
    // A row beyond the list is ignored.
    if (row < assets_.size()) picker_->pickAsset(assets_[row]);
}
