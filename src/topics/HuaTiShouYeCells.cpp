/*
 * Builds the three topic cells in code: the topic row, one item of the pinned strip, and the strip
 * row that holds a horizontal collection of those items. The topic row creates its subviews at
 * fixed frames in its constructor, and layoutSubviews stretches them to the content width. fill
 * then sets the text, the picture and the badge on each reuse. The strip row builds its collection
 * view on first access and serves as its data source and delegate over its own copy of the topic
 * list. It passes a tapped item to its weak delegate.
 */
#include "topics/HuaTiShouYeCells.h"

#include "kit/ColorHex.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebImage.h"

namespace {

// Passed as the placeholder to every picture load in this file, for row and strip item alike.
gfx::Image huaTiPlaceholder() { return gfx::Image::named("HuaTiDefaultBackgroudIcon.png"); }

}  // namespace

// ---- topic row

HuaTiShouYeTableViewCell::HuaTiShouYeTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Frames here assume a default width; layoutSubviews later resets the labels, badge and rule
    // to the real content width, while the picture stays at 15,10 and 60 square.
    imgAthor = std::make_shared<ui::ImageView>(gfx::Rect(15, 10, 60, 60));
    imgAthor->setContentMode(ui::ContentMode::ScaleAspectFill);
    imgAthor->setBackgroundColor(gfx::Color::fromRGB255(238, 238, 238));
    // Round corners, clipped, as the file has it once loaded.
    imgAthor->layer()->setCornerRadius(5);
    imgAthor->setClipsToBounds(true);
    labName = std::make_shared<ui::Label>(gfx::Rect(90, 17, 150, 22));
    labName->setFont(gfx::Font::system(16));
    labName->setTextColor(colorWithHex(0x3E3A39));
    labCount = std::make_shared<ui::Label>(gfx::Rect(90, 43, 150, 20));
    labCount->setFont(gfx::Font::system(13));
    labCount->setTextColor(colorWithHex(0x9F9FA0));
    // Starts at x 0; layoutSubviews places it 15 points in from the right edge. With interaction
    // off, a tap on the badge is not handled as a button press.
    adminBtn = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(0, 28, 56, 24));
    adminBtn->setTitleColor(colorWithHex(0x9F9FA0), ui::ControlStateNormal);
    adminBtn->titleLabel()->setFont(gfx::Font::system(12));
    adminBtn->setUserInteractionEnabled(false);
    // Keeps this frame; layoutSubviews does not move it.
    adminImageView = std::make_shared<ui::ImageView>(gfx::Rect(5, 2, 20, 16));
    adminImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    contentView()->addSubview(imgAthor);
    contentView()->addSubview(labName);
    contentView()->addSubview(labCount);
    contentView()->addSubview(adminBtn);
    contentView()->addSubview(adminImageView);
    // The rule starts with zero width and is found again by tag 80 in layoutSubviews, which gives
    // it its real frame, so no other subview of the content view may carry that tag.
    auto rule = std::make_shared<ui::View>(gfx::Rect(0, kHeight - 0.5, 0, 0.5));
    rule->setBackgroundColor(colorWithHex(0xEFEFF6));
    rule->setTag(80);
    contentView()->addSubview(rule);
}

void HuaTiShouYeTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // For a width of 375: badge at x 304 (375-15-56), labels 205 wide (375-90-80); below a width
    // of 210 the labels keep 40.
    const double width = contentView()->bounds().width();
    adminBtn->setFrame({width - 15 - 56, 28, 56, 24});
    labName->setFrame({90, 17, std::max(width - 90 - 80, 40.0), 22});
    labCount->setFrame({90, 43, std::max(width - 90 - 80, 40.0), 20});
    // Half-point line on the bottom edge of the 80-high row, indented 15 on the left and running
    // to the right edge.
    if (auto rule = contentView()->viewWithTag(80)) rule->setFrame({15, kHeight - 0.5, width - 15, 0.5});
}

void HuaTiShouYeTableViewCell::fill(const HuaTiShouYeCellData& topic, bool administered) {
    ui::setImageWithURL(*imgAthor, topic.strImagePath.value_or(""), huaTiPlaceholder(),
                        net::ImageOptions{.retryFailed = true});
    labCount->setText(topic.strCount.value_or(""));
    labName->setText(topic.strName.value_or(""));
    // Both branches set the title, border colour and crown, so a reused row that showed a badge
    // loses it. Corner radius and border width from an earlier badge stay, with the border turned
    // white.
    adminBtn->setClipsToBounds(true);
    if (administered) {
        adminBtn->setTitle("管理中", ui::ControlStateNormal);
        adminBtn->layer()->setBorderColor(colorWithHex(0xBFBFBF));
        adminBtn->layer()->setCornerRadius(5);
        adminBtn->layer()->setBorderWidth(1);
        adminImageView->setImage(gfx::Image::named("huangguan"));
    } else {
        adminBtn->setTitle("", ui::ControlStateNormal);
        adminBtn->layer()->setBorderColor(gfx::Color::white());
        adminImageView->setImage(gfx::Image());
    }
}

// ---- strip item

HuaTiShouYeTopLabelsCollectionViewCell::HuaTiShouYeTopLabelsCollectionViewCell(const gfx::Rect& frame)
    : ui::CollectionViewCell(frame), createdFrame_(frame) {}

// Built on first call and added to the content view then, so later calls return the same view: a
// 110 square at 11,11 inside the 121 by 155 item.
const std::shared_ptr<ui::ImageView>& HuaTiShouYeTopLabelsCollectionViewCell::cellImage() {
    if (!cellImage_) {
        cellImage_ = std::make_shared<ui::ImageView>(gfx::Rect(11, 11, 110, 110));
        cellImage_->setBackgroundColor(gfx::Color::lightGray());
        cellImage_->setContentMode(ui::ContentMode::ScaleAspectFill);
        cellImage_->layer()->setCornerRadius(6);
        cellImage_->setClipsToBounds(true);
        contentView()->addSubview(cellImage_);
    }
    return cellImage_;
}

const std::shared_ptr<ui::Label>& HuaTiShouYeTopLabelsCollectionViewCell::cellLabel() {
    if (!cellLabel_) {
        // The label starts just under the picture (11+110 = 121). Its height comes from the bounds
        // at creation: a 155-high item gives 34, and a smaller item gives 0.
        const double top = 11 + 110;
        cellLabel_ = std::make_shared<ui::Label>(gfx::Rect(11, top, 110, std::max(bounds().height() - top, 0.0)));
        cellLabel_->setFont(gfx::Font::system(14));
        cellLabel_->setTextAlignment(gfx::TextAlignment::Center);
        cellLabel_->setTextColor(gfx::Color::fromRGB255(89, 87, 87));
        contentView()->addSubview(cellLabel_);
    }
    return cellLabel_;
}

// Later frames keep the label's height in step, but only once cellLabel() has built it.
void HuaTiShouYeTopLabelsCollectionViewCell::setFrame(const gfx::Rect& frame) {
    ui::CollectionViewCell::setFrame(frame);
    // Cells come from the registry without a frame; the label takes what the item leaves below
    // the picture once the layout has placed it.
    if (cellLabel_) cellLabel_->setFrame({11, 121, 110, std::max(frame.height() - 121, 0.0)});
}

// ---- strip row

HuaTiShouYeTopLabelsTableViewCell::HuaTiShouYeTopLabelsTableViewCell(ui::TableViewCellStyle style,
                                                                     const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(gfx::Color::white());
}

// Built on first access. shared_from_this needs this cell to be owned by a shared_ptr by then, so
// the first call must come after creation through the registry. The view takes the content bounds
// at creation and follows later resizes through its autoresizing mask.
const std::shared_ptr<ui::CollectionView>& HuaTiShouYeTopLabelsTableViewCell::labelCollectionView() {
    if (!labelCollectionView_) {
        auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
        layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
        layout->setSectionInset({});
        layout->setMinimumLineSpacing(0);
        layout->setMinimumInteritemSpacing(0);
        // Zero insets and spacing put items edge to edge: a 375-wide strip shows about three
        // (375/121 ≈ 3.1) and scrolls to the rest.
        layout->setItemSize({kItemWidth, kItemHeight});
        labelCollectionView_ = std::make_shared<ui::CollectionView>(contentView()->bounds(), layout);
        labelCollectionView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        labelCollectionView_->setBackgroundColor(gfx::Color::clear());
        labelCollectionView_->setShowsHorizontalScrollIndicator(false);
        labelCollectionView_->setScrollsToTop(false);
        labelCollectionView_->registerClass<HuaTiShouYeTopLabelsCollectionViewCell>(
            HuaTiShouYeTopLabelsCollectionViewCell::kReuseIdentifier);
        auto self = std::static_pointer_cast<HuaTiShouYeTopLabelsTableViewCell>(shared_from_this());
        labelCollectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
        labelCollectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
        contentView()->addSubview(labelCollectionView_);
    }
    return labelCollectionView_;
}

void HuaTiShouYeTopLabelsTableViewCell::setPopLabelsForCollectionView(const HuaTiTopicList& labels) {
    // Copied before the reload, so the item callbacks read the new list.
    popLabels_ = labels;
    labelCollectionView()->reloadData();
}

long HuaTiShouYeTopLabelsTableViewCell::numberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(popLabels_.size());
}

std::shared_ptr<ui::CollectionViewCell> HuaTiShouYeTopLabelsTableViewCell::cellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<HuaTiShouYeTopLabelsCollectionViewCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(HuaTiShouYeTopLabelsCollectionViewCell::kReuseIdentifier,
                                                              indexPath));
    // Indexes the copy directly; numberOfItemsInSection reports its size as the item count.
    const auto& topic = popLabels_[static_cast<size_t>(indexPath.item())];
    cell->cellLabel()->setText(topic->strName.value_or(""));
    ui::setImageWithURL(*cell->cellImage(), topic->strImagePath.value_or(""), huaTiPlaceholder(),
                        net::ImageOptions{.retryFailed = true});
    return cell;
}

void HuaTiShouYeTopLabelsTableViewCell::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    const auto index = static_cast<size_t>(indexPath.item());
    // An index past the list is ignored, and nothing happens once the weak delegate is gone.
    if (index >= popLabels_.size()) return;
    if (auto receiver = delegate.lock()) receiver->topLabelItemClicked(popLabels_[index]);
}
