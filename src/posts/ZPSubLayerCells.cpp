/*
 * Cells for a post shown as a stack of rows. postRowMask turns a post into a bitmask of row kinds,
 * rowKindsOfMask lists them in order, and each row is then filled from the same Result by its
 * cell's cellConfigurationWithResult. Cells build their subviews with the subLayer helpers, each
 * of which adds its view to the content view. changeTags writes the row's index into every
 * button's tag so a tap can be traced back to its post. Text rows draw with attributes from
 * subLayerAttributes, and textHeight and lineCount measure with the same font and paragraph style,
 * so computed heights match what is drawn.
 */
#include "posts/ZPSubLayerCells.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "kit/DatetimeInterval.h"
#include "kit/Helper.h"
#include "kit/TimedTextHUD.h"
#include "kit/UITapGestureRecognizerForUser.h"
#include "model/LegacyRecords.h"
#include "model/ReplyPath.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebImage.h"

namespace {

// Every label made here is Helvetica, 13 points unless a size is given, and is already a subview
// of parent when returned; callers set frames later.
std::shared_ptr<ui::Label> subLayerLabel(ui::View& parent, double size = 13) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(gfx::Font::named("Helvetica", size));
    parent.addSubview(label);
    return label;
}

// A custom button with grey 12-point titles; an empty title is not set at all.
std::shared_ptr<ui::Button> subLayerButton(ui::View& parent, const std::string& title = "") {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    if (!title.empty()) button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(gfx::Color::fromRGB255(121, 121, 121), ui::ControlStateNormal);
    button->titleLabel()->setFont(gfx::Font::system(12));
    parent.addSubview(button);
    return button;
}

std::shared_ptr<ui::ImageView> subLayerImage(ui::View& parent) {
    auto image = std::make_shared<ui::ImageView>();
    parent.addSubview(image);
    return image;
}

// The service base address followed by the path; nothing for no path.
std::string subLayerServicePicture(const LegacyValue& path) {
    const auto text = path.text();
    if (!text) return "";
    // The path is wrapped in a one-key JSON object so model::baseAddressPlusPath can build the
    // address. If that yields nothing, the result is an empty string.
    return model::baseAddressPlusPath(nlohmann::json{{"p", *text}}, "p").value_or("");
}

gfx::AttributedString subLayerAttributed(const std::string& text, const SubLayerTextAttributes& attributes) {
    // Uses the same font and paragraph style as textHeight, so a label drawing this text is as
    // tall as measured.
    gfx::AttributedString out(text, attributes.font);
    out.setParagraphStyle(attributes.paragraph);
    return out;
}

SubLayerTextAttributes subLayerAttributes(const char* font, double size, double lineSpacing) {
    SubLayerTextAttributes out{gfx::Font::named(font, size), {}};
    // Word wrapping with the given line spacing; the text rows here use 4, 5 or 8 points.
    out.paragraph.lineBreakMode = gfx::LineBreakMode::WordWrap;
    out.paragraph.lineSpacing = lineSpacing;
    return out;
}

}  // namespace

// ---- the family's rules

std::string ZPSubLayerCell::shownName(const Comment_list& comment) {
    // An empty nickname falls back to the author name.
    const std::string nick = comment.nickname.stringValue();
    return nick.empty() ? comment.author.stringValue() : nick;
}

// A comment counts as a reply when its to_id is nonzero.
bool ZPSubLayerCell::isReply(const Comment_list& comment) { return comment.to_id.integerValue() != 0; }

std::string ZPSubLayerCell::genderImageName(int64_t gender) {
    // 2 gives the female picture, 1 the male one, and any other value, 0 included, the unknown
    // one.
    return gender == 2 ? "Female.png" : gender == 1 ? "Male.png" : "Unknown.png";
}

std::string ZPSubLayerCell::withoutLineBreaks(std::string text) {
    // Line breaks are removed, not replaced by spaces: "a\r\nb" becomes "ab".
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
    return text;
}

unsigned ZPSubLayerCell::postRowMask(const Result* post) {
    // A null post has no rows. Bits 0 and 3 are always set; bit 2 needs a non-empty description,
    // and bit 4 at least one liker. Bits 5 to 9 are set one each for the first five comments, and
    // bit 10 for five comments or more. Bit 1 is never set here. A description, two likers and
    // three comments give bits 0, 2, 3, 4, 5, 6, 7, that is 253; seven comments alone give 0, 3, 5
    // to 9 and 10, that is 2025.
    if (!post) return 0;
    unsigned mask = (1u << 0) | (1u << 3);
    if (!post->xx_description.stringValue().empty()) mask |= 1u << 2;
    if (post->liked_user && !post->liked_user->empty()) mask |= 1u << 4;
    const size_t comments = post->comment_list ? post->comment_list->size() : 0;
    for (size_t i = 0; i < 5 && i < comments; ++i) mask |= 1u << (5 + i);
    if (comments >= 5) mask |= 1u << 10;
    return mask;
}

std::vector<int> ZPSubLayerCell::rowKindsOfMask(unsigned mask) {
    std::vector<int> kinds;
    // Bit positions come out in ascending order, so 253 lists as 0, 2, 3, 4, 5, 6, 7.
    for (int bit = 0; bit < 32; ++bit) {
        if (mask & (1u << bit)) kinds.push_back(bit);
    }
    return kinds;
}

double ZPSubLayerCell::textHeight(const std::string& text, double width, const SubLayerTextAttributes& attributes) {
    // Height of the text wrapped at width, measured by the current TextMeasurer with the given
    // font and paragraph style.
    gfx::AttributedString attributed(text, attributes.font);
    attributed.setParagraphStyle(attributes.paragraph);
    return gfx::TextMeasurer::current()->boundingSize(attributed, width).height;
}

long ZPSubLayerCell::lineCount(const std::string& text, const std::string& unit, double width,
                               const SubLayerTextAttributes& attributes) {
    // The line count is the text's height (line breaks removed) divided by the height of one unit,
    // rounded up: 50 points over 17 gives ceil(2.94) = 3. A unit measuring zero or less gives 0
    // rather than dividing by it.
    const double one = textHeight(unit, width, attributes);
    if (one <= 0) return 0;
    return static_cast<long>(std::ceil(textHeight(withoutLineBreaks(text), width, attributes) / one));
}

// ---- picture row

ZPSubLayerEliteMainCell::ZPSubLayerEliteMainCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ZPSubLayerCell(style, reuseIdentifier) {
    auto& content = *contentView();
    portraitIMG = subLayerImage(content);
    authorDisp = subLayerLabel(content, 14);
    datetimeDisp = subLayerLabel(content, 11);
    genderIMG = subLayerImage(content);
    preTopicDisp = subLayerLabel(content, 12);
    // Fixed texts and the star picture are set once here; configuration only hides or shows them.
    // The save button starts hidden.
    preTopicDisp->setText("来自");
    topicDispHeader = subLayerLabel(content, 12);
    goTopicDetailBtn = subLayerButton(content);
    mainIMG = subLayerImage(content);
    mainIMG->setClipsToBounds(true);
    mainIMG->setUserInteractionEnabled(true);
    starIMG = subLayerImage(content);
    starIMG->setImage(gfx::Image::named("recommend_star"));
    recommandDisp = subLayerLabel(content, 11);
    recommandDisp->setText("推荐");
    downloadBtn = subLayerButton(content, "保存");
    downloadBtn->setHidden(true);
}

ZPSubLayerEliteMainCell::~ZPSubLayerEliteMainCell() = default;

void ZPSubLayerEliteMainCell::layoutSubviews() {
    ZPSubLayerCell::layoutSubviews();
    const double w = contentView()->bounds().width();
    // Fixed header geometry: the portrait at the left, name and time beside it, the topic phrase
    // on the right, then a square picture as wide as the row.
    portraitIMG->setFrame({12, 8, 36, 36});
    authorDisp->setFrame({56, 8, w - 160, 18});
    // The gender picture sits 4 points after the name's fitted width, capped at the name label's
    // own w - 160 width.
    genderIMG->setFrame({56 + std::min(w - 160, authorDisp->sizeThatFits({w - 160, 18}).width) + 4, 10, 14, 14});
    datetimeDisp->setFrame({56, 28, 120, 14});
    recommandDisp->setFrame({56, 28, 120, 14});
    // "来自 #topic" as one phrase ending at the right margin (the topic at most 110 wide, cut
    // after that): a short name left-aligned in its 110 points floated mid-row.
    const double topicWidth = std::min(110.0, std::ceil(topicDispHeader->sizeThatFits({110, 16}).width));
    // With w = 375 and a topic fitting 60 points, the topic runs from 303 to 363 and the 28-point
    // prefix label starts at 275.
    topicDispHeader->setFrame({w - 12 - topicWidth, 8, topicWidth, 16});
    preTopicDisp->setFrame({w - 12 - topicWidth - 28, 8, 28, 16});
    // The tap area for the topic is a fixed 140 points wide at the right, whatever the topic's
    // width.
    goTopicDetailBtn->setFrame({w - 150, 4, 140, 24});
    starIMG->setFrame({w - 30, 28, 16, 16});
    mainIMG->setFrame({0, 52, w, w});
    // Bottom-right of the square picture, 10 points in from both edges.
    downloadBtn->setFrame({w - 70, 52 + w - 40, 60, 30});
    // The save button shows only between a tap on the picture and the next layout.
    downloadBtn->setHidden(true);
    // The gesture and target are attached on the first layout only, since layout runs many times
    // and each run would add another. They hold the cell weakly because the cell owns these
    // subviews.
    if (mainIMG->gestureRecognizers().empty()) {
        auto weak = std::weak_ptr<ZPSubLayerEliteMainCell>(std::static_pointer_cast<ZPSubLayerEliteMainCell>(shared_from_this()));
        mainIMG->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto cell = weak.lock()) cell->tapPic();
        }));
        downloadBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
            if (auto cell = weak.lock()) cell->downloadTouched();
        }, "downloadTouched:");
    }
}

void ZPSubLayerEliteMainCell::cellConfigurationWithResult(const Result& result) {
    const std::string title = result.title.stringValue();
    // An empty title hides the prefix, the topic and its button together, so the "---" text is
    // only ever set on a hidden label.
    preTopicDisp->setHidden(title.empty());
    goTopicDetailBtn->setHidden(title.empty());
    topicDispHeader->setHidden(title.empty());
    topicDispHeader->setText("#" + (title.empty() ? std::string("---") : title));
    authorDisp->setText(result.author.stringValue());
    authorDisp->setTextColor(gfx::Color::black());
    // Kind 3 shows the time since the post, while kinds 2 and 1 show fixed labels in their own
    // colours. Any other kind leaves the text from the cell's earlier use.
    switch (result.kind.integerValue()) {
        case 3:
            datetimeDisp->setText(stringOfdatetimeIntervalSinceNow(result.datetime.stringValue()));
            datetimeDisp->setTextColor(gfx::Color::fromRGB255(79, 79, 79));
            break;
        case 2:
            datetimeDisp->setText("最热");
            datetimeDisp->setTextColor(gfx::Color::fromRGB255(230, 85, 5));
            break;
        case 1:
            datetimeDisp->setText("推荐");
            datetimeDisp->setTextColor(gfx::Color::fromRGB255(255, 62, 55));
            break;
        default:
            break;  // keeps what the row showed
    }
    const gfx::Image placeholder = gfx::Image::named("grey_placeholder_H.png");
    // Both pictures load from their addresses with the same grey placeholder shown until the
    // picture arrives.
    ui::setImageWithURL(*portraitIMG, result.author_avatar_path.stringValue(), placeholder);
    portraitIMG->layer()->setCornerRadius(6);
    portraitIMG->setClipsToBounds(true);
    ui::setImageWithURL(*mainIMG, result.thumb_image.stringValue(), placeholder);
    genderIMG->setImage(gfx::Image::named(genderImageName(result.author_gender.integerValue())));
    // recommand_ and displayDateTime_ are set outside this method. The time and the recommendation
    // label share one frame, and exactly one of them shows.
    starIMG->setHidden(!recommand_);
    datetimeDisp->setHidden(!displayDateTime_);
    recommandDisp->setHidden(displayDateTime_);
}

void ZPSubLayerEliteMainCell::changeTags(int64_t index) {
    // The tags carry the row's index to the code that handles these buttons.
    goTopicDetailBtn->setTag(index);
    downloadBtn->setTag(index);
}

// Each tap on the picture shows or hides the save button, and the next layout hides it again.
void ZPSubLayerEliteMainCell::tapPic() { downloadBtn->setHidden(!downloadBtn->isHidden()); }

void ZPSubLayerEliteMainCell::downloadTouched() {
    const gfx::Image picture = mainIMG->image();
    // There is nothing to save until the picture has loaded.
    if (picture.isNull()) return;
    auto weak = std::weak_ptr<ZPSubLayerEliteMainCell>(std::static_pointer_cast<ZPSubLayerEliteMainCell>(shared_from_this()));
    media::imageWriteToSavedPhotosAlbum(picture, [weak](const std::optional<media::Error>& error) {
        auto cell = weak.lock();
        if (!cell || error) return;  // a failed save is silent
        // The notice shows for 0.8 seconds on the cell's content view.
        TimedTextHUD::show(cell->contentView().get(), "已下载至相册", 0.8);
    });
}

// ---- topic and description rows

ZPSubLayerTopicCell::ZPSubLayerTopicCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ZPSubLayerCell(style, reuseIdentifier) {
    topicDisp = subLayerLabel(*contentView(), 13);
    // The topic line is one fixed 280-point label.
    topicDisp->setFrame({12, 4, 280, 18});
}

ZPSubLayerTopicCell::~ZPSubLayerTopicCell() = default;

void ZPSubLayerTopicCell::cellConfigurationWithResult(const Result& result) {
    const std::string title = result.title.stringValue();
    topicDisp->setText("#" + (title.empty() ? std::string("---") : title));
}

ZPSubLayerThemeCell::ZPSubLayerThemeCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ZPSubLayerCell(style, reuseIdentifier) {
    subjectDisp = subLayerLabel(*contentView(), 13);
    // Zero lines lets the description wrap over as many lines as the row's height allows.
    subjectDisp->setNumberOfLines(0);
}

ZPSubLayerThemeCell::~ZPSubLayerThemeCell() = default;

SubLayerTextAttributes ZPSubLayerThemeCell::themeStringAttributes() { return subLayerAttributes("Helvetica", 13, 4); }

void ZPSubLayerThemeCell::cellConfigurationWithResult(const Result& result) {
    const double w = contentView()->bounds().width();
    // The frame comes from the content view's bounds at configuration time, so the row must
    // already have its measured height. Both sizes are clamped at 0 for tiny bounds.
    subjectDisp->setFrame({12, 2, std::max(0.0, w - 24), std::max(0.0, contentView()->bounds().height() - 4)});
    // Drawn with themeStringAttributes (13 points, spacing 4) and with line breaks removed,
    // matching how the row is measured.
    subjectDisp->setAttributedText(subLayerAttributed(withoutLineBreaks(result.xx_description.stringValue()), themeStringAttributes()));
}

// ---- control row

ZPSubLayerControlCell::ZPSubLayerControlCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ZPSubLayerCell(style, reuseIdentifier) {
    auto& content = *contentView();
    praiseBtn = subLayerButton(content);
    commentBtn = subLayerButton(content, "评论");
    shareBtn = subLayerButton(content, "分享");
    moreBtn = subLayerButton(content, "更多");
    deleteBtn = subLayerButton(content, "删除");
    moreArticleBtn = subLayerButton(content);
    moresBtn = subLayerButton(content);
    moreMineBtn = subLayerButton(content);
    commentMine = subLayerButton(content);
    // These four buttons are never shown by this class, but they still get tags in changeTags.
    for (auto* hidden : {moreArticleBtn.get(), moresBtn.get(), moreMineBtn.get(), commentMine.get()}) hidden->setHidden(true);
}

ZPSubLayerControlCell::~ZPSubLayerControlCell() = default;

void ZPSubLayerControlCell::cellConfigurationWithResult(const Result& result) {
    praiseBtn->setImage(gfx::Image::named(result.has_liked.integerValue() != 0 ? "Praise-Click.png" : "Praise-Unclick.png"),
                        ui::ControlStateNormal);
    // The signed-in id may be stored as an integer or as text; a string such as "15" becomes 15
    // through LegacyValue.
    const auto uid = Helper::getUserDefaultValueForKey("uid");
    int64_t signedIn = 0;
    if (uid && uid->is_number_integer()) signedIn = uid->get<int64_t>();
    if (uid && uid->is_string()) signedIn = LegacyValue(uid->get<std::string>()).integerValue();
    // Delete shows only when a user id is stored and the post's author id equals it.
    deleteBtn->setHidden(uid == std::nullopt || result.author_user_id.integerValue() != signedIn);
}

void ZPSubLayerControlCell::changeTags(int64_t index) {
    // Every button, shown or hidden, carries the row's index.
    for (auto* button : {praiseBtn.get(), commentBtn.get(), moreBtn.get(), shareBtn.get(), deleteBtn.get(), moresBtn.get(),
                         moreArticleBtn.get(), moreMineBtn.get(), commentMine.get()}) {
        button->setTag(index);
    }
}

void ZPSubLayerControlCell::layoutSubviews() {
    ZPSubLayerCell::layoutSubviews();
    const double w = contentView()->bounds().width();
    praiseBtn->setFrame({12, 5, 30, 30});
    commentBtn->setFrame({56, 5, 44, 30});
    shareBtn->setFrame({110, 5, 44, 30});
    deleteBtn->setFrame({w - 110, 5, 44, 30});
    moreBtn->setFrame({w - 56, 5, 44, 30});
    // On system 8.0 or later the comment button always shows. Below that, with needRemoveInput_,
    // the share button takes the comment button's frame and comment hides; without the flag, the
    // layout stays as set above.
    if (ui::Device::systemVersionAtLeast("8.0")) {
        commentBtn->setHidden(false);
    } else if (needRemoveInput_) {
        shareBtn->setFrame(commentBtn->frame());
        commentBtn->setHidden(true);
    }
}

// ---- likers row

long ZPSubLayerLikedCell::slotCount(double contentWidth) {
    // Narrow rows have no slot (the count never turns negative).
    return std::max(0L, static_cast<long>((contentWidth - 12 - 80) / 36));
}

ZPSubLayerLikedCell::ZPSubLayerLikedCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ZPSubLayerCell(style, reuseIdentifier) {}

ZPSubLayerLikedCell::~ZPSubLayerLikedCell() = default;

void ZPSubLayerLikedCell::cellConfigurationWithResult(const Result& result) {
    auto& content = *contentView();
    // The picture views are rebuilt on each configuration, so every old subview is removed first.
    // The loop runs over a copy, so removals cannot disturb it.
    for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(content.subviews())) sub->removeFromSuperview();
    // Slots are (width − 92) / 36 rounded down and never below 0, so a 375-point row has 7.
    const long slots = slotCount(content.bounds().width());
    const size_t likers = result.liked_user ? result.liked_user->size() : 0;
    // The number of pictures shown is the smaller of the slots and the likers.
    const long shown = std::min<long>(slots, static_cast<long>(likers));
    const gfx::Image placeholder = gfx::Image::named("grey_placeholder.jpg");
    auto weak = std::weak_ptr<ZPSubLayerLikedCell>(std::static_pointer_cast<ZPSubLayerLikedCell>(shared_from_this()));
    for (long i = 0; i < shown; ++i) {
        const auto& liker = (*result.liked_user)[static_cast<size_t>(i)];
        // Each 30-point picture starts 36 points after the previous one, beginning at x = 12.
        auto picture = std::make_shared<ui::ImageView>(gfx::Rect(12 + 36.0 * static_cast<double>(i), 6, 30, 30));
        picture->setBackgroundColor(gfx::Color::lightGray());
        picture->layer()->setCornerRadius(4);
        picture->setClipsToBounds(true);
        ui::setImageWithURL(*picture, liker ? subLayerServicePicture(liker->avatar_path) : "", placeholder);
        picture->setUserInteractionEnabled(true);
        auto tap = std::make_shared<UITapGestureRecognizerForUser>([weak](ui::GestureRecognizer& r) {
            if (auto cell = weak.lock()) cell->goToUserCenter(static_cast<UITapGestureRecognizerForUser&>(r));
        });
        // The tap carries the liker's id to goToUserCenter; a null liker gives 0.
        tap->user_id = liker ? liker->user_id.integerValue() : 0;
        picture->addGestureRecognizer(tap);
        content.addSubview(picture);
    }
    // The label sits right after the last picture.
    auto label = std::make_shared<ui::Label>(gfx::Rect(12 + 36.0 * static_cast<double>(shown), 21, 80, 15));
    label->setFont(gfx::Font::named("Helvetica", 12));
    label->setTextColor(gfx::Color::fromRGB255(121, 121, 121));
    const int64_t likeCount = result.like_count.integerValue();
    // When there are more likers than slots, the label shows like_count, with the 等 prefix only
    // from 2 up. For example, 10 likers, 7 slots and a like_count of 12 show "等12人赞过"; otherwise
    // the label reads "赞过".
    if (static_cast<long>(likers) > slots) {
        label->setText(std::string(likeCount >= 2 ? "等" : "") + std::to_string(likeCount) + "人赞过");
    } else {
        label->setText("赞过");
    }
    content.addSubview(label);
}

void ZPSubLayerLikedCell::goToUserCenter(UITapGestureRecognizerForUser& tap) {
    // Needs the owning screen (held weakly in superVC_), its navigation controller and a
    // registry-built profile screen; if any is missing, the tap does nothing.
    auto screen = superVC_.lock();
    auto nav = screen ? screen->navigationController() : nullptr;
    auto centre = ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC");
    if (!nav || !centre) return;
    // The profile screen receives the id by key-value coding under "user_id".
    ui::setValueForKey(centre.get(), "user_id", std::any{tap.user_id});
    centre->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(centre, true);
}

// ---- comment rows

ZPSubLayerCommentCell::ZPSubLayerCommentCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ZPSubLayerCell(style, reuseIdentifier) {
    nikeNameDisp = subLayerLabel(*contentView(), 12);
    // The name label is made but kept hidden, because the name is part of contentDisp's text.
    nikeNameDisp->setHidden(true);
    contentDisp = subLayerLabel(*contentView(), 12);
    contentDisp->setNumberOfLines(0);
}

ZPSubLayerCommentCell::~ZPSubLayerCommentCell() = default;

SubLayerTextAttributes ZPSubLayerCommentCell::commentStringAttributes() { return subLayerAttributes("Helvetica", 12, 4); }

std::string ZPSubLayerCommentCell::contentOfCommentWithResult(const Result& result, int64_t index) {
    // An index that is negative, out of range or pointing at a null comment gives an empty string.
    if (!result.comment_list || index < 0 || static_cast<size_t>(index) >= result.comment_list->size()) return "";
    const auto& comment = (*result.comment_list)[static_cast<size_t>(index)];
    if (!comment) return "";
    return shownName(*comment) + " : " + withoutLineBreaks(comment->content.stringValue());
}

gfx::AttributedString ZPSubLayerCommentCell::commentList(const Comment_list& comment) {
    // A reply reads "name 回复 target : " and a plain comment "name : ", with the prefix drawn
    // darker than the content.
    const std::string prefix = isReply(comment)
                                   ? shownName(comment) + " 回复 " + comment.to_user_name.stringValue() + " : "
                                   : shownName(comment) + " : ";
    const auto attributes = commentStringAttributes();
    gfx::AttributedString text;
    text.append(prefix, attributes.font, gfx::Color::fromRGB255(64, 64, 64));
    text.append(withoutLineBreaks(comment.content.stringValue()), attributes.font, gfx::Color::fromRGB255(128, 128, 128));
    text.setParagraphStyle(attributes.paragraph);
    return text;
}

void ZPSubLayerCommentCell::cellConfigurationWithResult(const Result& result, int64_t index) {
    // indexOfComment is stored first, even when the index then turns out invalid.
    indexOfComment = index;
    const double w = contentView()->bounds().width();
    contentDisp->setFrame({12, 2, std::max(0.0, w - 24), std::max(0.0, contentView()->bounds().height() - 4)});
    if (!result.comment_list || index < 0 || static_cast<size_t>(index) >= result.comment_list->size() ||
        !(*result.comment_list)[static_cast<size_t>(index)]) {
        // Both the attributed and the plain text are cleared, so a reused cell shows nothing for a
        // bad index.
        contentDisp->setAttributedText(std::nullopt);
        contentDisp->setText("");
        return;
    }
    contentDisp->setAttributedText(commentList(*(*result.comment_list)[static_cast<size_t>(index)]));
}

// ---- all-comments and activity rows

ZPSubLayerLinkingCell::ZPSubLayerLinkingCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ZPSubLayerCell(style, reuseIdentifier) {
    moreBtn = subLayerButton(*contentView());
    moreBtn->setFrame({12, 2, 220, 22});
    // moreDetailCommentBtn gets no frame here.
    moreDetailCommentBtn = subLayerButton(*contentView());
}

ZPSubLayerLinkingCell::~ZPSubLayerLinkingCell() = default;

void ZPSubLayerLinkingCell::cellConfigurationWithResult(const Result& result) {
    const size_t comments = result.comment_list ? result.comment_list->size() : 0;
    // Fewer than five comments hide the button. From five up, its title uses comment_count, not
    // the size of comment_list.
    if (comments < 5) {
        moreBtn->setHidden(true);
        return;
    }
    moreBtn->setTitle("点击展开全部" + result.comment_count.stringValue() + "条评论", ui::ControlStateNormal);
    moreBtn->setHidden(false);
}

void ZPSubLayerLinkingCell::changeTags(int64_t index) {
    moreBtn->setTag(index);
    moreDetailCommentBtn->setTag(index);
}

ZPSubLayerAdditionalCell::ZPSubLayerAdditionalCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ZPSubLayerCell(style, reuseIdentifier) {
    adMainImg = subLayerImage(*contentView());
    jionedCountDisp = subLayerLabel(*contentView(), 12);
    goDetailBtn = subLayerButton(*contentView(), "去看看");
}

ZPSubLayerAdditionalCell::~ZPSubLayerAdditionalCell() = default;

void ZPSubLayerAdditionalCell::cellConfigurationWithResult(const Result& result) {
    ui::setImageWithURL(*adMainImg, result.image.stringValue(), gfx::Image::named("grey_placeholder_H.png"));
    // The joined count is shown as an integer from the record.
    jionedCountDisp->setText("已有" + std::to_string(result.joined_count.integerValue()) + "人参与");
}

void ZPSubLayerAdditionalCell::changeTags(int64_t index) { goDetailBtn->setTag(index); }

// ---- full comment rows

namespace {

std::string subLayerFullCommentText(const Comment_list& comment) {
    // A reply's text starts with "回复 target: ", while a plain comment is just its content; both
    // have line breaks removed.
    const std::string content = ZPSubLayerCell::withoutLineBreaks(comment.content.stringValue());
    if (!ZPSubLayerCell::isReply(comment)) return content;
    return "回复 " + comment.to_user_name.stringValue() + ": " + content;
}

void subLayerFillFullComment(const Comment_list& comment, const SubLayerTextAttributes& attributes, ui::Label& name,
                             ui::Label& time, ui::Label& text, ui::ImageView& gender, ui::ImageView& portrait) {
    // Shared by the two full comment cells, which differ only in their labels and text attributes.
    name.setText(ZPSubLayerCell::shownName(comment));
    time.setText(stringOfdatetimeIntervalSinceNow(comment.datetime.stringValue()));
    text.setAttributedText(subLayerAttributed(subLayerFullCommentText(comment), attributes));
    gender.setImage(gfx::Image::named(ZPSubLayerCell::genderImageName(comment.gender.integerValue())));
    ui::setImageWithURL(portrait, subLayerServicePicture(comment.avatar_path), gfx::Image::named("grey_placeholder_H.png"));
    portrait.layer()->setCornerRadius(6);
    portrait.setClipsToBounds(true);
}

}  // namespace

ZPDetailCommentCell::ZPDetailCommentCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ZPSubLayerCell(style, reuseIdentifier) {
    auto& content = *contentView();
    portraitIMG = subLayerImage(content);
    portraitIMG->setFrame({12, 8, 36, 36});
    authorDisp = subLayerLabel(content, 13);
    authorDisp->setFrame({56, 8, 160, 18});
    genderIMG = subLayerImage(content);
    genderIMG->setFrame({220, 10, 14, 14});
    datetimeDisp = subLayerLabel(content, 11);
    datetimeDisp->setTextColor(gfx::Color::fromRGB255(150, 150, 150));
    commentDetailContentDisp = subLayerLabel(content, 13);
    commentDetailContentDisp->setNumberOfLines(0);
}

ZPDetailCommentCell::~ZPDetailCommentCell() = default;

// 13 points with line spacing 5; heights measured for this cell must use the same attributes.
SubLayerTextAttributes ZPDetailCommentCell::commentStringAttributes() { return subLayerAttributes("Helvetica", 13, 5); }

std::string ZPDetailCommentCell::commentText(const Comment_list& comment) { return subLayerFullCommentText(comment); }

void ZPDetailCommentCell::commentCellConfiguration(const Comment_list& comment) {
    // Widths come from the application frame rather than the content view, while the text's height
    // follows the row's current height minus 34.
    const double w = ui::Device::applicationFrame().width();
    datetimeDisp->setFrame({w - 110, 8, 98, 16});
    commentDetailContentDisp->setFrame({56, 30, w - 68, std::max(0.0, contentView()->bounds().height() - 34)});
    subLayerFillFullComment(comment, commentStringAttributes(), *authorDisp, *datetimeDisp, *commentDetailContentDisp, *genderIMG,
                            *portraitIMG);
}

MainTableViewCell::MainTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ZPSubLayerCell(style, reuseIdentifier) {
    auto& content = *contentView();
    commitImage = subLayerImage(content);
    commitImage->setFrame({12, 8, 36, 36});
    commitName = subLayerLabel(content, 13);
    commitName->setFrame({56, 8, 160, 18});
    commitSenderImage = subLayerImage(content);
    commitSenderImage->setFrame({220, 10, 14, 14});
    commitTime = subLayerLabel(content, 11);
    commitDetails = subLayerLabel(content, 13);
    commitDetails->setNumberOfLines(0);
}

MainTableViewCell::~MainTableViewCell() = default;

// Same layout as ZPDetailCommentCell but with a different font and line spacing 8, so its rows
// need measuring with these attributes.
SubLayerTextAttributes MainTableViewCell::commentStringAttributes() { return subLayerAttributes("HiraKakuProN-W3", 13, 8); }

void MainTableViewCell::commentCellConfiguration(const Comment_list& comment) {
    const double w = ui::Device::applicationFrame().width();
    commitTime->setFrame({w - 110, 8, 98, 16});
    commitDetails->setFrame({56, 30, w - 68, std::max(0.0, contentView()->bounds().height() - 34)});
    subLayerFillFullComment(comment, commentStringAttributes(), *commitName, *commitTime, *commitDetails, *commitSenderImage,
                            *commitImage);
}
