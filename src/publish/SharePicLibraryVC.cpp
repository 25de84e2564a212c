/*
 * Runs the photo picker screen. It lists the device library's albums and shows the current album
 * as a four-column grid whose first cell opens the camera. Ticking photos adds them to choseArray,
 * up to kMaxPictures, and the full-screen viewer shares that same list. loadLibrary lists albums
 * asynchronously, libraryListed groups their photos by album id and picks the album to show, and
 * showCurrentGroup reloads the grid. Before the camera opens, the ids already in the saved-photos
 * album are recorded, so the reload after a capture can tick the new photo. Confirm works in one
 * of two ways: embedded (bShowInRoot false) reads full-resolution pictures on a worker thread and
 * then calls blkComplete, while root mode copies and decodes the ticked photos one at a time
 * before pushing the editor.
 */
#include "publish/SharePicLibraryVC.h"

#include <algorithm>

#include "kit/AnimationUtil.h"
#include "kit/Utility.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileManager.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/Strings.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "publish/IssuePictureViewController.h"
#include "publish/LibraryAllScreenVC.h"
#include "publish/PublishKit.h"
#include "publish/ShareLibraryCells.h"
#include "publish/EditPicVC.h"

namespace {

const gfx::Color kPickerAccent = gfx::Color::fromRGB255(247, 114, 110);

// The camera filters the picker asks the component for, in this order.
const std::vector<std::string>& pickerCameraFilters() {
    // Built once, on the first call, and returned by reference; showCameraController hands it to
    // the camera options as the filter group.
    static const std::vector<std::string> filters = {
        "Relaxed",  "Rough",       "SkinPink",         "SkinRuddy", "Nostalgic",    "Forest",
        "Thick",    "Leica",       "Psychedelic",      "WarmSunshine", "NaturalWhitening", "Hollywood",
        "RomanHoliday", "Tivoli", "AmericaPast",      "Nan"};
    return filters;
}

// The extension of a copy named after the asset (its id) when the library's own file name
// cannot be used.
std::string pickerCopyName(const media::Asset& asset) {
    const std::string uti = asset.defaultRepresentation().UTI();
    // Only a PNG type identifier gets ".png"; every other type gets ".jpg". For example, asset id
    // "A1" of type public.png gives "A1.png".
    return asset.identifier() + (uti == "public.png" ? ".png" : ".jpg");
}

// The outcome of one copy: either image is set, or error holds text that copyNext logs. tooLarge
// is counted apart so the final alert can name oversized photos separately.
struct PickerCopy {
    gfx::Image image;
    std::string error;
    bool tooLarge = false;  // more pixels than a library photo may have, or than decodes can hold
};

// The copies of an earlier confirm: their pictures were read long ago.
void pickerClearCopies(const std::filesystem::path& folder) {
    // The error_code overloads end the loop quietly on a missing or unreadable folder. Only
    // regular files that are not symlinks are removed, and subfolders stay.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) base::FileManager::removeRegularFile(it->path());
    }
}

// Copies the library's bytes of `asset` into `folder` and decodes the copy. Runs off main.
PickerCopy pickerCopyAsset(const media::AssetPtr& asset, const std::filesystem::path& folder, bool first) {
    // Clearing happens only for the first photo of a confirm, so copies made earlier in the same
    // confirm are never removed while later ones are still being made.
    if (first) pickerClearCopies(folder);
    PickerCopy out;
    // A null asset arrives when assetForURL found nothing for the address.
    if (!asset) {
        out.error = "the photo is no longer in the library";
        return out;
    }
    const auto& rep = asset->defaultRepresentation();
    // Tries the library's own file name first and falls back to the id-based name. No target means
    // neither name stays inside the folder.
    const std::optional<std::filesystem::path> target = SharePicLibraryVC::copyPath(folder, rep.filename(), pickerCopyName(*asset));
    if (!target) {
        out.error = "no place for the copy";
        return out;
    }
    const std::int64_t size = rep.size();
    // The size is checked before reserve, so a zero, negative or oversized value never reaches the
    // allocation.
    if (size <= 0 || size > SharePicLibraryVC::kMaxCopyBytes) {
        out.error = "the photo is empty or too large";
        return out;
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(size));
    // Reads in chunks of at most media::kMaxRangeBytes, each starting where the previous one
    // ended. An empty chunk ends the loop, so only a read that produced no bytes at all is
    // reported here.
    while (static_cast<std::int64_t>(bytes.size()) < size) {
        media::Error error;
        const size_t want = std::min<size_t>(media::kMaxRangeBytes, static_cast<size_t>(size) - bytes.size());
        const auto part = rep.getBytes(static_cast<std::int64_t>(bytes.size()), want, &error);
        if (part.empty()) break;
        bytes.append(reinterpret_cast<const char*>(part.data()), part.size());
    }
    if (bytes.empty()) {
        out.error = "the photo could not be read";
        return out;
    }
    // The write is atomic and uses 0600, so the file is readable and writable by the owner only.
    if (!base::FileManager::writeAtomically(*target, bytes, 0600)) {
        out.error = "the copy could not be written";
        return out;
    }
    gfx::DecodeError why = gfx::DecodeError::None;
    // Decoding as a library photo applies that use's size limits. On failure the image stays null,
    // and why tells an oversized picture apart from any other failure.
    out.image = gfx::Image::fromFile(*target, gfx::PictureUse::LibraryPhoto, &why);
    if (!out.image) {
        out.tooLarge = why == gfx::DecodeError::TooLarge;
        out.error = out.tooLarge ? "the photo is too large" : "the copy is not a readable picture";
    }
    return out;
}

// The picker's grid: the flow layout's lines, except that a photo alone on its line (the last)
// starts the line at the left edge as every full line does, where the flow layout centres it.
class PickerGridLayout : public ui::CollectionViewFlowLayout {
public:
    // Both lookup paths get the same adjustment, so a rectangle query and a single-item query
    // place a lone photo at the same spot.
    std::vector<ui::CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const gfx::Rect& rect) const override {
        auto all = ui::CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
        for (auto& a : all) startLoneItem(a);
        return all;
    }
    std::optional<ui::CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const ui::IndexPath& indexPath) const override {
        auto a = ui::CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(indexPath);
        if (a) startLoneItem(*a);
        return a;
    }

private:
    // Asks the base class directly rather than the override, which avoids recursion. A negative
    // index, or one the base gives no attributes for, counts as not sharing the line, and equal y
    // means the same line.
    bool sharesLine(const ui::CollectionViewLayoutAttributes& a, long item) const {
        if (item < 0) return false;
        auto other = ui::CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
            ui::IndexPath::forItem(item, a.indexPath.section));
        return other && other->frame.y() == a.frame.y();
    }
    // Only cells move; supplementary views keep their frames. Example: with W = 375 each side is
    // (375 - 1.5) / 4 = 93.375, so exactly four fit per line with three 0.5 gaps. With nine items,
    // item 8 sits alone on the third line, since neither item 7 nor item 9 shares its y, so its x
    // becomes the left inset, 0.
    void startLoneItem(ui::CollectionViewLayoutAttributes& a) const {
        if (!a.isCell() || sharesLine(a, a.indexPath.item() - 1) || sharesLine(a, a.indexPath.item() + 1)) return;
        a.frame.origin.x = sectionInset().left;
    }
};

}  // namespace

// A static helper. base::confine yields a path inside folder or nothing. If the library name is
// not plain, or confine rejects it, the generated name is tried, and nullopt is returned only when
// both fail.
std::optional<std::filesystem::path> SharePicLibraryVC::copyPath(const std::filesystem::path& folder,
                                                                  const std::string& fileName,
                                                                  const std::string& generatedName) {
    // The library's own name when it is a plain name that stays in the folder; never a
    // separator or "..".
    if (base::isPlainFileName(fileName)) {
        if (auto path = base::confine(folder, fileName)) return path;
    }
    if (base::isPlainFileName(generatedName)) return base::confine(folder, generatedName);
    return std::nullopt;
}

SharePicLibraryVC::SharePicLibraryVC() = default;

SharePicLibraryVC::~SharePicLibraryVC() { base::Log::line("正常释放资源ok"); }

// Requires the controller to already be owned by a shared_ptr, so it cannot be used from the
// constructor.
std::shared_ptr<SharePicLibraryVC> SharePicLibraryVC::self() {
    return std::static_pointer_cast<SharePicLibraryVC>(shared_from_this());
}

// The key-value entry for the four inputs. It returns false for an unknown key or a value that
// ui::anyValue cannot convert. ActivityName goes through a temporary, so a failed conversion keeps
// the old name.
bool SharePicLibraryVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "huaTiData") return topicInput(value, huaTiData);
    if (key == "ActivityName") {
        std::string name;
        if (!ui::anyValue(value, name)) return false;
        ActivityName = name;
        return true;
    }
    if (key == "bShowInRoot") return ui::anyValue(value, bShowInRoot);
    if (key == "choseArray") return ui::anyValue(value, choseArray);
    return false;
}

// Accepts a topic passed by value, which is copied into a new shared object, or anything
// ui::anyValue turns into the shared pointer itself.
bool SharePicLibraryVC::topicInput(const std::any& value, std::shared_ptr<HuaTiShouYeCellData>& out) {
    if (const auto* v = std::any_cast<HuaTiShouYeCellData>(&value)) {
        out = std::make_shared<HuaTiShouYeCellData>(*v);
        return true;
    }
    return ui::anyValue(value, out);
}

// NotDetermined counts as allowed, so the library is loaded and the system settles access. Every
// other status shows the alert in viewDidLoad instead.
bool SharePicLibraryVC::checkAuthorization() {
    const auto status = media::AssetsLibrary::authorizationStatus();
    return status == media::AuthorizationStatus::NotDetermined || status == media::AuthorizationStatus::Authorized;
}

void SharePicLibraryVC::viewDidLoad() {
    // choseArray may already have come in through setValueForKey. It is created only when absent,
    // and this one list is what the viewer and confirm work on.
    if (!choseArray) choseArray = std::make_shared<PictureItemList>();
    auto me = self();
    auto root = view();
    const gfx::Size screen = ui::Device::screenSize();
    const double W = screen.width, H = screen.height;
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(true);
        nav->navigationBar()->setTranslucent(true);
    }
    root->setBackgroundColor(gfx::Color::white());
    alAssetsLibrary_ = std::make_shared<media::AssetsLibrary>();
    listGroup.clear();

    auto header = std::make_shared<ui::View>(gfx::Rect(0, 0, W, 44));
    header->setBackgroundColor(gfx::Color::white());
    root->addSubview(header);
    backBtn = std::make_shared<ui::Button>(gfx::Rect(0, 0, 60, 44));
    backBtn->setImage(gfx::Image::named("back_topic"), ui::ControlStateNormal);
    backBtn->setTitleColor(gfx::Color::black(), ui::ControlStateNormal);
    backBtn->titleLabel()->setFont(gfx::Font::system(14));
    backBtn->addTarget(ui::ControlEventTouchUpInside,
                       base::weakly(me, [](SharePicLibraryVC& s, ui::Control&) { s.cancelClick(); }), "cancelClick");
    header->addSubview(backBtn);
    // The album button stays hidden until cameraLibrarySelectGroup names an album.
    selectLibraryGroupBtn = SelectLibraryGroupView::initWithCenter({W / 2, 22}, 44);
    selectLibraryGroupBtn->setHidden(true);
    selectLibraryGroupBtn->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        base::weakly(me, [](SharePicLibraryVC& s, ui::GestureRecognizer& g) {
            // Only a finished tap (state Ended) toggles the album list.
            if (g.state() == ui::GestureState::Ended) s.showLibraryGroupsEvent();
        })));
    header->addSubview(selectLibraryGroupBtn);

    auto layout = std::make_shared<PickerGridLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    layout->setMinimumInteritemSpacing(0.5);
    layout->setMinimumLineSpacing(0.5);
    layout->setSectionInset({0, 0, 0, 0});
    // Four cells across with three 0.5 gaps: (W - 1.5) / 4. sizeForItemAtIndexPath repeats this
    // formula, so both must change together.
    const double side = (W - 1.5) * 0.25;
    layout->setItemSize({side, side});
    // The grid fills the space between the 44-point header and the 44-point footer, so its height
    // is H - 88.
    libraryCollectionView = std::make_shared<ui::CollectionView>(gfx::Rect(0, 44, W, H - 88), layout);
    libraryCollectionView->setBackgroundColor(gfx::Color::clear());
    libraryCollectionView->registerClass<FirstTakePicCell>(FirstTakePicCell::kReuseId);
    libraryCollectionView->registerClass<ShareLibraryCell>(ShareLibraryCell::kReuseId);
    libraryCollectionView->setDataSource(me);
    libraryCollectionView->setDelegate(me);
    root->addSubview(libraryCollectionView);

    auto footer = std::make_shared<ui::View>(gfx::Rect(0, H - 44, W, 44));
    root->addSubview(footer);
    confirmBtn = std::make_shared<ui::Button>(gfx::Rect(0, 0, W, 44));
    confirmBtn->setBackgroundColor(kPickerAccent);
    confirmBtn->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    confirmBtn->titleLabel()->setFont(gfx::Font::system(14));
    confirmBtn->addTarget(ui::ControlEventTouchUpInside,
                          base::weakly(me, [](SharePicLibraryVC& s, ui::Control&) { s.confirmClick(); }), "confirmClick");
    footer->addSubview(confirmBtn);
    // Sets the count title before any album appears, for example when choseArray came in already
    // filled.
    refreshConfirmTitle();

    if (checkAuthorization()) {
        loadLibrary(false);
    } else {
        // Without access the library is never loaded. The alert has no delegate and only a dismiss
        // button.
        auto alert = std::make_shared<ui::AlertView>(
            "无法访问照片",
            base::stringf("请在设备的\"设置-隐私-照片\"选项中，允许%s访问你的手机相册",
                          base::Settings::shared().displayName().c_str()),
            std::weak_ptr<ui::AlertViewDelegate>(), "好的");
        alert->show();
    }
}

void SharePicLibraryVC::viewWillAppear(bool animated) {
    // Hides the navigation bar on every appearance, not only the first load.
    ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(true);
        nav->navigationBar()->setTranslucent(true);
    }
}

// ---- the library

void SharePicLibraryVC::loadLibrary(bool keepCurrent) {
    // The callback appends albums as they arrive, and a null group marks the end of the
    // enumeration. Each album is filtered to photos before it is counted, so albums without photos
    // are skipped.
    listGroup.clear();
    auto weak = std::weak_ptr<SharePicLibraryVC>(self());
    alAssetsLibrary_->enumerateGroupsWithTypes(
        media::kAssetsGroupAll,
        [weak, keepCurrent](const media::AssetsGroupPtr& group, bool*) {
            auto s = weak.lock();
            if (!s) return;
            if (!group) {
                s->libraryListed(keepCurrent);
                return;
            }
            group->setAssetsFilter(media::AssetsFilter::AllPhotos);
            if (group->numberOfAssets() > 0) s->listGroup.push_back(group);
        },
        [](const media::Error&) {});
}

// Runs at the end of each enumeration. It rebuilds allGroupPictures keyed by album id, with each
// list newest first, and tracks which album holds the newest photo overall. With no albums it
// returns before choosing an album or reloading the grid.
void SharePicLibraryVC::libraryListed(bool keepCurrent) {
    allGroupPictures.clear();
    if (listGroup.empty()) return;
    double latest = 0;
    bool seen = false;
    media::AssetsGroupPtr newest;
    for (const auto& group : listGroup) {
        std::vector<media::AssetPtr> assets;
        group->enumerateAssetsWithOptions(media::EnumerationOptions::Reverse,
                                          [&](const media::AssetPtr& asset, std::size_t, bool*) {
                                              if (!asset) return;
                                              assets.push_back(asset);
                                              // seen lets the first photo win even when its date
                                              // is 0. The strict > keeps the album listed earlier
                                              // when two dates tie.
                                              if (!seen || asset->date() > latest) {
                                                  seen = true;
                                                  latest = asset->date();
                                                  newest = group;
                                              }
                                          });
        allGroupPictures[group->persistentID()] = std::move(assets);
    }
    if (keepCurrent && currentLibraryGroup) {
        // The album shown stays, found again by its id in the new listing.
        for (const auto& group : listGroup) {
            // The new enumeration gives new group objects, so the match is by id. With no match
            // the old object stays current.
            if (group->persistentID() == currentLibraryGroup->persistentID()) currentLibraryGroup = group;
        }
    } else if (keepCurrent && !currentLibraryGroup) {
        // Nothing was shown before the capture: the saved-photos album, where it landed.
        for (const auto& group : listGroup) {
            // If several albums are saved-photos albums, the last one listed wins.
            if (group->type() & media::kAssetsGroupSavedPhotos) currentLibraryGroup = group;
        }
    } else {
        currentLibraryGroup = newest;
    }
    // Ticking runs before showCurrentGroup, so the reload and the count title already include the
    // captured photo.
    if (keepCurrent) tickCapturedPhoto();
    showCurrentGroup();
}

void SharePicLibraryVC::showCurrentGroup() {
    if (currentLibraryGroup) {
        // operator[] gives an empty list for an id missing from the map, so the grid shows only
        // the camera cell.
        currentLibraryAssets = allGroupPictures[currentLibraryGroup->persistentID()];
        cameraLibrarySelectGroup(currentLibraryGroup);
    }
    libraryCollectionView->reloadData();
    refreshConfirmTitle();
}

void SharePicLibraryVC::cameraLibrarySelectGroup(const media::AssetsGroupPtr& group) {
    if (!group) return;
    selectLibraryGroupBtn->setGroupName(group->name());
    selectLibraryGroupBtn->setHidden(false);
}

void SharePicLibraryVC::setLibraryCollectionData(const std::string& persistentID) {
    // As in showCurrentGroup, an unknown id yields an empty list rather than an error.
    currentLibraryAssets = allGroupPictures[persistentID];
    libraryCollectionView->reloadData();
}

void SharePicLibraryVC::showLibraryGroupsEvent() {
    // A second tap on the album button closes the open list instead of opening another.
    if (groupsVC) {
        closeGroupsList();
        return;
    }
    const gfx::Size screen = ui::Device::screenSize();
    const double W = screen.width, H = screen.height;
    selectLibraryGroupBtn->beginOpenLibraryAnimation();
    // The panel starts at y = H, just below the screen, with height H - 44. Moving it up by H - 44
    // puts its top at y = 44, right under the header.
    groupsVC = CameraLibraryGroupsVC::initWithFrame(gfx::Rect(0, H, W, H - 44), listGroup);
    groupsVC->setDelegate(std::weak_ptr<CameraLibraryDelegate>(std::static_pointer_cast<CameraLibraryDelegate>(self())));
    addChildViewController(groupsVC);
    view()->addSubview(groupsVC->view());
    groupsVC->didMoveToParentViewController(this);
    auto list = groupsVC->view();
    ui::View::animate(0.2, 0, 0, [list, H] { list->setTransform(gfx::AffineTransform::makeTranslation(0, -(H - 44))); });
}

void SharePicLibraryVC::closeGroupsList() {
    if (!groupsVC) return;
    // groupsVC is cleared at once, so a tap during the slide-down opens a fresh list. The captured
    // pointer keeps the old list alive until the completion removes it.
    auto list = groupsVC;
    groupsVC = nullptr;
    selectLibraryGroupBtn->beginCloseLibraryAnimation();
    auto listView = list->view();
    ui::View::animate(
        0.2, 0, 0, [listView] { listView->setTransform(gfx::AffineTransform::identity()); },
        [list](bool) {
            list->view()->removeFromSuperview();
            list->removeFromParentViewController();
        });
}

// The row index is not used; only the chosen album matters.
void SharePicLibraryVC::groupDidSelectedIndex(long, const media::AssetsGroupPtr& group) {
    if (!group) return;
    currentLibraryGroup = group;
    base::Log::line("select group name = " + group->name());
    cameraLibrarySelectGroup(group);
    setLibraryCollectionData(group->persistentID());
    refreshConfirmTitle();
    closeGroupsList();
}

void SharePicLibraryVC::refreshConfirmTitle() {
    if (!confirmBtn) return;
    // Only the chosen count comes from the list; the "/9" is fixed text.
    confirmBtn->setTitle(base::stringf("确定(%lu/9)", static_cast<unsigned long>(choseArray ? choseArray->size() : 0)),
                         ui::ControlStateNormal);
}

// ---- the grid

long SharePicLibraryVC::numberOfItemsInSection(ui::CollectionView&, long) {
    // The extra item is the camera cell at item 0, so grid item n shows asset n - 1.
    return static_cast<long>(currentLibraryAssets.size()) + 1;
}

std::shared_ptr<ui::CollectionViewCell> SharePicLibraryVC::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                const ui::IndexPath& indexPath) {
    if (indexPath.item() == 0) return collectionView.dequeueReusableCellWithReuseIdentifier(FirstTakePicCell::kReuseId, indexPath);
    auto cell = std::static_pointer_cast<ShareLibraryCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(ShareLibraryCell::kReuseId, indexPath));
    // The item - 1 offset skips the camera cell.
    const auto& asset = currentLibraryAssets[static_cast<size_t>(indexPath.item() - 1)];
    cell->thumbSlot.show(cell->thumbImage, asset, media::AssetPictureKind::AspectRatioThumbnail);
    cell->setTicked(choseArray && !choseArray->empty() && Utility::checkContianObject(*choseArray, asset));
    // The tag carries the grid item for tapSelect. Targets are removed first because cells are
    // reused, which keeps a reused cell from firing for its old index as well.
    cell->selectButton->setTag(indexPath.item());
    cell->selectButton->removeAllTargets();
    auto weak = std::weak_ptr<SharePicLibraryVC>(self());
    cell->selectButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto s = weak.lock()) s->tapSelect(sender.tag());
    });
    return cell;
}

gfx::Size SharePicLibraryVC::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&, const ui::IndexPath&) {
    // Must match the item size set in viewDidLoad.
    const double side = (ui::Device::screenSize().width - 1.5) * 0.25;
    return {side, side};
}

void SharePicLibraryVC::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    base::Log::linef("selected = %ld", static_cast<long>(indexPath.item()));
    if (indexPath.item() == 0) {
        takePhotoWithCamera();
        return;
    }
    // Guards against items past the last asset.
    if (static_cast<size_t>(indexPath.item()) > currentLibraryAssets.size()) return;
    auto full = std::make_shared<LibraryAllScreenVC>();
    full->currentLibraryAssets = currentLibraryAssets;
    // currentPage is the grid item, one more than the asset's position in currentLibraryAssets.
    full->currentPage = indexPath.item();
    // The viewer gets the same list pointer, so ticks made there change this screen's list
    // directly. getChoseArray then reloads the grid.
    full->choseArray = choseArray;
    full->libDelegate = std::static_pointer_cast<LibraryAllScreenVCDelegate>(self());
    presentViewController(full, true);
}

void SharePicLibraryVC::showLimitAlert() {
    auto alert = std::make_shared<ui::AlertView>(std::string(), base::stringf("你最多只能选择%d张照片", 9),
                                                 std::weak_ptr<ui::AlertViewDelegate>(), "我知道了");
    alert->show();
}

// Valid tags run from 1 to the asset count. A ticked asset is removed, a full list shows the alert
// and changes nothing, and otherwise a new item holding only the asset is added; its picture is
// filled in at confirm. The cell may be off screen, in which case the tick appears at the next
// reload.
void SharePicLibraryVC::tapSelect(long tag) {
    if (tag < 1 || static_cast<size_t>(tag) > currentLibraryAssets.size()) return;
    const auto& asset = currentLibraryAssets[static_cast<size_t>(tag - 1)];
    auto cell = std::dynamic_pointer_cast<ShareLibraryCell>(libraryCollectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(tag, 0)));
    if (Utility::checkContianObject(*choseArray, asset)) {
        Utility::deleteObject(*choseArray, asset);
        if (cell) cell->setTicked(false);
    } else if (choseArray->size() >= kMaxPictures) {
        showLimitAlert();
        return;
    } else {
        auto item = std::make_shared<PictureItem>();
        item->imageAsset = asset;
        choseArray->push_back(item);
        if (cell) {
            cell->setTicked(true);
            AnimationUtil::twinkleLikeAnimation(cell->selectButton);
        }
    }
    refreshConfirmTitle();
}

// The argument is not used because the viewer edited the shared list itself.
void SharePicLibraryVC::getChoseArray(const std::shared_ptr<PictureItemList>&) {
    libraryCollectionView->reloadData();
    refreshConfirmTitle();
}

// ---- the camera

void SharePicLibraryVC::takePhotoWithCamera() {
    auto editor = ext::PhotoEditor::shared();
    if (!editor) return;
    // When camera access is refused, the refusal is only logged and no camera opens.
    if (editor->checkDeviceSettings(ext::kPhotoDeviceCamera).refused) {
        editor->logError("Can not open camera");
        return;
    }
    showCameraController();
}

void SharePicLibraryVC::showCameraController() {
    auto editor = ext::PhotoEditor::shared();
    if (!editor) return;
    ext::PhotoCameraOptions options;
    options.filtersEnabled = true;
    options.showDefaultFilter = true;
    options.filterHistory = true;
    options.onlineFilters = true;
    options.filterSubtitles = true;
    options.filterGroup = pickerCameraFilters();
    options.rememberLastFilter = true;
    options.autoSelectGroupDefault = true;
    options.filterConfiguration = false;
    options.captureRatio = 31;
    options.longPressCapture = true;
    // The capture is saved to the album; tickCapturedPhoto later finds it there.
    options.saveToAlbum = true;
    options.regionColor = "#403e43";
    options.guideLines = false;
    options.faceDetection = true;
    // What the saved-photos album holds now: the capture is the photo that was not there.
    std::set<std::string> ids;
    // Snapshots the photo ids that the last listing found in saved-photos albums.
    for (const auto& group : listGroup) {
        if (!(group->type() & media::kAssetsGroupSavedPhotos)) continue;
        for (const auto& asset : allGroupPictures[group->persistentID()]) ids.insert(asset->identifier());
    }
    beforeCapture_ = std::move(ids);
    // The camera is kept in a member until onCameraComponent clears it.
    camera = editor->presentCamera(options, std::static_pointer_cast<ext::PhotoCameraDelegate>(self()));
}

void SharePicLibraryVC::cameraDidCapture(ext::PhotoCamera& cam, const gfx::Image& picture) {
    // The captured picture itself is passed on, but the selection later takes the photo from the
    // library rather than this image.
    onCameraComponent(cam, picture);
}

// Only logs the result size and error; it changes no state.
void SharePicLibraryVC::onComponent(ext::PhotoCamera&, const gfx::Image& result, const base::Error* error) {
    auto editor = ext::PhotoEditor::shared();
    if (!editor) return;
    const std::string picture =
        result.isNull() ? "(null)" : base::stringf("picture %d x %d", result.pixelWidth(), result.pixelHeight());
    editor->logDebug(base::stringf("onComponent: controller - PhotoCamera, result - %s, error - %s", picture.c_str(),
                                   error ? error->description().c_str() : "(null)"));
}

void SharePicLibraryVC::onCameraComponent(ext::PhotoCamera& cam, const gfx::Image&) {
    // Dismisses the camera and waits kReloadAfterCaptureDelay before reloading with keepCurrent. A
    // photo not yet in the album by then is logged as missing in tickCapturedPhoto.
    cam.dismiss(true);
    camera = nullptr;
    base::Log::line("系统的版本号码 : " + base::Settings::shared().systemVersion());
    base::RunLoop::main().after(kReloadAfterCaptureDelay,
                                base::weakly(self(), [](SharePicLibraryVC& s) { s.loadDataFromLocal(); }));
}

void SharePicLibraryVC::loadDataFromLocal() { loadLibrary(true); }

// The snapshot is used up once, so later reloads tick nothing. Lists are newest first, so the
// first unseen id in an album is its newest new photo. The break leaves only the inner loop, so
// with several saved albums the last one holding an unseen photo decides.
void SharePicLibraryVC::tickCapturedPhoto() {
    if (!beforeCapture_) return;
    const auto before = std::move(*beforeCapture_);
    beforeCapture_.reset();
    media::AssetPtr captured;
    for (const auto& group : listGroup) {
        if (!(group->type() & media::kAssetsGroupSavedPhotos)) continue;
        for (const auto& asset : allGroupPictures[group->persistentID()]) {  // newest first
            if (!before.count(asset->identifier())) {
                captured = asset;
                break;
            }
        }
    }
    if (!captured) {
        base::Log::line("the capture is not in the album");
        return;
    }
    // An already ticked photo is not added twice, and a full list gets the limit alert instead.
    if (Utility::checkContianObject(*choseArray, captured)) return;
    if (choseArray->size() >= kMaxPictures) {
        showLimitAlert();
        return;
    }
    auto item = std::make_shared<PictureItem>();
    item->imageAsset = captured;
    choseArray->push_back(item);
}

// ---- cancel and confirm

void SharePicLibraryVC::cancelClick() {
    // Root mode dismisses this screen; embedded mode hands control to blkCancel when one is set.
    if (bShowInRoot) {
        dismissViewControllerAnimated(true);
    } else if (blkCancel) {
        blkCancel();
    }
}

void SharePicLibraryVC::confirmClick() {
    // confirming_ blocks a second confirm until the current one finishes, in both modes.
    if (confirming_) return;
    if (!bShowInRoot) {
        publish::showProgress(*view());
        confirming_ = true;
        embeddedDelayPassed_ = false;
        embeddedReadsDone_ = false;
        // The newly ticked photos at full resolution, read on a worker (a 48-MP photo takes
        // seconds) and given to their items back on the main thread.
        std::vector<std::pair<std::shared_ptr<PictureItem>, media::AssetPtr>> reads;
        // Only items that have an asset but no picture yet are read. The pairs are copied into the
        // worker's lambda, which keeps both the items and the assets alive.
        for (const auto& item : *choseArray) {
            if (item && !item->image && item->imageAsset) reads.emplace_back(item, item->imageAsset);
        }
        auto weak = std::weak_ptr<SharePicLibraryVC>(self());
        base::DispatchQueue::global()->async([weak, reads] {
            std::vector<gfx::Image> pictures;
            for (const auto& read : reads) {
                const auto& rep = read.second->defaultRepresentation();
                const gfx::Image stored = rep.fullResolutionImage();
                // Rebuilds the picture with the representation's scale and orientation. A failed
                // read gives a null image.
                pictures.push_back(stored ? gfx::Image(stored.bitmap(), rep.scale(), rep.orientation()) : gfx::Image());
            }
            base::RunLoop::main().post([weak, reads, pictures] {
                for (size_t i = 0; i < reads.size(); ++i) {
                    // Items are updated even if the controller is gone, because they are shared. A
                    // null picture keeps the old image, while the two flags are reset for every
                    // read item.
                    if (pictures[i]) reads[i].first->image = pictures[i];
                    reads[i].first->bShowShake = false;
                    reads[i].first->bSelected = false;
                }
                if (auto s = weak.lock()) {
                    s->embeddedReadsDone_ = true;
                    s->finishEmbeddedConfirm();
                }
            });
        });
        // Both this timer and the reads must have finished; finishEmbeddedConfirm checks the pair,
        // whichever arrives last.
        base::RunLoop::main().after(kEmbeddedCompleteDelay, base::weakly(self(), [](SharePicLibraryVC& s) {
                                        s.embeddedDelayPassed_ = true;
                                        s.finishEmbeddedConfirm();
                                    }));
        return;
    }
    if (choseArray->empty()) return;
    confirming_ = true;
    publish::showProgress(*view());
    confirmItems_ = *choseArray;
    confirmResult_.clear();
    confirmFailures_ = 0;
    confirmTooLarge_ = 0;
    copyNext(0);
}

// The embedded picker completes 0.5 s after its confirm, and not before the pictures are read.
void SharePicLibraryVC::finishEmbeddedConfirm() {
    // Clearing confirming_ makes the later of the two callbacks the only one that completes.
    if (!embeddedDelayPassed_ || !embeddedReadsDone_ || !confirming_) return;
    confirming_ = false;
    publish::hideProgress(*view());
    if (blkComplete) blkComplete();
}

// Copies one item at a time, starting the next only from the main-thread callback. A fresh library
// object resolves each address.
void SharePicLibraryVC::copyNext(size_t index) {
    if (index >= confirmItems_.size()) {
        copiesDone();
        return;
    }
    const auto folder = base::Paths::caches() / kCopyFolder;
    base::FileManager::createDirectory(folder);
    const auto item = confirmItems_[index];
    const std::string url = item && item->imageAsset ? item->imageAsset->defaultRepresentation().url() : std::string();
    auto weak = std::weak_ptr<SharePicLibraryVC>(self());
    // Back on main with the copy's picture; the next copy starts only then, so two files of
    // one name never overwrite each other before they are read.
    auto done = [weak, index, item](PickerCopy copy) {
        base::RunLoop::main().post([weak, index, item, copy = std::move(copy)] {
            auto s = weak.lock();
            if (!s) return;
            if (copy.image) {
                item->image = copy.image;
                item->bShowShake = false;
                // bSelected is true only for the first successful copy. Example: for items A, B, C
                // with B failing, A is selected, C is not, and confirmFailures_ is 1.
                item->bSelected = s->confirmResult_.empty();
                // The result gets new items, so the list handed to the editor is separate from
                // choseArray's items.
                auto out = std::make_shared<PictureItem>();
                out->image = item->image;
                out->imageAsset = item->imageAsset;
                out->bShowShake = item->bShowShake;
                out->bSelected = item->bSelected;
                s->confirmResult_.push_back(out);
            } else {
                base::Log::line("confirm: photo " + std::to_string(index + 1) + " left out: " + copy.error);
                ++s->confirmFailures_;
                if (copy.tooLarge) ++s->confirmTooLarge_;
            }
            s->copyNext(index + 1);
        });
    };
    if (url.empty()) {
        // An item without an asset or address counts as a failure without any library call.
        done(PickerCopy{{}, "the photo has no address"});
        return;
    }
    auto library = std::make_shared<media::AssetsLibrary>();
    library->assetForURL(
        url, [done, folder, index](const media::AssetPtr& asset) { done(pickerCopyAsset(asset, folder, index == 0)); },
        [done](const media::Error&) { done(PickerCopy{{}, "the library could not be read"}); });
}

// Resets the confirm state and then reports. If every photo failed, one message covers all of
// them, and which one depends on whether every failure was oversized. Otherwise the too-large and
// unreadable counts are joined. Example: five chosen, two too large and one unreadable gives a
// result of two plus a two-part message.
void SharePicLibraryVC::copiesDone() {
    confirming_ = false;
    publish::hideProgress(*view());
    const size_t failures = confirmFailures_;
    const size_t tooLarge = confirmTooLarge_;
    confirmItems_.clear();
    // confirmResult_ is moved out and then cleared, so it is left empty for the next confirm.
    auto result = std::make_shared<PictureItemList>(std::move(confirmResult_));
    confirmResult_.clear();
    if (failures > 0) {
        // Photos too large for the editors are named apart from the ones that could not be read.
        std::string message;
        if (result->empty()) {
            message = tooLarge == failures ? "照片太大了，请换几张试试" : "照片读取失败，请换几张试试";
        } else {
            if (tooLarge > 0) message = base::stringf("有%lu张照片太大，没有加入", static_cast<unsigned long>(tooLarge));
            if (failures > tooLarge) {
                if (!message.empty()) message += "；";
                message += base::stringf("有%lu张照片读取失败，没有加入", static_cast<unsigned long>(failures - tooLarge));
            }
        }
        auto alert = std::make_shared<ui::AlertView>(std::string(), message, std::weak_ptr<ui::AlertViewDelegate>(), "我知道了");
        alert->show();
    }
    // The editor is pushed only with at least one picture, along with the topic and activity name.
    if (result->empty()) return;
    auto container = std::make_shared<IssuePictureViewController>();
    container->editPicVC->choseArray = result;
    container->editPicVC->huaTiData = huaTiData;
    container->editPicVC->ActivityName = ActivityName;
    container->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(container, true);
}
