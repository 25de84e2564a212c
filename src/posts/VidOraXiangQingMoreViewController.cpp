/*
 * Shows a small menu table at the top right, over a dimmed full-screen background; its rows depend
 * on the mode and the user. In post mode the rows come from kPostTitles, cut to two when the
 * current user wrote the post, and rows 0, 2 and 4 show the live sort, follow and blacklist
 * states. In work mode applyWorkRule picks the rows by sign-in, ownership and privilege. A
 * selection goes to blkFun with its row, except in a single-row work menu, which recommends the
 * article itself. A tap on the background calls blkTap.
 */
#include "posts/VidOraXiangQingMoreViewController.h"

#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "model/VidoraAndShareData.h"
#include "model/ZpUser.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Touch.h"
#include "service/ZpApiForThemeUtil.h"

namespace {

// The order matters, because rowText replaces the texts at indexes 0, 2 and 4 by position.
const std::vector<std::string> kPostTitles{"评论", "分享", "关注", "举报作品", "加入黑名单"};

// Users with privilege 2 or 3 get the "推荐作品" row.
bool isCoordinator(const ZpUser& user) { return user.user_privilege == 2 || user.user_privilege == 3; }

}  // namespace

VidOraXiangQingMoreTableViewCell::VidOraXiangQingMoreTableViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    labContent = std::make_shared<ui::Label>();
    labContent->setFont(gfx::Font::system(15));
    labContent->setTextColor(colorWithHex(0x595757));
    labContent->setTextAlignment(gfx::TextAlignment::Center);
    contentView()->addSubview(labContent);
}

void VidOraXiangQingMoreTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    labContent->setFrame(contentView()->bounds());
}

VidOraXiangQingMoreViewController::VidOraXiangQingMoreViewController() = default;
VidOraXiangQingMoreViewController::~VidOraXiangQingMoreViewController() = default;

void VidOraXiangQingMoreViewController::viewDidLoad() {
    // The controller serves as the tap delegate and as the table's data source and delegate. The
    // tap closure captures it weakly.
    auto self = std::static_pointer_cast<VidOraXiangQingMoreViewController>(shared_from_this());
    std::weak_ptr<VidOraXiangQingMoreViewController> weakSelf = self;
    background_ = std::make_shared<ui::View>(view()->bounds());
    // The tag lets gestureRecognizerShouldReceiveTouch accept only touches on the background
    // itself, so taps on menu rows don't fire tapEvent.
    background_->setTag(kBackgroundTag);
    background_->setBackgroundColor(gfx::Color::fromRGB255(0, 0, 0, 0.2f));
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer&) {
        if (auto menu = weakSelf.lock()) menu->tapEvent();
    });
    tap->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self));
    background_->addGestureRecognizer(tap);
    view()->addSubview(background_);
    tabView = std::make_shared<ui::TableView>();
    tabView->registerNib([] { return std::make_shared<VidOraXiangQingMoreTableViewCell>(); },
                         VidOraXiangQingMoreTableViewCell::kReuseIdentifier);
    tabView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tabView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    // Scrolling is off; conHeight sizes the table to exactly its rows.
    tabView->setScrollEnabled(false);
    background_->addSubview(tabView);
    // Titles set before the view loaded are replaced here by kPostTitles; in work mode
    // applyWorkRule then recomputes them.
    titles_ = kPostTitles;
    if (iActi == kWorkMode) applyWorkRule();
}

void VidOraXiangQingMoreViewController::viewDidAppear(bool) {
    // The current user is re-read each time the menu appears, so the work-mode rows follow the
    // current sign-in.
    if (iActi == kWorkMode) applyWorkRule();
}

void VidOraXiangQingMoreViewController::viewDidLayoutSubviews() {
    const gfx::Rect b = view()->bounds();
    background_->setFrame(b);
    // The table is 130 wide, 5 points from the right edge, and conHeight tall (set through
    // setTitles).
    tabView->setFrame({b.width() - 135, 0, 130, conHeight});
}

void VidOraXiangQingMoreViewController::setTitles(std::vector<std::string> titles, double height) {
    titles_ = std::move(titles);
    conHeight = height;
    // Before the view loads, only the fields change; the table doesn't exist yet.
    if (isViewLoaded()) {
        viewDidLayoutSubviews();
        tabView->reloadData();
    }
}

void VidOraXiangQingMoreViewController::applyPostRule() {
    auto post = shareData_.lock();
    auto user = ZpUser::currentZpUser();
    if (user && post && user->user_id == post->user_id_art) {
        // On the user's own post only the first two rows exist, so the dynamic rows 2 and 4 never
        // show.
        setTitles({"评论", "分享"}, 2 * kRowHeight);
    } else {
        setTitles(kPostTitles, 5 * kRowHeight);
    }
}

void VidOraXiangQingMoreViewController::applyWorkRule() {
    currentUser = ZpUser::currentZpUser();
    // A missing user, or an id of zero or less, counts as signed out.
    if (!currentUser || currentUser->user_id <= 0) {
        setTitles({"关注", "举报作品"}, 2 * kRowHeight);
    } else if (currentUser->user_id == share_user_id) {
        if (isCoordinator(*currentUser)) {
            setTitles({"推荐作品"}, kRowHeight);
        } else {
            // An owner without privilege gets no rows and a table of zero height.
            setTitles({}, 0);
        }
    } else if (isCoordinator(*currentUser)) {
        setTitles({"关注", "举报作品", "推荐作品"}, 3 * kRowHeight);
    } else {
        setTitles({"关注", "举报作品"}, 2 * kRowHeight);
    }
}

void VidOraXiangQingMoreViewController::setShareData(const std::shared_ptr<VidoraAndShareData>& post) {
    shareData_ = post;
    applyPostRule();
    if (iActi == kWorkMode) applyWorkRule();
}

void VidOraXiangQingMoreViewController::setIACS(int64_t order) {
    iACS_ = order;
    if (isViewLoaded()) tabView->reloadData();
}

void VidOraXiangQingMoreViewController::setBGuanZhu(bool on) {
    bGuanZhu = on;
    if (isViewLoaded()) tabView->reloadData();
}

std::string VidOraXiangQingMoreViewController::rowText(long row) {
    const size_t i = static_cast<size_t>(row);
    if (iActi == kWorkMode) {
        // An owner with privilege 2 or 3 always sees "推荐作品", and the menu is reset to that single
        // row and one row height.
        if (currentUser && currentUser->user_id == share_user_id && isCoordinator(*currentUser)) {
            titles_ = {"推荐作品"};
            conHeight = kRowHeight;
            return "推荐作品";
        }
        // In work mode, row 0 follows isFriend whatever the title list holds.
        if (row == 0) return isFriend != 0 ? "已关注" : "关注";
        return i < titles_.size() ? titles_[i] : std::string();
    }
    auto post = shareData_.lock();
    // A nonzero iACS_ shows "评论倒序"; zero shows "评论正序".
    if (row == 0) return iACS_ != 0 ? "评论倒序" : "评论正序";
    if (row == 2) return post && post->is_friend != 0 ? "已关注" : "关注";
    if (row == 4) return post && post->is_in_blacklist != 0 ? "移除黑名单" : "加入黑名单";
    // A row past the end of the list gets an empty string.
    return i < titles_.size() ? titles_[i] : std::string();
}

long VidOraXiangQingMoreViewController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(titles_.size());
}

std::shared_ptr<ui::TableViewCell> VidOraXiangQingMoreViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<VidOraXiangQingMoreTableViewCell>(
        table.dequeueReusableCellWithIdentifier(VidOraXiangQingMoreTableViewCell::kReuseIdentifier));
    // A cell is built when none can be dequeued.
    if (!cell) cell = std::make_shared<VidOraXiangQingMoreTableViewCell>();
    cell->labContent->setText(rowText(ip.row));
    return cell;
}

double VidOraXiangQingMoreViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}
// Near-zero header and footer heights keep the rows flush with the table's top and bottom.
double VidOraXiangQingMoreViewController::heightForHeaderInSection(ui::TableView&, long) { return 0.01; }
double VidOraXiangQingMoreViewController::heightForFooterInSection(ui::TableView&, long) { return 0.01; }

void VidOraXiangQingMoreViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    table.deselectRowAtIndexPath(ip, true);
    // A single-row work menu is the recommend menu, so a selection there is handled here and
    // blkFun is not called.
    if (iActi == kWorkMode && titles_.size() == 1) {
        recommendArticle();
        return;
    }
    if (blkFun) blkFun(ip.row);
}

bool VidOraXiangQingMoreViewController::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&,
                                                                          const ui::Touch& touch) {
    auto v = touch.view.lock();
    // Touches without a live view are rejected.
    return v && v->tag() == kBackgroundTag;
}

void VidOraXiangQingMoreViewController::tapEvent() {
    if (blkTap) blkTap();
}

void VidOraXiangQingMoreViewController::recommendArticle() {
    // Shown over the controller's view while the request runs. Both outcome callbacks reuse this
    // HUD through a weak reference, so a reply that arrives after it is gone shows nothing.
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    std::weak_ptr<ui::ProgressHUD> weakHud = hud;
    // A refusal reads as the failure it is.
    ZpApiForThemeUtil::recommendArticle(
        article_id,
        [weakHud](bool done) {
            if (auto h = weakHud.lock()) Helper::showRecommendMBProgressHUDByCustomView(h.get(), done ? 0 : 1);
        },
        [weakHud](const std::optional<base::Error>&) {
            if (auto h = weakHud.lock()) Helper::showRecommendMBProgressHUDByCustomView(h.get(), 1);
        });
}
