// The own centre's picture-grid mode and edit mode (see ZpPersonCenterVC.h).
#include <algorithm>
#include <set>

#include "kit/AnimationUtil.h"
#include "kit/BadgeValueItem.h"
#include "kit/TimedTextHUD.h"
#include "model/AppState.h"
#include "model/PersonVidOraData.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "service/ZpApiUtil.h"
#include "usercenter/screens/PersonFunBtnCell.h"
#include "usercenter/screens/ZpPersonCenterVC.h"

namespace {

// How long the "并没有选择" notice stays on screen.
constexpr double kGridNoticeSeconds = 1.5;
// Duration of the function bar's switch between layout buttons and edit controls.
constexpr double kEditAnimationSeconds = 0.15;

// The function bar that holds a touched button.
PersonFunBtnCell* funBtnCellHolding(ui::View& view) {
    // Walks up the superview chain from the touched view and returns the first PersonFunBtnCell;
    // returns null when the view is not inside one.
    for (auto* v = &view; v;) {
        if (auto* cell = dynamic_cast<PersonFunBtnCell*>(v)) return cell;
        auto parent = v->superview();
        v = parent.get();
    }
    return nullptr;
}

// "yyyy-MM-dd HH:mm:ss" → "yyyy-MM-dd"; other texts are kept whole.
std::string gridDayOf(const std::optional<std::string>& time) {
    const std::string text = time.value_or("");
    // A missing time becomes empty text. A text shorter than ten characters, or without dashes at
    // index 4 and 7, is kept as it is.
    return text.size() >= 10 && text[4] == '-' && text[7] == '-' ? text.substr(0, 10) : text;
}

}  // namespace

void ZpPersonCenterVC::stopGridRefreshControl() {
    // With mPullType 1 the header's refreshing is ended; any other value ends the footer's.
    if (mPullType == 1) {
        header()->endRefreshing();
    } else {
        footer()->endRefreshing();
    }
}

void ZpPersonCenterVC::getListVidOraDataFromNet() {
    // When not logged in, nothing is requested and no refresh control is stopped here.
    if (!isLogin) return;
    ZpApiUtil::getListVidOraDataTask(
        personInfo.user_id, mLastArticleId,
        base::weakly(self(), [](ZpPersonCenterVC& vc, int64_t lastId, std::vector<std::shared_ptr<PersonVidOraData>> page) {
            // A returned lastId of 0 keeps the previous cursor, so the next request still resumes
            // after the last known article.
            if (lastId != 0) vc.mLastArticleId = lastId;
            vc.stopGridRefreshControl();
            vc.initVidOraData(std::move(page));
        }),
        base::weakly(self(), [](ZpPersonCenterVC& vc, const std::optional<base::Error>&) { vc.stopGridRefreshControl(); }));
}

void ZpPersonCenterVC::getRecListVidOraDataFromNet() {
    if (!isLogin) return;
    ZpApiUtil::getRecListVidOraDataTask(
        personInfo.user_id, mRecLastArticleId,
        base::weakly(self(), [](ZpPersonCenterVC& vc, int64_t lastId, std::vector<std::shared_ptr<PersonVidOraData>> page) {
            if (lastId != 0) vc.mRecLastArticleId = lastId;
            vc.stopGridRefreshControl();
            // Success and failure both end the refresh control before or without touching the
            // data.
            vc.initRecVidOraData(page);
        }),
        base::weakly(self(), [](ZpPersonCenterVC& vc, const std::optional<base::Error>&) { vc.stopGridRefreshControl(); }));
}

// The page replaces the latest-page buffer; processData then appends it to the accumulated tiles.
void ZpPersonCenterVC::initVidOraData(std::vector<std::shared_ptr<PersonVidOraData>> page) {
    arrayVidOraNetData = std::move(page);
    processData();
}

// Appends each non-null tile of the latest page to arrayAllVidOra with its time cut to the day,
// and records each new day in listKeyByDate in first-seen order. It then rebuilds mDataForTime
// from scratch, grouping every stored tile under its day. Example: a page with days A, A and then
// a page with A, B give keys [A, B], with three tiles under A and one under B.
void ZpPersonCenterVC::processData() {
    for (const auto& tile : arrayVidOraNetData) {
        if (!tile) continue;
        tile->vidOra_date = gridDayOf(tile->vidOra_date);
        arrayAllVidOra.push_back(tile);
        // vidOra_date holds a value here because it was assigned just above.
        if (std::find(listKeyByDate.begin(), listKeyByDate.end(), *tile->vidOra_date) == listKeyByDate.end()) {
            listKeyByDate.push_back(*tile->vidOra_date);
        }
    }
    // Cleared and refilled from all stored tiles each time, so the work grows with days times
    // tiles.
    mDataForTime.clear();
    for (const auto& day : listKeyByDate) {
        auto& tiles = mDataForTime[day];
        for (const auto& tile : arrayAllVidOra) {
            if (tile->vidOra_date.value_or("") == day) tiles.push_back(tile);
        }
    }
    reloadData();
}

// Recommended tiles accumulate across pages in arrayAllRecVidOra; null entries are dropped.
void ZpPersonCenterVC::initRecVidOraData(const std::vector<std::shared_ptr<PersonVidOraData>>& page) {
    arrayVidOraNetData.clear();
    for (const auto& tile : page) {
        if (tile) arrayAllRecVidOra.push_back(tile);
    }
    reloadData();
    // Only in recommended mode, the empty-state background shows exactly when no recommended tile
    // has arrived.
    if (viewMode == 2) {
        backImage()->setImage(gfx::Image::named("person_no_rec_vidora_bg.png"));
        backImage()->setHidden(!arrayAllRecVidOra.empty());
    }
}

// ---- the function bar

std::shared_ptr<PersonFunBtnCell> ZpPersonCenterVC::processFunBtnCell(ui::TableView& tableView,
                                                                     const std::string& cellIdentifier) {
    // A dequeued cell is reused and a new one is made only when none is available.
    auto cell = std::dynamic_pointer_cast<PersonFunBtnCell>(
        tableView.dequeueReusableCellWithIdentifier(cellIdentifier, ui::IndexPath::forRow(0, 0)));
    if (!cell) cell = std::make_shared<PersonFunBtnCell>(ui::TableViewCellStyle::Default, cellIdentifier);
    // Handlers capture the screen weakly, so a cell that outlives the screen does not keep it
    // alive and its taps do nothing.
    auto weak = std::weak_ptr<ZpPersonCenterVC>(self());
    auto on = [&](ui::Button& button, const char* name, std::function<void(ZpPersonCenterVC&, ui::Control&)> run) {
        button.addTarget(ui::ControlEventTouchUpInside, [weak, run](ui::Control& sender) {
            if (auto vc = weak.lock()) run(*vc, sender);
        }, name);
    };
    on(*cell->personTimeBtn, "showTimeLayout:", [](ZpPersonCenterVC& vc, ui::Control& b) { vc.showTimeLayout(b); });
    on(*cell->personSquareBtn, "showSquareLayout:", [](ZpPersonCenterVC& vc, ui::Control& b) { vc.showSquareLayout(b); });
    on(*cell->personTopVidOraBtn, "showRecLayout:", [](ZpPersonCenterVC& vc, ui::Control& b) { vc.showRecLayout(b); });
    on(*cell->personEditBtn, "enterEditMode:", [](ZpPersonCenterVC& vc, ui::Control& b) {
        vc.enterEditMode(static_cast<ui::Button&>(b));
    });
    on(*cell->personDeleteBtn, "deleteVidOra:", [](ZpPersonCenterVC& vc, ui::Control& b) { vc.deleteVidOra(b); });
    on(*cell->personPermissionBtn, "changeVidOraPermission:",
       [](ZpPersonCenterVC& vc, ui::Control& b) { vc.changeVidOraPermission(b); });
    // After every layout button is reset, only the current viewMode's button gets its pressed
    // image; a viewMode outside 0 to 2 leaves all of them unselected.
    cell->setAllLayoutBtnUnselected();
    if (viewMode == 0) {
        cell->personTimeBtn->setImage(gfx::Image::named("person_time_line_press.png"), ui::ControlStateNormal);
        cell->setBottomLineViewVisible(true);
    } else if (viewMode == 1) {
        cell->personSquareBtn->setImage(gfx::Image::named("person_square_press.png"), ui::ControlStateNormal);
        cell->setBottomLineViewVisible(false);
    } else if (viewMode == 2) {
        cell->personTopVidOraBtn->setImage(gfx::Image::named("person_top_press.png"), ui::ControlStateNormal);
        cell->setBottomLineViewVisible(false);
    }
    // Half the height as corner radius rounds the edit controls' container into a pill.
    cell->editSuperView->layer()->setCornerRadius(cell->editSuperView->frame().height() / 2);
    cell->personEditBtn->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    cell->personEditBtn->setImage(gfx::Image::named(editMode ? "person_edit_cancel" : "person_edit_nor"),
                                  ui::ControlStateNormal);
    // In edit mode the edit controls show and the layout buttons hide; outside edit mode it is the
    // other way round.
    cell->editSuperView->setHidden(!editMode);
    cell->setAllLayoutBtnHidden(editMode);
    return cell;
}

void ZpPersonCenterVC::switchLayout(ui::View& sender, int64_t mode) {
    // Tapping the button of the current mode changes nothing and does not reload.
    if (viewMode == mode) return;
    viewMode = mode;
    PersonFunBtnCell* cell = funBtnCellHolding(sender);
    setPersonFunBtnCellAllLayoutBtnUnselected(cell);
    setPersonFunBtnCellBottomLineVisible(cell, mode == 0);
    // Indexed by mode; the three callers pass only 0, 1 or 2.
    static const char* const kPressed[] = {"person_time_line_press", "person_square_press", "person_top_press"};
    // Only a Button sender gets the pressed image; the cell helpers above ignore a null cell.
    if (auto* button = dynamic_cast<ui::Button*>(&sender)) {
        button->setImage(gfx::Image::named(kPressed[mode]), ui::ControlStateNormal);
    }
    reloadData();
}

void ZpPersonCenterVC::showTimeLayout(ui::View& sender) { switchLayout(sender, 0); }

void ZpPersonCenterVC::showSquareLayout(ui::View& sender) { switchLayout(sender, 1); }

void ZpPersonCenterVC::showRecLayout(ui::View& sender) { switchLayout(sender, 2); }

void ZpPersonCenterVC::setPersonFunBtnCellAllLayoutBtnUnselected(ui::View* cell) {
    if (auto* bar = dynamic_cast<PersonFunBtnCell*>(cell)) bar->setAllLayoutBtnUnselected();
}

void ZpPersonCenterVC::setPersonFunBtnCellAllLayoutBtnHidden(ui::View* cell, bool hidden) {
    auto* bar = dynamic_cast<PersonFunBtnCell*>(cell);
    if (!bar) return;
    // Whatever the hidden value, the square button's image is reset to its pressed image.
    bar->personSquareBtn->setImage(gfx::Image::named("person_square_press"), ui::ControlStateNormal);
    bar->setAllLayoutBtnHidden(hidden);
}

void ZpPersonCenterVC::setPersonFunBtnCellBottomLineVisible(ui::View* cell, bool visible) {
    if (auto* bar = dynamic_cast<PersonFunBtnCell*>(cell)) bar->setBottomLineViewVisible(visible);
}

// ---- edit mode

void ZpPersonCenterVC::setEditModeViewHidden(bool hidden) {
    // Entering edit mode hides the refresh controls, the bar items' custom views and the tab bar;
    // leaving shows them again.
    header()->setHidden(hidden);
    footer()->setHidden(hidden);
    for (const auto& item : navigationItem().rightBarButtonItems()) {
        if (item && item->customView()) item->customView()->setHidden(hidden);
    }
    for (const auto& item : navigationItem().leftBarButtonItems()) {
        if (item && item->customView()) item->customView()->setHidden(hidden);
    }
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(hidden);
}

void ZpPersonCenterVC::enterEditMode(ui::Button& sender) {
    // Disabled until the animation's completion re-enables it, so quick repeated taps cannot start
    // overlapping toggles.
    sender.setUserInteractionEnabled(false);
    PersonFunBtnCell* cell = funBtnCellHolding(sender);
    // The completion holds this strong reference, so the button is still there to be re-enabled.
    auto button = std::static_pointer_cast<ui::Button>(sender.shared_from_this());
    const bool entering = !editMode;
    editMode = entering;
    setEditModeViewHidden(entering);
    sender.setImage(gfx::Image::named(entering ? "person_edit_cancel" : "person_edit_nor"), ui::ControlStateNormal);
    // Both entering and leaving edit mode set the square layout.
    viewMode = 1;
    if (!entering) {
        // Leaving clears every tile's check, so the next edit starts with nothing selected.
        for (const auto& tile : arrayAllVidOra) tile->check = false;
    }
    setPersonFunBtnCellAllLayoutBtnUnselected(cell);
    setPersonFunBtnCellBottomLineVisible(cell, false);
    auto done = base::weakly(self(), [button](ZpPersonCenterVC& vc) {
        vc.reloadData();
        button->setUserInteractionEnabled(true);
    });
    // Without a holding function bar there is nothing to animate, and the reload and re-enabling
    // run at once.
    if (cell) {
        setPersonFunBtnCellEditBtnAnimation(*cell, entering, done);
    } else {
        done();
    }
}

// Sets the start state and animates to the end state. Showing fades the edit controls in and
// shrinks the three layout buttons to 1% scale, then hides the buttons. Hiding grows the buttons
// back and fades the controls out, then hides the controls.
void ZpPersonCenterVC::setPersonFunBtnCellEditBtnAnimation(PersonFunBtnCell& cell, bool show,
                                                          std::function<void()> completion) {
    auto bar = std::static_pointer_cast<PersonFunBtnCell>(cell.shared_from_this());
    const std::shared_ptr<ui::View> layoutButtons[] = {bar->personTimeBtn, bar->personSquareBtn, bar->personTopVidOraBtn};
    const auto small = gfx::AffineTransform::makeScale(0.01, 0.01);
    bar->editSuperView->setHidden(false);
    bar->editSuperView->setAlpha(show ? 0 : 1);
    for (const auto& b : layoutButtons) {
        b->setHidden(false);
        b->setTransform(show ? gfx::AffineTransform::identity() : small);
    }
    ui::View::animate(
        kEditAnimationSeconds,
        [bar, layoutButtons, show, small] {
            bar->editSuperView->setAlpha(show ? 1 : 0);
            for (const auto& b : layoutButtons) b->setTransform(show ? small : gfx::AffineTransform::identity());
        },
        [bar, layoutButtons, show, completion = std::move(completion)](bool finished) {
            // An animation that did not finish skips both the final hiding and the completion.
            if (!finished) return;
            if (show) {
                for (const auto& b : layoutButtons) b->setHidden(true);
            } else {
                bar->editSuperView->setHidden(true);
            }
            if (completion) completion();
        });
}

// Toggles the first tile whose id matches; an unknown id changes nothing.
void ZpPersonCenterVC::checkVidOra(int64_t vidoraId, ui::ImageView& image, ui::ImageView& flag) {
    for (const auto& tile : arrayAllVidOra) {
        if (tile->article_id != vidoraId) continue;
        tile->check = !tile->check;
        setVidOraCheckedStatus(tile->check, image, flag);
        return;
    }
}

void ZpPersonCenterVC::setVidOraCheckedStatus(bool checked, ui::ImageView&, ui::ImageView& flag) {
    flag.setImage(gfx::Image::named(checked ? "person_check_press.png" : "person_check_nor.png"));
    // Only the flag image changes; a check also plays the twinkle animation, while an uncheck does
    // not.
    if (checked) AnimationUtil::twinkleLikeAnimation(flag.shared_from_this());
}

void ZpPersonCenterVC::deleteVidOra(ui::View&) {
    // Both delete and permission change need at least one checked tile, or only the notice
    // appears.
    const bool any = std::any_of(arrayAllVidOra.begin(), arrayAllVidOra.end(), [](const auto& t) { return t->check; });
    if (!any) {
        TimedTextHUD::show(view().get(), "并没有选择", kGridNoticeSeconds);
        return;
    }
    auto alert = std::make_shared<ui::AlertView>("", "是否确认删除", std::weak_ptr<ui::AlertViewDelegate>(), "否",
                                                 std::vector<std::string>{"是的"});
    alert->setTag(101);
    alert->show();
}

void ZpPersonCenterVC::changeVidOraPermission(ui::View&) {
    const bool any = std::any_of(arrayAllVidOra.begin(), arrayAllVidOra.end(), [](const auto& t) { return t->check; });
    if (!any) {
        TimedTextHUD::show(view().get(), "并没有选择", kGridNoticeSeconds);
        return;
    }
    auto sheet = std::make_shared<ui::ActionSheet>("", std::weak_ptr<ui::ActionSheetDelegate>(), "取消", "",
                                                   std::vector<std::string>{"所有人可见", "仅自己可见"});
    sheet->showInView(view().get());
}

void ZpPersonCenterVC::showVidOraDetail(int64_t vidoraId) {
    auto nav = navigationController();
    // The detail screen comes from this screen's storyboard; without a navigation controller or a
    // made screen, nothing is pushed.
    auto detail = ui::ScreenRegistry::shared().make(kStoryboard, "sbZpVidOraDetailNew");
    if (!nav || !detail) return;
    // The tile id reaches the detail screen through key-value coding under "vidOra_id".
    ui::setValueForKey(detail.get(), "vidOra_id", vidoraId);
    detail->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(detail, true);
}

void ZpPersonCenterVC::respondToGlobal() {
    // With no tiles shown, no deletion can affect this screen.
    if (arrayAllVidOra.empty()) return;
    // Both lists are read here on the main thread, where they change.
    const auto deleted = AppState::shared().globalDeleteVidOraIdsSnapshot();
    // A set for the per-tile lookups. The refresh starts only when a shown tile's id was deleted
    // elsewhere and the header is not already refreshing, so repeated notices do not restart it.
    const std::set<int64_t> ids(deleted.begin(), deleted.end());
    const bool hit = std::any_of(arrayAllVidOra.begin(), arrayAllVidOra.end(),
                                 [&](const auto& tile) { return ids.count(tile->article_id) > 0; });
    if (hit && !header()->isRefreshing()) header()->beginRefreshing();
}

void ZpPersonCenterVC::receiveMessageCenterMsg(const base::Notification& notification) {
    const auto& info = notification.userInfo();
    std::string number;
    if (info.is_object() && info.contains("msgNumber")) {
        const auto& value = info["msgNumber"];
        // msgNumber may arrive as text or as a number; a number is used in its JSON form, so 3
        // becomes "3". A missing key leaves the badge text empty.
        number = value.is_string() ? value.get<std::string>() : value.dump();
    }
    barButtonM()->setBadgeValue(number);
    barButtonM()->setShouldHideBadgeAtZero(true);
    barButtonM()->setBadgeOriginX(15);
    barButtonM()->setBadgeOriginY(-6);
    // Set again so the bar shows the button with its updated badge.
    navigationItem().setLeftBarButtonItem(barButtonM());
}

void ZpPersonCenterVC::messagePushShowList() {
    auto& defaults = base::UserDefaults::standard();
    const bool fans = defaults.boolForKey("showFansList");
    const bool messages = defaults.boolForKey("showMessageList");
    std::string target;
    // When both flags are set, the message list wins and both flags are removed; otherwise only
    // the flag of the chosen screen is removed.
    if (fans && messages) {
        target = "messageListVC";
        defaults.removeObjectForKey("showFansList");
        defaults.removeObjectForKey("showMessageList");
    } else if (fans) {
        target = "fansChangeVC";
        defaults.removeObjectForKey("showFansList");
    } else if (messages) {
        target = "messageListVC";
        defaults.removeObjectForKey("showMessageList");
    }
    // With neither flag set, nothing is pushed.
    if (!target.empty()) pushOnStoryboard(target, nullptr);
}

