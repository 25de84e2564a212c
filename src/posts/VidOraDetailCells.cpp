/*
 * Builds the views of the two detail rows in their constructors and places them by the content
 * width in layoutSubviews; the detail screen fills them and wires their buttons. The author row
 * puts a full-width square picture below a 60-point header. The button bar keeps like and comment
 * at the left and share and more at the right.
 */
#include "posts/VidOraDetailCells.h"

#include "kit/AttachIdButton.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

std::shared_ptr<AttachIdButton> detailBarButton(const char* title) {
    // All bar buttons share grey 13-point titles; like and comment start with empty titles.
    auto button = std::make_shared<AttachIdButton>();
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(gfx::Color::withWhite(0.5f), ui::ControlStateNormal);
    button->titleLabel()->setFont(gfx::Font::system(13));
    return button;
}

}  // namespace

VidOraDetailAuthorCell::VidOraDetailAuthorCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const auto& content = contentView();
    content->setBackgroundColor(gfx::Color::white());
    backView = std::make_shared<ui::View>();
    boundsView = std::make_shared<ui::View>();
    authorImage = std::make_shared<ui::ImageView>();
    authorImage->setBackgroundColor(gfx::Color::fromRGB255(239, 239, 244));
    // Clipping keeps an image drawn larger than its frame inside the frame.
    authorImage->setClipsToBounds(true);
    // Touches reach the portrait, so the detail can attach a tap to it.
    authorImage->setUserInteractionEnabled(true);
    authorNameSuperView = std::make_shared<ui::View>();
    authorDateLabel = std::make_shared<ui::Label>();
    authorDateLabel->setFont(gfx::Font::system(11));
    authorDateLabel->setTextColor(gfx::Color::withWhite(0.53f));
    friendShipBtn = std::make_shared<AttachIdButton>();
    friendShipBtn->titleLabel()->setFont(gfx::Font::system(13));
    friendShipImage = std::make_shared<ui::ImageView>();
    friendShipImage->setContentMode(ui::ContentMode::ScaleAspectFit);
    vidoraImage = std::make_shared<ui::ImageView>();
    vidoraImage->setBackgroundColor(gfx::Color::fromRGB255(239, 239, 244));
    vidoraImage->setClipsToBounds(true);
    for (auto view : std::initializer_list<std::shared_ptr<ui::View>>{authorImage, authorNameSuperView, authorDateLabel,
                                                                       friendShipBtn, friendShipImage, vidoraImage}) {
        content->addSubview(view);
    }
}

VidOraDetailAuthorCell::~VidOraDetailAuthorCell() = default;

void VidOraDetailAuthorCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    authorImage->setFrame({10, 10, 40, 40});
    // The name view ends 100 points short of the right edge, clear of the follow icon and button.
    // On a 320-wide row it runs from 60 to 220, with the icon at 230 and the button at 250.
    authorNameSuperView->setFrame({60, 10, width - 160, 21});
    authorDateLabel->setFrame({60, 33, 150, 16});
    friendShipBtn->setFrame({width - 70, 15, 60, 30});
    friendShipImage->setFrame({width - 90, 22, 16, 16});
    // The picture is square at full width from y 60, so the row needs width + 60 points: 380 on a
    // 320-wide row.
    vidoraImage->setFrame({0, 60, width, width});
}

VidOraFunCell::VidOraFunCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    contentView()->setBackgroundColor(gfx::Color::white());
    addLikeBtn = detailBarButton("");
    addCommentBtn = detailBarButton("");
    addCommentBtn->setHidden(true);  // no action on the detail: the bar below takes comments
    shareBtn = detailBarButton("分享");
    moreBtn = detailBarButton("更多");
    for (auto view : std::initializer_list<std::shared_ptr<ui::View>>{addLikeBtn, addCommentBtn, shareBtn, moreBtn}) {
        contentView()->addSubview(view);
    }
}

VidOraFunCell::~VidOraFunCell() = default;

void VidOraFunCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    addLikeBtn->setFrame({10, 10, 60, 30});
    addCommentBtn->setFrame({80, 10, 60, 30});
    // Share and more are anchored to the right edge. On a 320-wide row they sit at 180 and 250,
    // each 60 wide, beside like at 10 and comment at 80.
    shareBtn->setFrame({width - 140, 10, 60, 30});
    moreBtn->setFrame({width - 70, 10, 60, 30});
}
