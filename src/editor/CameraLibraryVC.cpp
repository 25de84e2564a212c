/*
 * Builds the photo-library page: a square crop view in a drawer on top, with a four-column grid of
 * the current album's photos below it. viewDidLoad lays out both parts and checks photo access.
 * loadGroups gathers the albums, then loadPictures reads every album, picks the one holding the
 * newest photo and shows its pictures, and setCropImage hands the selected photo to the crop
 * controller. The drawer's bottom edge and the grid's top move together, driven by the handle's
 * pan or by drags in the grid, and startTransitionWithVelocity settles them open or closed.
 * imageForAsset separately reads and downsizes one asset's full picture.
 */
#include "editor/CameraLibraryVC.h"

#include <algorithm>

#include "kit/TimedTextHUD.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"

// ---- LibraryThumbCell

LibraryThumbCell::LibraryThumbCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    thumbImage_ = std::make_shared<ui::ImageView>(contentView()->bounds());
    thumbImage_->setContentMode(ui::ContentMode::ScaleAspectFill);
    thumbImage_->setClipsToBounds(true);
    // The border colour is set once, and setCellSelected only toggles the border's width.
    thumbImage_->layer()->setBorderColor(gfx::Color::fromRGB255(247, 122, 107));
    thumbImage_->setBackgroundColor(gfx::Color::fromRGB255(58, 58, 58));  // until the thumbnail comes
    contentView()->addSubview(thumbImage_);
    // The gray layer sits over the thumbnail and darkens it by 40% black when selected; it is
    // clear otherwise.
    grayLayer_ = ui::Layer::create();
    grayLayer_->setFrame(contentView()->bounds());
    thumbImage_->layer()->addSublayer(grayLayer_);
}

void LibraryThumbCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    // The image and the overlay follow the cell's current bounds, since the cell may be resized
    // after construction.
    thumbImage_->setFrame(contentView()->bounds());
    grayLayer_->setFrame(thumbImage_->bounds());
}

void LibraryThumbCell::showAsset(const media::AssetPtr& asset) {
    slot_.show(thumbImage_, asset, media::AssetPictureKind::Thumbnail);
}

void LibraryThumbCell::setCellSelected(bool selected) {
    thumbImage_->layer()->setBorderWidth(selected ? 2 : 0);
    grayLayer_->setBackgroundColor(selected ? gfx::Color(0, 0, 0, 0.4f) : gfx::Color::clear());
}

// ---- TouchMoveView

TouchMoveView::TouchMoveView(const gfx::Rect& frame) : ui::View(frame) {
    // Only the bottom kStripHeight points of the view react to touches.
    touchEnableRect_ = {0, frame.height() - kStripHeight, frame.width(), kStripHeight};
}

void TouchMoveView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
    // Uses every touch of the event when it has any, otherwise the given set. The last touch
    // examined decides isTouchEnable_ for the whole gesture.
    for (const auto& touch : event.allTouches.empty() ? touches : event.allTouches) {
        const gfx::Point p = touch->locationInView(this);
        isTouchEnable_ = touchEnableRect_.contains(p);
        if (isTouchEnable_) {
            // The superview gets a begin call with no touches and an empty event, so it can react
            // before the drag starts.
            if (auto parent = superview()) parent->touchesBegan({}, ui::Event{});
            // Positions are taken with no view given, so deltas stay correct while this view
            // itself moves.
            prevY_ = touch->locationInView(nullptr).y;
        }
    }
}

void TouchMoveView::touchesMoved(const ui::TouchSet& touches, const ui::Event&) {
    if (!isTouchEnable_) return;
    for (const auto& touch : touches) {
        const double y = touch->locationInView(nullptr).y;
        // Each move reports only the change since the previous position. For example, 200 then 212
        // sends +12.
        if (auto d = delegate_.lock()) d->TouchMoveDeltaY(*this, y - prevY_);
        prevY_ = y;
    }
}

void TouchMoveView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
    if (!isTouchEnable_) return;
    // The end is reported once, after the stored position is updated.
    for (const auto& touch : touches) prevY_ = touch->locationInView(nullptr).y;
    if (auto d = delegate_.lock()) d->TouchMoveEnd();
}

// ---- TouchImageView

void TouchImageView::touchesBegan(const ui::TouchSet&, const ui::Event&) {
    if (auto d = delegate_.lock()) d->viewTouchBegin();
}

void TouchImageView::touchesEnded(const ui::TouchSet&, const ui::Event&) {
    if (auto d = delegate_.lock()) d->viewTouchEnd();
}

// ---- imageForAsset

gfx::Image imageForAsset(const media::AssetPtr& asset, int maxPixelSize) {
    // Returns an empty image for a null asset or a non-positive size limit.
    if (!asset || maxPixelSize <= 0) return {};
    const media::AssetRepresentation& rep = asset->defaultRepresentation();
    std::vector<std::uint8_t> bytes;
    const std::int64_t size = rep.size();
    // Reads the representation in pieces of at most kMaxRangeBytes. Any empty piece stops the read
    // and returns an empty image, so a partly read file is never decoded. A zero size reads
    // nothing.
    for (std::int64_t offset = 0; offset < size;) {
        media::Error error;
        auto part = rep.getBytes(offset, media::kMaxRangeBytes, &error);
        if (part.empty()) {
            base::Log::linef("thumbnailForAsset:maxPixelSize: got an error reading an asset: %s", error.description.c_str());
            return {};
        }
        offset += static_cast<std::int64_t>(part.size());
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    // The orientation is baked into the pixels first, so the width and height below are the
    // upright ones.
    const gfx::Image picture = gfx::Image::fromData(bytes, 1.0, gfx::PictureUse::LibraryPhoto).fixOrientation();
    if (!picture) return {};
    const double longer = std::max(picture.pixelWidth(), picture.pixelHeight());
    if (longer <= maxPixelSize) return picture.withScale(1.0, gfx::ImageOrientation::Up);
    // Scales so the longer side equals maxPixelSize. A 4000×3000 picture with limit 1000 gives f =
    // 0.25 and 1000×750; each side is at least 1, so 10000×1 gives 1000×1.
    const double f = maxPixelSize / longer;
    return picture.withScale(1.0, gfx::ImageOrientation::Up)
        .scaledToSize({std::max(1.0, std::round(picture.pixelWidth() * f)), std::max(1.0, std::round(picture.pixelHeight() * f))});
}

// ---- CameraLibraryVC

std::shared_ptr<CameraLibraryVC> CameraLibraryVC::initWithFrame(const gfx::Rect& frame) {
    auto page = std::make_shared<CameraLibraryVC>();
    page->viewFrame_ = frame;
    return page;
}

CameraLibraryVC::~CameraLibraryVC() = default;

std::shared_ptr<CameraLibraryVC> CameraLibraryVC::self() {
    // Needs the page to be owned by a shared_ptr already, as initWithFrame does.
    return std::static_pointer_cast<CameraLibraryVC>(shared_from_this());
}

void CameraLibraryVC::viewDidLoad() {
    const double W = ui::Device::screenSize().width;
    auto me = self();
    // Held weakly, so a change notice arriving after the page is gone does nothing.
    libraryObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        std::string(media::kAssetsLibraryChangedNotification),
        base::weakly(me, [](CameraLibraryVC& page, const base::Notification& n) { page.assetsLibraryDidChange(n); }));
    alAssetsLibrary_ = std::make_shared<media::AssetsLibrary>();
    listGroup_.clear();

    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setMinimumInteritemSpacing(0.5);
    layout->setMinimumLineSpacing(1);
    // The grid starts right below the square crop area at y = W and fills the rest of the page's
    // height.
    libraryCollectionView_ = std::make_shared<ui::CollectionView>(gfx::Rect(0, W, W, viewFrame_.height() - W), layout);
    libraryCollectionView_->setBackgroundColor(gfx::Color::clear());
    // The page is both data source and delegate, held weakly by the grid.
    libraryCollectionView_->setDataSource(
        std::weak_ptr<ui::CollectionViewDataSource>(std::static_pointer_cast<ui::CollectionViewDataSource>(me)));
    libraryCollectionView_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(me)));
    view()->addSubview(libraryCollectionView_);

    // The drawer's bottom edge moves between sliderMaxVertical_ (resting, the full crop square
    // plus shadow showing) and 15% of that height (open, the grid nearly full-page).
    sliderMaxVertical_ = W + kDrawerShadow;
    sliderMinVertical_ = (W + kDrawerShadow) * 0.15f;

    cropContainerView_ = std::make_shared<TouchMoveView>(gfx::Rect(0, 0, W, W + kDrawerShadow));
    cropContainerView_->setBackgroundColor(gfx::Color::clear());
    cropContainerView_->setUserInteractionEnabled(true);
    cropContainerView_->setClipsToBounds(true);

    cropPictureVC_ = QVTImageCropViewController::initWithFrame({0, 0, W, W});
    cropPictureVC_->setDelegate(std::weak_ptr<QVTImageCropViewControllerDelegate>(
        std::static_pointer_cast<QVTImageCropViewControllerDelegate>(me)));
    // Child containment order: add the child, insert its view, then tell it it has moved into this
    // parent.
    addChildViewController(cropPictureVC_);
    cropContainerView_->addSubview(cropPictureVC_->view());
    cropPictureVC_->didMoveToParentViewController(this);

    // The handle starts 30 points above the crop square's bottom and its shadow strip starts at y
    // 30 inside it, so the shadow begins exactly at W.
    handleView_ = std::make_shared<ui::View>(gfx::Rect(0, W - 30, W, 48));
    handleView_->setUserInteractionEnabled(true);
    auto shadow = std::make_shared<ui::ImageView>(gfx::Rect(0, 30, W, kDrawerShadow));
    shadow->setImage(gfx::Image::named("gradual_shadow_bg.png"));
    handleView_->addSubview(shadow);
    cropContainerView_->addSubview(handleView_);
    handlePan_ = std::make_shared<ui::PanGestureRecognizer>(
        base::weakly(me, [](CameraLibraryVC& page, ui::GestureRecognizer& g) {
            page.handlePan(static_cast<ui::PanGestureRecognizer&>(g));
        }));
    handleView_->addGestureRecognizer(handlePan_);
    view()->addSubview(cropContainerView_);

    view()->setBackgroundColor(gfx::Color::fromRGB255(32, 32, 32));
    view()->setFrame(viewFrame_);
    // Registered before checkAuthorization can start loading, so every reload can dequeue
    // LibraryThumbCell.
    libraryCollectionView_->registerClass<LibraryThumbCell>(LibraryThumbCell::kReuseIdentifier);

    checkAuthorization();
}

void CameraLibraryVC::checkAuthorization() {
    const media::AuthorizationStatus status = media::AssetsLibrary::authorizationStatus();
    // With access restricted or denied, only the alert is shown and nothing loads. Any other
    // status goes on to load the albums.
    if (status == media::AuthorizationStatus::Restricted || status == media::AuthorizationStatus::Denied) {
        const std::string message = "请在设备的\"设置-隐私-照片\"选项中，允许" + ui::Device::bundleDisplayName() + "访问你的手机相册";
        auto alert = std::make_shared<ui::AlertView>("无法访问照片", message, std::weak_ptr<ui::AlertViewDelegate>(), "好的");
        alert->show();
        return;
    }
    loadGroups();
}

void CameraLibraryVC::loadGroups() {
    auto me = self();
    alAssetsLibrary_->enumerateGroupsWithTypes(
        media::kAssetsGroupAll,
        base::weakly(me,
                     [](CameraLibraryVC& page, const media::AssetsGroupPtr& group, bool*) {
                         // A null group marks the end of enumeration, and only then are the
                         // pictures read.
                         if (!group) {
                             page.loadPictures();
                             return;
                         }
                         group->setAssetsFilter(media::AssetsFilter::AllPhotos);
                         // Albums are kept in enumeration order and each is narrowed to photos
                         // first.
                         page.listGroup_.push_back(group);
                     }),
        [](const media::Error&) {});
}

void CameraLibraryVC::loadPictures() {
    allGroupPictures_.clear();
    // With no albums the grid is not reloaded and the current assets stay as they were.
    if (listGroup_.empty()) return;
    std::optional<double> latest;
    for (const media::AssetsGroupPtr& group : listGroup_) {
        std::vector<media::AssetPtr> pictures;
        // Each album is read newest first. The page's current album becomes the one holding the
        // single newest photo across all albums.
        group->enumerateAssetsWithOptions(media::EnumerationOptions::Reverse,
                                          [&](const media::AssetPtr& asset, std::size_t, bool*) {
                                              if (!asset) return;
                                              pictures.push_back(asset);
                                              // Equal dates keep the earlier album.
                                              if (!latest || asset->date() > *latest) {
                                                  latest = asset->date();
                                                  currentLibraryGroup_ = group;
                                              }
                                          });
        // Keyed by persistent ID. Two albums with the same ID would leave only the later one's
        // pictures.
        allGroupPictures_[group->persistentID()] = std::move(pictures);
    }
    currentLibraryAssets_.clear();
    // currentLibraryGroup_ is only replaced when some album had a photo; otherwise the earlier
    // value stays.
    if (currentLibraryGroup_) {
        currentLibraryAssets_ = allGroupPictures_[currentLibraryGroup_->persistentID()];
        if (auto d = delegate_.lock()) d->cameraLibrarySelectGroup(currentLibraryGroup_);
    }
    libraryCollectionView_->reloadData();
    // Re-selects the stored index in the new list; an out-of-range index leaves no photo counted.
    setCropImage(selectedPictureIndex_);
}

void CameraLibraryVC::setCropImage(long index) {
    if (currentLibraryAssets_.empty()) {
        // With an empty album the selection becomes -1 and the crop view is cleared.
        selectedPictureIndex_ = -1;
        cropPictureVC_->setPrepareToCropAsset(nullptr);
        currentHasPhotoFlag_ = false;
        return;
    }
    if (index >= 0 && index < static_cast<long>(currentLibraryAssets_.size())) {
        // Counted as a photo while it decodes; a photo that gives no picture is none after all.
        currentHasPhotoFlag_ = cropPictureVC_->setPrepareToCropAsset(
            currentLibraryAssets_[index],
            base::weakly(self(), [](CameraLibraryVC& page, bool hasPicture) { page.currentHasPhotoFlag_ = hasPicture; }));
        return;
    }
    // An index outside the list keeps whatever the crop view had but counts as no photo.
    currentHasPhotoFlag_ = false;
}

void CameraLibraryVC::reloadCollectionDataFromOtherVC(const std::string& persistentID) {
    for (const auto& group : listGroup_) {
        // An ID matching no album keeps the previous album as current, while its assets may still
        // be replaced below.
        if (group && group->persistentID() == persistentID) {
            currentLibraryGroup_ = group;
            break;
        }
    }
    const auto found = allGroupPictures_.find(persistentID);
    // An unknown ID gives an empty grid. Then setCropImage(0) resets the selection to -1.
    currentLibraryAssets_ = found != allGroupPictures_.end() ? found->second : std::vector<media::AssetPtr>{};
    selectedPictureIndex_ = 0;
    libraryCollectionView_->reloadData();
    setCropImage(0);
}

// ---- grid

long CameraLibraryVC::numberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(currentLibraryAssets_.size());
}

gfx::Size CameraLibraryVC::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&, const ui::IndexPath&) {
    // Four columns with three gaps: at screen width 375 each side is 93, and 4×93 plus three 0.5
    // interitem gaps is 373.5, which fits the row.
    const double side = (ui::Device::screenSize().width - 3) / 4;
    return {side, side};
}

std::shared_ptr<ui::CollectionViewCell> CameraLibraryVC::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<LibraryThumbCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(LibraryThumbCell::kReuseIdentifier, indexPath));
    // A dequeue that is not a LibraryThumbCell is returned as null.
    if (!cell) return cell;
    const long item = indexPath.item();
    cell->showAsset(item >= 0 && item < static_cast<long>(currentLibraryAssets_.size()) ? currentLibraryAssets_[item]
                                                                                       : nullptr);
    // The highlight is decided from selectedPictureIndex_ each time, so reused cells never keep an
    // old highlight.
    cell->setCellSelected(item == selectedPictureIndex_);
    return cell;
}

void CameraLibraryVC::didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    const long item = indexPath.item();
    base::Log::linef("selected = %ld", item);
    // Tapping the selected photo again changes nothing.
    if (item == selectedPictureIndex_) return;
    const long previous = selectedPictureIndex_;
    selectedPictureIndex_ = item;
    std::vector<ui::IndexPath> redraw{indexPath};
    // Only the new cell and, if still in range, the previous one are redrawn.
    if (previous >= 0 && previous < static_cast<long>(currentLibraryAssets_.size())) {
        redraw.push_back(ui::IndexPath::forItem(previous, 0));
    }
    collectionView.reloadItemsAtIndexPaths(redraw);
    // The drawer slides back down so the chosen photo shows in the crop area.
    firedListClose();
    setCropImage(item);
}

// ---- drawer

void CameraLibraryVC::setGridTop(double top) {
    const gfx::Rect f = libraryCollectionView_->frame();
    // The grid's bottom edge stays put; only its top and height change.
    const double bottom = f.maxY();
    libraryCollectionView_->setFrame({f.x(), top, f.width(), bottom - top});
}

void CameraLibraryVC::handlePan(ui::PanGestureRecognizer& pan) {
    const ui::GestureState state = pan.state();
    if (state == ui::GestureState::Began || state == ui::GestureState::Changed) {
        // Clamps the drawer's centre between sliderMinVertical_ - h/2 (bottom edge at the open
        // limit) and h/2 (resting, top at 0).
        const double h = cropContainerView_->frame().height();
        const double ty = pan.translationInView(view().get()).y;
        double centre = std::max(cropContainerView_->center().y + ty, sliderMinVertical_ - h / 2);
        // The translation is zeroed only when the new centre is above rest, so each later callback
        // adds just the new movement. At or below rest the centre is pinned to h/2.
        if (centre < h / 2) pan.setTranslation({0, 0}, view().get());
        centre = std::min(centre, h / 2);
        cropContainerView_->setCenter({cropContainerView_->center().x, centre});
        // The grid's top is tucked kDrawerShadow under the drawer's bottom edge, behind the
        // shadow.
        setGridTop(cropContainerView_->frame().maxY() - kDrawerShadow);
    } else if (state == ui::GestureState::Cancelled || state == ui::GestureState::Failed) {
        // A cancelled or failed pan settles as a release with no speed.
        startTransitionWithVelocity({0, 0});
    } else if (state == ui::GestureState::Ended) {
        startTransitionWithVelocity(pan.velocityInView(view().get()));
    }
}

void CameraLibraryVC::startTransitionWithVelocity(gfx::Point velocity) {
    const double v = velocity.y;
    base::Log::linef("startTransitionWithithVelocity, v = %f", v);
    const double g = libraryCollectionView_->frame().y();
    // g is the grid's top. At or below the resting line it closes. A downward flick over 100
    // closes, and any upward speed opens. A slow release closes if the top is more than 20% of the
    // way down; for example 0.3 × sliderMaxVertical_ closes and 0.1 × opens.
    if (g >= sliderMaxVertical_) {
        firedListClose();
    } else if (v > 100) {
        firedListClose();
    } else if (v < 0) {
        firedListOpen();
    } else if (g > 0.2f * sliderMaxVertical_) {
        firedListClose();
    } else {
        firedListOpen();
    }
}

void CameraLibraryVC::firedListOpen() {
    base::Log::line("firedListOpen");
    // Skips the animation when the grid's top is already at the open limit.
    if (libraryCollectionView_->frame().y() == sliderMinVertical_) return;
    const double h = cropContainerView_->frame().height();
    auto drawer = cropContainerView_;
    auto me = self();
    // The drawer's bottom goes to sliderMinVertical_ and the grid's top follows inside the same
    // animation.
    ui::View::animate(kSettleDuration, 0, 0, [me, drawer, h] {
        drawer->setCenter({drawer->center().x, me->sliderMinVertical_ - h / 2});
        me->setGridTop(drawer->frame().maxY() - kDrawerShadow);
    });
}

void CameraLibraryVC::firedListClose() {
    base::Log::line("firedListClose");
    const double h = cropContainerView_->frame().height();
    // delta is how far the drawer's bottom must still move down, zero if it is already resting.
    const double delta = sliderMaxVertical_ - cropContainerView_->frame().maxY();
    auto drawer = cropContainerView_;
    auto grid = libraryCollectionView_;
    ui::View::animate(
        kSettleDuration, 0, 0,
        [this, drawer, grid, h, delta] {
            drawer->setCenter({drawer->center().x, sliderMaxVertical_ - h / 2});
            gfx::Rect f = grid->frame();
            // During the slide the grid moves down by delta at its full height.
            f.origin.y += delta;
            grid->setFrame(f);
        },
        [grid, delta](bool) {
            gfx::Rect f = grid->frame();
            // Only once the slide ends does the grid lose delta from its height, so its bottom
            // edge ends where it started.
            f.size.height -= delta;
            grid->setFrame(f);
        });
}

void CameraLibraryVC::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    // Only the grid's own scrolling is tracked.
    if (&scrollView != libraryCollectionView_.get()) return;
    prevLocationY_ = 0;
    dragDown_ = false;
}

void CameraLibraryVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Acts only while the finger drags the grid, not during deceleration.
    if (&scrollView != libraryCollectionView_.get() || !scrollView.isDragging() || scrollView.isDecelerating()) return;
    const double y = scrollView.panGestureRecognizer()->locationInView(view().get()).y;
    const double top = libraryCollectionView_->frame().y();
    const double h = cropContainerView_->frame().height();
    // With the finger above the grid's top, the drawer and the grid's top follow it, clamped
    // between the open and resting limits.
    if (y < top) {
        base::Log::line("scrool up");
        if (!contentOffset_) contentOffset_ = scrollView.contentOffset();
        const double n = std::clamp(y, sliderMinVertical_, sliderMaxVertical_);
        setGridTop(n);
        cropContainerView_->setCenter({cropContainerView_->center().x, n + kDrawerShadow - h / 2});
        base::Log::linef("contenet offset {%g, %g} %f", contentOffset_->x, contentOffset_->y, sliderMaxVertical_);
        // The content offset stays pinned to the one at the start of the pull, so the grid does
        // not scroll while the drawer moves.
        scrollView.setContentOffset({0, contentOffset_->y});
    } else if (y > top && cropContainerView_->frame().y() < 0 && scrollView.contentOffset().y <= 0) {
        base::Log::line("scrool down");
        base::Log::linef("ΩΩΩΩΩΩ location y = %f, prev Y = %f", y, prevLocationY_);
        if (!contentOffset_) contentOffset_ = scrollView.contentOffset();
        // The first such call only records a position, so the first delta is not measured from
        // zero.
        if (prevLocationY_ == 0) {
            prevLocationY_ = y;
            return;
        }
        dragDown_ = true;
        base::Log::linef("diff location y = %f, prev Y = %f", y, prevLocationY_);
        const double d = y - prevLocationY_;
        prevLocationY_ = y;
        // The pull is not clamped: the drawer follows the finger.
        cropContainerView_->setCenter({cropContainerView_->center().x, cropContainerView_->center().y + d});
        const gfx::Rect f = libraryCollectionView_->frame();
        // The grid's top follows the drawer and its height shrinks by the same d, so a pull of 12
        // moves both down 12 and keeps the bottom edge fixed.
        libraryCollectionView_->setFrame({f.x(), cropContainerView_->frame().maxY() - kDrawerShadow, f.width(), f.height() - d});
    }
}

void CameraLibraryVC::scrollViewWillEndDragging(ui::ScrollView& scrollView, gfx::Point, gfx::Point& target) {
    if (&scrollView != libraryCollectionView_.get()) return;
    // If the drawer was moved in this drag, the fling target becomes the current offset so the
    // grid does not scroll on. The drawer then settles with a fixed speed: 110 closes and -110
    // opens.
    if (contentOffset_) {
        target = scrollView.contentOffset();
        startTransitionWithVelocity({0, dragDown_ ? 110.0 : -110.0});
    }
    // State is cleared on every drag end, whether or not the drawer moved.
    contentOffset_.reset();
    prevLocationY_ = 0;
    dragDown_ = false;
}

void CameraLibraryVC::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    if (&scrollView != libraryCollectionView_.get()) return;
    base::Log::line("scrollViewDidEndDecelerating");
}

// ---- crop

void CameraLibraryVC::cropPictureEvent() {
    // Crops only while a photo is counted. Otherwise a timed message is shown for kNoPhotoSeconds.
    if (currentHasPhotoFlag_) {
        cropPictureVC_->cropImage();
        return;
    }
    TimedTextHUD::show(view().get(), cropPictureVC_->missingPhotoText(), kNoPhotoSeconds, 14);
}

void CameraLibraryVC::imageCropViewControllerDidCropImageUsingCropRectRotationAngle(QVTImageCropViewController&,
                                                                                    const gfx::Image& image,
                                                                                    const gfx::Rect&, double) {
    // A photo whose bitmap could not be read gives no picture: nothing for the editor.
    if (!image) {
        TimedTextHUD::show(view().get(), cropPictureVC_->missingPhotoText(), kNoPhotoSeconds, 14);
        return;
    }
    // With no delegate the cropped image is dropped.
    auto d = delegate_.lock();
    if (!d) return;
    d->cameracompleteCropPhoto(image);
    // The album is reported again after the crop, so the host can show it.
    if (currentLibraryGroup_) d->cameraLibrarySelectGroup(currentLibraryGroup_);
}

void CameraLibraryVC::assetsLibraryDidChange(const base::Notification& notification) {
    base::Log::linef("notification = %s", notification.name.c_str());
    const nlohmann::json& info = notification.userInfo();
    // Only a non-empty object is examined. Each of the four keys is logged, with "(null)" for an
    // absent key; the albums and grid are not reloaded here.
    if (!info.is_object() || info.empty()) return;
    auto entry = [&info](const char* key) {
        const auto it = info.find(key);
        return it != info.end() ? base::jsonExcerpt(*it) : std::string("(null)");
    };
    base::Log::linef("updated assets:%s", entry("updatedAssets").c_str());
    base::Log::linef("updated asset group:%s", entry("updatedAssetGroups").c_str());
    base::Log::linef("deleted asset group:%s", entry("deletedAssetGroups").c_str());
    base::Log::linef("inserted asset group:%s", entry("insertedAssetGroups").c_str());
}
