/*
 * Drives the own-entries pager: it asks the activity service for the user's article ids in hd_id,
 * makes one table per id side by side in a paging scroll view, and loads pages through the
 * EntryCommentsScreen machinery. dateSourceArr holds the placeholder "0" for each page until its
 * reply is stored, which is how a page reads as waiting. One MyWorkTableViewDataSource serves
 * every table, so applyFirstPage and showStoredPage refill it only for the page in view, index.
 * The more menu switches comment order, shares, follows, reports and changes the black list.
 */
#include "activities/MyWorkViewController.h"

#include "activities/MyWorkTableViewDataSource.h"
#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/Utility.h"
#include "model/AppState.h"
#include "model/WorkDetailData.h"
#include "model/ZpUser.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "posts/VidOraXiangQingMoreViewController.h"
#include "service/ZPApiForActivity.h"
#include "service/ZpApiUtil.h"

namespace {

constexpr const char* kMyWorkTitle = "我的作品";

// Page width: every page's frame and offset are whole multiples of the device screen width.
double myWorkScreenWidth() { return ui::Device::screenSize().width; }

// Anything other than an object is the placeholder of a page whose reply has not been stored yet.
bool myWorkIsWaiting(const nlohmann::json& stored) { return !stored.is_object(); }


}  // namespace

MyWorkViewController::MyWorkViewController() { setHidesBottomBarWhenPushed(true); }

MyWorkViewController::~MyWorkViewController() = default;

std::shared_ptr<MyWorkViewController> MyWorkViewController::self() {
    return std::static_pointer_cast<MyWorkViewController>(shared_from_this());
}

// Accepts a string or an integer, turning numbers into decimal text; any other value type or key
// returns false and changes nothing. Example: work_status given as the number 2 is stored as "2".
bool MyWorkViewController::setValueForKey(const std::string& key, const std::any& value) {
    std::string text;
    int64_t number = 0;
    const bool isText = ui::anyValue(value, text);
    const bool isNumber = !isText && ui::anyValue(value, number);
    if (!isText && !isNumber) return false;
    if (isNumber) text = std::to_string(number);
    if (key == "hd_id") hd_id = text;
    else if (key == "work_status") work_status = text;
    else return false;
    return true;
}

// ---- set-up

void MyWorkViewController::viewDidLoad() {
    // A strong self is needed for the casts to the host and delegate interfaces; every callback
    // below captures only the weak one.
    auto me = self();
    std::weak_ptr<MyWorkViewController> weak = me;
    const double w = myWorkScreenWidth();
    setUpNavigationButtons();
    auto title = Utility::getNavigationItemTitleView();
    title->setText(kMyWorkTitle);
    navigationItem().setTitleView(title);
    setTitle(kMyWorkTitle);
    view()->setBackgroundColor(colorWithHex(0xEFEFF4));

    // The layout: the bottom bar with its comment button, and the cover behind the comment bar.
    addBottomView();
    addEndBottomButton();
    // The comment counter lives on the full-width bottom button here, since this screen has no
    // running bar.
    remarkButton = endBottomButton;
    addCover();

    // One data source for all page tables; it holds this screen weakly, so it does not keep its
    // owner alive.
    datSource = std::make_shared<MyWorkTableViewDataSource>();
    datSource->setPParentVC(std::static_pointer_cast<MyWorkTableViewHost>(me));
    // The id list starts empty so entryCount reads 0 until the ids reply fills it.
    myWorkIDArr = nlohmann::json::array();
    currentUser = ZpUser::currentZpUser();

    addCommentBar();

    index = 0;
    checkGetMyWork();

    myWorkScrollView = std::make_shared<ui::ScrollView>(gfx::Rect{0, 0, w, view()->bounds().height()});
    myWorkScrollView->setPagingEnabled(true);
    myWorkScrollView->setShowsHorizontalScrollIndicator(false);
    // The screen is cast through its TableViewDelegate base to reach the ScrollViewDelegate one,
    // so pager stops arrive at scrollViewDidEndDecelerating.
    myWorkScrollView->setDelegate(
        std::static_pointer_cast<ui::ScrollViewDelegate>(std::static_pointer_cast<ui::TableViewDelegate>(me)));
    view()->addSubview(myWorkScrollView);
    // The bottom bar was added before the pager, so it is raised again to stay above it.
    view()->bringSubviewToFront(bottomView.get());

    // Post mode: order, share, follow, report, black list.
    addMoreMenu(
        0,
        [weak] {
            if (auto vc = weak.lock()) vc->btnEventSetting();
        },
        [weak](long row) {
            auto vc = weak.lock();
            if (!vc) return;
            vc->btnEventSetting();
            // Row 0 flips the comment order between 0 and 1, keeps screen, data source and menu in
            // step, then starts the visible table's refresh so it reloads in the new layout.
            if (row == 0) {
                vc->datSource->setIACS(vc->datSource->iACS == 0 ? 1 : 0);
                vc->iACS = vc->datSource->iACS;
                vc->vcMore->setIACS(vc->iACS);
                if (auto table = vc->currentTable()) {
                    if (auto header = ui::refreshHeader(*table)) header->beginRefreshing();
                }
                return;
            }
            if (row == 1) {
                vc->shareBtnAction();
                return;
            }
            // Follow, report and black-list actions run on a later main run-loop turn, after the
            // menu has been toggled, and are dropped if the screen is gone.
            base::RunLoop::main().post(base::weakly(vc, [row](MyWorkViewController& screen) {
                if (row == 2) screen.guanZhu();
                if (row == 3) screen.reportArticle();
                if (row == 4) {
                    auto article = screen.currentArticle();
                    // The black-list row toggles: an article marked as in the black list is
                    // removed from it, any other is added.
                    if (article && base::boolValue(base::valueForKey(*article, "is_in_blacklist"))) {
                        screen.removeBlackList();
                    } else {
                        screen.addBlackList();
                    }
                }
            }));
        });

    observeCommentEvents();
}

void MyWorkViewController::viewDidLayoutSubviews() {
    const gfx::Rect b = view()->bounds();
    const double w = myWorkScreenWidth();
    // The bottom bar hugs the lower edge with its button inset 15 points on each side; the empty
    // view, once made, fills the screen.
    bottomView->setFrame({0, b.height() - kBottomHeight, w, kBottomHeight});
    endBottomButton->setFrame({15, 10, w - 30, 40});
    viewCover->setFrame(b);
    if (emptyView) emptyView->setFrame({0, 0, w, b.height()});
}

void MyWorkViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    showOpaqueNavigationBar();
    // The tab bar is hidden on each appearance as well as by the push setting.
    if (auto tabs = AppState::shared().myTabController.lock()) tabs->tabBar()->setHidden(true);
}

// ---- pages

long MyWorkViewController::entryCount() const { return static_cast<long>(myWorkIDArr.size()); }

// Precondition: page lies within myWorkIDArr; no bounds check is made here.
int64_t MyWorkViewController::entryArticleId(long page) const {
    return base::integerValue(myWorkIDArr[static_cast<size_t>(page)]);
}

void MyWorkViewController::checkGetMyWork() {
    // hd_id text is turned into an integer through JSON. A non-empty array reply becomes the page
    // ids and the pages; any other reply shows the empty view; a failure is ignored and leaves the
    // screen as it was.
    ZPApiForActivity::listOfUserArticleWithHd_id(
        base::integerValue(nlohmann::json(hd_id)),
        base::weakly(self(), [](MyWorkViewController& vc, nlohmann::json result) {
            if (result.is_array() && !result.empty()) {
                const long count = static_cast<long>(result.size());
                vc.myWorkIDArr = std::move(result);
                vc.makeMyWorkTableViewWithNum(count);
                vc.updataViewInfo();
                return;
            }
            const double w = myWorkScreenWidth();
            const gfx::Rect b = vc.view()->bounds();
            vc.emptyView = std::make_shared<ui::View>(gfx::Rect{0, 0, w, b.height()});
            vc.emptyView->setBackgroundColor(gfx::Color::white());
            auto label = std::make_shared<ui::Label>(gfx::Rect{b.midX() - 50, b.midY() - 15, 100, 30});
            label->setText("暂无作品");
            label->setTextColor(gfx::Color::black());
            label->setTextAlignment(gfx::TextAlignment::Center);
            vc.emptyView->addSubview(label);
            vc.view()->addSubview(vc.emptyView);
        }),
        [](const std::optional<base::Error>&) {});
}

// Content width is count screen widths, e.g. 3 ids on a 375-point screen give 1125 points. Old
// tables are removed and each slot restarts as the placeholder "0", so replies stored before are
// dropped.
void MyWorkViewController::makeMyWorkTableViewWithNum(long count) {
    const double w = myWorkScreenWidth();
    myWorkScrollView->setContentSize({static_cast<double>(count) * w, 0});
    for (auto& t : tableArr) t->removeFromSuperview();
    tableArr.clear();
    dateSourceArr.clear();
    for (long i = 0; i < count; ++i) {
        auto table = makeEntryTable(i, ui::TableViewStyle::Grouped, colorWithHex(0xEFEFF4));
        table->setTableHeaderView(std::make_shared<ui::View>(gfx::Rect{0, 0, w, 0.01}));
        myWorkScrollView->addSubview(table);
        tableArr.push_back(table);
        dateSourceArr.push_back("0");
    }
}

// ---- loading

void MyWorkViewController::applyFirstPage(long page, activities::EntryDetailPage entry) {
    // A page outside the current slots is ignored, e.g. a reply that arrives after the tables were
    // rebuilt with fewer pages.
    if (page < 0 || static_cast<size_t>(page) >= dateSourceArr.size()) return;
    // A reply is kept for the page that asked for it; the shared data source and the counter
    // follow it only while that page is in view.
    storePage(page, entry);
    if (page != index) return;
    // A reply with featured comments uses the full layout (0), otherwise the latest-only one (1).
    iACS = entry.hasFeatured ? 0 : 1;
    datSource->setIACS(iACS);
    if (vcMore) vcMore->setIACS(iACS);
    datSource->setWork_status(base::integerValue(nlohmann::json(work_status)));
    // comeFrom "myWork" makes scoreFor show averages whatever work_status says.
    datSource->setStopStar(true);
    datSource->setComeFrom(std::string("myWork"));
    datSource->updateDataSoureBegin(*entry.rows);
    updataRemarkWith();
    tableArr[static_cast<size_t>(page)]->reloadData();
}

// Precondition: page already has a stored reply. Its layout is read from the stored JSON and
// iArticle_id follows it, so later comment loads ask for this entry.
void MyWorkViewController::showStoredPage(long page) {
    const nlohmann::json& stored = dateSourceArr[static_cast<size_t>(page)];
    iArticle_id = base::integerValue(myWorkIDArr[static_cast<size_t>(page)]);
    iACS = activities::entryHasFeatured(stored) ? 0 : 1;
    datSource->setIACS(iACS);
    if (vcMore) vcMore->setIACS(iACS);
    datSource->updateDataSoureBegin(*storedRows(page));
    updataRemarkWith();
    tableArr[static_cast<size_t>(page)]->reloadData();
}

void MyWorkViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    // Page tables report here too; only the pager's own stops change the page (a table that
    // comes to rest at the top would otherwise read as page 0).
    if (&scrollView != myWorkScrollView.get()) return;
    const double x = scrollView.contentOffset().x;
    // An offset of 0 while isYDrag is set is taken as a vertical drag and ignored.
    if (x == 0 && isYDrag) return;
    // The offset divided by the page width, truncated: 750 on a 375-point screen gives page 2.
    const long page = x == 0 ? 0 : static_cast<long>(x / myWorkScreenWidth());
    if (page < 0 || static_cast<size_t>(page) >= dateSourceArr.size()) return;
    index = page;
    // A waiting page triggers a load; a stored one is shown at once from its reply.
    if (myWorkIsWaiting(dateSourceArr[static_cast<size_t>(page)])) {
        updataViewInfo();
        return;
    }
    showStored(page);
}

void MyWorkViewController::updataRemarkWith() {
    // The count text is placed in parentheses after the label and set on both the button title and
    // its label.
    const std::string title = "评论(" + datSource->strCountComment + ")";
    endBottomButton->setTitle(title, ui::ControlStateNormal);
    endBottomButton->titleLabel()->setText(title);
}

// ---- the more menu

void MyWorkViewController::btnEventSetting() {
    // The follow row reflects the shown entry's is_friend; without an entry record it reads as not
    // followed.
    auto record = datSource->getData({0, 0}).work;
    vcMore->setBGuanZhu(record && record->is_friend != 0);
    toggleMenu();
}

void MyWorkViewController::guanZhu() {
    auto article = currentArticle();
    if (!article) return;
    // Follow toggles: is_friend 0 asks to add, any other value to remove.
    const int64_t add = base::integerValue(*article, "is_friend") == 0 ? 1 : 0;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    ZpApiUtil::changeFriendshipTask(
        base::integerValue(*article, "user_id"), add,
        base::weakly(self(), [hud, add, article](MyWorkViewController& vc, bool yes) {
            // Only on success is a copy of the article given the new is_friend, as text, made
            // current and the table reloaded.
            if (yes) {
                nlohmann::json copy = *article;
                copy["is_friend"] = add ? "1" : "0";
                vc.setCurrentArticle(copy);
                if (auto table = vc.currentTable()) table->reloadData();
            }
            // A follow the service did not take is no thanks: it reads as the failure it is.
            Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), yes ? 0 : 1, add);
        }),
        [hud](const std::optional<base::Error>&) { Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 1, 0); });
}

// Footers get a tiny positive height rather than 0.
double MyWorkViewController::heightForFooterInSection(ui::TableView&, long) { return 0.01; }
