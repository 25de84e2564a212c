/*
 * Drives the review pager: entries arrive as workArr (a list or one article_id), each gets a table
 * in a paging scroll view, and the EntryCommentsScreen machinery loads and stores one reply per
 * page in dateSourceArr. work_status picks the bottom bar: "2" shows one comment button and lets
 * the pager scroll, "1" shows comment and next and locks scrolling, so pages then advance only
 * through nextBtnAction. Scores arrive by the "pingfen" notification into scoreArr; next submits
 * them, then appends a page for the reply's next entry. One MyWorkTableViewDataSource follows the
 * page in view, whose number is index (absent meaning 0).
 */
#include "activities/WorkDetailViewController.h"

#include "activities/EntryScreenParts.h"
#include "activities/MyWorkTableViewDataSource.h"
#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/Utility.h"
#include "model/WorkDetailData.h"
#include "model/ZpUser.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "posts/VidOraXiangQingMoreViewController.h"
#include "service/ZPApiForActivity.h"
#include "service/ZpApiUtil.h"

namespace {

constexpr const char* kWorkDetailTitle = "作品评审";

// Page width: every page's frame and offset are whole multiples of the device screen width.
double workDetailScreenWidth() { return ui::Device::screenSize().width; }

// Anything other than an object is the placeholder of a page whose reply has not been stored yet.
bool workDetailIsWaiting(const nlohmann::json& stored) { return !stored.is_object(); }


}  // namespace

WorkDetailViewController::WorkDetailViewController() {
    // The review has its own bottom bar; the tab bar stays away while it is shown.
    setHidesBottomBarWhenPushed(true);
}

WorkDetailViewController::~WorkDetailViewController() = default;

std::shared_ptr<WorkDetailViewController> WorkDetailViewController::self() {
    return std::static_pointer_cast<WorkDetailViewController>(shared_from_this());
}

// Numbers become decimal text first. work_status and index take text; article_id becomes a
// one-entry workArr; workArr takes a JSON array, or text parsing to one, keeping objects and
// wrapping other items as article_id objects. Example: [12, {"article_id": 7}] yields two objects
// with article_id 12 and 7. Other keys, or a workArr that is not an array, return false.
bool WorkDetailViewController::setValueForKey(const std::string& key, const std::any& value) {
    std::string text;
    int64_t number = 0;
    const bool isText = ui::anyValue(value, text);
    const bool isNumber = !isText && ui::anyValue(value, number);
    if (isNumber) text = std::to_string(number);
    if (key == "work_status" && (isText || isNumber)) {
        work_status = text;
        return true;
    }
    if (key == "index" && (isText || isNumber)) {
        index = text;
        return true;
    }
    if (key == "article_id" && (isText || isNumber)) {
        workArr = nlohmann::json::array({{{"article_id", base::integerValue(nlohmann::json(text))}}});
        return true;
    }
    if (key == "workArr") {
        nlohmann::json list;
        if (const auto* json = std::any_cast<nlohmann::json>(&value)) list = *json;
        else if (isText) list = base::parseJson(text, nullptr, base::JsonTopLevel::Any).value_or(nlohmann::json());
        if (!list.is_array()) return false;
        workArr = nlohmann::json::array();
        for (const auto& item : list) {
            if (item.is_object()) workArr.push_back(item);
            else workArr.push_back({{"article_id", base::integerValue(item)}});
        }
        return true;
    }
    return false;
}

// ---- set-up

void WorkDetailViewController::viewDidLoad() {
    auto me = self();
    std::weak_ptr<WorkDetailViewController> weak = me;
    setUpNavigationButtons();
    setTitle(kWorkDetailTitle);
    view()->setBackgroundColor(colorWithHex(0xEFEFF4));

    const double w = workDetailScreenWidth();
    workScrollView = std::make_shared<ui::ScrollView>(gfx::Rect{0, 0, w, view()->bounds().height()});
    workScrollView->setPagingEnabled(true);
    workScrollView->setShowsHorizontalScrollIndicator(false);
    // The screen is cast through its TableViewDelegate base to reach the ScrollViewDelegate one,
    // so pager stops arrive at scrollViewDidEndDecelerating.
    workScrollView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(std::static_pointer_cast<ui::TableViewDelegate>(me)));
    view()->addSubview(workScrollView);

    // The layout: the bottom area with the running bar (comment, next) and the finished
    // activity's comment button, and the cover behind the comment bar.
    addBottomView();
    // The running bar carries comment and next side by side; the full-width end button below
    // serves the finished activity, and work_status decides which shows.
    ingButtomView = std::make_shared<ui::View>();
    bottomView->addSubview(ingButtomView);
    remarkButton = activities::makeOutlinedBarButton("评论");
    remarkButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->remarkBtnAction();
    }, "remarkBtnAction:");
    ingButtomView->addSubview(remarkButton);
    nextButton = activities::makeFilledBarButton("下一张");
    nextButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->nextBtnAction();
    }, "nextBtnAction:");
    ingButtomView->addSubview(nextButton);
    addEndBottomButton();
    addCover();

    datSource = std::make_shared<MyWorkTableViewDataSource>();
    datSource->setPParentVC(std::static_pointer_cast<MyWorkTableViewHost>(me));

    // index, when set, is the starting page; the tables are made and scrolled there before any
    // page is loaded.
    long start = 0;
    if (index) start = static_cast<long>(base::integerValue(nlohmann::json(*index)));
    makeWorkTableViewWithNum(static_cast<long>(workArr.size()), start);
    view()->bringSubviewToFront(bottomView.get());

    // Statuses other than "1" and "2" leave both bars as created and the pager's scrolling
    // untouched.
    if (work_status == "2") {
        ingButtomView->setHidden(true);
        endBottomButton->setHidden(false);
        workScrollView->setScrollEnabled(true);
    } else if (work_status == "1") {
        ingButtomView->setHidden(false);
        endBottomButton->setHidden(true);
        workScrollView->setScrollEnabled(false);
    }
    currentUser = ZpUser::currentZpUser();

    iActi = VidOraXiangQingMoreViewController::kWorkMode;
    addMoreMenu(
        iActi,
        [weak] {
            if (auto vc = weak.lock()) vc->toggleMenu();
        },
        [weak](long row) {
            auto vc = weak.lock();
            if (!vc) return;
            vc->toggleMenu();
            // Follow, report and recommend run on a later main run-loop turn, after the menu has
            // been toggled, and are dropped if the screen is gone.
            base::RunLoop::main().post(base::weakly(vc, [row](WorkDetailViewController& screen) {
                if (row == 0) screen.guanZhu();
                if (row == 1) screen.reportArticle();
                if (row == 2) screen.recommendArticle();
            }));
        });

    addCommentBar();

    // Three scores, all 0 until rated; next refuses to submit while any is still 0.
    scoreArr = {0, 0, 0};

    // The observer token is kept in observers_, and the handler holds the screen only weakly.
    observers_.push_back(base::NotificationCenter::defaultCenter().addObserver("pingfen", [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->scoreChange(n);
    }));
    observeCommentEvents();
}

void WorkDetailViewController::viewDidLayoutSubviews() {
    const gfx::Rect b = view()->bounds();
    const double w = workDetailScreenWidth();
    bottomView->setFrame({0, b.height() - kBottomHeight, w, kBottomHeight});
    ingButtomView->setFrame({0, 0, w, kBottomHeight});
    // Two buttons of (w - 45) / 2 with 15-point margins at both sides and between: on a 375-point
    // screen each is 165 wide, at x 15 and 195.
    remarkButton->setFrame({15, 10, (w - 45) / 2, 40});
    nextButton->setFrame({30 + (w - 45) / 2, 10, (w - 45) / 2, 40});
    endBottomButton->setFrame({15, 10, w - 30, 40});
    viewCover->setFrame(b);
}

void WorkDetailViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    showOpaqueNavigationBar();
    // Each appearance asks for the current page's data again.
    updataDataInfo();
}

void WorkDetailViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The menu learns the shown entry's author, follow state and id; nothing is set while no
    // article or menu exists.
    auto article = currentArticle();
    if (!article || !vcMore) return;
    vcMore->share_user_id = base::integerValue(*article, "user_id");
    vcMore->isFriend = base::integerValue(*article, "is_friend");
    vcMore->article_id = base::integerValue(*article, "article_id");
    vcMore->iActi = iActi;
}

// ---- pages

long WorkDetailViewController::currentPage() const {
    // An absent index is page 0; otherwise its text is read as an integer.
    if (!index) return 0;
    return static_cast<long>(base::integerValue(nlohmann::json(*index)));
}

long WorkDetailViewController::entryCount() const { return static_cast<long>(workArr.size()); }

int64_t WorkDetailViewController::entryArticleId(long page) const {
    return base::integerValue(workArr[static_cast<size_t>(page)], "article_id");
}

// Every page table is rebuilt in Grouped style with placeholder slots, the pager jumps to start
// without animation, then the current page is loaded.
void WorkDetailViewController::makeWorkTableViewWithNum(long count, long start) {
    const double w = workDetailScreenWidth();
    workScrollView->setContentSize({static_cast<double>(count) * w, workScrollView->bounds().height()});
    for (auto& t : tableArr) t->removeFromSuperview();
    tableArr.clear();
    dateSourceArr.clear();
    for (long i = 0; i < count; ++i) {
        auto table = makeEntryTable(i, ui::TableViewStyle::Grouped, std::nullopt);
        table->setTableHeaderView(std::make_shared<ui::View>(gfx::Rect{0, 0, w, 0.01}));
        workScrollView->addSubview(table);
        tableArr.push_back(table);
        dateSourceArr.push_back("0");
    }
    workScrollView->setContentOffset({static_cast<double>(start) * w, 0}, false);
    updataViewInfo();
}

// Adds one Plain table for page, widens the content to count pages and scrolls there animated.
// Precondition: page equals the previous table count, so the new tableArr and dateSourceArr slots
// carry the index page.
void WorkDetailViewController::addTabelViewWithNum(long count, long page) {
    const double w = workDetailScreenWidth();
    workScrollView->setContentSize({static_cast<double>(count) * w, workScrollView->bounds().height()});
    auto table = makeEntryTable(page, ui::TableViewStyle::Plain, std::nullopt);
    workScrollView->addSubview(table);
    tableArr.push_back(table);
    dateSourceArr.push_back("0");
    workScrollView->setContentOffset({static_cast<double>(page) * w, 0}, true);
    updataViewInfo();
}

// ---- loading

void WorkDetailViewController::updataDataInfo() { loadFirstPage(Loader::Data); }

void WorkDetailViewController::applyFirstPage(long page, activities::EntryDetailPage entry) {
    if (page < 0 || static_cast<size_t>(page) >= dateSourceArr.size()) return;
    storePage(page, entry);
    // A late reply for a page no longer shown is kept for that page; the shared data source,
    // the scores, the title and the counter follow the page on screen only.
    if (page != currentPage()) return;
    const nlohmann::json& reply = dateSourceArr[static_cast<size_t>(page)];
    const nlohmann::json& result = base::valueForKey(reply, "result");
    iACS = entry.hasFeatured ? 0 : 1;
    datSource->setIACS(iACS);
    datSource->setWork_status(base::integerValue(nlohmann::json(work_status)));
    // Stars are not stopped here, unlike the own-entries screen.
    datSource->setStopStar(false);
    datSource->updateDataSoureBegin(*entry.rows);
    const nlohmann::json& info = base::valueForKey(result, "hd_info");
    // When the reply has categories, each score takes that category's self value in order, with 0
    // past the end; with no categories the scores are kept. Example: two categories with self 4
    // and 3 give {4, 3, 0}, so next still refuses.
    if (info.is_array() && !info.empty()) {
        for (size_t i = 0; i < scoreArr.size(); ++i) {
            scoreArr[i] = i < info.size() ? base::integerValue(info[i], "self") : 0;
        }
    }
    updataRemarkWith();
    updateNavigationWith(reply);
    // The menu learns the author when the entry arrives (the screen may have appeared before).
    const nlohmann::json& article = base::valueForKey(result, "article");
    // The menu is set from this reply's article fields, which read as 0 when the article is
    // missing.
    vcMore->share_user_id = base::integerValue(article, "user_id");
    vcMore->isFriend = base::integerValue(article, "is_friend");
    vcMore->article_id = base::integerValue(article, "article_id");
    tableArr[static_cast<size_t>(page)]->reloadData();
}

// The current page's result object, or a static empty object when the page is out of range, still
// waiting, or holds no object result.
const nlohmann::json& WorkDetailViewController::infoData() const {
    static const nlohmann::json kNothing = nlohmann::json::object();
    const long page = currentPage();
    if (page < 0 || static_cast<size_t>(page) >= dateSourceArr.size()) return kNothing;
    const nlohmann::json& result = base::valueForKey(dateSourceArr[static_cast<size_t>(page)], "result");
    return result.is_object() ? result : kNothing;
}

void WorkDetailViewController::showStoredPage(long page) {
    const nlohmann::json& stored = dateSourceArr[static_cast<size_t>(page)];
    // Load-more asks for the comments of the entry shown.
    iArticle_id = entryArticleId(page);
    iACS = activities::entryHasFeatured(stored) ? 0 : 1;
    datSource->setIACS(iACS);
    datSource->updateDataSoureBegin(*storedRows(page));
    updataRemarkWith();
    updateNavigationWith(stored);
    tableArr[static_cast<size_t>(page)]->reloadData();
}

void WorkDetailViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    // Page tables report here too; only the pager's own stops change the page.
    if (&scrollView != workScrollView.get()) return;
    const double x = scrollView.contentOffset().x;
    // Logs each pager stop's horizontal offset.
    base::Log::linef("-------------%f", x);
    // An offset of 0 while isYDrag is set is taken as a vertical drag and ignored.
    if (x == 0 && isYDrag) return;
    const long page = x == 0 ? 0 : static_cast<long>(x / workDetailScreenWidth());
    if (page < 0 || static_cast<size_t>(page) >= dateSourceArr.size()) return;
    // Page 0 clears index rather than storing "0"; currentPage reads both as 0.
    if (page == 0) {
        index.reset();
    } else {
        index = std::to_string(page);
    }
    if (workDetailIsWaiting(dateSourceArr[static_cast<size_t>(page)])) {
        updataViewInfo();
        return;
    }
    // A loaded page is shown from its stored reply (page 0 included, so its title is its own).
    showStored(page);
}

// Title rule: status "2" with award_kind 1 shows the award title with entry and award names;
// status "1" shows the fixed review title; status "2" with kind 0 shows the entry name; any other
// case leaves the title view unchanged.
void WorkDetailViewController::updateNavigationWith(const nlohmann::json& reply) {
    const nlohmann::json& result = base::valueForKey(reply, "result");
    const int64_t kind = base::integerValue(result, "award_kind");
    const std::string name = base::stringValue(base::valueForKey(result, "article"), "name");
    if (work_status == "2" && kind == 1) {
        titleView_ = Utility::getRewardNavigationItemTitleViewWithName(name, base::stringValue(result, "award_name"));
        navigationItem().setTitleView(titleView_);
    } else if (work_status == "1") {
        auto label = Utility::getNavigationItemTitleView();
        label->setText(kWorkDetailTitle);
        titleView_ = label;
        navigationItem().setTitleView(titleView_);
    } else if (work_status == "2" && kind == 0) {
        auto label = Utility::getNavigationItemTitleView();
        label->setText(name);
        titleView_ = label;
        navigationItem().setTitleView(titleView_);
    }
}

void WorkDetailViewController::updataRemarkWith() {
    const std::string title = "评论(" + datSource->strCountComment + ")";
    // Status "1" puts the count on the running bar's comment button, "2" on the end button; any
    // other status changes neither.
    ui::Button* button = work_status == "1" ? remarkButton.get() : work_status == "2" ? endBottomButton.get() : nullptr;
    if (!button) return;
    button->setTitle(title, ui::ControlStateNormal);
    button->titleLabel()->setText(title);
}

// ---- rating

void WorkDetailViewController::scoreChange(const base::Notification& notification) {
    const nlohmann::json& info = notification.userInfo();
    const int64_t key = base::integerValue(info, "key");
    if (key < 0 || static_cast<size_t>(key) >= scoreArr.size()) return;
    scoreArr[static_cast<size_t>(key)] = base::integerValue(info, "value");
}

void WorkDetailViewController::pushLogin() { activities::pushEntryLogin(*this); }

// Order of checks: a signed-out viewer is sent to login, any zero score shows a notice, only then
// are the scores sent for iArticle_id.
void WorkDetailViewController::nextBtnAction() {
    if (!currentUser) {
        pushLogin();
        return;
    }
    for (int64_t score : scoreArr) {
        if (score == 0) {
            showNotice("请完成所有评价");
            return;
        }
    }
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    hud->setRemoveFromSuperViewOnHide(true);
    ZPApiForActivity::VoteWorkWithArticle_id(
        iArticle_id, scoreArr,
        base::weakly(self(), [hud](WorkDetailViewController& vc, ReplyOutcome) {
            hud->hide(true, 0.5);
            base::Log::line("评分成功");
            // A non-zero next in the current page's result adds a page for that entry; otherwise
            // the last-entry notice shows.
            if (base::integerValue(vc.infoData(), "next") != 0) {
                vc.addNextView();
            } else {
                vc.showNotice("已到最后一张");
            }
        }),
        base::weakly(self(), [hud](WorkDetailViewController& vc, const std::optional<base::Error>&) {
            vc.showNotice("评分失败,请重试");
            hud->hide(true, 0.5);
        }));
}

// The next id is read from the current page's result, so this runs before index moves. Example: on
// page 2 with three entries, workArr gains a fourth, index becomes "3" and a table for page 3 is
// added in four pages of content.
void WorkDetailViewController::addNextView() {
    workArr.push_back({{"article_id", base::integerValue(infoData(), "next")}});
    const long page = currentPage() + 1;
    index = std::to_string(page);
    // The new entry starts unrated: the scores given to this one are not carried over.
    scoreArr = {0, 0, 0};
    addTabelViewWithNum(page + 1, page);
}

// ---- table delegate

double WorkDetailViewController::heightForFooterInSection(ui::TableView&, long) { return 0.1; }

// ---- comments

void WorkDetailViewController::remarkBtnAction() { openBar(); }

// ---- actions

void WorkDetailViewController::btnEventSetting() {
    // The menu's follow state comes from the shown entry record, 0 when there is none.
    auto record = datSource->getData({0, 0}).work;
    const int64_t flag = record ? record->is_friend : 0;
    vcMore->setBGuanZhu(flag != 0);
    vcMore->iActi = iActi;
    vcMore->isFriend = flag;
    // The rows follow the viewer and the author as they are now.
    vcMore->setShareData(nullptr);
    vcMore->tabView->reloadData();
    toggleMenu();
}

// Here a signed-in user is required before following. On success the copy's is_friend is flipped,
// made current and the page data asked for again; whatever the outcome, the table and menu are
// refreshed from the copy.
void WorkDetailViewController::guanZhu() {
    if (!currentUser) {
        pushLogin();
        return;
    }
    auto article = currentArticle();
    if (!article) return;
    const int64_t f = base::integerValue(*article, "is_friend");
    const int64_t add = f == 0 ? 1 : 0;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    ZpApiUtil::changeFriendshipTask(
        base::integerValue(*article, "user_id"), add,
        base::weakly(self(), [hud, add, article](WorkDetailViewController& vc, bool yes) {
            nlohmann::json copy = *article;
            if (yes) {
                copy["is_friend"] = base::integerValue(copy, "is_friend") == 0 ? "1" : "0";
                vc.setCurrentArticle(copy);
                vc.updataDataInfo();
            }
            if (auto table = vc.currentTable()) table->reloadData();
            vc.vcMore->share_user_id = base::integerValue(copy, "user_id");
            vc.vcMore->isFriend = base::integerValue(copy, "is_friend");
            vc.vcMore->tabView->reloadData();
            Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 0, add);
        }),
        [hud](const std::optional<base::Error>&) { Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 1, 0); });
}

// Recommends the shown article's id, or iArticle_id when no article is current.
void WorkDetailViewController::recommendArticle() {
    auto article = currentArticle();
    activities::recommendEntryArticle(*this, article ? base::integerValue(*article, "article_id") : iArticle_id);
}
