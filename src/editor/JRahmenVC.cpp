/*
 * Builds the frame picker and feeds its strip. loadView lays out a clear tap area over the picture
 * and a white bottom panel holding a title bar and a one-row collection view; viewDidLoad then
 * wires the tap, registers ZPRahmenCell, and becomes the strip's data source and delegate. The
 * strip's cell 0 shows the default image and cells 1 to 12 show frame icons; a choice reports the
 * matching frame picture's name, or "0", to the delegate while the picker stays open.
 */
#include "editor/JRahmenVC.h"

#include "platform/gfx/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

ZPRahmenLayout::ZPRahmenLayout() {
    setItemSize({80, 80});
    setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    setSectionInset({0, 0, 0, 0});
    setHeaderReferenceSize({0, 0});
}

// Always true, so the strip lays out again whenever its bounds change.
bool ZPRahmenLayout::shouldInvalidateLayoutForBoundsChange(const gfx::Rect&) const { return true; }

ZPRahmenCell::ZPRahmenCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    myRahmenIV_ = std::make_shared<ui::ImageView>(gfx::Rect(4, 4, frame.width() - 8, frame.height() - 8));
    myRahmenIV_->setContentMode(ui::ContentMode::ScaleAspectFit);
    myRahmenIV_->setClipsToBounds(true);
    contentView()->addSubview(myRahmenIV_);
}

void ZPRahmenCell::setMyImage(const std::string& name) { myRahmenIV_->setImage(gfx::Image::named(name)); }

// Redoes the constructor's 4-point inset from the current content bounds, so the icon keeps its
// margin when the cell is resized.
void ZPRahmenCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const gfx::Rect b = contentView()->bounds();
    myRahmenIV_->setFrame({4, 4, b.width() - 8, b.height() - 8});
}

JRahmenVC::JRahmenVC() = default;
JRahmenVC::~JRahmenVC() = default;

// Runs parallel to rahmenIconArr: entry i is the full frame for the icon at entry i, and both
// belong to strip cell i + 1.
const std::array<const char*, 12>& JRahmenVC::rahmenImgArr() {
    static const std::array<const char*, 12> names = {
        "frame_16.png", "frame_17.png", "frame_11.png", "frame_12.png", "frame_13.png", "frame_14.png",
        "frame_15.png", "frame_1.png",  "frame_2.png",  "frame_3.png",  "frame_4.png",  "frame_7.png"};
    return names;
}

const std::array<const char*, 12>& JRahmenVC::rahmenIconArr() {
    static const std::array<const char*, 12> names = {
        "frame_icon_16.png", "frame_icon_17.png", "frame_icon_11.jpg", "frame_icon_12.jpg",
        "frame_icon_13.jpg", "frame_icon_14.png", "frame_icon_15.png", "frame_icon_1.png",
        "frame_icon_2.png",  "frame_icon_3.png",  "frame_icon_4.png",  "frame_icon_7.jpg"};
    return names;
}

void JRahmenVC::loadView() {
    const gfx::Size screen = ui::Device::screenBounds().size;
    auto root = std::make_shared<ui::View>(gfx::Rect(0, 0, screen.width, screen.height));
    // With the header's constants, the panel is 36 + 96 = 132 points tall, and the tap area fills
    // the rest of the screen above it.
    const double bottomHeight = kTitleHeight + kStripHeight;
    myTapCancelView_ = std::make_shared<ui::View>(gfx::Rect(0, 0, screen.width, screen.height - bottomHeight));
    myTapCancelView_->setBackgroundColor(gfx::Color::clear());
    myTapCancelView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    myBottomView_ = std::make_shared<ui::View>(gfx::Rect(0, screen.height - bottomHeight, screen.width, bottomHeight));
    myBottomView_->setBackgroundColor(gfx::Color::white());
    myBottomView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    myRahmenTitleView_ = std::make_shared<ui::View>(gfx::Rect(0, 0, screen.width, kTitleHeight));
    auto title = std::make_shared<ui::Label>(gfx::Rect(0, 0, screen.width, kTitleHeight));
    title->setText("相框");
    title->setTextAlignment(gfx::TextAlignment::Center);
    title->setTextColor(gfx::Color::fromRGB255(32, 32, 32));
    myRahmenTitleView_->addSubview(title);
    // Centres the 80-point-high strip in the 96-point band under the title: y = 36 + (96 − 80) / 2
    // = 44.
    myBottomChooseCV_ = std::make_shared<ui::CollectionView>(
        gfx::Rect(0, kTitleHeight + (kStripHeight - 80) / 2, screen.width, 80), std::make_shared<ZPRahmenLayout>());
    myBottomChooseCV_->setBackgroundColor(gfx::Color::white());
    myBottomChooseCV_->setShowsHorizontalScrollIndicator(false);
    myBottomView_->addSubview(myRahmenTitleView_);
    myBottomView_->addSubview(myBottomChooseCV_);
    root->addSubview(myTapCancelView_);
    root->addSubview(myBottomView_);
    setView(root);
}

void JRahmenVC::viewDidLoad() {
    // shared_from_this needs the controller to be owned by a shared_ptr before the view loads.
    auto self = std::static_pointer_cast<JRahmenVC>(shared_from_this());
    // The tap holds the picker weakly, so the gesture does not keep it alive; a tap after it is
    // gone does nothing.
    myTapCancelView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [weak = std::weak_ptr<JRahmenVC>(self)](ui::GestureRecognizer&) {
            if (auto picker = weak.lock()) picker->clickScreenToClose();
        }));
    myBottomChooseCV_->registerClass<ZPRahmenCell>(ZPRahmenCell::kReuseIdentifier);
    myBottomChooseCV_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(std::shared_ptr<ui::CollectionViewDataSource>(self)));
    myBottomChooseCV_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(std::shared_ptr<ui::CollectionViewDelegate>(self)));
    const double V = view()->bounds().width(), T = myRahmenTitleView_->bounds().height();
    // Draws two hairlines, at the top (y 0) and bottom (y T − 1) of the title bar. Each spans x −1
    // to V + 1, so its side edges fall just outside the bar.
    for (const double y : {0.0, T - 1}) {
        auto rule = ui::Layer::create();
        rule->setFrame({-1, y, V + 2, 1});
        rule->setBorderWidth(0.5);
        rule->setBorderColor(gfx::Color::lightGray());
        myRahmenTitleView_->layer()->addSublayer(rule);
    }
    myBottomChooseCV_->reloadData();
}

void JRahmenVC::clickScreenToClose() {
    // If the delegate is already gone, the tap is ignored.
    if (auto d = myDelegate_.lock()) d->removeRahmenView();
}

// One plain cell plus the twelve frames.
long JRahmenVC::numberOfItemsInSection(ui::CollectionView&, long) { return 13; }

std::shared_ptr<ui::CollectionViewCell> JRahmenVC::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                        const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ZPRahmenCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(ZPRahmenCell::kReuseIdentifier, indexPath));
    // Returns nothing if the dequeued cell is not a ZPRahmenCell.
    if (!cell) return nullptr;
    const long item = indexPath.item();
    if (item == 0) {
        cell->myRahmenIV()->setImage(defaultImage_);
    } else if (item <= 12) {
        // Cell indices are shifted by one. For example, item 3 shows rahmenIconArr()[2].
        cell->setMyImage(rahmenIconArr()[static_cast<size_t>(item - 1)]);
    }
    return cell;
}

void JRahmenVC::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    auto d = myDelegate_.lock();
    if (!d) return;
    const long item = indexPath.item();
    // Item 0 means no frame and sends "0". Item 5 sends rahmenImgArr()[4], the picture paired with
    // the icon shown in that cell.
    if (item == 0) return d->changeRahmenInEditView("0");
    if (item <= 12) d->changeRahmenInEditView(rahmenImgArr()[static_cast<size_t>(item - 1)]);
}
