/*
 * Shows one post, fetched by vidOra_id, as a two-section table with a CommentInputView pinned
 * under it. Section 0 always has three rows: the author row, which also carries the post picture,
 * then the description, then the like/share/more bar with an optional strip of liker portraits.
 * Section 1 has one row per comment. viewDidLoad builds the table and the bar, registers the
 * keyboard observers and starts getVidOraData; until the reply reaches initVidOraView, the table
 * reports no sections. Replies, likes and follows change vidOraInfo in place and reload only the
 * rows they touch, while bottomInset_ and keyboardUp_, shared by keyboardChange, the bar-height
 * callback and layoutBar, decide where the table ends and where the bar sits.
 */
#include "posts/ZpVidOraDetailNewVC.h"

#include <algorithm>
#include <cstdlib>

#include "kit/ShareSheet.h"
#include "kit/AttachIdButton.h"
#include "kit/Helper.h"
#include "kit/ListEndNote.h"
#include "kit/TimedTextHUD.h"
#include "kit/UITapGestureRecognizerForUser.h"
#include "model/AppState.h"
#include "model/ServiceAddress.h"
#include "model/VidOraArticleInfo.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/Weak.h"
#include "platform/ext/Sharing.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/WebImage.h"
#include "posts/VidOraCommentCell.h"
#include "posts/PostScreenParts.h"
#include "posts/UserListFollow.h"
#include "posts/VidOraDetailCells.h"
#include "posts/VidOraShare.h"
#include "service/ZpApiForHomeUtil.h"
#include "service/ServiceError.h"
#include "service/ZpApiUtil.h"
#include "usercenter/FriendsCell.h"

namespace {

// Height of the liker strip under the bar row's buttons: barRowHeight's 95 is the 50-point button
// row plus this 45.
constexpr double kDetailNewStripHeight = 45;
// Tag of the liker strip inside the bar cell's contentView, so a reused cell's old strip can be
// found and removed.
constexpr long kDetailNewStripTag = 2;
// Tag of the comment text label inside a comment cell's contentView; kept apart from tag 1, which
// the description row uses.
constexpr long kDetailNewTextTag = 4;

// Measuring width for every row height and label frame, so the heights and the filled frames
// agree.
double detailNewWidth() { return ui::Device::applicationFrame().width(); }

// Wrapped height of text in the 14-point system font, the font every measured label here uses.
double detailNewTextHeight(std::string_view text, double width) {
    return gfx::TextMeasurer::current()->boundingSize(text, gfx::Font::system(14), width).height;
}

// Returns the parent's first subview with this tag that is a Label, or adds a fresh one, so a
// reused cell keeps one label instead of stacking a new one on each fill.
std::shared_ptr<ui::Label> detailNewTaggedLabel(ui::View& parent, long tag) {
    for (const auto& sub : parent.subviews()) {
        if (sub->tag() == tag) {
            if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) return label;
        }
    }
    // First fill of this cell: the label is created once and found by its tag on later fills.
    auto label = std::make_shared<ui::Label>();
    label->setTag(tag);
    parent.addSubview(label);
    return label;
}

// UTF-16 length, as the colour ranges count.
std::size_t detailNewLength16(std::string_view text) { return gfx::AttributedString(text).length(); }

}  // namespace

// Every opener hides the tab bar for it.
ZpVidOraDetailNewVC::ZpVidOraDetailNewVC() { setHidesBottomBarWhenPushed(true); }

ZpVidOraDetailNewVC::~ZpVidOraDetailNewVC() = default;

// Needs the screen to be owned by a shared_ptr; shared_from_this on an unowned object fails, so
// the weak captures below depend on that ownership.
std::shared_ptr<ZpVidOraDetailNewVC> ZpVidOraDetailNewVC::self() {
    return std::static_pointer_cast<ZpVidOraDetailNewVC>(shared_from_this());
}

// Key-value entry point for screens that open this one by name; it returns false for unknown keys
// or unusable values.
bool ZpVidOraDetailNewVC::setValueForKey(const std::string& key, const std::any& value) {
    // vidOra_id must be set before viewDidLoad, since that is when the post is fetched with it.
    if (key == "vidOra_id") return posts::idFromValue(value, vidOra_id);
    if (key == "showKeyBoard") {
        // A bool-like value is taken directly; otherwise only the text "1" or "true" turns it on,
        // and any other text turns it off but still counts as set.
        if (ui::anyValue(value, showKeyBoard)) return true;
        const auto* text = std::any_cast<std::string>(&value);
        if (!text) return false;
        showKeyBoard = *text == "1" || *text == "true";
        return true;
    }
    if (key == "delegate") {
        if (const auto* d = std::any_cast<std::shared_ptr<ZpVidOraDetailNewVCDelegate>>(&value)) {
            delegate_ = *d;
            return true;
        }
        // A view controller is accepted too; if it does not adopt ZpVidOraDetailNewVCDelegate the
        // cast gives null, delegate_ is left empty, and the key still reports success.
        if (const auto* screen = std::any_cast<std::shared_ptr<ui::ViewController>>(&value)) {
            delegate_ = std::dynamic_pointer_cast<ZpVidOraDetailNewVCDelegate>(*screen);
            return true;
        }
        return false;
    }
    return false;
}

// ---- lifecycle

void ZpVidOraDetailNewVC::viewDidLoad() {
    // The observers hold the screen weakly, so a notification that arrives after the screen is
    // gone does nothing. Both show and hide go to keyboardChange, which tells them apart by the
    // name.
    auto weak = std::weak_ptr<ZpVidOraDetailNewVC>(self());
    auto& center = base::NotificationCenter::defaultCenter();
    keyboardShow_ = center.addObserver(ui::Keyboard::WillShowNotification, [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->keyboardChange(n);
    });
    keyboardHide_ = center.addObserver(ui::Keyboard::WillHideNotification, [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->keyboardChange(n);
    });
    // An empty post record, so the row and cell methods have a vidOraInfo to read before the fetch
    // replaces it.
    vidOraInfo = std::make_shared<VidOraArticleInfo>();
    commentToId = 0;
    commentToUserId = 0;
    // -1 means no reply target row; keyboardChange only scrolls when this is not -1.
    commentToRow = -1;
    view()->setBackgroundColor(gfx::Color::white());

    tableView_ = std::make_shared<ui::TableView>(view()->bounds());
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    tableView_->registerClass<VidOraDetailAuthorCell>(VidOraDetailAuthorCell::kReuseIdentifier);
    tableView_->registerClass<ui::TableViewCell>("vidOraDescriptionCell");
    tableView_->registerClass<VidOraFunCell>(VidOraFunCell::kReuseIdentifier);
    tableView_->registerClass<VidOraCommentCell>(VidOraCommentCell::kIdentifier);
    tableView_->setScrollsToTop(true);
    view()->addSubview(tableView_);

    commentInputView = std::make_shared<CommentInputView>(self());
    commentInputView->setDelegate(std::static_pointer_cast<CommentInputViewDelegate>(self()));
    view()->addSubview(commentInputView);
    // The table ends above the bar: the bar's height must be known before layoutBar sizes the
    // table.
    bottomInset_ = commentInputView->frame().height();
    layoutBar();

    auto user = ZpUser::currentZpUser();
    // 0 stands for logged out; the like, send, follow and menu checks all test against it.
    currentUserId = user ? user->user_id : 0;
    // Started last, after the table, the bar and the user id exist, because the reply fills them.
    getVidOraData();
}

// Re-applies the table and bar frames whenever the view resizes, e.g. on the first layout after
// load.
void ZpVidOraDetailNewVC::viewDidLayoutSubviews() { layoutBar(); }

void ZpVidOraDetailNewVC::layoutBar() {
    // layoutBar can run from viewDidLayoutSubviews before viewDidLoad has made the table.
    if (!tableView_) return;
    const gfx::Rect bounds = view()->bounds();
    // Table height is the view height minus bottomInset_, clamped at 0. For example, with a
    // 667-point view and a 49-point bar, the table is 618 points tall.
    tableView_->setFrame({0, 0, bounds.width(), std::max(0.0, bounds.height() - bottomInset_)});
    // While the keyboard is up, keyboardChange places the bar above it, so this only handles the
    // down position.
    if (!keyboardUp_ && commentInputView) {
        // Down: the bar sits on the bottom edge of this view (which may be shorter than the screen).
        gfx::Rect bar = commentInputView->frame();
        bar.origin.y = bounds.height() - bar.height();
        commentInputView->setFrame(bar);
    }
}

void ZpVidOraDetailNewVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The shared tab controller's bar is hidden on every appearance, in addition to the
    // hides-bottom-bar setting from the constructor.
    if (auto tabs = AppState::shared().myTabController.lock()) tabs->tabBar()->setHidden(true);
}

void ZpVidOraDetailNewVC::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // A login made meanwhile counts.
    auto user = ZpUser::currentZpUser();
    // Refreshed here because the login screen is pushed from this one and returns to it.
    currentUserId = user ? user->user_id : 0;
}

// ---- loading

void ZpVidOraDetailNewVC::getVidOraData() {
    // The HUD is captured by both callbacks, and each hides it before doing anything else.
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    ZpApiUtil::getVidOraInfoTask(
        vidOra_id,
        base::weakly(self(), [hud](ZpVidOraDetailNewVC& vc, std::shared_ptr<VidOraArticleInfo> post) {
            hud->hide(true);
            // A reply with no post becomes an empty record, so initVidOraView and the row methods
            // never read a null vidOraInfo.
            if (!post) post = std::make_shared<VidOraArticleInfo>();
            vc.vidOraInfo = std::move(post);
            vc.initVidOraView();
        }),
        base::weakly(self(), [hud](ZpVidOraDetailNewVC& vc, const std::optional<base::Error>& error) {
            hud->hide(true);
            // A post too large to read comes the same at every try: said so, not "check the network".
            const bool tooLarge = error && ServiceError::isReplyTooLarge(*error);
            // The message shows for 1 s and the screen pops 0.5 s after it goes, so a post that
            // cannot load never stays open.
            TimedTextHUD::show(vc.tableView_.get(), tooLarge ? kReplyTooLargeText : "加载失败，请检查网络！", 1.0);
            base::RunLoop::main().after(1.5, base::weakly(vc.self(), [](ZpVidOraDetailNewVC& screen) { screen.finish(); }));
        }));
}

void ZpVidOraDetailNewVC::initVidOraView() {
    // Setting this flag makes numberOfSectionsInTableView report 2 instead of 0, so reloadData now
    // shows the rows.
    loadDataFlag = true;
    tableView_->reloadData();
    // Under the comments there were, when the reply held more than could be read.
    if (vidOraInfo->commentsCut) {
        tableView_->setTableFooterView(listEndNote(tableView_->bounds().width(), kCommentsCutNote));
    }
    // A one-shot request: it is cleared first, so a later reload does not open the keyboard again.
    // The 0.8 s delay lets the push animation settle.
    if (showKeyBoard) {
        showKeyBoard = false;
        base::RunLoop::main().after(0.8, base::weakly(self(), [](ZpVidOraDetailNewVC& vc) {
            vc.commentInputView->showKeyboard();
        }));
    }
}

void ZpVidOraDetailNewVC::finish() {
    // Pops only if this screen is still on the navigation stack, so a delayed finish after the
    // user already left does nothing.
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

// ---- row rules

double ZpVidOraDetailNewVC::descriptionRowHeight(const VidOraArticleInfo& post, double width) {
    // A missing or empty description gives a 0-height row; fillDescriptionRow hides its label in
    // the same case.
    if (!post.vidOra_desc || post.vidOra_desc->empty()) return 0;
    // Text is wrapped at width - 20 (10-point margins), plus 10: 5 above and 5 below, matching the
    // label frame at y 5 with height h + 5.
    return detailNewTextHeight(*post.vidOra_desc, width - 20) + 10;
}

double ZpVidOraDetailNewVC::barRowHeight(const VidOraArticleInfo& post) {
    // 95 = 50 for the buttons plus the 45-point liker strip; fillBarRow draws the strip only when
    // this list is non-empty.
    return post.listLikeUser && !post.listLikeUser->empty() ? 95 : 50;
}

long ZpVidOraDetailNewVC::likerSlots(double width) {
    // Each portrait is 30 points square (45 - 15) with a 5-point gap, so each slot takes 35
    // points.
    const double s = kDetailNewStripHeight - 15;
    // Integer count of slots after 80 points are set aside. For example, width 375 gives (375 -
    // 80) / 35 = 8 portraits, and the counter button then starts at x = 10 + 8 × 35 = 290.
    return std::max(0L, (static_cast<long>(width) - 80) / static_cast<long>(s + 5));
}

gfx::AttributedString ZpVidOraDetailNewVC::commentText(const VidOraCommentInfo& comment) {
    const std::string content = comment.content.value_or("");
    const gfx::Font font = gfx::Font::system(14);
    // A comment with no reply target (to_user_id below 1) is plain grey text.
    if (comment.to_user_id < 1) return gfx::AttributedString(content, font, gfx::Color::withWhite(0.53f));
    const std::string name = comment.to_user_name.value_or("");
    // A reply reads "回复" + name + ": " + content and gets three colour ranges measured in UTF-16
    // units.
    gfx::AttributedString text("回复" + name + ": " + content, font, gfx::Color::withWhite(0.53f));
    const std::size_t nameLength = detailNewLength16(name);
    // For the name "Ann": "回复" at {0, 2} is blue, "Ann:" at {2, 4} is dark grey, and the content
    // starts at 3 + 4 = 7, after ": ".
    text.addColor(gfx::Color(0.071f, 0.337f, 0.533f), {0, 2});
    text.addColor(gfx::Color::withWhite(0.24f), {2, nameLength + 1});
    text.addColor(gfx::Color::withWhite(0.53f), {nameLength + 4, detailNewLength16(content)});
    return text;
}

gfx::Rect ZpVidOraDetailNewVC::commentTextFrame(const VidOraCommentInfo& comment, double width) {
    const double x = VidOraCommentCell::kNameLeft;
    const double textWidth = width - (x + 10);
    // The text starts 33 points down, under the name and time, and is measured with the same
    // attributed text the label shows, so the frame and the row height agree.
    return {x, 33, textWidth, detailNewTextHeight(commentText(comment).text(), textWidth)};
}

double ZpVidOraDetailNewVC::commentRowHeight(const VidOraCommentInfo& comment, double width) {
    // Row height is the text height plus 38, with a 60-point floor. For example, a 17-point single
    // line gives 55, which becomes 60.
    return std::max(commentTextFrame(comment, width).height() + 38, 60.0);
}

// ---- table

long ZpVidOraDetailNewVC::numberOfSectionsInTableView(ui::TableView&) { return loadDataFlag ? 2 : 0; }

long ZpVidOraDetailNewVC::numberOfRowsInSection(ui::TableView&, long section) {
    // Always three rows; an empty description still has its row, just with 0 height.
    if (section == 0) return 3;
    return vidOraInfo->listComment ? static_cast<long>(vidOraInfo->listComment->size()) : 0;
}

double ZpVidOraDetailNewVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const double width = detailNewWidth();
    if (indexPath.section == 0) {
        // The author row is as tall as the width plus 60, so the picture row grows with the
        // screen.
        if (indexPath.row == 0) return width + 60;
        if (indexPath.row == 1) return descriptionRowHeight(*vidOraInfo, width);
        return barRowHeight(*vidOraInfo);
    }
    const auto& comments = vidOraInfo->listComment;
    // An index outside the comment list falls back to the 60-point minimum instead of reading past
    // the list.
    if (!comments || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= comments->size()) return 60;
    return commentRowHeight(*(*comments)[static_cast<size_t>(indexPath.row)], width);
}

std::shared_ptr<ui::TableViewCell> ZpVidOraDetailNewVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                             const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        static const char* const ids[] = {VidOraDetailAuthorCell::kReuseIdentifier, "vidOraDescriptionCell",
                                          VidOraFunCell::kReuseIdentifier};
        // The row is clamped to 0–2 so the identifier table is never indexed out of range.
        auto cell = tableView.dequeueReusableCellWithIdentifier(ids[std::clamp(indexPath.row, 0L, 2L)], indexPath);
        if (indexPath.row == 0) fillAuthorRow(*cell);
        if (indexPath.row == 1) fillDescriptionRow(*cell);
        if (indexPath.row == 2) fillBarRow(*cell);
        return cell;
    }
    auto cell = tableView.dequeueReusableCellWithIdentifier(VidOraCommentCell::kIdentifier, indexPath);
    fillCommentRow(*cell, indexPath.row);
    return cell;
}

// Makes a tap that opens the given user's centre; it holds the screen weakly, so a cell outliving
// the screen does nothing.
std::shared_ptr<UITapGestureRecognizerForUser> ZpVidOraDetailNewVC::userTap(int64_t userId) {
    auto tap = std::make_shared<UITapGestureRecognizerForUser>(
        [weak = std::weak_ptr<ZpVidOraDetailNewVC>(self())](ui::GestureRecognizer& r) {
            if (auto vc = weak.lock()) vc->showUserCenter(static_cast<UITapGestureRecognizerForUser&>(r));
        });
    tap->user_id = userId;
    return tap;
}

namespace {

void detailNewReplaceTap(ui::View& view, const std::shared_ptr<ui::GestureRecognizer>& tap) {
    // Every earlier recognizer is removed first, so a reused cell opens only the current row's
    // user and not also the one it last showed.
    for (const auto& old : view.gestureRecognizers()) view.removeGestureRecognizer(old.get());
    view.setUserInteractionEnabled(true);
    view.addGestureRecognizer(tap);
}

}  // namespace

// Fills the author row: name label, gender icon, portrait, picture, date and follow button. Every
// part is reset on each call because cells are reused.
void ZpVidOraDetailNewVC::fillAuthorRow(ui::TableViewCell& base) {
    auto* cell = dynamic_cast<VidOraDetailAuthorCell*>(&base);
    if (!cell) return;
    const auto& post = *vidOraInfo;
    const std::string name = post.author_name.value_or("");
    // The name's single-line width places the gender icon 8 points after the name's start plus
    // width, right after the name.
    const double w = gfx::TextMeasurer::current()->singleLineSize(name, gfx::Font::system(14)).width;
    auto label = detailNewTaggedLabel(*cell->authorNameSuperView, 1);
    label->setFont(gfx::Font::system(14));
    label->setTextColor(gfx::Color::withWhite(0.24f));
    label->setNumberOfLines(1);
    label->setFrame({0, 0, w + 5, 21});
    label->setText(name);
    std::shared_ptr<ui::ImageView> sex;
    for (const auto& sub : cell->authorNameSuperView->subviews()) {
        // The gender icon is tag 2 inside authorNameSuperView, a different parent from the tag-2
        // strip in the bar cell.
        if (sub->tag() == 2) sex = std::dynamic_pointer_cast<ui::ImageView>(sub);
    }
    if (!sex) {
        sex = std::make_shared<ui::ImageView>();
        sex->setTag(2);
        cell->authorNameSuperView->addSubview(sex);
    }
    sex->setFrame({w + 8, 3, 15, 15});
    sex->setImage(gfx::Image::named(FriendsCell::sexImageName(post.author_gender)));

    cell->authorImage->layer()->setCornerRadius(6);
    // Cleared before loading, so a reused cell does not show the previous author's portrait while
    // the new one loads.
    cell->authorImage->setImage({});
    if (post.author_portrait) ui::setImageWithURL(*cell->authorImage, *post.author_portrait);
    detailNewReplaceTap(*cell->authorImage, userTap(post.author_id));

    Helper::setSdWebImageWithCompletionAnimationURLPlaceholderImage(cell->vidoraImage.get(), post.vidOra_path.value_or(""),
                                                                     gfx::Image::named("placeHolderImage-article.jpg"));
    cell->authorDateLabel->setText(Helper::handleTime(post.vidOra_datetime.value_or("")));

    auto& button = *cell->friendShipBtn;
    button.imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Old targets are removed so a reused cell does not call friendshipEvent once for each time it
    // was filled.
    button.removeAllTargets();
    button.addTarget(ui::ControlEventTouchUpInside, [weak = std::weak_ptr<ZpVidOraDetailNewVC>(self())](ui::Control& c) {
        if (auto vc = weak.lock()) vc->friendshipEvent(static_cast<AttachIdButton&>(c));
    }, "friendshipEvent:");
    // The follow button appears only for a logged-in viewer looking at someone else's post.
    const bool shown = currentUserId != 0 && currentUserId != post.author_id;
    button.setHidden(!shown);
    cell->friendShipImage->setHidden(!shown);
    if (!shown) return;
    button.setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    // is_m_friend means the viewer already follows the author; is_friend_m then picks the
    // mutual-follow wording and icon.
    if (post.is_m_friend) {
        const gfx::Color grey = gfx::Color::withWhite(198.0f / 255.0f);
        button.setTitle(post.is_friend_m ? "互相关注" : "已关注", ui::ControlStateNormal);
        cell->friendShipImage->setImage(gfx::Image::named(post.is_friend_m ? "friendsNew.png" : "focusedNew.png"));
        button.setTitleColor(grey, ui::ControlStateNormal);
        button.layer()->setBorderColor(grey);
    } else {
        button.setTitle("关注", ui::ControlStateNormal);
        cell->friendShipImage->setImage(gfx::Image::named("focusNew.png"));
        button.setTitleColor(gfx::Color::fromRGB255(245, 123, 110), ui::ControlStateNormal);
    }
    button.setUserInteractionEnabled(true);
}

void ZpVidOraDetailNewVC::fillDescriptionRow(ui::TableViewCell& cell) {
    const auto& desc = vidOraInfo->vidOra_desc;
    auto label = detailNewTaggedLabel(*cell.contentView(), 1);
    // Hidden when empty, to match the 0-height row from descriptionRowHeight.
    if (!desc || desc->empty()) {
        label->setText("");
        label->setHidden(true);
        return;
    }
    const double width = detailNewWidth();
    const double h = detailNewTextHeight(*desc, width - 20);
    label->setHidden(false);
    label->setFont(gfx::Font::system(14));
    label->setNumberOfLines(0);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label->setTextColor(gfx::Color::withWhite(0.24f));
    label->setFrame({10, 5, width - 20, h + 5});
    label->setText(*desc);
}

void ZpVidOraDetailNewVC::fillBarRow(ui::TableViewCell& base) {
    auto* cell = dynamic_cast<VidOraFunCell*>(&base);
    if (!cell) return;
    const auto& post = *vidOraInfo;
    auto weak = std::weak_ptr<ZpVidOraDetailNewVC>(self());
    cell->addLikeBtn->setImage(gfx::Image::named(post.isLiked ? "add_like_press.png" : "add_like_nor.png"),
                               ui::ControlStateNormal);
    // As in the author row, each button's targets are cleared before re-adding, so one tap sends
    // one action.
    cell->addLikeBtn->removeAllTargets();
    cell->addLikeBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& c) {
        if (auto vc = weak.lock()) vc->addLikeEvent(static_cast<AttachIdButton&>(c));
    }, "addLikeEvent:");
    cell->shareBtn->removeAllTargets();
    cell->shareBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->shareEvent();
    }, "shareEvent");
    cell->moreBtn->removeAllTargets();
    cell->moreBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->moreSelectEvent();
    }, "moreSelectEvent");
    // All three buttons get the same rounded, bordered look.
    const double radius = 15;  // half the share button's height
    for (auto* button : {cell->addLikeBtn.get(), cell->shareBtn.get(), cell->moreBtn.get()}) {
        button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
        button->layer()->setCornerRadius(radius);
        button->layer()->setBorderWidth(1);
        button->layer()->setBorderColor(gfx::Color::withWhite(0.777f));
    }

    // Any strip left from the cell's earlier use is removed before this fill decides whether to
    // add one.
    for (const auto& sub : cell->contentView()->subviews()) {
        if (sub->tag() == kDetailNewStripTag) {
            sub->removeFromSuperview();
            break;
        }
    }
    // No likers means no strip, matching barRowHeight's 50.
    if (!post.listLikeUser || post.listLikeUser->empty()) return;
    const double width = detailNewWidth();
    auto strip = std::make_shared<ui::View>(gfx::Rect(0, 50, width, kDetailNewStripHeight));
    strip->setTag(kDetailNewStripTag);
    cell->contentView()->addSubview(strip);
    const double s = kDetailNewStripHeight - 15;
    const long n = likerSlots(width);
    const gfx::Image placeholder = gfx::Image::named("placeholder_unLogin.png");
    const auto& likers = *post.listLikeUser;
    // Bounded by both the slot count and the list size, so a short list fills fewer slots.
    for (long i = 0; i < n && static_cast<size_t>(i) < likers.size(); ++i) {
        const auto& liker = likers[static_cast<size_t>(i)];
        auto portrait = std::make_shared<ui::ImageView>(gfx::Rect(10 + static_cast<double>(i) * (s + 5), 5, s, s));
        portrait->layer()->setCornerRadius(3);
        portrait->setClipsToBounds(true);
        // A null liker or one without a portrait address gets the placeholder image; a null
        // liker's tap is made with user id 0.
        const std::string address = liker ? liker->like_portrait.value_or("") : "";
        if (address.empty()) {
            portrait->setImage(placeholder);
        } else {
            ui::setImageWithURL(*portrait, address, placeholder);
        }
        detailNewReplaceTap(*portrait, userTap(liker ? liker->like_user_id : 0));
        strip->addSubview(portrait);
    }
    // When there are more likes than slots, a counter button follows the last slot; for example,
    // width 375 with 20 likes shows 8 portraits and a 45-point counter at x 290.
    if (post.like_count > n) {
        auto counter = std::make_shared<AttachIdButton>(gfx::Rect(10 + static_cast<double>(n) * (s + 5), 5, 1.5 * s, s));
        counter->layer()->setCornerRadius(3);
        counter->setBackgroundColor(gfx::Color::withWhite(0.88f));
        counter->setTitle(Helper::getNumberByUnit(post.like_count), ui::ControlStateNormal);
        counter->setTitleColor(gfx::Color::withWhite(0.5f), ui::ControlStateNormal);
        counter->titleLabel()->setFont(gfx::Font::system(13));
        counter->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& c) {
            if (auto vc = weak.lock()) vc->showLikeUserPage(static_cast<AttachIdButton&>(c));
        }, "showLikeUserPage:");
        strip->addSubview(counter);
    }
}

void ZpVidOraDetailNewVC::fillCommentRow(ui::TableViewCell& base, long row) {
    auto* cell = dynamic_cast<VidOraCommentCell*>(&base);
    const auto& comments = vidOraInfo->listComment;
    // An index outside the comment list leaves the cell as dequeued.
    if (!cell || !comments || row < 0 || static_cast<size_t>(row) >= comments->size()) return;
    const auto& comment = *(*comments)[static_cast<size_t>(row)];
    cell->authorPortraitView->layer()->setCornerRadius(3);
    cell->authorPortraitView->setClipsToBounds(true);
    ui::setImageWithURL(*cell->authorPortraitView, comment.author_portrait.value_or(""),
                        gfx::Image::named("placeholder_unLogin.png"));
    detailNewReplaceTap(*cell->authorPortraitView, userTap(comment.author_id));
    cell->authorNameLabel->setText(comment.author.value_or(""));
    cell->commentTimeLabel->setText(Helper::handleTime(comment.datetime.value_or("")));

    auto label = detailNewTaggedLabel(*cell->contentView(), kDetailNewTextTag);
    label->setFont(gfx::Font::system(14));
    label->setNumberOfLines(0);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label->setTextColor(gfx::Color::withWhite(0.53f));
    // The frame comes from commentTextFrame, the same source as commentRowHeight, so the text fits
    // its row.
    label->setFrame(commentTextFrame(comment, detailNewWidth()));
    label->setAttributedText(commentText(comment));
}

// ---- reply target

void ZpVidOraDetailNewVC::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Only comment rows set a reply target; taps on section 0 just deselect.
    if (indexPath.section != 1) return;
    const auto& comments = vidOraInfo->listComment;
    if (!comments || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= comments->size()) return;
    const auto& comment = *(*comments)[static_cast<size_t>(indexPath.row)];
    // The viewer's own comments cannot be replied to.
    if (comment.author_id == currentUserId) return;
    commentToId = comment.comment_id;
    commentToUserId = comment.author_id;
    // Stored so keyboardChange can scroll this comment into view once the keyboard is up.
    commentToRow = indexPath.row;
    commentInputView->setHintText("回复:" + comment.author.value_or(""));
    commentInputView->showKeyboard();
}

void ZpVidOraDetailNewVC::scrollViewWillBeginDragging(ui::ScrollView&) {
    // Dragging the table closes the keyboard, firing keyboardChange's hide path.
    view()->endEditing(true);
    // The reply target is dropped only when nothing is typed, so a half-written reply keeps its
    // target.
    if (commentInputView->getInputText().empty()) {
        commentInputView->setDefaultHintText();
        clearReplyTarget();
    }
}

void ZpVidOraDetailNewVC::clearReplyTarget() {
    commentToId = 0;
    commentToUserId = 0;
    commentToRow = -1;
}

// ---- keyboard and comment bar

void ZpVidOraDetailNewVC::keyboardChange(const base::Notification& notification) {
    // A notification without info reads from an empty object, so the duration and curve fall back
    // to the keyboard defaults.
    const nlohmann::json empty = nlohmann::json::object();
    const nlohmann::json& info = notification.info ? *notification.info : empty;
    const gfx::Rect end = ui::Keyboard::frameFromUserInfo(info, ui::Keyboard::FrameEndUserInfoKey);
    const double duration = info.value(ui::Keyboard::AnimationDurationUserInfoKey, ui::Keyboard::kAnimationDuration);
    const unsigned curve = info.value(ui::Keyboard::AnimationCurveUserInfoKey, ui::Keyboard::kAnimationCurve);
    const bool showing = notification.name == ui::Keyboard::WillShowNotification;
    const double barHeight = commentInputView->frame().height();
    // The keyboard's top in this view's space (the end frame is in window points).
    const double keyboardTop = view()->convertPointFromView({0, end.y()}, nullptr).y;
    auto weak = std::weak_ptr<ZpVidOraDetailNewVC>(self());
    ui::View::animate(duration, 0, curve << 16, [weak, showing, end, barHeight, keyboardTop] {
        auto vc = weak.lock();
        if (!vc) return;
        // Showing leaves room for the keyboard plus the bar under the table; hiding leaves room
        // for the bar only.
        vc->bottomInset_ = showing ? end.height() + barHeight : barHeight;
        vc->keyboardUp_ = showing;
        vc->layoutBar();
        // When hiding, layoutBar has already moved the bar back to the bottom edge because
        // keyboardUp_ is now false.
        if (!showing) return;
        gfx::Rect bar = vc->commentInputView->frame();
        bar.origin.y = keyboardTop - barHeight;
        vc->commentInputView->setFrame(bar);
    });
    // The scroll waits for the keyboard animation plus 0.2 s, so it uses the table's new, shorter
    // height.
    if (showing && commentToRow != -1) {
        base::RunLoop::main().after(duration + 0.2, base::weakly(self(), [](ZpVidOraDetailNewVC& vc) {
            // Checked again when the delay ends, since the target may have been cleared or the
            // rows changed meanwhile.
            if (vc.commentToRow < 0 || vc.tableView_->numberOfRowsInSection(1) <= vc.commentToRow) return;
            vc.tableView_->scrollToRowAtIndexPath(ui::IndexPath::forRow(static_cast<long>(vc.commentToRow), 1),
                                                  ui::TableViewScrollPosition::Bottom, true);
        }));
    }
}

// Called when the bar's text area grows or shrinks, e.g. from 49 to 67 points; the table's bottom
// inset moves by the same +18, keeping the table's end at the bar's top.
void ZpVidOraDetailNewVC::CommentInputViewChangedFrameHeight(CommentInputView&, float frameHeight, float prevFrameHeight) {
    auto weak = std::weak_ptr<ZpVidOraDetailNewVC>(self());
    const double change = static_cast<double>(frameHeight) - static_cast<double>(prevFrameHeight);
    ui::View::animate(0.3, [weak, change] {
        if (auto vc = weak.lock()) {
            vc->bottomInset_ += change;
            vc->layoutBar();
        }
    });
}

void ZpVidOraDetailNewVC::CommentInputViewSendMessage(ui::TextView&, const std::string& text) {
    // Empty text sends nothing; a logged-out viewer is sent to log in, and the text stays in the
    // bar.
    if (text.empty()) return;
    if (currentUserId == 0) {
        pushLogin();
        return;
    }
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    // Posts the bar's current text with the reply target, or 0 and 0 for a plain comment.
    ZpApiUtil::postCommentTask(
        vidOra_id, commentToUserId, commentToId, commentInputView->getInputText(),
        base::weakly(self(), [hud](ZpVidOraDetailNewVC& vc, std::shared_ptr<VidOraCommentInfo> comment) {
            // On any success the bar is reset and the reply target cleared, even if the reply
            // carries no comment to show.
            Helper::showCommentMBProgressHUDByCustomView(hud.get(), 0);
            vc.commentInputView->setDefaultHintText();
            vc.commentInputView->clearTextContent();
            vc.clearReplyTarget();
            if (!comment) return;
            // A post that had no comment list gets one before the first append.
            if (!vc.vidOraInfo->listComment) vc.vidOraInfo->listComment.emplace();
            auto& comments = *vc.vidOraInfo->listComment;
            comments.push_back(comment);
            // The new comment is always the last row of section 1, since it was appended.
            const auto path = ui::IndexPath::forRow(static_cast<long>(comments.size()) - 1, 1);
            vc.tableView_->insertRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Fade);
            vc.tableView_->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Bottom, true);
            // The count goes out only when the delegate also adopts the count-receiver interface.
            if (auto receiver = std::dynamic_pointer_cast<ZpVidOraDetailNewVCCountReceiver>(vc.delegate())) {
                receiver->passValueChangeCount(static_cast<int64_t>(comments.size()));
            }
        }),
        [hud](const std::optional<base::Error>& error) {
            // The text and the reply target stay for another try.
            if (error && !error->description().empty()) {
                hud->setMode(ui::ProgressHUDMode::Text);
                hud->setLabelText(error->description());
                hud->hide(true, 0.8);
            } else {
                Helper::showCommentMBProgressHUDByCustomView(hud.get(), 1);
            }
        });
}

// ---- like and follow

void ZpVidOraDetailNewVC::addLikeEvent(AttachIdButton&) {
    view()->endEditing(true);
    auto user = ZpUser::currentZpUser();
    // Both checks must pass: a stored id and a current user object, whose id and portrait the
    // liker entry uses.
    if (currentUserId == 0 || !user) {
        pushLogin();
        return;
    }
    // The post record is captured, so the reply updates the record it was made for even if
    // vidOraInfo is replaced meanwhile.
    const auto post = vidOraInfo;
    const int64_t me = user->user_id;
    const auto reloadBar = [](ZpVidOraDetailNewVC& vc) {
        // Only the bar row is reloaded; fillBarRow rebuilds the button image and the liker strip
        // from the updated record.
        vc.tableView_->reloadRowsAtIndexPaths({ui::IndexPath::forRow(2, 0)}, ui::TableViewRowAnimation::None);
    };
    if (post->isLiked) {
        ZpApiUtil::removeArticleLikeTask(
            post->vidOra_id, base::weakly(self(), [post, me, reloadBar](ZpVidOraDetailNewVC& vc, int64_t count) {
                // The like count comes from the reply and is not computed here.
                post->like_count = count;
                if (post->listLikeUser) {
                    auto& likers = *post->listLikeUser;
                    // Removes the viewer's first entry from the liker strip; a list without one is
                    // left as it is.
                    auto it = std::find_if(likers.begin(), likers.end(),
                                           [me](const auto& liker) { return liker && liker->like_user_id == me; });
                    if (it != likers.end()) likers.erase(it);
                }
                post->isLiked = false;
                reloadBar(vc);
            }),
            nullptr);
        return;
    }
    const auto portrait = user->user_portrait;
    ZpApiUtil::addArticleLikeTask(
        post->vidOra_id, base::weakly(self(), [post, me, portrait, reloadBar](ZpVidOraDetailNewVC& vc, int64_t count) {
            post->like_count = count;
            auto liker = std::make_shared<VidOraArticleLikeUserInfo>();
            liker->like_user_id = me;
            liker->like_portrait = portrait;
            if (!post->listLikeUser) post->listLikeUser.emplace();
            // The viewer's entry goes first, so it takes the strip's leftmost slot.
            post->listLikeUser->insert(post->listLikeUser->begin(), liker);
            post->isLiked = true;
            reloadBar(vc);
        }),
        nullptr);
}

void ZpVidOraDetailNewVC::friendshipEvent(AttachIdButton&) {
    if (currentUserId == 0) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    const auto post = vidOraInfo;
    // 1 asks to follow and 0 to stop following, depending on the current state.
    const int64_t add = post->is_m_friend ? 0 : 1;
    ZpApiUtil::changeFriendshipTask(
        post->author_id, add,
        base::weakly(self(), [post, hud, add](ZpVidOraDetailNewVC& vc, bool done) {
            // A refused follow says so instead of thanking.
            if (!done) {
                Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 1, add);
                return;
            }
            // The state is flipped only when the server confirms; the author row is then reloaded
            // to redraw the button.
            post->is_m_friend = !post->is_m_friend;
            vc.tableView_->reloadRowsAtIndexPaths({ui::IndexPath::forRow(0, 0)}, ui::TableViewRowAnimation::None);
            Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 0, add);
        }),
        [hud, add](const std::optional<base::Error>&) { Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 1, add); });
}

// ---- navigation

void ZpVidOraDetailNewVC::pushScreen(const std::shared_ptr<ui::ViewController>& screen) {
    auto nav = navigationController();
    // Does nothing without a screen, e.g. a name the registry cannot make, or without a navigation
    // controller.
    if (!screen || !nav) return;
    nav->pushViewController(screen, true);
}

void ZpVidOraDetailNewVC::pushLogin() { pushScreen(ui::ScreenRegistry::shared().make(kStoryboard, "sbLoginRegisterVC")); }

void ZpVidOraDetailNewVC::openUserCentre(int64_t userId) {
    auto centre = ui::ScreenRegistry::shared().make(kStoryboard, "otherUserCenterVC");
    if (!centre) return;
    // The user id is handed over through key-value coding before the push.
    ui::setValueForKey(centre.get(), "user_id", std::any{userId});
    pushScreen(centre);
}

void ZpVidOraDetailNewVC::showUserCenter(UITapGestureRecognizerForUser& tap) { openUserCentre(tap.user_id); }

void ZpVidOraDetailNewVC::showLikeUserPage(AttachIdButton&) {
    auto likers = ui::ScreenRegistry::shared().make(kStoryboard, "allVidOraLikedUserVC");
    if (!likers) return;
    ui::setValueForKey(likers.get(), "vidOra_id", std::any{vidOra_id});
    pushScreen(likers);
}

// ---- share

void ZpVidOraDetailNewVC::shareEvent() {
    view()->endEditing(true);
    const auto& post = *vidOraInfo;
    // Passes whether the post has a theme title, and its picture address, to the shared share
    // sheet.
    posts::presentVidOraShareSheet(view().get(), vidOra_id, post.vidOra_theme_title.has_value(), post.vidOra_path);
}

// ---- more menu

void ZpVidOraDetailNewVC::moreSelectEvent() {
    view()->endEditing(true);
    // "Own" needs a logged-in id (1 or above) equal to the author's; this is the only input the
    // menu is built from here.
    const bool own = currentUserId >= 1 && currentUserId == vidOraInfo->author_id;
    posts::showPostMenu(view().get(), std::static_pointer_cast<ui::ActionSheetDelegate>(self()), own);
}

void ZpVidOraDetailNewVC::didDismissWithButtonIndex(ui::ActionSheet& actionSheet, long buttonIndex) {
    if (buttonIndex == actionSheet.cancelButtonIndex()) return;
    const std::string title = actionSheet.buttonTitleAtIndex(buttonIndex);
    // Saving needs no confirmation; every other menu choice goes through a confirm alert with this
    // screen as its delegate.
    if (title == "保存到相册") {
        savePicture();
        return;
    }
    posts::askToConfirmPostChoice(title, std::static_pointer_cast<ui::AlertViewDelegate>(self()));
}

void ZpVidOraDetailNewVC::clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    if (buttonIndex == alertView.cancelButtonIndex()) return;
    // The alert's tag carries the confirmed choice code into alertViewConfirmEvent.
    alertViewConfirmEvent(alertView.tag());
}

void ZpVidOraDetailNewVC::alertViewConfirmEvent(int64_t code) {
    // Delete removes the post and, on success, pops the screen 1.5 s after the result HUD.
    if (code == kConfirmDelete) {
        auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
        ZpApiUtil::deleteOwnArticleTask(
            currentUserId, vidOra_id, std::nullopt,
            base::weakly(self(), [hud](ZpVidOraDetailNewVC& vc, bool done) {
                Helper::showMBProgressHUDByCustomView(hud.get(), done ? 0 : 1);
                if (!done) return;
                base::RunLoop::main().after(1.5, base::weakly(vc.self(), [](ZpVidOraDetailNewVC& screen) { screen.finish(); }));
            }),
            [hud](const std::optional<base::Error>&) { Helper::showMBProgressHUDByCustomView(hud.get(), 1); });
        return;
    }
    // Any other confirmed code is a report: the article id for an article report, otherwise 0,
    // leaving just the author.
    posts::reportPostOrAuthor(view().get(), vidOraInfo->author_id, code == kConfirmReportArticle ? vidOra_id : 0);
}

// ---- save to the album

void ZpVidOraDetailNewVC::savePicture() {
    // The shared saver gets the post picture's address and calls back with the screen, cast back
    // here to show the outcome.
    posts::savePostPicture(self(), vidOraInfo->vidOra_path.value_or(""), [](ui::ViewController& screen, bool failed) {
        static_cast<ZpVidOraDetailNewVC&>(screen).imageDidFinishSaving(failed);
    });
}

// The outcome message is shown over this screen's view.
void ZpVidOraDetailNewVC::imageDidFinishSaving(bool failed) { posts::showSaveOutcome(view().get(), failed); }
