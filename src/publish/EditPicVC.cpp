/*
 * Runs the multi-picture edit screen. A large view shows the selected PictureItem of choseArray,
 * and a horizontal strip of SelectImageCell lists the pictures plus an add cell. A top bar opens
 * stickers, filters and a sliding text-dialog panel. Each item gets an
 * EditPictureSubViewController, made on demand by subEditor and cached in its subVC, which holds
 * its canvas. The strip reads the items' bSelected and bShowShake flags, which the cells and
 * Utility helpers change, so most changes end in reloadStrip. confirmAction merges each picture
 * with its layers, one per main turn, and pushes a ShareUploadVC with the results.
 */
#include "publish/EditPicVC.h"

#include <cmath>

#include "canvas/VidOraEditView.h"
#include "kit/Utility.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Jpeg.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Device.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "publish/PublishKit.h"
#include "publish/ShareUploadVC.h"

namespace {

// Border colour of the selected thumbnail and title colour of the confirm button.
const gfx::Color kEditPicAccent = gfx::Color::fromRGB255(247, 114, 110);

const std::vector<std::string>& editPicFilters() {
    // Filter names handed to the photo editor for every edit, built once on first use.
    static const std::vector<std::string> filters = {
        "Relaxed", "Rough",   "SkinPink",     "SkinRuddy",        "Nostalgic", "Forest",       "Thick",       "Leica",
        "Psychedelic", "WarmSunshine", "NaturalWhitening", "Hollywood", "RomanHoliday", "Tivoli", "AmericaPast", "Nan"};
    return filters;
}

}  // namespace

// ---- SelectImageCell

SelectImageCell::SelectImageCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    setBackgroundColor(gfx::Color::clear());
    picImageView = std::make_shared<ui::ImageView>(gfx::Rect());
    picImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    picImageView->setClipsToBounds(true);
    picImageView->setBackgroundColor(gfx::Color::clear());
    picImageView->layer()->setBorderColor(kEditPicAccent);
    contentView()->addSubview(picImageView);
    viewCover = std::make_shared<ui::View>(gfx::Rect());
    viewCover->setBackgroundColor(gfx::Color::clear());
    contentView()->addSubview(viewCover);
    imageDelete = std::make_shared<ui::ImageView>(gfx::Rect());
    imageDelete->setImage(gfx::Image::named("close_picBtn.png"));
    imageDelete->setHidden(true);
    viewCover->addSubview(imageDelete);
    auto press = std::make_shared<ui::LongPressGestureRecognizer>([this](ui::GestureRecognizer& r) { longPressToDo(r); });
    // Half a second of pressing starts it. The cover takes touches only while the cell has an
    // item, which setItem decides.
    press->minimumPressDuration = 0.5;
    viewCover->addGestureRecognizer(press);
}

void SelectImageCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const double h = bounds().height();
    // A square thumbnail inset by 6 points and sized from the cell height; a 60-point cell gives
    // 48 by 48 at (6, 6).
    const gfx::Rect thumb(6, 6, h - 12, h - 12);
    picImageView->setFrame(thumb);
    viewCover->setFrame(thumb);
    const double w = thumb.width();
    // The delete badge is half the thumbnail wide and starts at three quarters of it, so it
    // overhangs the lower right corner: 24 by 24 at (36, 36) for a 48-point thumbnail.
    imageDelete->setFrame(gfx::Rect(0.75 * w, 0.75 * w, 0.5 * w, 0.5 * w));
}

void SelectImageCell::setItem(const std::shared_ptr<PictureItem>& newItem) {
    item = newItem;
    // The add cell passes null, which turns the cover's interaction off, so long presses do
    // nothing there.
    viewCover->setUserInteractionEnabled(static_cast<bool>(item));
    if (item && item->bShowShake) {
        startAnimation();
    } else {
        stopAnimation();
    }
}

void SelectImageCell::longPressToDo(ui::GestureRecognizer& recognizer) {
    // Acts once per press, when it begins. The flag lives on the item, so a reused cell shows it
    // again through setItem.
    if (recognizer.state() != ui::GestureState::Began || !item) return;
    item->bShowShake = !item->bShowShake;
    if (item->bShowShake) {
        startAnimation();
    } else {
        stopAnimation();
    }
}

void SelectImageCell::startAnimation() {
    auto wiggle = std::make_shared<ui::LayerAnimation>();
    wiggle->kind = ui::LayerAnimation::Kind::Keyframe;
    wiggle->keyPath = "transform.rotation";
    wiggle->values = {-0.1, 0.1, -0.1};
    wiggle->duration = 0.15;
    // Rotates between -0.1 and 0.1 radians every 0.15 s, repeated a billion times, so in practice
    // it runs until stopAnimation removes it.
    wiggle->repeatCount = 1000000000;
    picImageView->layer()->addAnimation(wiggle, "shake");
    imageDelete->setHidden(false);
}

void SelectImageCell::stopAnimation() {
    // This removes every animation on the thumbnail layer, not only the shake.
    picImageView->layer()->removeAllAnimations();
    imageDelete->setHidden(true);
}

// The badge's visibility doubles as the wiggle state.
bool SelectImageCell::wiggling() const { return !imageDelete->isHidden(); }

PicMoreCollectionViewCell::PicMoreCollectionViewCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    // A quarter of the screen width less 85: 72.5 points for a 375-point screen.
    const double side = (ui::Device::screenSize().width - 85) / 4;
    picImageView = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, side, side));
    picImageView->setBackgroundColor(gfx::Color::clear());
    contentView()->addSubview(picImageView);
}

// ---- EditPicVC

EditPicVC::EditPicVC() = default;
EditPicVC::~EditPicVC() = default;

std::shared_ptr<EditPicVC> EditPicVC::self() { return std::static_pointer_cast<EditPicVC>(shared_from_this()); }

gfx::Rect EditPicVC::dialogPanelFrame(bool shown) const {
    const gfx::Size screen = ui::Device::screenSize();
    // Hidden: its bottom 60 below the screen's, behind the bottom bar; shown: just above it.
    const double bottom = shown ? screen.height - kBottomBarHeight : screen.height + kBottomBarHeight;
    // The panel is kPanelHeight tall, and its bottom edge sits on the line computed above.
    return gfx::Rect(0, bottom - kPanelHeight, screen.width, kPanelHeight);
}

std::shared_ptr<EditPictureSubViewController> EditPicVC::subEditor(const std::shared_ptr<PictureItem>& item) {
    if (!item) return nullptr;
    // The editor is cached on the item, so it moves with the picture when other items are removed;
    // a subVC of another type is replaced by a new editor.
    auto sub = std::dynamic_pointer_cast<EditPictureSubViewController>(item->subVC);
    if (!sub) {
        sub = EditPictureSubViewController::creatEditPictureSubViewController();
        // parentVC lets the editor call back into this screen.
        sub->parentVC = std::static_pointer_cast<EditPicPresenter>(self());
        item->subVC = sub;
    }
    return sub;
}

void EditPicVC::viewDidLoad() {
    // An empty list is made when none was handed in, so the strip code always has a list to read.
    if (!choseArray) choseArray = std::make_shared<PictureItemList>();
    auto me = self();
    auto root = view();
    const gfx::Size screen = ui::Device::screenSize();
    const double W = screen.width, H = screen.height;
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(true);
        nav->navigationBar()->setHidden(true);
        nav->navigationBar()->setTranslucent(true);
    }
    root->setBackgroundColor(gfx::Color::fromRGB255(241, 241, 241));
    // The dialog panel starts hidden.
    bDialogStatus = false;

    selectImageVIew = std::make_shared<ui::ImageView>(gfx::Rect(0, kTopBarHeight, W, H - kTopBarHeight - kBottomBarHeight));
    selectImageVIew->setContentMode(ui::ContentMode::ScaleAspectFit);
    selectImageVIew->setBackgroundColor(gfx::Color::white());
    root->addSubview(selectImageVIew);

    viewTop = std::make_shared<ui::View>(gfx::Rect(0, 0, W, kTopBarHeight));
    viewTop->setBackgroundColor(gfx::Color::white());
    root->addSubview(viewTop);
    backLastBtn = std::make_shared<ui::Button>(gfx::Rect(0, 0, 60, kTopBarHeight));
    backLastBtn->setImage(gfx::Image::named("back_topic"), ui::ControlStateNormal);
    backLastBtn->addTarget(ui::ControlEventTouchUpInside,
                           base::weakly(me, [](EditPicVC& s, ui::Control&) { s.backLastAction(); }), "backLastAction:");
    viewTop->addSubview(backLastBtn);
    // Makes a 45-point top-bar button bound to a member action; the three tools sit around the
    // centre at W/2 - 75, W/2 - 22.5 and W/2 + 30.
    auto tool = [&](double x, const char* picture, void (EditPicVC::*action)(), const char* name) {
        auto b = std::make_shared<ui::Button>(gfx::Rect(x, 0, 45, kTopBarHeight));
        b->setImage(gfx::Image::named(picture), ui::ControlStateNormal);
        b->addTarget(ui::ControlEventTouchUpInside, base::weakly(me, [action](EditPicVC& s, ui::Control&) { (s.*action)(); }),
                     name);
        viewTop->addSubview(b);
        return b;
    };
    filterBtn = tool(W / 2 - 75, "add_filter_nor.png", &EditPicVC::filterAction, "filterAction:");
    vidoraBtn = tool(W / 2 - 22.5, "add_emotion_nor.png", &EditPicVC::vidoraAction, "vidoraAction:");
    dialogBtn = tool(W / 2 + 30, "add_text_nor.png", &EditPicVC::dialogAction, "dialogAction:");
    confirmBtn = std::make_shared<ui::Button>(gfx::Rect(W - 60, 0, 60, kTopBarHeight));
    confirmBtn->setTitle("确定", ui::ControlStateNormal);
    confirmBtn->setTitleColor(kEditPicAccent, ui::ControlStateNormal);
    confirmBtn->titleLabel()->setFont(gfx::Font::system(15));
    confirmBtn->addTarget(ui::ControlEventTouchUpInside,
                          base::weakly(me, [](EditPicVC& s, ui::Control&) { s.confirmAction(); }), "confirmAction:");
    viewTop->addSubview(confirmBtn);

    viewBottom = std::make_shared<ui::View>(gfx::Rect(0, H - kBottomBarHeight, W, kBottomBarHeight));
    viewBottom->setBackgroundColor(gfx::Color::white());
    root->addSubview(viewBottom);
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(0);
    layout->setItemSize({kBottomBarHeight, kBottomBarHeight});
    libraryCollectionView = std::make_shared<ui::CollectionView>(gfx::Rect(0, 0, W, kBottomBarHeight), layout);
    libraryCollectionView->setBackgroundColor(gfx::Color::clear());
    libraryCollectionView->setShowsHorizontalScrollIndicator(false);
    libraryCollectionView->registerClass<SelectImageCell>(SelectImageCell::kReuseId);
    libraryCollectionView->setDataSource(me);
    libraryCollectionView->setDelegate(me);
    viewBottom->addSubview(libraryCollectionView);

    textDialogVC = EditDialogViewController::initWithFrame(gfx::Rect(0, 0, W, kPanelHeight));
    textDialogVC->setDelegate(std::static_pointer_cast<EditDialogViewControllerDelegate>(me));
    addChildViewController(textDialogVC);
    // The panel goes below the bottom bar, so while hidden it sits behind it and slides out from
    // there.
    root->insertSubviewBelow(textDialogVC->view(), viewBottom.get());
    textDialogVC->view()->setFrame(dialogPanelFrame(false));
    textDialogVC->didMoveToParentViewController(this);

    labShowAlart = std::make_shared<ui::Label>(gfx::Rect(0, kTopBarHeight, W, 20));
    labShowAlart->setText(kCropWarning);
    labShowAlart->setTextColor(gfx::Color::white());
    labShowAlart->setFont(gfx::Font::system(10));
    labShowAlart->setBackgroundColor(gfx::Color::black());
    labShowAlart->setTextAlignment(gfx::TextAlignment::Center);
    labShowAlart->setAlpha(0.5);
    labShowAlart->setHidden(true);
    root->addSubview(labShowAlart);

    // Each item in the list at load gets its editor before the strip is first built.
    for (const auto& item : *choseArray) subEditor(item);
}

void EditPicVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    reloadStrip();
    // On each appearance, the selected picture's canvas is fitted to its image size again.
    if (auto item = Utility::getSelectedItem(*choseArray)) placeCanvas(item);
}

void EditPicVC::reloadStrip() {
    libraryCollectionView->reloadData();
    // The strip builds its visible cells now, so the large view follows the list at once.
    libraryCollectionView->layoutIfNeeded();
    // Clears the large view when the last picture is gone, since no selected cell is left to set
    // it.
    if (choseArray->empty()) selectImageVIew->setImage({});
}

void EditPicVC::placeCanvas(const std::shared_ptr<PictureItem>& item) {
    auto sub = subEditor(item);
    // Nothing happens for a null item or one without an image.
    if (!sub || !item->image) return;
    sub->setBackView(Utility::getRectView(item->image.size()));
}

void EditPicVC::showSubEditor(const std::shared_ptr<PictureItem>& item) {
    auto sub = subEditor(item);
    if (!sub) return;
    auto v = sub->view();
    // The editor's view is inserted above the large view once, then only given its frame, so it
    // covers the picture exactly.
    if (v->superview().get() != view().get()) view()->insertSubviewAbove(v, selectImageVIew.get());
    v->setFrame(selectImageVIew->frame());
}

// ---- the strip

long EditPicVC::numberOfItemsInSection(ui::CollectionView&, long) {
    const long n = static_cast<long>(choseArray->size());
    // One extra add cell while the list is below SharePicLibraryVC::kMaxPictures: 3 pictures give
    // 4 cells, and a full list gives only the pictures.
    return n < static_cast<long>(SharePicLibraryVC::kMaxPictures) ? n + 1 : n;
}

std::shared_ptr<ui::CollectionViewCell> EditPicVC::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                        const ui::IndexPath& indexPath) {
    // Runs on every cell request, before the flags are read.
    Utility::checkAllObjectSelectedState(*choseArray);
    const auto n = static_cast<long>(choseArray->size());
    // The last index is the add cell only while the list is not full; its border and wiggle are
    // reset because the cell may be reused from a picture.
    if (indexPath.item() == n && n < static_cast<long>(SharePicLibraryVC::kMaxPictures)) {
        auto cell = std::static_pointer_cast<SelectImageCell>(
            collectionView.dequeueReusableCellWithReuseIdentifier(SelectImageCell::kReuseId, indexPath));
        cell->setItem(nullptr);
        cell->picImageView->setImage(gfx::Image::named("add_picture.png"));
        cell->picImageView->layer()->setBorderWidth(0);
        cell->picImageView->layer()->setBorderColor(kEditPicAccent);
        cell->stopAnimation();
        if (choseArray->empty()) selectImageVIew->setImage({});
        return cell;
    }
    return collectionView2(collectionView, indexPath);
}

std::shared_ptr<ui::CollectionViewCell> EditPicVC::collectionView2(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<SelectImageCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(SelectImageCell::kReuseId, indexPath));
    // The index is below the list size here, since the add cell case returned above.
    const auto& item = (*choseArray)[static_cast<size_t>(indexPath.item())];
    cell->setItem(item);
    cell->picImageView->setImage(item->image);
    subEditor(item);
    if (item->bSelected) {
        cell->picImageView->layer()->setBorderWidth(1);
        selectImageVIew->setImage(item->image);
        // The crop warning is shown and brought to the front when the picture fails
        // Utility::checkImageWidthHeight, and hidden otherwise.
        if (Utility::checkImageWidthHeight(item->image)) {
            labShowAlart->setHidden(true);
            view()->sendSubviewToBack(labShowAlart.get());
        } else {
            labShowAlart->setHidden(false);
            view()->bringSubviewToFront(labShowAlart.get());
        }
        item->bSelected = true;
        // The selected picture's editor is laid over the large view while its cell is built.
        showSubEditor(item);
    } else {
        cell->picImageView->layer()->setBorderWidth(0);
    }
    return cell;
}

gfx::Size EditPicVC::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&, const ui::IndexPath&) {
    return {kBottomBarHeight, kBottomBarHeight};
}

void EditPicVC::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    const auto n = static_cast<long>(choseArray->size());
    const long index = indexPath.item();
    // With no pictures, the only cell is the add cell.
    if (n == 0) {
        if (blkAdd) blkAdd();
        return;
    }
    // A tap on a wiggling picture deletes it; its editor's view is taken off screen before the
    // item leaves the list.
    if (index < n && (*choseArray)[static_cast<size_t>(index)]->bShowShake) {
        auto item = (*choseArray)[static_cast<size_t>(index)];
        if (item->subVC && item->subVC->isViewLoaded()) item->subVC->view()->removeFromSuperview();
        choseArray->erase(choseArray->begin() + index);
        reloadStrip();
        return;
    }
    // When Utility::checkAllObjectShakeChangeState returns true, the tap only reloads the strip
    // and selects nothing.
    if (Utility::checkAllObjectShakeChangeState(*choseArray)) {
        reloadStrip();
        return;
    }
    // Index n is the add cell.
    if (index >= n) {
        if (blkAdd) blkAdd();
        return;
    }
    selectItem((*choseArray)[static_cast<size_t>(index)]);
    reloadStrip();
}

void EditPicVC::selectItem(const std::shared_ptr<PictureItem>& item) {
    // The previous selection is reset before the new item is marked, and the dialog panel closes
    // on every selection.
    Utility::resetAllSelectedItem(*choseArray);
    item->bSelected = true;
    showSubEditor(item);
    hideDialogPanel();
}

void EditPicVC::hideDialogPanel() {
    bDialogStatus = false;
    auto panel = textDialogVC->view();
    const gfx::Rect hidden = dialogPanelFrame(false);
    ui::View::animate(kSlideDuration, [panel, hidden] { panel->setFrame(hidden); });
}

// ---- tools

void EditPicVC::vidoraAction() {
    auto item = Utility::getSelectedItem(*choseArray);
    if (!item) return;  // nothing to decorate
    // A picture that fails the size check opens the crop-only editor instead; each of the three
    // tools does the same.
    if (!Utility::checkImageWidthHeight(item->image)) {
        openEditController(true);
        return;
    }
    placeCanvas(item);
    // subEditor returns an editor here, because the item is not null.
    subEditor(item)->openTieZhiVC();
}

void EditPicVC::filterAction() {
    auto item = Utility::getSelectedItem(*choseArray);
    if (!item) return;
    if (!Utility::checkImageWidthHeight(item->image)) {
        openEditController(true);
        return;
    }
    placeCanvas(item);
    openEditController(false);
}

void EditPicVC::dialogAction() {
    auto item = Utility::getSelectedItem(*choseArray);
    if (!item) return;
    if (!Utility::checkImageWidthHeight(item->image)) {
        openEditController(true);
        return;
    }
    placeCanvas(item);
    // The button toggles the panel; the canvas is fitted on both paths.
    if (bDialogStatus) {
        hideDialogPanel();
        return;
    }
    bDialogStatus = true;
    placeCanvas(item);
    auto panel = textDialogVC->view();
    const gfx::Rect shown = dialogPanelFrame(true);
    ui::View::animate(kSlideDuration, [panel, shown] { panel->setFrame(shown); });
}

void EditPicVC::CameraDidSelectedTextDialog(int64_t style) {
    auto item = Utility::getSelectedItem(*choseArray);
    if (item) {
        placeCanvas(item);
        // A text dialog is added only when the editor has an edit view; the panel closes either
        // way, even with no selection.
        if (auto sub = subEditor(item); sub && sub->backEditView()) sub->backEditView()->addTextDialog(style);
    }
    hideDialogPanel();
}

void EditPicVC::presentStickerPicker(const std::shared_ptr<ui::ViewController>& screen) {
    presentViewController(screen, true);
}

ext::PhotoEditOptions EditPicVC::editOptions(bool cropOnly) {
    ext::PhotoEditOptions options;
    if (cropOnly) {
        // Crop only, for a picture that failed the size check; otherwise filters, crop, smudge and
        // adjust.
        options.modules = {ext::PhotoEditModuleCrop};
        options.disabledModules = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    } else {
        options.modules = {ext::PhotoEditModuleFilter, ext::PhotoEditModuleCrop, ext::PhotoEditModuleSmudge,
                           ext::PhotoEditModuleAdjust};
        options.disabledModules = {3, 4, 7, 8, 9, 10, 11};
    }
    options.filters = editPicFilters();
    // The editor does not write to the album and closes itself when done; the picture comes back
    // through the callback in openEditController.
    options.saveToAlbum = false;
    options.smudgeTemporaryStorage = true;
    options.closeWhenCompleted = true;
    options.presented = true;
    return options;
}

void EditPicVC::openEditController(bool cropOnly) {
    auto item = Utility::getSelectedItem(*choseArray);
    auto editor = ext::PhotoEditor::shared();
    if (!item || !editor) return;
    // The item is held weakly, so a picture deleted during editing is ignored when the result
    // arrives.
    std::weak_ptr<PictureItem> weakItem = item;
    photoEditMultipleComponent = editor->editMultiple(
        item->image, editOptions(cropOnly),
        base::weakly(self(), [weakItem](EditPicVC& s, const gfx::Image& picture, const base::Error* error) {
            if (error) {
                base::Log::line("editMultiple error: " + error->description());
                return;
            }
            // An empty result or a deleted item changes nothing.
            if (!weakItem.lock() || !picture) return;
            // The round trip through a JPEG at 1.0 takes seconds for a large photo: it runs on a
            // worker while the overlay keeps the strip as it is.
            publish::showProgress(*s.view());
            std::weak_ptr<EditPicVC> weakSelf = s.self();
            base::DispatchQueue::global()->async([weakSelf, weakItem, picture] {
                gfx::Image decoded;
                {
                    // The block scope releases the JPEG buffer before the hop back to the main
                    // thread.
                    const auto jpeg = picture.jpegData(1.0);
                    gfx::JpegDecodeOptions options;
                    options.use = gfx::PictureUse::LibraryPhoto;
                    // An empty encoding leaves decoded empty; the main-thread step then logs it
                    // and keeps the old image.
                    if (!jpeg.empty()) decoded = gfx::Jpeg::decode(jpeg, options);
                }
                base::RunLoop::main().post([weakSelf, weakItem, decoded] {
                    auto s = weakSelf.lock();
                    if (!s) return;
                    // The overlay is hidden before the item is checked, so it is hidden even when
                    // the item is gone.
                    publish::hideProgress(*s->view());
                    auto target = weakItem.lock();
                    if (!target) return;
                    if (!decoded) {
                        base::Log::line("editMultiple: the edited picture could not be encoded");
                        return;
                    }
                    target->image = decoded;
                    s->reloadStrip();
                    // The canvas is refitted only if the item is still selected.
                    if (target->bSelected) s->placeCanvas(target);
                });
            });
        }));
}

// ---- back and confirm

void EditPicVC::backLastAction() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void EditPicVC::confirmAction() {
    // A second tap during a merge is ignored until mergeAndPublish clears the flag.
    if (merging_) return;
    merging_ = true;
    merged_.clear();
    publish::showProgress(*view());
    // The next turn, so the overlay is drawn before the merges.
    base::RunLoop::main().post(base::weakly(self(), [](EditPicVC& s) { s.mergeNext(0); }));
}

// One picture per main turn. Its layers are drawn over it here (the views are read on the
// main thread only); a worker makes the merge's JPEG 0.7 and, from it, the picture the form
// shows, scaled down to the screen's width. The full-size drawing is let go before the next
// picture is drawn and the merge is kept as its JPEG, so merging nine large photos holds one
// full-size picture at a time and the main thread never waits for an encode.
void EditPicVC::mergeNext(std::size_t index) {
    // Past the last picture, the results go to the form.
    if (index >= choseArray->size()) return mergeAndPublish();
    const auto item = (*choseArray)[index];
    // A picture added through the overlay whose strip cell was never built gets its editor
    // here; without a canvas it goes over unchanged.
    auto sub = subEditor(item);
    // drawMerge runs on the main thread; an empty result means no merge, and the original image
    // goes on with no JPEG.
    gfx::Image drawn = sub->drawMerge(item->image);
    auto next = base::weakly(self(), [index](EditPicVC& s) { s.mergeNext(index + 1); });
    if (!drawn) {
        if (sub->hasCanvas() && item->image) base::Log::line("combineVidOra: merge failed, the picture goes as it is");
        merged_.push_back({item->image, nullptr});
        // Posting instead of calling keeps each picture to its own turn and keeps the recursion
        // off the stack.
        base::RunLoop::main().post(next);
        return;
    }
    // Preview width in pixels, screen points times scale: 375 × 3 = 1125.
    const int previewWidth = static_cast<int>(std::lround(ui::Device::screenSize().width * ui::Device::screenScale()));
    std::weak_ptr<EditPicVC> weak = self();
    base::DispatchQueue::global()->async([weak, index, item, drawn = std::move(drawn), previewWidth]() mutable {
        auto jpeg = std::make_shared<const std::vector<std::uint8_t>>(EditPictureSubViewController::mergedJpeg(drawn));
        // The width is read before the drawing is dropped, so the preview is never decoded wider
        // than the merge: min(1125, 4032) = 1125, min(1125, 800) = 800.
        const int width = drawn.pixelWidth();
        // Releases the full-size drawing on the worker before the preview is decoded.
        drawn = {};
        gfx::Image preview;
        if (!jpeg->empty()) {
            gfx::JpegDecodeOptions options;
            options.minWidth = std::min(previewWidth, width);
            options.use = gfx::PictureUse::LibraryPhoto;
            preview = gfx::Jpeg::decode(*jpeg, options);
        }
        base::RunLoop::main().post([weak, index, item, jpeg, preview] {
            auto s = weak.lock();
            if (!s) return;
            if (preview) {
                s->merged_.push_back({preview, jpeg});
            } else {
                base::Log::line("combineVidOra: merge failed, the picture goes as it is");
                // A failed decode falls back to the unmerged picture with no JPEG, so each picture
                // still adds exactly one entry.
                s->merged_.push_back({item->image, nullptr});
            }
            s->mergeNext(index + 1);
        });
    });
}

void EditPicVC::mergeAndPublish() {
    merging_ = false;
    publish::hideProgress(*view());
    auto form = std::make_shared<ShareUploadVC>();
    // merged_ is in list order with one entry per picture, so imageList and imageJpegs line up
    // index by index; a null JPEG marks a picture sent without a merge.
    for (auto& picture : merged_) {
        form->imageList.push_back(picture.image);
        form->imageJpegs.push_back(std::move(picture.jpeg));
    }
    // Cleared so the moved-from entries are not kept.
    merged_.clear();
    // The topic and activity pass on to the form.
    form->huaTiData = huaTiData;
    form->ActivityName = ActivityName;
    if (auto nav = navigationController()) nav->pushViewController(form, true);
}
