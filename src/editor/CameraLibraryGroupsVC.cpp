/*
 * Three pieces of the album picker. SelectLibraryGroupView is the title button that shows the
 * album name and an arrow. LibraryGroupCell is one row of the list. CameraLibraryGroupsVC is a
 * table over a fixed album array that sends the tapped row and album to a weakly held delegate.
 * The host calls setGroupName after a choice and runs the arrow animations when the list opens and
 * closes.
 */
#include "editor/CameraLibraryGroupsVC.h"

#include "platform/gfx/Font.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Device.h"
#include "platform/ui/TableView.h"

// ---- SelectLibraryGroupView

std::shared_ptr<SelectLibraryGroupView> SelectLibraryGroupView::initWithCenter(gfx::Point center, double viewHeight) {
    auto v = std::make_shared<SelectLibraryGroupView>();
    v->viewCenter_ = center;
    v->viewHeight_ = viewHeight;
    // The label starts 10 wide until setGroupName measures a real name. The arrow is a square a
    // third of the view's height, centred vertically and 2 points right of the label.
    v->labelWidth_ = 10;
    const double h = viewHeight;
    v->nameLabel_ = std::make_shared<ui::Label>(gfx::Rect(0, 0, v->labelWidth_, h));
    v->nameLabel_->setFont(gfx::Font::boldSystem(17));
    v->nameLabel_->setTextColor(gfx::Color::fromRGB255(32, 32, 32));
    v->nameLabel_->setTextAlignment(gfx::TextAlignment::Center);
    v->addSubview(v->nameLabel_);
    v->imageWidth_ = h / 3;
    v->flagView_ = std::make_shared<ui::ImageView>(
        gfx::Rect(v->labelWidth_ + 2, (h - v->imageWidth_) / 2, v->imageWidth_, v->imageWidth_));
    v->flagView_->setImage(gfx::Image::named("openLibraryFlag"));
    v->addSubview(v->flagView_);
    // Centring after the subviews exist fixes the point that setGroupName later re-centres on.
    v->setCenter(center);
    v->setUserInteractionEnabled(true);
    return v;
}

void SelectLibraryGroupView::setGroupName(const std::string& name) {
    const double h = viewHeight_;
    // The label's own font at 17 points, measured on one line.
    const gfx::Font font = gfx::Font::boldSystem(17);
    // The width is the measured single-line text plus 5 points of slack. With height 30 and a name
    // measuring 60, the label is 65 wide, the 10×10 arrow sits at (67, 10) and the view is 77×30,
    // then it is moved back onto viewCenter_.
    labelWidth_ = gfx::TextMeasurer::current()->singleLineSize(name, font).width + 5;
    nameLabel_->setText(name);
    nameLabel_->setFrame({0, 0, labelWidth_, h});
    // The arrow keeps its turn; only its place changes.
    const gfx::AffineTransform turn = flagView_->transform();
    // The rotation is cleared while the frame is set, so the frame is laid out for the unturned
    // square, then put back.
    flagView_->setTransform(gfx::AffineTransform::identity());
    flagView_->setFrame({labelWidth_ + 2, (h - imageWidth_) / 2, imageWidth_, imageWidth_});
    flagView_->setTransform(turn);
    setFrame({0, 0, labelWidth_ + 2 + imageWidth_, h});
    setCenter(viewCenter_);
}

void SelectLibraryGroupView::beginOpenLibraryAnimation() {
    // Starts from the unturned arrow whatever state it was in, then eases to kOpenAngle over
    // kArrowDuration.
    flagView_->setTransform(gfx::AffineTransform::identity());
    auto flag = flagView_;
    ui::View::animate(kArrowDuration, 0, ui::AnimationOptionCurveEaseInOut,
                      [flag] { flag->setTransform(gfx::AffineTransform::makeRotation(kOpenAngle)); });
}

void SelectLibraryGroupView::beginCloseLibraryAnimation() {
    // Jumps to a half turn first, then eases back to identity, so closing always animates even if
    // the open turn was interrupted.
    flagView_->setTransform(gfx::AffineTransform::makeRotation(3.14159265358979323846));
    auto flag = flagView_;
    ui::View::animate(kArrowDuration, 0, ui::AnimationOptionCurveEaseInOut,
                      [flag] { flag->setTransform(gfx::AffineTransform::identity()); });
}

// ---- LibraryGroupCell

LibraryGroupCell::LibraryGroupCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    // Rows span the full screen width and are kHeight high. The count label is right-aligned in
    // the 50 points ending 10 from the right edge.
    const double W = ui::Device::screenSize().width;
    const double s = ui::Device::screenScale();
    setFrame({0, 0, W, kHeight});
    groupPostImage_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 48, 48));
    groupPostImage_->setContentMode(ui::ContentMode::ScaleAspectFill);
    groupPostImage_->setClipsToBounds(true);
    contentView()->addSubview(groupPostImage_);
    groupName_ = std::make_shared<ui::Label>(gfx::Rect(58, 14, 160, 20));
    groupName_->setFont(gfx::Font::system(14));
    contentView()->addSubview(groupName_);
    groupAssetsNum_ = std::make_shared<ui::Label>(gfx::Rect(W - 60, 14, 50, 20));
    groupAssetsNum_->setFont(gfx::Font::system(14));
    groupAssetsNum_->setTextAlignment(gfx::TextAlignment::Right);
    contentView()->addSubview(groupAssetsNum_);
    // The hairline is 1/s points thick, one device pixel. At scale 2 it is 0.5 high at y 47.5.
    auto line = std::make_shared<ui::View>(gfx::Rect(0, kHeight - 1 / s, W, 1 / s));
    line->setBackgroundColor(gfx::Color::fromRGB255(223, 223, 223));
    contentView()->addSubview(line);
}

void LibraryGroupCell::showPoster(const media::AssetsGroupPtr& group) {
    // A null group gives a null asset for the slot. The delivered poster is given scale 1 with its
    // own orientation kept.
    posterSlot_.show(groupPostImage_, group ? group->posterAsset() : nullptr, media::AssetPictureKind::Thumbnail,
                     [](const gfx::Image& poster) { return poster.withScale(1.0, poster.orientation()); });
}

// ---- CameraLibraryGroupsVC

std::shared_ptr<CameraLibraryGroupsVC> CameraLibraryGroupsVC::initWithFrame(
    const gfx::Rect& frame, std::vector<media::AssetsGroupPtr> libraryArray) {
    // Only stores the frame and albums; the frame is applied to the view in viewDidLoad.
    auto list = std::make_shared<CameraLibraryGroupsVC>();
    list->viewFrame_ = frame;
    list->listGroup_ = std::move(libraryArray);
    return list;
}

void CameraLibraryGroupsVC::viewDidLoad() {
    auto table = tableView();
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    view()->setFrame(viewFrame_);
    // Registration lets dequeue return LibraryGroupCell. The fallback in cellForRowAtIndexPath
    // covers a dequeue that yields another type or nothing.
    table->registerClass<LibraryGroupCell>(LibraryGroupCell::kReuseIdentifier);
}

long CameraLibraryGroupsVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(listGroup_.size()); }

double CameraLibraryGroupsVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return LibraryGroupCell::kHeight;
}

std::shared_ptr<ui::TableViewCell> CameraLibraryGroupsVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<LibraryGroupCell>(
        tableView.dequeueReusableCellWithIdentifier(LibraryGroupCell::kReuseIdentifier, indexPath));
    if (!cell) cell = std::make_shared<LibraryGroupCell>(ui::TableViewCellStyle::Default, LibraryGroupCell::kReuseIdentifier);
    const long row = indexPath.row;
    // A row outside the array, or a null album, returns the cell without filling it.
    if (row < 0 || row >= static_cast<long>(listGroup_.size()) || !listGroup_[row]) return cell;
    const media::AssetsGroupPtr& group = listGroup_[row];
    cell->groupName()->setText(group->name());
    cell->groupAssetsNum()->setText(std::to_string(group->numberOfAssets()));
    cell->showPoster(group);
    return cell;
}

void CameraLibraryGroupsVC::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // The highlight is removed at once with animation. The choice is only reported, so the host
    // decides what to do with the list.
    tableView.deselectRowAtIndexPath(indexPath, true);
    const long row = indexPath.row;
    if (row < 0 || row >= static_cast<long>(listGroup_.size())) return;
    // Nothing is sent once the delegate is gone. The album passed on may be null if the array
    // holds one.
    if (auto d = delegate_.lock()) d->groupDidSelectedIndex(row, listGroup_[row]);
}
