/*
 * Builds the five featured-topic cells in code. Each constructor creates the subviews, and the
 * public weak handles point at those owned views. `layoutSubviews` sets the frames from the
 * content bounds with an 8-point inset and fills the views from the cell's model or inputs, so new
 * inputs appear only after a layout pass. Pictures load through `eliteLoadPicture`, which
 * remembers each cell's last address so repeated layouts do not reload it. Tag colours come from
 * `tagColor`, which reads fixed hex strings through `eliteHexColor`.
 */
#include "home_earlier/first_generation/ZPEliteCells.h"

#include <cstdlib>

#include "home_earlier/first_generation/ZPNewEliteUserLab.h"
#include "model/ElitePictureAddress.h"
#include "platform/base/Numbers.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/WebImage.h"

namespace {

// The left and right margin shared by all five cells.
constexpr double kEliteInset = 8;

gfx::Color eliteHexColor(std::string_view hex) {
    // Reads two hex digits starting at `at` as one channel between 0 and 1. For example, "c7"
    // gives 199/255 ≈ 0.78.
    auto pair = [&](size_t at) -> float {
        // A string too short for this pair makes the channel 0, so "" gives opaque black.
        if (hex.size() < at + 2) return 0;
        const std::string digits(hex.substr(at, 2));
        char* end = nullptr;
        const long value = std::strtol(digits.c_str(), &end, 16);
        // Both characters must be taken by `strtol`; otherwise the channel is 0.
        if (end != digits.c_str() + 2) return 0;
        return static_cast<float>(value) / 255.0f;
    };
    return gfx::Color(pair(0), pair(2), pair(4), 1.0f);
}

// Loads `address` into the view unless it already shows it; an address the loader may not
// take (not http/https, control characters) leaves the view empty.
void eliteLoadPicture(ui::ImageView& view, const std::string& address, std::string& loaded) {
    if (address == loaded) return;
    // The address is recorded even when it is refused, so a refused address is not worked out
    // again on every layout.
    loaded = address;
    if (auto safe = model::eliteWebAddress(address)) {
        ui::setImageWithURL(view, *safe);
    } else {
        // The pending load is cancelled so that a picture asked for under an earlier address does
        // not fill the view after the cell is reused.
        ui::cancelCurrentImageLoad(view);
        view.setImage(gfx::Image());
    }
}

std::shared_ptr<ui::Label> eliteLabel(double fontSize) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(gfx::Font::system(fontSize));
    return label;
}

}  // namespace

namespace elite_cells {

// Icon ids 0 to 4 get fixed colours. Every other id, including negative ones, gets the pattern of
// the "NavigationBar-Backgroud" image.
gfx::Color tagColor(int32_t icon_id) {
    switch (icon_id) {
        case 0: return eliteHexColor("ff0808");
        case 1: return eliteHexColor("04c7ce");
        case 2: return eliteHexColor("f325ec");
        case 3: return eliteHexColor("3bec86");
        case 4: return eliteHexColor("ffce25");
        default: return gfx::Color::pattern(gfx::Image::named("NavigationBar-Backgroud"));
    }
}

bool badgeShows(std::string_view labText) {
    // Text that does not parse counts as 0 and hides the badge; "101" shows it, while "100" hides
    // it.
    return base::parseDecimal(labText).value_or(0) > 100;
}

}  // namespace elite_cells

// ---- ZPEliteTitleTVC

ZPEliteTitleTVC::ZPEliteTitleTVC(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    marker_ = std::make_shared<ui::View>();
    marker_->layer()->setCornerRadius(2);
    marker_->setClipsToBounds(true);
    title_ = eliteLabel(15);
    contentView()->addSubview(marker_);
    contentView()->addSubview(title_);
    // The handles are weak; the cell itself keeps the views through `marker_` and `title_`.
    myTitleIV = marker_;
    myTitleLab = title_;
}

gfx::Color ZPEliteTitleTVC::getColor(std::string_view hex) { return eliteHexColor(hex); }

void ZPEliteTitleTVC::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect bounds = contentView()->bounds();
    // The 4×15 marker is centred vertically; for a height of 44 its top is at 14.5.
    marker_->setFrame({kEliteInset, (bounds.height() - 15) / 2, 4, 15});
    title_->setFrame({kEliteInset + 10, 0, bounds.width() - kEliteInset * 2 - 10, bounds.height()});
    // Without a model the title is empty and the marker takes the colour of icon id 0.
    title_->setText(model ? model->tag_name.value_or("") : "");
    marker_->setBackgroundColor(elite_cells::tagColor(model ? model->icon_id : 0));
}

// ---- ZPEliteImgTVC

ZPEliteImgTVC::ZPEliteImgTVC(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    picture_ = std::make_shared<ui::ImageView>();
    picture_->layer()->setCornerRadius(10);
    picture_->setClipsToBounds(true);
    picture_->setContentMode(ui::ContentMode::ScaleAspectFill);
    badge_ = std::make_shared<ZPNewEliteUserLab>();
    badge_->setAlpha(0.6);
    contentView()->addSubview(picture_);
    contentView()->addSubview(badge_);
    myShowIV = picture_;
    myShowTimeLab = badge_;
}

void ZPEliteImgTVC::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect bounds = contentView()->bounds();
    picture_->setFrame({kEliteInset, 0, bounds.width() - kEliteInset * 2, bounds.height()});
    badge_->setFrame({kEliteInset, 0, ZPNewEliteUserLab::kPlateWidth, ZPNewEliteUserLab::kPlateHeight});
    // Runs on every layout, but the same `ivURL` is loaded only once.
    eliteLoadPicture(*picture_, ivURL, loadedURL_);
    badge_->setText(labText);
    badge_->setHidden(!elite_cells::badgeShows(labText));
}

// ---- ZPEliteDescTVC

ZPEliteDescTVC::ZPEliteDescTVC(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    description_ = eliteLabel(14);
    // 0 lines lets the description wrap over as many lines as it needs.
    description_->setNumberOfLines(0);
    description_->setTextColor(gfx::Color::fromHex(0x666666));
    contentView()->addSubview(description_);
    myDescLab = description_;
}

void ZPEliteDescTVC::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect bounds = contentView()->bounds();
    description_->setFrame({kEliteInset, 0, bounds.width() - kEliteInset * 2, bounds.height()});
    description_->setText(model ? model->description2 : "");
}

// ---- ZPNewEliteCell

ZPNewEliteCell::ZPNewEliteCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    tagView_ = std::make_shared<ui::View>();
    tagMarker_ = std::make_shared<ui::View>();
    tagMarker_->layer()->setCornerRadius(2);
    tagMarker_->setClipsToBounds(true);
    tagLabel_ = eliteLabel(15);
    tagView_->addSubview(tagMarker_);
    tagView_->addSubview(tagLabel_);
    picture_ = std::make_shared<ui::ImageView>();
    picture_->layer()->setCornerRadius(10);
    picture_->setClipsToBounds(true);
    picture_->setContentMode(ui::ContentMode::ScaleAspectFill);
    users_ = eliteLabel(12);
    users_->setAlpha(0.8);
    users_->setTextColor(gfx::Color::white());
    users_->setBackgroundColor(gfx::Color::withWhite(0, 0.5f));
    userBadge_ = std::make_shared<ZPNewEliteUserLab>();
    // Starts hidden, and `layoutSubviews` never shows it again.
    userBadge_->setHidden(true);
    description_ = eliteLabel(14);
    // Added in this order, so the description ends up on top of the others.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{tagView_, picture_, users_, userBadge_,
                                                                            description_}) {
        contentView()->addSubview(view);
    }
    myShowIV = picture_;
    myUersLab = users_;
    myDescriptionLab = description_;
    myUserLab = userBadge_;
    myShowTagView = tagView_;
    myShowTag_lab = tagLabel_;
    myShowTag_iv = tagMarker_;
}

gfx::Color ZPNewEliteCell::getColor(std::string_view hex) { return eliteHexColor(hex); }

void ZPNewEliteCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect bounds = contentView()->bounds();
    const double width = bounds.width() - kEliteInset * 2;
    tagView_->setFrame({0, 0, bounds.width(), 25});
    tagMarker_->setFrame({kEliteInset, 5, 4, 15});
    tagLabel_->setFrame({kEliteInset + 10, 0, width - 10, 25});
    // A positive `heightOfImage` from the model wins; otherwise the 33:85 ratio applies. For
    // example, width 359 gives ≈ 139.4.
    const double pictureHeight = eliteModel && eliteModel->heightOfImage > 0 ? eliteModel->heightOfImage : width * 33 / 85;
    picture_->setFrame({kEliteInset, 25, width, pictureHeight});
    // The participant label covers the bottom 21 points of the picture.
    users_->setFrame({kEliteInset, 25 + pictureHeight - 21, width, 21});
    userBadge_->setFrame({kEliteInset, 25, ZPNewEliteUserLab::kPlateWidth, ZPNewEliteUserLab::kPlateHeight});
    // The description takes what is left below the picture, never less than 0.
    description_->setFrame({kEliteInset, 25 + pictureHeight, width, std::max(0.0, bounds.height() - 25 - pictureHeight)});
    // Without a model, the frames are still set but the texts and picture stay as they were.
    if (!eliteModel) return;
    tagLabel_->setText(eliteModel->tag_name.value_or(""));
    tagMarker_->setBackgroundColor(elite_cells::tagColor(eliteModel->icon_id));
    // A missing path or address becomes "", which goes through `eliteLoadPicture` like any other
    // address.
    const auto address = eliteModel->path ? model::elitePictureAddress(*eliteModel->path) : std::nullopt;
    eliteLoadPicture(*picture_, address.value_or(""), loadedURL_);
    users_->setText("已有" + std::to_string(eliteModel->user_cnt) + "人参加");
    description_->setText(eliteModel->description2);
    description_->setNumberOfLines(0);
    description_->setLineBreakMode(gfx::LineBreakMode::TruncateTail);
}

// ---- ZPNewEliteTitleCell

ZPNewEliteTitleCell::ZPNewEliteTitleCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    colorLabel_ = std::make_shared<ui::Label>();
    // The marker is a label with a fixed background colour and no text.
    colorLabel_->setBackgroundColor(gfx::Color::fromHex(0xF57B6E));
    title_ = eliteLabel(15);
    contentView()->addSubview(colorLabel_);
    contentView()->addSubview(title_);
    myColorLab = colorLabel_;
    MyTitleLab = title_;
}

void ZPNewEliteTitleCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const gfx::Rect bounds = contentView()->bounds();
    colorLabel_->setFrame({kEliteInset, (bounds.height() - 15) / 2, 4, 15});
    title_->setFrame({kEliteInset + 10, 0, bounds.width() - kEliteInset * 2 - 10, bounds.height()});
    // Unlike `ZPEliteTitleTVC`, this cell's marker colour does not depend on the model.
    title_->setText(model ? model->tag_name.value_or("") : "");
}
