/*
 * Shows the packaged default avatars in a four-column grid and reports a tap to a weakly held
 * delegate. The flow layout is fixed at construction from the screen width. The first
 * viewWillAppear after viewDidLoad builds the file list on a background queue and hands it to
 * listReady on the main run loop. Until then, the grid still has its 30 items but shows no
 * pictures. Pictures load from file the first time a cell asks and stay cached in pictures_, which
 * listReady sizes to the list.
 */
#include "usercenter/ZPChoosePortraitCVC.h"

#include <filesystem>

#include "platform/base/DispatchQueue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "usercenter/ZPChoosePortraitCell.h"

namespace {

constexpr const char* kChoosePortraitCellId = "Cell";
constexpr int kChoosePortraitColumns = 4;
constexpr double kChoosePortraitGap = 15;

std::shared_ptr<ui::CollectionViewFlowLayout> choosePortraitLayout() {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    const double width = ui::Device::screenBounds().width();
    // Four items and five gaps fill the width: at 375 points the side is floor((375 - 75) / 4) =
    // 75, and at 320 it is floor(61.25) = 61.
    const double side = std::floor((width - (kChoosePortraitColumns + 1) * kChoosePortraitGap) / kChoosePortraitColumns);
    layout->setItemSize({side, side});
    layout->setMinimumLineSpacing(kChoosePortraitGap);
    layout->setMinimumInteritemSpacing(kChoosePortraitGap / 2);
    layout->setSectionInset({kChoosePortraitGap, kChoosePortraitGap, kChoosePortraitGap, kChoosePortraitGap});
    return layout;
}

}  // namespace

ZPChoosePortraitCVC::ZPChoosePortraitCVC() : ui::CollectionViewController(choosePortraitLayout()) {}

ZPChoosePortraitCVC::~ZPChoosePortraitCVC() = default;

void ZPChoosePortraitCVC::viewDidLoad() {
    // Arms the one-time list load that the next viewWillAppear performs.
    loadFlag_ = true;
    imgStrArr_.clear();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
    collectionView()->registerClass<ZPChoosePortraitCell>(kChoosePortraitCellId);
    collectionView()->setBackgroundColor(gfx::Color::white());
    setTitle("头像选择");
    // From here on every back button of the app shows only its arrow.
    ui::NavigationBar::setBackButtonsShowOnlyArrow(true);
    if (auto nav = navigationController()) nav->navigationBar()->setTintColor(gfx::Color::black());
}

void ZPChoosePortraitCVC::viewWillAppear(bool animated) {
    ui::CollectionViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
    // Only the first appearance after viewDidLoad loads; later appearances keep the list and the
    // picture cache.
    if (!loadFlag_) return;
    loadFlag_ = false;
    // The list of files is made off the main thread and reaches the grid whole.
    auto self = std::static_pointer_cast<ZPChoosePortraitCVC>(shared_from_this());
    const std::filesystem::path folder = gfx::Image::resourcesRoot() / "account";
    // The closure holds the chooser weakly, so a chooser closed before the list is ready gets
    // nothing.
    base::DispatchQueue::global()->async([weak = std::weak_ptr<ZPChoosePortraitCVC>(self), folder] {
        std::vector<std::string> files;
        for (int i = 1; i <= kPortraitCount; ++i) files.push_back((folder / base::stringf("avatar_%d.jpg", i)).string());
        base::RunLoop::main().post([weak, files = std::move(files)]() mutable {
            if (auto chooser = weak.lock()) chooser->listReady(std::move(files));
        });
    });
}

void ZPChoosePortraitCVC::listReady(std::vector<std::string> files) {
    imgStrArr_ = std::move(files);
    // Resets the cache to one empty image per file, so pictureAt reads each file anew.
    pictures_.assign(imgStrArr_.size(), gfx::Image());
    collectionView()->reloadData();
}

gfx::Image ZPChoosePortraitCVC::pictureAt(size_t index) {
    if (index >= imgStrArr_.size()) return {};
    // An empty slot means not loaded yet; a loaded picture is kept for later cells.
    if (!pictures_[index]) pictures_[index] = gfx::Image::fromFile(imgStrArr_[index]);
    return pictures_[index];
}

long ZPChoosePortraitCVC::numberOfItemsInSection(ui::CollectionView&, long) { return kPortraitCount; }

std::shared_ptr<ui::CollectionViewCell> ZPChoosePortraitCVC::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                   const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ZPChoosePortraitCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kChoosePortraitCellId, indexPath));
    if (!cell) return nullptr;
    const auto item = static_cast<size_t>(indexPath.item());
    // Before the list is in, the items show no picture.
    cell->portraitIV()->setImage(pictureAt(item));
    // The mark follows currentPortraitNum, so item 0 is marked unless that field is changed.
    cell->setIsChoosed(static_cast<int64_t>(item) == currentPortraitNum);
    auto layer = cell->contentView()->layer();
    layer->setShadowColor(gfx::Color::black());
    layer->setShadowOpacity(0.4);
    layer->setShadowRadius(3);
    layer->setShadowOffset({2, 4});
    layer->setShouldRasterize(true);
    // Rasterizing at the screen's scale keeps the cached bitmap of the shadowed layer at device
    // resolution.
    layer->setRasterizationScale(ui::Device::screenScale());
    return cell;
}

void ZPChoosePortraitCVC::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    currentPortraitNumber = indexPath.item();
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
    // The pop is requested before the delegate is told. The number sent is 1-based: the first
    // item, index 0, sends 1, and the last, index 29, sends 30.
    if (auto delegate = myDelegate_.lock()) delegate->changeCurrentPortrait(currentPortraitNumber + 1);
}
