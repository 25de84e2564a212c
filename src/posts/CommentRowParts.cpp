/*
 * Builds, fills and places the upper part that both kinds of comment row share. addCommentRowViews
 * creates each view and stores it through the reference fields of CommentRowViews, so the row's
 * own members end up holding the views. fillCommentRowHead then styles those views for one record
 * and returns the top offset that a featured row needs. The caller passes that offset as `top` to
 * layoutCommentRowHead, along with the row width, the trailing inset and the row height.
 */
#include "posts/CommentRowParts.h"

#include <string>

#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/VidOraXiangQingUIButton.h"
#include "kit/ZingboFont.h"
#include "model/VidOraXiangQingCellData.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/WebImage.h"

namespace posts {

// `v` is const, but its fields are references, so each assignment below replaces the row's own
// pointer. Subviews stack in the order they are added: the back lies lowest and the bottom line
// lies on top.
void addCommentRowViews(ui::View& content, const CommentRowViews& v) {
    v.back = std::make_shared<ui::View>();
    v.back->setBackgroundColor(gfx::Color::white());
    content.addSubview(v.back);
    v.featuredMark = std::make_shared<ui::ImageView>();
    v.featuredMark->setImage(gfx::Image::named("comment_featured.png"));
    content.addSubview(v.featuredMark);
    v.portrait = std::make_shared<ui::ImageView>();
    v.portrait->setContentMode(ui::ContentMode::ScaleAspectFill);
    // A radius of 15 is half of the 30-pt square portrait frame that layoutCommentRowHead sets, so
    // the portrait shows as a circle.
    v.portrait->layer()->setCornerRadius(15);
    v.portrait->setClipsToBounds(true);
    content.addSubview(v.portrait);
    v.name = std::make_shared<ui::Label>();
    v.name->setFont(getFont(2));
    v.name->setTextColor(colorWithHex(0x595757));
    content.addSubview(v.name);
    v.date = std::make_shared<ui::Label>();
    v.date->setFont(gfx::Font::system(11));
    v.date->setTextColor(colorWithHex(0xB5B5B6));
    content.addSubview(v.date);
    v.like = std::make_shared<VidOraXiangQingUIButton>();
    v.like->setAdjustsImageWhenHighlighted(false);
    content.addSubview(v.like);
    v.count = std::make_shared<ui::Label>();
    v.count->setFont(gfx::Font::system(12));
    v.count->setTextColor(colorWithHex(0x898989));
    content.addSubview(v.count);
    v.plusOne = std::make_shared<ui::Label>();
    v.plusOne->setText("+1");
    v.plusOne->setFont(gfx::Font::system(14));
    v.plusOne->setHidden(true);
    content.addSubview(v.plusOne);
    v.quoted = std::make_shared<ui::View>();
    v.quoted->setBackgroundColor(colorWithHex(0xF4F4F6));
    v.quoted->layer()->setCornerRadius(3);
    v.quoted->setClipsToBounds(true);
    content.addSubview(v.quoted);
    v.text = std::make_shared<ui::View>();
    content.addSubview(v.text);
    v.line = std::make_shared<ui::View>();
    v.line->setBackgroundColor(colorWithHex(0xE5E5E5));
    content.addSubview(v.line);
}

double fillCommentRowHead(const CommentRowViews& v, const VidOraXiangQingCellData& d) {
    // Only the featured type gets the rounded, bordered back and the mark. Every other type gets a
    // square back with no border and shows the bottom line instead.
    const bool featured = d.type == VidOraXiangQingCellData::kTypeFeatured;
    v.back->layer()->setCornerRadius(featured ? 3 : 0);
    v.back->layer()->setBorderWidth(featured ? 1 : 0);
    // The border colour is set in every case; with a border width of 0 it does not show.
    v.back->layer()->setBorderColor(colorWithHex(0xF57B6E));
    v.back->setClipsToBounds(true);
    v.featuredMark->setHidden(!featured);
    v.line->setHidden(featured);

    net::ImageOptions options;
    options.retryFailed = true;
    // A missing URL is passed as "", and the placeholder image stays in place.
    ui::setImageWithURL(*v.portrait, d.strImgUserAURL.value_or(""), gfx::Image::named("noHaveWork.png"), options);
    v.name->setText(d.strNameA.value_or(""));
    v.date->setText(Helper::handleTime(d.strTime.value_or("")));
    v.count->setText(std::to_string(d.iCount));
    v.like->setImage(gfx::Image::named(d.bIsLike ? "comLiked_btn" : "comLike_btn"), ui::ControlStateNormal);
    // The value 23 clears the featured mark, which starts at y 4 and is 19 tall (4 + 19 = 23).
    return featured ? 23 : 0;
}

void layoutCommentRowHead(const CommentRowViews& v, double sw, double top, double trail, double height) {
    // The mark has a fixed frame that does not depend on `top`; rows that are not featured keep it
    // hidden.
    v.featuredMark->setFrame({14, 4, 52, 19});
    v.portrait->setFrame({15, top + 10, 30, 30});
    // Name and date start at x 53, which is the portrait's 15 + 30 plus an 8-pt gap. For a 375-pt
    // row, `sw - 160` gives them 215 pt.
    v.name->setFrame({53, top + 9, sw - 160, 18});
    v.date->setFrame({53, top + 29, sw - 160, 14});
    // The like button ends 10 pt before the trailing edge (sw − trail), and the count starts 2 pt
    // after it. For example, with sw 375 and trail 0, the like spans 340–365 and the count starts
    // at 367.
    v.like->setFrame({sw - trail - 35, top + 10, 25, 25});
    v.count->setFrame({sw - trail - 8, top + 12, 40, 20});
    // The bottom line is half a point tall, drawn at the very bottom of the row and inset 15 pt on
    // each side.
    v.line->setFrame({15, height - 0.5, sw - 30, 0.5});
}

}  // namespace posts
