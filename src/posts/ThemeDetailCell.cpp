/*
 * Builds and fills the post card row. The constructor makes a fixed tree of area views,
 * setVidOraAndShareData fills them from one VidoraAndShareData through the process steps, and
 * layoutSubviews stacks the areas using the heights those steps stored. getCellHeight computes the
 * same height from the record and the screen width alone, and it shares the measuring helpers with
 * the fill, so a table can size rows before any cell exists. Each fill rebuilds its pictures,
 * topic tag, comment bubble, buttons and carriers, so a reused row keeps nothing from its last
 * record. Taps go through a weak host pointer, and only the best comment's like is sent to the
 * service from here.
 */
#include "posts/ThemeDetailCell.h"

#include <algorithm>

#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/PicAndNumButton.h"
#include "kit/ZingboFont.h"
#include "model/VidoraAndShareData.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/WebImage.h"
#include "posts/PostTapCarriers.h"
#include "posts/ThemeDetailCellDelegate.h"
#include "service/ZpApiForThemeUtil.h"

namespace {

const gfx::Color kRowCoral = gfx::Color::fromRGB255(247, 114, 110);

// An absent optional and an empty string both count as no text, so neither adds an area.
bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

// Rows size from the device's screen width, not the table's, in both the rule and the fill.
double rowScreenWidth() { return ui::Device::screenSize().width; }

// Measured at w - 60, the width the description label gets in layoutSubviews, with the same font
// the fill sets.
double descriptionTextHeight(const std::string& text, double w) {
    return gfx::TextMeasurer::current()->boundingSize(text, getFont(1), w - 60).height;
}

// The rule measures with a full-width colon; the row shows an ASCII one (both kept as found).
std::string bestCommentMeasureText(const VidoraAndShareData& d) {
    return d.nickName.value_or("") + " 说：" + d.content.value_or("");
}
std::string bestCommentShownText(const VidoraAndShareData& d) {
    return d.nickName.value_or("") + " 说:" + d.content.value_or("");
}
// Measured at w - 125, the width of the comment label inside its bubble; on a 375 wide screen that
// is 250.
double bestCommentTextHeight(const std::string& text, double w) {
    return gfx::TextMeasurer::current()->boundingSize(text, gfx::Font::system(15), w - 125).height;
}

bool showsTopic(const VidoraAndShareData& d) { return d.isTopic && hasText(d.name); }
bool showsComment(const VidoraAndShareData& d) { return d.isComment && hasText(d.content); }

// Topic label limit in characters by the screen's longer side; 0: the label keeps its width.
std::size_t topicCharacterLimit(double longSide) {
    // Example: a long side of 667 gives 13, so a topic text of 12 UTF-16 units shrinks the label
    // to fit, while 13 or more keeps the two-thirds width and truncates the tail.
    if (longSide < 568) return 11;
    if (longSide == 568 || longSide == 667) return 13;
    if (longSide == 736) return 21;
    return 0;
}

// The static_cast holds because only PicAndNumButton instances are passed in; each handler gets
// the button together with the record it carries.
template <class F>
void onTouchUp(const std::shared_ptr<PicAndNumButton>& button, F f) {
    button->addTarget(ui::ControlEventTouchUpInside,
                      [f](ui::Control& sender) { f(static_cast<PicAndNumButton&>(sender)); });
}

}  // namespace

// Only builds the view tree and its fixed styling; no frame is set here except the portrait's,
// since layoutSubviews places everything from the stored heights.
ThemeDetailCell::ThemeDetailCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    backView = std::make_shared<ui::View>();
    backView->setBackgroundColor(gfx::Color::white());
    backView->setClipsToBounds(true);
    contentView()->addSubview(backView);
    authorView = std::make_shared<ui::View>();
    authorImageView = std::make_shared<ui::ImageView>(gfx::Rect(15, 10, 40, 40));
    authorImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    authorImageView->setClipsToBounds(true);
    authorImageView->setBackgroundColor(colorWithHex(0xEFEFF4));
    authorView->addSubview(authorImageView);
    authorName = std::make_shared<ui::Label>();
    authorName->setFont(getFontMiddle(1));
    authorView->addSubview(authorName);
    createTime = std::make_shared<ui::Label>();
    createTime->setFont(gfx::Font::system(12));
    createTime->setTextColor(gfx::Color::lightGray());
    authorView->addSubview(createTime);
    sexImageView = std::make_shared<ui::ImageView>();
    sexImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    authorView->addSubview(sexImageView);
    moreBtn = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    moreBtn->setUserInteractionEnabled(false);  // only shown or hidden; the more button above it acts
    authorView->addSubview(moreBtn);
    powerImageView = std::make_shared<ui::ImageView>();
    powerImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    authorView->addSubview(powerImageView);
    backView->addSubview(authorView);
    descriptionView = std::make_shared<ui::View>();
    descriptionLabel = std::make_shared<ui::Label>();
    descriptionLabel->setNumberOfLines(0);
    descriptionLabel->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    descriptionView->addSubview(descriptionLabel);
    backView->addSubview(descriptionView);
    picBackView = std::make_shared<ui::View>();
    backView->addSubview(picBackView);
    topicView = std::make_shared<ui::View>();
    backView->addSubview(topicView);
    commentView = std::make_shared<ui::View>();
    backView->addSubview(commentView);
    lineView = std::make_shared<ui::View>();
    lineView->setBackgroundColor(colorWithHex(0xC9CACA));
    backView->addSubview(lineView);
    buttonView = std::make_shared<ui::View>();
    backView->addSubview(buttonView);
}

ThemeDetailCell::~ThemeDetailCell() = default;

double ThemeDetailCell::pictureHeight(const VidoraAndShareData& d, double w) {
    if (d.type == 4) return w - 60;
    if (d.type != 6) return kAbsent;
    if (d.file_count == 0) return kAbsent;
    if (d.file_count == 1) {
        if (d.picList.empty() || !d.picList.front()) return kAbsent;
        const int64_t over = d.picList.front()->overSize;
        if (over == 0 || over == -1) return (w - 60) * 0.75;
        if (over == 1) return (w - 60) * 0.75 * 0.625;
        return kAbsent;
    }
    const int64_t n = d.file_count;
    // Rows times the side (w - 74) / 3, plus integer-divided gaps: five pictures at width 375 give
    // 2 rows of about 100.33 plus (35 - 7) / 3 = 9, about 209.67.
    return ((w - 60 - 14) / 3) * static_cast<double>((n - 1) / 3 + 1) + static_cast<double>((7 * n - 7) / 3);
}

// Sums the areas in the order layoutSubviews stacks them; the lone kAbsent stands for the line
// view. With no description, no pictures (type 6, count 0), no topic and no comment, the row is
// 61.1 + 0.1 + 0.1 + 0.1 + 0.1 + 48 + 10, about 119.5.
double ThemeDetailCell::getCellHeight(const ui::TableView*, const VidoraAndShareData& d) {
    const double w = rowScreenWidth();
    // The description adds its text height plus 15 to the 61 author area, matching
    // descriptionHeightConstraint in the fill.
    const double a = hasText(d.description_art) ? descriptionTextHeight(*d.description_art, w) + 15 + 61
                                                : 61 + kAbsent;
    const double p = pictureHeight(d, w);
    const double t = showsTopic(d) ? kTopicHeight : kAbsent;
    // Measured with the full-width-colon text, as processCommentCell does for its stored height.
    const double c = showsComment(d) ? bestCommentTextHeight(bestCommentMeasureText(d), w) + 55 : kAbsent;
    return a + p + t + c + kAbsent + kButtonBarHeight + kOuterSpacing;
}

void ThemeDetailCell::setVidOraAndShareData(const std::shared_ptr<VidoraAndShareData>& data) {
    // Stored first, because every process step copies data_ into its buttons and carriers.
    data_ = data;
    // A null record leaves the row's previous content and layout in place.
    if (!data) return;
    VidoraAndShareData& d = *data;
    const double w = rowScreenWidth();
    // Card.
    backView->layer()->setBorderWidth(1);
    backView->layer()->setBorderColor(colorWithHex(0xC9CACA));
    backView->layer()->setCornerRadius(10);
    processVidOraCell(*this, d);
    // Description.
    if (hasText(d.description_art)) {
        const double h = descriptionTextHeight(*d.description_art, w);
        // Only the start of a long description that laying out reads: a row costs what shows.
        descriptionLabel->setAttributedText(
            gfx::AttributedString(gfx::laidOutSource(*d.description_art), getFont(1), gfx::Color::black()));
        // The label is 2 taller than the text and its area 15 taller, the same h + 15 the rule
        // adds.
        descriptionLabelConstrait = h + 2;
        descriptionHeightConstraint = h + 15;
    } else {
        descriptionLabel->setText("");
        descriptionLabelConstrait = kAbsent;
        descriptionHeightConstraint = kAbsent;
    }
    processShareCell(*this, d);
    processTopicCell(*this, d);
    processCommentCell(*this, d);
    // The separator keeps the minimum height that the rule's bare kAbsent counts.
    lineHeightConstraint = kAbsent;
    processButtonCell(*this, d);
    // Applies the new heights at once rather than at the next layout pass.
    setNeedsLayout();
    layoutIfNeeded();
}

void ThemeDetailCell::processVidOraCell(ThemeDetailCell&, VidoraAndShareData& d) {
    const double w = rowScreenWidth();
    // A weak host, captured by each handler, so buttons never keep the host alive and taps after
    // it is gone do nothing.
    const auto host = themeDetail_pvc_;
    ui::setImageWithURL(*authorImageView, d.path_square.value_or(""));
    // Half the 40-wide frame, 20, makes the portrait round.
    Helper::setLayerCornerRadius(authorImageView.get(), authorImageView->frame().width() / 2);
    authorName->setText(d.nickName_art.value_or(""));
    // With a time shown the name sits at 12 and the badge at 14; without it both move down to 25
    // and 28 to take the space.
    if (d.isTimeShow) {
        createTime->setHidden(false);
        createTime->setText(Helper::handleTime(d.create_time.value_or("")));
        authorNameContraint = 12;
        privilageContraint = 14;
    } else {
        createTime->setHidden(true);
        authorNameContraint = 25;
        privilageContraint = 28;
    }
    authorHeightConstrait = kAuthorHeight;
    authorView->setUserInteractionEnabled(true);
    // Badge by the author's rank.
    switch (d.user_privilege) {
        case 2: sexImageView->setImage(gfx::Image::named("red_administrator")); break;
        case 3: sexImageView->setImage(gfx::Image::named("green_administrator")); break;
        case 5: sexImageView->setImage(gfx::Image::named("yellow_administrator")); break;
        default: sexImageView->setImage({}); break;
    }
    // More button: replaces the one of an earlier fill.
    if (moreBtn2) moreBtn2->removeFromSuperview();
    // The frame is in author-view coordinates, 55 in from the card's right edge, since the card is
    // w - 30 wide.
    moreBtn2 = std::make_shared<PicAndNumButton>(gfx::Rect(w - 85, 10, 40, 40));
    moreBtn2->setImage(gfx::Image::named("more_newTopic.png"), ui::ControlStateNormal);
    moreBtn2->vidOraAndShareData = data_;
    onTouchUp(moreBtn2, [host](PicAndNumButton& b) {
        if (auto h = host.lock()) h->moreBtnAction(b);
    });
    authorView->addSubview(moreBtn2);
    // In the own centre the more button shows but takes no touches; elsewhere it acts.
    if (d.isMyCenter) {
        moreBtn->setHidden(true);
        moreBtn2->setHidden(false);
        moreBtn2->setUserInteractionEnabled(false);
    } else {
        moreBtn->setHidden(false);
        moreBtn2->setHidden(false);
        moreBtn2->setUserInteractionEnabled(true);
    }
    // Portrait carrier: replaces the one of an earlier fill.
    if (authorTap) authorImageView->removeGestureRecognizer(authorTap.get());
    authorTap = std::make_shared<TapAuthor>([host](ui::GestureRecognizer& g) {
        if (auto h = host.lock()) h->tapAuthorAction(static_cast<TapAuthor&>(g));
    });
    // The carrier holds the author's id, which the host reads when the portrait is tapped.
    authorTap->user_id = d.user_id_art;
    // shared_from_this needs the row to be owned by a shared_ptr, as the registry's factories make
    // it; the row then filters which touches reach the carrier.
    authorTap->setDelegate(std::dynamic_pointer_cast<ui::GestureRecognizerDelegate>(shared_from_this()));
    authorImageView->setUserInteractionEnabled(true);
    authorImageView->addGestureRecognizer(authorTap);
}

void ThemeDetailCell::addPicture(VidoraAndShareData& d, std::size_t index, const gfx::Rect& frame, bool longBadge) {
    // The caller keeps index in range and the entry non-null.
    const auto& pic = d.picList[index];
    auto image = std::make_shared<ui::ImageView>(frame);
    // A comic is stretched to its square; other pictures fill their frame and are cropped.
    image->setContentMode(d.type == 4 ? ui::ContentMode::ScaleToFill : ui::ContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    image->setBackgroundColor(colorWithHex(0xEFEFF4));
    image->setUserInteractionEnabled(true);
    ui::setImageWithURL(*image, pic->path_t.value_or(""));
    const auto host = themeDetail_pvc_;
    auto tap = std::make_shared<PicDetailAllOfScreenTap>([host](ui::GestureRecognizer& g) {
        if (auto h = host.lock()) h->showPicOfAllScreen(static_cast<PicDetailAllOfScreenTap&>(g));
    });
    tap->picDetailData = pic;
    tap->vidOraOrShareDetail = data_;
    // The picture's index, offset from kFirstPicture, tells the host which picture to open full
    // screen.
    tap->num = PicDetailAllOfScreenTap::kFirstPicture + static_cast<int64_t>(index);
    image->addGestureRecognizer(tap);
    // Long pictures get a 25 by 15 mark in the image's bottom-right corner.
    if (longBadge) {
        auto badge = std::make_shared<ui::ImageView>(gfx::Rect(frame.width() - 25, frame.height() - 15, 25, 15));
        badge->setImage(gfx::Image::named("long_image.png"));
        image->addSubview(badge);
    }
    picBackView->addSubview(image);
}

void ThemeDetailCell::processShareCell(ThemeDetailCell&, VidoraAndShareData& d) {
    const double w = rowScreenWidth();
    // Rebuilt on every fill, so a reused row never shows the last record's pictures.
    picBackView->removeAllSubviews();
    const double rule = pictureHeight(d, w);
    // An absent rule becomes 0, so posts of other types take no picture space.
    double height = rule == kAbsent ? 0 : rule;
    if (d.type == 4) {
        // A single comic without its picture shows an empty area of the rule's height.
        if (!d.picList.empty() && d.picList.front()) addPicture(d, 0, {15, 0, w - 60, w - 60}, false);
    } else if (d.type == 6 && d.file_count == 0) {
        // Kept at kAbsent rather than 0 for a picture post with no pictures.
        height = kAbsent;
    } else if (d.type == 6 && d.file_count == 1) {
        if (!d.picList.empty() && d.picList.front()) {
            const double side = (w - 60) * 0.75;
            // overSize picks the shape: 0 is square, 1 is wide (0.625 of the height) and -1 is
            // tall (0.625 of the width); the last two carry the long mark.
            switch (d.picList.front()->overSize) {
                case 0: addPicture(d, 0, {15, 0, side, side}, false); break;
                case 1: addPicture(d, 0, {15, 0, side, side * 0.625}, true); break;
                case -1: addPicture(d, 0, {15, 0, side * 0.625, side}, true); break;
                default: break;
            }
        }
    } else if (d.type == 6) {
        // Three squares per row, with 7 between them and an inset of 15.
        const double s = (w - 60 - 14) / 3;
        // Never past the list: a reply may give fewer pictures than its count says.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max<int64_t>(d.file_count, 0)),
                                                    d.picList.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (!d.picList[i]) continue;
            const int64_t over = d.picList[i]->overSize;
            if (over != 0 && over != 1 && over != -1) continue;
            // Positions come from the list index, so a skipped entry leaves its slot empty; index
            // 4 lands at x = s + 22, y = s + 7.
            addPicture(d, i, {static_cast<double>(i % 3) * (s + 7) + 15, static_cast<double>(i / 3) * (s + 7), s, s},
                       over != 0);
        }
    }
    picHeightContraint = height;
}

void ThemeDetailCell::processTopicCell(ThemeDetailCell&, VidoraAndShareData& d) {
    const double w = rowScreenWidth();
    topicView->removeAllSubviews();
    // The previous tag is dropped even when no topic shows, so stale buttons never keep a record.
    topicLabel.reset();
    topicDetailBtn.reset();
    if (!showsTopic(d)) {
        topicHeightConstraint = 0;
        return;
    }
    auto line = std::make_shared<ui::ImageView>(gfx::Rect(0, 20, w - 30, 0.5));
    line->setImage(gfx::Image::named("lineYellow_topic.png"));
    topicView->addSubview(line);
    // Starts at two thirds of the content width; the limit check below may shrink it.
    topicLabel = std::make_shared<ui::Label>(gfx::Rect(10, 5, (w - 60) * 2 / 3, 20));
    topicLabel->setBackgroundColor(gfx::Color::clear());
    const std::string text = "推荐自" + *d.name;
    gfx::AttributedString styled(gfx::laidOutSource(text), getFont(1), kRowCoral);
    // The first three UTF-16 units, the prefix, are smaller and black; the topic name keeps the
    // coral colour.
    styled.addFont(getFontSmall(1), {0, 3});
    styled.addColor(gfx::Color::black(), {0, 3});
    topicLabel->setAttributedText(styled);
    topicLabel->setLineBreakMode(gfx::LineBreakMode::TruncateTail);
    const double longSide = ui::Device::screenLongSide();
    // Only logs; the character limit below handles this screen size.
    if (longSide == 736) base::Log::line("IS_IPHONE_6P");
    const std::size_t limit = topicCharacterLimit(longSide);
    // Shrinks the label to its text only when the text is under this screen's limit; a limit of 0
    // leaves the two-thirds width.
    if (limit > 0 && base::utf16Length(text) < limit) {
        const double fit = topicLabel->sizeThatFits({1e6, 20}).width;
        topicLabel->setFrame({10, 5, fit, 20});
    }
    const double labelWidth = topicLabel->frame().width();
    // The white tag and the button over it are 20 wider than the label, so the whole tag takes the
    // tap.
    auto tag = std::make_shared<ui::View>(gfx::Rect(10, 4, labelWidth + 20, 26));
    tag->setBackgroundColor(gfx::Color::white());
    tag->setUserInteractionEnabled(true);
    tag->addSubview(topicLabel);
    topicDetailBtn = std::make_shared<PicAndNumButton>(gfx::Rect(10, 4, labelWidth + 20, 26));
    topicDetailBtn->setAdjustsImageWhenHighlighted(false);
    topicDetailBtn->vidOraAndShareData = data_;
    const auto host = themeDetail_pvc_;
    onTouchUp(topicDetailBtn, [host](PicAndNumButton& b) {
        if (auto h = host.lock()) h->topicDetailBtnAction(b);
    });
    tag->addSubview(topicDetailBtn);
    topicView->addSubview(tag);
    topicHeightConstraint = kTopicHeight;
}

void ThemeDetailCell::processCommentCell(ThemeDetailCell&, VidoraAndShareData& d) {
    const double w = rowScreenWidth();
    commentView->removeAllSubviews();
    // Dropped on each fill, so a reused row's old like button cannot act on the previous record.
    comLikeButton.reset();
    if (!showsComment(d)) {
        commentHeightConstraint = 0;
        return;
    }
    // The bubble is sized from the shown text, while the stored area height uses the
    // full-width-colon text, as the rule does.
    const std::string shown = bestCommentShownText(d);
    const double h = bestCommentTextHeight(shown, w);
    // Starts 30 down and is the text height plus 25 tall, so it ends at h + 55, the area height
    // set below.
    auto bubble = std::make_shared<ui::ImageView>(gfx::Rect(15, 30, w - 60, h + 25));
    bubble->setImage(gfx::Image::named("com_topic.png"));
    bubble->setContentMode(ui::ContentMode::ScaleToFill);
    bubble->setUserInteractionEnabled(true);
    auto label = std::make_shared<ui::Label>(gfx::Rect(15, 10, w - 125, h + 10));
    label->setNumberOfLines(0);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label->setTextColor(gfx::Color::lightGray());
    gfx::AttributedString styled(gfx::laidOutSource(shown), getFontMiddle(1), gfx::Color::lightGray());
    // Colours the name and the three units after it; the min keeps the range inside the string.
    styled.addColor(kRowCoral, {0, std::min(styled.length(), base::utf16Length(d.nickName.value_or("")) + 3)});
    label->setAttributedText(styled);
    bubble->addSubview(label);
    // Placed at half the text height inside the bubble.
    comLikeButton = std::make_shared<PicAndNumButton>(gfx::Rect(w - 90, h * 0.5, 25, 25));
    comLikeButton->vidOraAndShareData = data_;
    comLikeButton->setImage(gfx::Image::named(d.is_liked_comment != 0 ? "comLiked_btn.png" : "comLike_btn.png"),
                            ui::ControlStateNormal);
    // The like button holds the row weakly, so its handler cannot keep the row alive.
    const std::weak_ptr<ThemeDetailCell> self = std::static_pointer_cast<ThemeDetailCell>(shared_from_this());
    onTouchUp(comLikeButton, [self](PicAndNumButton& b) {
        if (auto row = self.lock()) row->comLikeBtn(b);
    });
    bubble->addSubview(comLikeButton);
    commentView->addSubview(bubble);
    auto best = std::make_shared<ui::ImageView>(gfx::Rect(5, 10, 40, 35));
    best->setImage(gfx::Image::named("best_comment.png"));
    commentView->addSubview(best);
    commentHeightConstraint = bestCommentTextHeight(bestCommentMeasureText(d), w) + 55;
}

void ThemeDetailCell::comLikeBtn(PicAndNumButton& sender) {
    // The record comes from the button, not data_, so the like concerns the post the button was
    // made for.
    auto post = sender.vidOraAndShareData;
    if (!post) return;
    // Held weakly, so a button freed before the reply comes back is not kept alive and nothing is
    // restyled.
    std::weak_ptr<ui::View> button = sender.shared_from_this();
    // Marked liked only when the service says it took the like: a refusal is not a like.
    ZpApiForThemeUtil::getCommentLike(
        post->comment_id,
        [post, button](bool done) {
            if (!done) return;
            // Updates the shared record, so the next fill of any row showing it draws the liked
            // image.
            post->is_liked_comment = 1;
            if (auto b = std::dynamic_pointer_cast<ui::Button>(button.lock())) {
                b->setImage(gfx::Image::named("comLiked_btn.png"), ui::ControlStateNormal);
            }
        },
        [](const std::optional<base::Error>&) {});
}

void ThemeDetailCell::processButtonCell(ThemeDetailCell&, VidoraAndShareData& d) {
    const double w = rowScreenWidth();
    buttonView->removeAllSubviews();
    buttonHeightConstraint = kButtonBarHeight;
    // Negative counts are clamped in the record itself, not just for display.
    if (d.like_count < 0) d.like_count = 0;
    if (d.unLike_count < 0) d.unLike_count = 0;
    // Four equal slots across the content width; at 375 wide bw is 78.75, so the buttons start at
    // 10, 88.75, 167.5 and 246.25.
    const double bw = (w - 60) / 4;
    const auto host = themeDetail_pvc_;
    auto make = [&](double x, const char* image, int64_t count) {
        auto b = std::make_shared<PicAndNumButton>(gfx::Rect(x, 0, bw, kButtonBarHeight));
        b->vidOraAndShareData = data_;
        b->setImageWithTitle(gfx::Image::named(image), std::to_string(count), ui::ControlStateNormal);
        buttonView->addSubview(b);
        return b;
    };
    // An is_liked of 1 selects the like image and -1 the unlike image; any other value selects
    // neither.
    likeBtn = make(10, d.is_liked == 1 ? "like_topic_select.png" : "like_topic.png", d.like_count);
    onTouchUp(likeBtn, [host](PicAndNumButton& b) {
        if (auto h = host.lock()) h->likeBtnAction(b);
    });
    unlikeBtn = make(bw + 10, d.is_liked == -1 ? "unlike_topic_select.png" : "unlike_topic.png", d.unLike_count);
    onTouchUp(unlikeBtn, [host](PicAndNumButton& b) {
        if (auto h = host.lock()) h->unLikeBtnAction(b);
    });
    commentTopicBtn = make((w - 60) / 2 + 10, "comment_topic.png", d.comment_count);
    onTouchUp(commentTopicBtn, [host](PicAndNumButton& b) {
        if (auto h = host.lock()) h->commentTopicDetail(b);
    });
    shareBtn = make((w - 60) * 0.75 + 10, "share_topic.png", d.share_count);
    onTouchUp(shareBtn, [host](PicAndNumButton& b) {
        if (auto h = host.lock()) h->shareBtnAction(b);
    });
    // The +1 labels are 20 wide and end where the next button begins; the fill creates them
    // hidden.
    auto cartoon = [&](double x) {
        auto l = std::make_shared<ui::Label>(gfx::Rect(x, 0, 20, kButtonBarHeight));
        l->setText("+1");
        l->setFont(gfx::Font::system(14));
        l->setTextColor(kRowCoral);
        l->setHidden(true);
        buttonView->addSubview(l);
        return l;
    };
    likeCartoon = cartoon(bw + 10 - 20);
    unLikeCartoon = cartoon((w - 60) / 2 + 10 - 20);
}

// A touch whose view is gone, or is not an image view, is refused.
bool ThemeDetailCell::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
    auto v = touch.view.lock();
    return v && dynamic_cast<ui::ImageView*>(v.get()) != nullptr;
}

// Stacks the seven areas top to bottom inside the card in the order the rule sums them, then sizes
// the card to their total. A post of another type with no description, topic or comment gets a
// card 61 + 0.1 + 0 + 0 + 0 + 0.1 + 48 = 109.2 tall, placed 10 down and 15 in.
void ThemeDetailCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double w = rowScreenWidth();
    const double cardWidth = w - 30;
    double y = 0;
    auto stack = [&](const std::shared_ptr<ui::View>& v, double h) {
        v->setFrame({0, y, cardWidth, h});
        y += h;
    };
    stack(authorView, authorHeightConstrait);
    stack(descriptionView, descriptionHeightConstraint);
    stack(picBackView, picHeightContraint);
    stack(topicView, topicHeightConstraint);
    stack(commentView, commentHeightConstraint);
    stack(lineView, lineHeightConstraint);
    stack(buttonView, buttonHeightConstraint);
    backView->setFrame({15, kOuterSpacing, cardWidth, y});
    descriptionLabel->setFrame({15, 0, w - 60, descriptionLabelConstrait});
    // The name starts at 65, right of the 40-wide portrait at 15, and leaves 110 free at the
    // card's right.
    authorName->setFrame({65, authorNameContraint, cardWidth - 65 - 110, 18});
    createTime->setFrame({65, 34, 160, 14});
    // The badge follows the name's fitted width, capped at cardWidth - 205 (140 at 375 wide), so
    // it stays clear of the more button.
    const double nameWidth = std::min(authorName->sizeThatFits({1e6, 18}).width, cardWidth - 65 - 140);
    sexImageView->setFrame({65 + nameWidth + 6, privilageContraint, 28, 14});
    // Exactly under the acting more button: what the detail shows there as its follow button
    // is then the button that takes the touch, over all of its area.
    moreBtn->setFrame(moreBtn2 ? moreBtn2->frame() : gfx::Rect{w - 85, 10, 40, 40});
    // Fixed near the card's right edge; its image is left to the host.
    powerImageView->setFrame({cardWidth - 80, 20, 20, 20});
}
