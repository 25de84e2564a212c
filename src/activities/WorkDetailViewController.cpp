#include "activities/WorkDetailViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "activities/MyWorkCommentTableViewCell.h"
#include "activities/MyWorkTableViewCell.h"
#include "activities/MyWorkTableViewDataSource.h"
#include "kit/ShareSheet.h"
#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/TimedTextHUD.h"
#include "kit/Utility.h"
#include "kit/VidOraXiangQingUIButton.h"
#include "model/ServiceAddress.h"
#include "model/VidOraXiangQingCellData.h"
#include "model/WorkDetailData.h"
#include "model/ZpUser.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutHelpers.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "posts/PostTapCarriers.h"
#include "posts/VidOraXiangQingMoreViewController.h"
#include "posts/VidOraXiangQingUITapGestureRecognizer.h"
#include "service/ZPApiForActivity.h"
#include "service/ZpApiForThemeUtil.h"
#include "service/ZpApiUtil.h"

namespace {

constexpr const char* kWorkDetailTitle = "作品评审";
constexpr const char* kWorkDetailHint = "输入评论";
constexpr const char* kWorkDetailNetworkText = "哎呀糟糕，网络不通Kiru爬不过去鸟！";
constexpr const char* kWorkDetailSlogan = "生活除了诗和远方，还有脑洞大开的Zingbo！";

double workDetailScreenWidth() { return ui::Device::screenSize().width; }
double workDetailScreenHeight() { return ui::Device::screenSize().height; }

bool workDetailIsWaiting(const nlohmann::json& stored) { return !stored.is_object(); }

bool workDetailHasFeatured(const nlohmann::json& reply) {
    const nlohmann::json& comment = base::valueForKey(base::valueForKey(reply, "result"), "comment");
    return comment.is_object() && !comment.empty();
}

std::string workDetailText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return std::to_string(base::integerValue(value));
}

int64_t workDetailPrivilege(const std::shared_ptr<ZpUser>& user) { return user ? user->user_privilege : 0; }

}  // namespace

WorkDetailViewController::WorkDetailViewController() {
    // The review has its own bottom bar; the tab bar stays away while it is shown.
    setHidesBottomBarWhenPushed(true);
}

WorkDetailViewController::~WorkDetailViewController() = default;

std::shared_ptr<WorkDetailViewController> WorkDetailViewController::self() {
    return std::static_pointer_cast<WorkDetailViewController>(shared_from_this());
}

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
    setAutomaticallyAdjustsScrollViewInsets(false);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->navigationBar()->setTranslucent(false);
    }
    auto back = std::make_shared<ui::Button>(gfx::Rect(0, 0, 40, 40));
    back->setTitle("", ui::ControlStateNormal);
    back->setImage(gfx::Image::named("back_topic"), ui::ControlStateNormal);
    back->setImage(gfx::Image::named("back_topic_blank"), ui::ControlStateSelected);
    back->setBackgroundColor(gfx::Color::clear());
    back->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->btnEventReturn();
    }, "btnEventReturn");
    navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(back)});
    auto more = std::make_shared<ui::Button>(gfx::Rect(0, 0, 40, 40));
    more->setImage(gfx::Image::named("more_newTopic"), ui::ControlStateNormal);
    more->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->btnEventSetting();
    }, "btnEventSetting");
    navigationItem().setRightBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(more)});
    setTitle(kWorkDetailTitle);
    view()->setBackgroundColor(colorWithHex(0xEFEFF4));

    const double w = workDetailScreenWidth();
    workScrollView = std::make_shared<ui::ScrollView>(gfx::Rect{0, 0, w, view()->bounds().height()});
    workScrollView->setPagingEnabled(true);
    workScrollView->setShowsHorizontalScrollIndicator(false);
    workScrollView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(std::static_pointer_cast<ui::TableViewDelegate>(me)));
    view()->addSubview(workScrollView);

    // The layout: the bottom area with the running bar (comment, next) and the finished
    // activity's comment button, and the cover behind the comment bar.
    bottomView = std::make_shared<ui::View>();
    bottomView->setBackgroundColor(gfx::Color::white());
    view()->addSubview(bottomView);
    ingButtomView = std::make_shared<ui::View>();
    bottomView->addSubview(ingButtomView);
    remarkButton = std::make_shared<ui::Button>();
    remarkButton->setTitle("评论", ui::ControlStateNormal);
    remarkButton->setTitleColor(colorWithHex(0x595757), ui::ControlStateNormal);
    remarkButton->layer()->setBorderColor(colorWithHex(0xDCDDDD));
    remarkButton->layer()->setBorderWidth(1);
    remarkButton->layer()->setCornerRadius(5);
    remarkButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->remarkBtnAction();
    }, "remarkBtnAction:");
    ingButtomView->addSubview(remarkButton);
    nextButton = std::make_shared<ui::Button>();
    nextButton->setTitle("下一张", ui::ControlStateNormal);
    nextButton->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    nextButton->setBackgroundColor(colorWithHex(0xF57B6E));
    nextButton->layer()->setCornerRadius(5);
    nextButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->nextBtnAction();
    }, "nextBtnAction:");
    ingButtomView->addSubview(nextButton);
    endBottomButton = std::make_shared<ui::Button>();
    endBottomButton->setTitle("评论", ui::ControlStateNormal);
    endBottomButton->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    endBottomButton->setBackgroundColor(colorWithHex(0xF57B6E));
    endBottomButton->layer()->setCornerRadius(5);
    endBottomButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->endRemarkBtnAction();
    }, "endRemarkBtnAction:");
    bottomView->addSubview(endBottomButton);
    viewCover = std::make_shared<ui::View>();
    viewCover->setBackgroundColor(gfx::Color::fromRGB255(0, 0, 0, 0.3f));
    viewCover->setHidden(true);
    viewCover->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto vc = weak.lock()) vc->tapCoverView();
    }));
    view()->addSubview(viewCover);

    datSource = std::make_shared<MyWorkTableViewDataSource>();
    infoData = nlohmann::json::object();
    datSource->setPParentVC(std::static_pointer_cast<MyWorkTableViewHost>(me));

    long start = 0;
    if (index) start = static_cast<long>(base::integerValue(nlohmann::json(*index)));
    makeWorkTableViewWithNum(static_cast<long>(workArr.size()), start);
    view()->bringSubviewToFront(bottomView.get());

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

    vcMore = ui::ScreenRegistry::shared().lastTopLevelObject<VidOraXiangQingMoreViewController>(
        VidOraXiangQingMoreViewController::kInterfaceFile);
    if (!vcMore) vcMore = std::make_shared<VidOraXiangQingMoreViewController>();
    iActi = VidOraXiangQingMoreViewController::kWorkMode;
    vcMore->iActi = iActi;
    vcMore->blkTap = [weak] {
        if (auto vc = weak.lock()) vc->toggleMenu();
    };
    vcMore->blkFun = [weak](long row) {
        auto vc = weak.lock();
        if (!vc) return;
        vc->toggleMenu();
        base::RunLoop::main().post(base::weakly(vc, [row](WorkDetailViewController& screen) {
            if (row == 0) screen.guanZhu();
            if (row == 1) screen.reportArticle();
            if (row == 2) screen.recommendArticle();
        }));
    };
    addChildViewController(vcMore);
    view()->addSubview(vcMore->view());
    ui::pinToEdges(*vcMore->view());
    vcMore->didMoveToParentViewController(this);
    vcMore->view()->setHidden(true);

    commentInputView = std::make_shared<CommentInputVidOraXiangQing>(gfx::Point{0, workDetailScreenHeight() - kBarHeight - 64});
    commentInputView->setFrame({0, workDetailScreenHeight() - kBarHeight - 64, w, kBarHeight});
    commentInputView->setDelegate(std::static_pointer_cast<CommentInputVidOraXiangQingDelegate>(me));
    commentInputView->setBackgroundColor(gfx::Color::white());
    commentInputView->setHintText(kWorkDetailHint);
    commentInputView->textViewInput().setBackgroundColor(colorWithHex(0xEFEFF4));
    view()->addSubview(commentInputView);
    commentInputView->setHidden(true);

    scoreArr = {0, 0, 0};

    auto& center = base::NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver("pingfen", [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->scoreChange(n);
    }));
    observers_.push_back(center.addObserver("cantPingFeng", [weak](const base::Notification&) {
        if (auto vc = weak.lock()) vc->showMessage();
    }));
    for (const char* name : {ui::Keyboard::WillShowNotification, ui::Keyboard::WillHideNotification}) {
        observers_.push_back(center.addObserver(name, [weak](const base::Notification& n) {
            if (auto vc = weak.lock()) vc->keyboardChange(n);
        }));
    }
    observers_.push_back(center.addObserver("NOTICE_TIE_TIE_LABEL_HIT_EVENT", [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->labelHitNoticefacation(n);
    }));
}

void WorkDetailViewController::viewDidLayoutSubviews() {
    const gfx::Rect b = view()->bounds();
    const double w = workDetailScreenWidth();
    bottomView->setFrame({0, b.height() - kBottomHeight, w, kBottomHeight});
    ingButtomView->setFrame({0, 0, w, kBottomHeight});
    remarkButton->setFrame({15, 10, (w - 45) / 2, 40});
    nextButton->setFrame({30 + (w - 45) / 2, 10, (w - 45) / 2, 40});
    endBottomButton->setFrame({15, 10, w - 30, 40});
    viewCover->setFrame(b);
}

void WorkDetailViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->navigationBar()->setTranslucent(false);
    }
    updataDataInfo();
}

void WorkDetailViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    auto article = currentArticle();
    if (!article || !vcMore) return;
    vcMore->share_user_id = base::integerValue(*article, "user_id");
    vcMore->isFriend = base::integerValue(*article, "is_friend");
    vcMore->article_id = base::integerValue(*article, "article_id");
    vcMore->iActi = iActi;
}

// ---- pages

long WorkDetailViewController::currentPage() const {
    if (!index) return 0;
    return static_cast<long>(base::integerValue(nlohmann::json(*index)));
}

std::shared_ptr<ui::TableView> WorkDetailViewController::currentTable() const {
    const long page = currentPage();
    if (page < 0 || static_cast<size_t>(page) >= tableArr.size()) return nullptr;
    return tableArr[static_cast<size_t>(page)];
}

std::optional<nlohmann::json> WorkDetailViewController::currentArticle() const {
    const long page = currentPage();
    if (page < 0 || static_cast<size_t>(page) >= dateSourceArr.size()) return std::nullopt;
    const nlohmann::json& stored = dateSourceArr[static_cast<size_t>(page)];
    if (workDetailIsWaiting(stored)) return std::nullopt;
    const nlohmann::json& article = base::valueForKey(base::valueForKey(stored, "result"), "article");
    return article.is_object() ? article : nlohmann::json::object();
}

void WorkDetailViewController::setCurrentArticle(const nlohmann::json& article) {
    const long page = currentPage();
    if (page < 0 || static_cast<size_t>(page) >= dateSourceArr.size()) return;
    nlohmann::json& stored = dateSourceArr[static_cast<size_t>(page)];
    if (!stored.is_object()) return;
    if (!stored["result"].is_object()) stored["result"] = nlohmann::json::object();
    stored["result"]["article"] = article;
}

namespace {

std::shared_ptr<ui::TableView> workDetailMakeTable(WorkDetailViewController& screen, long page, ui::TableViewStyle style) {
    const double w = workDetailScreenWidth();
    auto table = std::make_shared<ui::TableView>(
        gfx::Rect{static_cast<double>(page) * w, 0, w, workDetailScreenHeight() - 64 - WorkDetailViewController::kBottomHeight},
        style);
    table->registerNib(
        [] {
            auto cell = ui::ScreenRegistry::shared().lastTopLevelObject<MyWorkCommentTableViewCell>(
                MyWorkCommentTableViewCell::kInterfaceFile);
            return cell ? std::static_pointer_cast<ui::TableViewCell>(cell)
                        : std::static_pointer_cast<ui::TableViewCell>(std::make_shared<MyWorkCommentTableViewCell>());
        },
        MyWorkCommentTableViewCell::kReuseIdentifier);
    table->setBackgroundColor(gfx::Color::clear());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    return table;
}

}  // namespace

void WorkDetailViewController::makeWorkTableViewWithNum(long count, long start) {
    const double w = workDetailScreenWidth();
    workScrollView->setContentSize({static_cast<double>(count) * w, workScrollView->bounds().height()});
    for (auto& t : tableArr) t->removeFromSuperview();
    tableArr.clear();
    dateSourceArr.clear();
    auto me = self();
    std::weak_ptr<WorkDetailViewController> weak = me;
    for (long i = 0; i < count; ++i) {
        auto table = workDetailMakeTable(*this, i, ui::TableViewStyle::Grouped);
        table->setTableHeaderView(std::make_shared<ui::View>(gfx::Rect{0, 0, w, 0.01}));
        workScrollView->addSubview(table);
        table->setDataSource(datSource);
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
        auto header = std::make_shared<ui::RefreshHeader>([weak] {
            if (auto vc = weak.lock()) vc->headerRereshing();
        });
        header->setTitle("", ui::RefreshState::Idle);
        header->stateLabel()->setHidden(true);
        header->lastUpdatedTimeLabel()->setHidden(true);
        ui::setRefreshHeader(*table, header);
        auto footer = std::make_shared<ui::RefreshBackFooter>([weak] {
            if (auto vc = weak.lock()) vc->footerRereshing();
        });
        footer->setTitle("加载更多数据...", ui::RefreshState::Idle);
        ui::setRefreshFooter(*table, footer);
        tableArr.push_back(table);
        dateSourceArr.push_back("0");
    }
    workScrollView->setContentOffset({static_cast<double>(start) * w, 0}, false);
    updataViewInfo();
}

void WorkDetailViewController::addTabelViewWithNum(long count, long page) {
    const double w = workDetailScreenWidth();
    workScrollView->setContentSize({static_cast<double>(count) * w, workScrollView->bounds().height()});
    auto me = self();
    std::weak_ptr<WorkDetailViewController> weak = me;
    auto table = workDetailMakeTable(*this, page, ui::TableViewStyle::Plain);
    workScrollView->addSubview(table);
    table->setDataSource(datSource);
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    auto header = std::make_shared<ui::RefreshHeader>([weak] {
        if (auto vc = weak.lock()) vc->headerRereshing();
    });
    header->setTitle("", ui::RefreshState::Idle);
    header->stateLabel()->setHidden(true);
    header->lastUpdatedTimeLabel()->setHidden(true);
    ui::setRefreshHeader(*table, header);
    auto footer = std::make_shared<ui::RefreshBackFooter>([weak] {
        if (auto vc = weak.lock()) vc->footerRereshing();
    });
    footer->setTitle("加载更多数据...", ui::RefreshState::Idle);
    ui::setRefreshFooter(*table, footer);
    tableArr.push_back(table);
    dateSourceArr.push_back("0");
    workScrollView->setContentOffset({static_cast<double>(page) * w, 0}, true);
    updataViewInfo();
}

// ---- loading

void WorkDetailViewController::updataViewInfo() { loadFirstPage(Loader::View); }
void WorkDetailViewController::headerRereshing() { loadFirstPage(Loader::Header); }
void WorkDetailViewController::updataDataInfo() { loadFirstPage(Loader::Data); }

void WorkDetailViewController::loadFirstPage(Loader loader) {
    _iPageNO = 0;
    const long page = currentPage();
    if (page < 0 || static_cast<size_t>(page) >= workArr.size()) return;
    iArticle_id = base::integerValue(workArr[static_cast<size_t>(page)], "article_id");
    std::weak_ptr<ui::TableView> table = currentTable();
    std::shared_ptr<ui::ProgressHUD> hud;
    if (loader == Loader::View) hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    auto finish = [loader, table, hud] {
        if (hud) hud->hide(true);
        if (loader == Loader::Header) {
            if (auto t = table.lock()) {
                if (auto header = ui::refreshHeader(*t)) header->endRefreshing();
            }
        }
    };
    ZPApiForActivity::getWorkXiangQing(
        iArticle_id, _iPageNO, iACS,
        base::weakly(self(), [page, finish](WorkDetailViewController& vc, const nlohmann::json& reply) {
            base::Log::line("header data   == " + base::jsonStringUTF8(reply));
            finish();
            vc.applyFirstPage(page, reply);
        }),
        [finish](const std::optional<base::Error>&) { finish(); });
}

void WorkDetailViewController::applyFirstPage(long page, const nlohmann::json& reply) {
    if (page < 0 || static_cast<size_t>(page) >= dateSourceArr.size()) return;
    dateSourceArr[static_cast<size_t>(page)] = reply;
    // A late reply for a page no longer shown is kept for that page; the shared data source,
    // the scores, the title and the counter follow the page on screen only.
    if (page != currentPage()) return;
    const nlohmann::json& result = base::valueForKey(reply, "result");
    infoData = result.is_object() ? result : nlohmann::json::object();
    iACS = workDetailHasFeatured(reply) ? 0 : 1;
    datSource->setIACS(iACS);
    datSource->setWork_status(base::integerValue(nlohmann::json(work_status)));
    datSource->setStopStar(false);
    datSource->updateDataSoureBegin(reply);
    const nlohmann::json& info = base::valueForKey(result, "hd_info");
    if (info.is_array() && !info.empty()) {
        for (size_t i = 0; i < scoreArr.size(); ++i) {
            scoreArr[i] = i < info.size() ? base::integerValue(info[i], "self") : 0;
        }
    }
    updataRemarkWith();
    updateNavigationWith(reply);
    // The menu learns the author when the entry arrives (the screen may have appeared before).
    const nlohmann::json& article = base::valueForKey(result, "article");
    vcMore->share_user_id = base::integerValue(article, "user_id");
    vcMore->isFriend = base::integerValue(article, "is_friend");
    vcMore->article_id = base::integerValue(article, "article_id");
    // The next load-more asks for page 1, however many first-page loads overlapped.
    _iPageNO = 1;
    tableArr[static_cast<size_t>(page)]->reloadData();
}

void WorkDetailViewController::footerRereshing() {
    std::weak_ptr<ui::TableView> table = currentTable();
    ZPApiForActivity::getWorkXiangQing(
        iArticle_id, _iPageNO, iACS,
        base::weakly(self(), [table](WorkDetailViewController& vc, const nlohmann::json& reply) {
            vc.datSource->updateDataSoureAgain(reply);
            vc._iPageNO += 1;
            if (auto t = vc.currentTable()) t->reloadData();
            if (auto t = table.lock()) {
                if (auto footer = ui::refreshFooter(*t)) footer->endRefreshing();
            }
        }),
        [table](const std::optional<base::Error>&) {
            if (auto t = table.lock()) {
                if (auto footer = ui::refreshFooter(*t)) footer->endRefreshing();
            }
        });
}

void WorkDetailViewController::showStoredPage(long page) {
    const nlohmann::json& stored = dateSourceArr[static_cast<size_t>(page)];
    iACS = workDetailHasFeatured(stored) ? 0 : 1;
    datSource->setIACS(iACS);
    const nlohmann::json& result = base::valueForKey(stored, "result");
    infoData = result.is_object() ? result : nlohmann::json::object();
    datSource->updateDataSoureBegin(stored);
    updataRemarkWith();
    updateNavigationWith(stored);
    tableArr[static_cast<size_t>(page)]->reloadData();
}

void WorkDetailViewController::scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) {
    isYDrag = scrollView.contentOffset().y != 0;
}

void WorkDetailViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    // Page tables report here too; only the pager's own stops change the page.
    if (&scrollView != workScrollView.get()) return;
    const double x = scrollView.contentOffset().x;
    base::Log::linef("-------------%f", x);
    if (x == 0 && isYDrag) return;
    const long page = x == 0 ? 0 : static_cast<long>(x / workDetailScreenWidth());
    if (page < 0 || static_cast<size_t>(page) >= dateSourceArr.size()) return;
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
    showStoredPage(page);
}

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

void WorkDetailViewController::pushLogin() {
    auto login = ui::ScreenRegistry::shared().lastTopLevelObject<ui::ViewController>("LoginNewVC");
    auto nav = navigationController();
    if (!login || !nav) return;
    login->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(login, true);
}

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
        base::weakly(self(), [hud](WorkDetailViewController& vc, const nlohmann::json&) {
            hud->hide(true, 0.5);
            base::Log::line("评分成功");
            if (base::integerValue(vc.infoData, "next") != 0) {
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

void WorkDetailViewController::addNextView() {
    workArr.push_back({{"article_id", base::integerValue(infoData, "next")}});
    const long page = currentPage() + 1;
    index = std::to_string(page);
    // The new entry starts unrated: the scores given to this one are not carried over.
    scoreArr = {0, 0, 0};
    addTabelViewWithNum(page + 1, page);
}

void WorkDetailViewController::showMessage() { showNotice("不能对自己的作品评分喔"); }

void WorkDetailViewController::showNotice(const std::string& text) { TimedTextHUD::show(view().get(), text, kNoticeSeconds); }

// ---- table delegate

double WorkDetailViewController::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0 && indexPath.row == 0) {
        auto record = datSource->getData(indexPath);
        if (!record.work) return 0;
        return MyWorkTableViewCell::getCellHeight(&tableView, *record.work, _ingComment);
    }
    auto cell = datSource->cellForRowAtIndexPath(tableView, indexPath);
    return static_cast<float>(cell->frame().height());
}

double WorkDetailViewController::heightForHeaderInSection(ui::TableView&, long section) {
    if (section == 0) return 0.01;
    if (section == static_cast<long>(datSource->sections().size()) - 1) return 30;
    return 10;
}

double WorkDetailViewController::heightForFooterInSection(ui::TableView&, long) { return 0.1; }

std::shared_ptr<ui::View> WorkDetailViewController::viewForHeaderInSection(ui::TableView&, long section) {
    const double w = workDetailScreenWidth();
    auto header = std::make_shared<ui::View>(gfx::Rect{0, 0, w, 30});
    header->setBackgroundColor(gfx::Color::clear());
    if (section != 0 && section == static_cast<long>(datSource->sections().size()) - 1) {
        // Inside the 30-point header: lower down it would lie over the first comment's name.
        auto label = std::make_shared<ui::Label>(gfx::Rect{0, 10, w, 20});
        label->setTextColor(colorWithHex(0x898989));
        label->setFont(gfx::Font::system(12));
        label->setTextAlignment(gfx::TextAlignment::Left);
        label->setText("     最新评论（" + datSource->strCountComment + "）");
        header->addSubview(label);
    }
    return header;
}

void WorkDetailViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// ---- comments

void WorkDetailViewController::openBar() {
    viewCover->setHidden(false);
    commentInputView->setHidden(false);
    view()->bringSubviewToFront(viewCover.get());
    view()->bringSubviewToFront(commentInputView.get());
    commentInputView->showKeyboard();
}

void WorkDetailViewController::remarkBtnAction() { openBar(); }

void WorkDetailViewController::endRemarkBtnAction() { openBar(); }

void WorkDetailViewController::labelHitNoticefacation(const base::Notification& notification) {
    auto table = currentTable();
    // Only the comments of the page on screen start a reply here.
    if (!table || notification.object != table.get()) return;
    const nlohmann::json& info = notification.userInfo();
    iToCommentID = base::integerValue(info, "LOCAL_COMMENT_ID");
    iToUserID = base::integerValue(info, "LOCAL_USRE_ID");
    strUserName = base::stringValue(info, "LOCAL_USER_NAME");
    auto user = ZpUser::currentZpUser();
    const int64_t me = user ? user->user_id : 0;
    if (me == iToUserID) {
        base::Log::line("不能对自己进行回复");
        showNotice("不能回复自己哦！");
        iToUserID = 0;
        iToCommentID = 0;
        strUserName.clear();
        return;
    }
    gfx::Point point;
    if (const auto* p = std::any_cast<gfx::Point>(&notification.attachment)) {
        point = *p;
    } else {
        const nlohmann::json& at = base::valueForKey(info, "NOTICE_TIE_TIE_LABEL_HIT_EVENT");
        point = {base::doubleValue(at, "x"), base::doubleValue(at, "y")};
    }
    _pointOffsetBackup = table->contentOffset();
    _iLabelFrameY = static_cast<int64_t>(point.y - table->contentOffset().y);
    commentInputView->setHintText("回复:" + strUserName);
    openBar();
}

void WorkDetailViewController::tapCoverView() {
    clearText();
    commentInputView->hideKeyboard();
    commentInputView->setHidden(true);
    viewCover->setHidden(true);
}

void WorkDetailViewController::keyboardChange(const base::Notification& notification) {
    base::Log::line("键盘弹出事件 notification.name = " + notification.name);
    const nlohmann::json& info = notification.userInfo();
    double duration = ui::Keyboard::kAnimationDuration;
    unsigned curve = ui::Keyboard::kAnimationCurve;
    if (info.is_object()) {
        if (info.contains(ui::Keyboard::AnimationDurationUserInfoKey)) {
            duration = base::doubleValue(info, ui::Keyboard::AnimationDurationUserInfoKey);
        }
        if (info.contains(ui::Keyboard::AnimationCurveUserInfoKey)) {
            curve = static_cast<unsigned>(base::integerValue(info, ui::Keyboard::AnimationCurveUserInfoKey)) & 0xF;
        }
    }
    gfx::Rect end = ui::Keyboard::frameFromUserInfo(info, ui::Keyboard::FrameEndUserInfoKey);
    if (const auto* r = std::any_cast<gfx::Rect>(&notification.attachment)) end = *r;
    _iHeightKeyBoard = static_cast<int64_t>(end.height());
    const bool showing = notification.name == ui::Keyboard::WillShowNotification;
    std::weak_ptr<WorkDetailViewController> weak = self();
    ui::View::animate(duration, 0, curve << 16, [weak, showing] {
        auto vc = weak.lock();
        if (!vc) return;
        const double w = workDetailScreenWidth();
        const double h = workDetailScreenHeight();
        if (showing) {
            vc->setTableViewOffset();
            const double barHeight = vc->commentInputView->frame().height();
            vc->commentInputView->setFrame(
                {0, h - 64 - static_cast<double>(vc->_iHeightKeyBoard) - barHeight, w, barHeight});
            vc->view()->bringSubviewToFront(vc->viewCover.get());
        } else {
            if (auto table = vc->currentTable()) table->setContentOffset(vc->_pointOffsetBackup);
            vc->commentInputView->setFrame({0, h - 64 - kBarHeight, w, kBarHeight});
            vc->view()->sendSubviewToBack(vc->viewCover.get());
        }
        vc->view()->bringSubviewToFront(vc->commentInputView.get());
        vc->view()->layoutIfNeeded();
    });
}

void WorkDetailViewController::setTableViewOffset() {
    auto table = currentTable();
    if (!table) return;
    const int64_t room = static_cast<int64_t>(table->frame().height() + kBarHeight - static_cast<double>(_iLabelFrameY));
    const int64_t covered = static_cast<int64_t>(static_cast<double>(_iHeightKeyBoard) + commentInputView->frame().height());
    if (covered < room) {
        base::Log::linef("_pointOffsetBackup1111111 == %f", _pointOffsetBackup.y);
        table->setContentOffset(_pointOffsetBackup);
    } else {
        table->setContentOffset({0, static_cast<double>(covered - room) + _pointOffsetBackup.y});
    }
}

void WorkDetailViewController::commentInputViewChangedFrameHeight(CommentInputVidOraXiangQing&, float frameHeight,
                                                                  float prevFrameHeight) {
    base::Log::linef("输入框变动事件 height  == %f,prevHeight = = %f", frameHeight, prevFrameHeight);
    std::weak_ptr<WorkDetailViewController> weak = self();
    ui::View::animate(0.3, [weak] {
        if (auto vc = weak.lock()) {
            vc->setTableViewOffset();
            vc->view()->layoutIfNeeded();
        }
    });
}

void WorkDetailViewController::clearText() {
    iToUserID = 0;
    iToCommentID = 0;
    strUserName.clear();
    commentInputView->clearTextContent();
    commentInputView->setHintText(kWorkDetailHint);
}

void WorkDetailViewController::commentInputViewSendMessage(ui::TextView&, const std::string& text) {
    if (text.empty()) {
        clearText();
        commentInputView->hideKeyboard();
        base::Log::line("message == null");
        showNotice("评论不能为空");
        return;
    }
    const int64_t toUser = iToUserID;
    const int64_t toComment = iToCommentID;
    const std::string toName = strUserName;
    clearText();
    commentInputView->hideKeyboard();
    commentInputView->setHidden(true);
    viewCover->setHidden(true);
    ZpApiUtil::addArticleComment(
        iArticle_id, text, toUser, toComment,
        base::weakly(self(), [](WorkDetailViewController& vc, const nlohmann::json& reply) {
            base::Log::line(" 贴贴回复 add_article_comment == " + base::jsonStringUTF8(reply));
            vc.showNotice("评论成功");
            base::RunLoop::main().post(base::weakly(vc.self(), [](WorkDetailViewController& later) {
                if (auto table = later.currentTable()) {
                    if (auto header = ui::refreshHeader(*table)) header->beginRefreshing();
                }
            }));
        }),
        base::weakly(self(), [text, toUser, toComment, toName](WorkDetailViewController& vc,
                                                               const std::optional<base::Error>& error) {
            base::Log::line(std::string(" 贴贴回复 error == ") + (error ? error->description() : "null"));
            // The text is not lost: it waits in the bar, with its reply target, for another try.
            vc.iToUserID = toUser;
            vc.iToCommentID = toComment;
            vc.strUserName = toName;
            if (toUser != 0) vc.commentInputView->setHintText("回复:" + toName);
            vc.commentInputView->textViewInput().setText(text);
            vc.showNotice(kWorkDetailNetworkText);
        }));
}

void WorkDetailViewController::btnEventPrize(VidOraXiangQingUIButton& button) {
    const ui::IndexPath ip = button.indexPaht;
    auto record = datSource->getData(ip).comment;
    if (!record || record->bIsLike) return;
    auto table = currentTable();
    std::shared_ptr<MyWorkCommentTableViewCell> cell;
    if (table) cell = std::dynamic_pointer_cast<MyWorkCommentTableViewCell>(table->cellForRowAtIndexPath(ip));
    std::weak_ptr<ui::TableView> weakTable = table;
    auto whenShown = [record, weakTable, ip] {
        record->bIsLike = true;
        record->iCount += 1;
        base::RunLoop::main().post([weakTable, ip] {
            if (auto t = weakTable.lock()) t->reloadRowsAtIndexPaths({ip}, ui::TableViewRowAnimation::None);
        });
    };
    if (cell) {
        auto label = cell->labAdd1;
        const gfx::Rect start = label->frame();
        label->setAlpha(1);
        label->setHidden(false);
        label->setTextColor(gfx::Color::fromRGB255(247, 114, 110));
        ui::View::animate(
            0.5, [label, start] {
                label->setAlpha(0);
                label->setFrame({start.x(), start.y() - 20, start.width(), start.height()});
            },
            [label, start, whenShown](bool) {
                label->setHidden(true);
                label->setFrame(start);
                whenShown();
            });
    } else {
        whenShown();
    }
    ZpApiUtil::addPrizeToComment(
        record->iCommentA_ID,
        base::weakly(self(), [](WorkDetailViewController& vc, const nlohmann::json& reply) {
            base::Log::line(" 点赞按钮的响应事件 == " + base::jsonStringUTF8(reply));
            vc.showNotice("点赞成功");
        }),
        base::weakly(self(), [](WorkDetailViewController& vc, const std::optional<base::Error>& error) {
            base::Log::line(std::string(" 点赞按钮的响应事件 error == ") + (error ? error->description() : "null"));
            vc.showNotice("点赞异常");
        }));
}

void WorkDetailViewController::tapCellMiddleView(VidOraXiangQingUITapGestureRecognizer& tap) {
    // A tap on the answered comment starts a reply to the comment it sits on, as a tap on
    // the comment's text does.
    auto record = datSource->getData(tap.indexPath).comment;
    auto table = currentTable();
    if (!record || !table) return;
    auto cell = table->cellForRowAtIndexPath(tap.indexPath);
    gfx::Point point{0, 0};
    if (cell) point = {0, cell->frame().maxY()};
    base::NotificationCenter::defaultCenter().post(
        "NOTICE_TIE_TIE_LABEL_HIT_EVENT", table.get(),
        nlohmann::json{{"NOTICE_TIE_TIE_LABEL_HIT_EVENT", {{"x", point.x}, {"y", point.y}}},
                       {"LOCAL_USRE_ID", record->iUserA_ID},
                       {"LOCAL_USER_NAME", record->strNameA.value_or("")},
                       {"LOCAL_COMMENT_ID", record->iCommentA_ID}},
        point);
}

// ---- actions

void WorkDetailViewController::btnEventReturn() {
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

void WorkDetailViewController::toggleMenu() {
    auto menuView = vcMore->view();
    if (menuView->isHidden()) {
        menuView->setHidden(false);
        view()->bringSubviewToFront(menuView.get());
    } else {
        menuView->setHidden(true);
        view()->sendSubviewToBack(menuView.get());
    }
}

void WorkDetailViewController::btnEventSetting() {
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

void WorkDetailViewController::reportArticle() {
    auto article = currentArticle();
    const int64_t articleId = article ? base::integerValue(*article, "article_id") : iArticle_id;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    auto posted = [](WorkDetailViewController& vc) {
        base::NotificationCenter::defaultCenter().post("NOTICE_REPORT_ARTICLE_USER_REFRESH", &vc,
                                                       nlohmann::json{{"NOTICE_FROM", "TUI_JIAN_REFRESH_NOTICE"}});
    };
    auto failed = [hud](const std::optional<base::Error>&) { Helper::showReportMBProgressHUDByCustomView(hud.get(), 1); };
    const int64_t privilege = workDetailPrivilege(currentUser);
    if (privilege == 2 || privilege == 3) {
        // A refusal reads as the failure it is.
        ZpApiForThemeUtil::reportArticle(articleId, base::weakly(self(), [hud, posted](WorkDetailViewController& vc, bool done) {
            Helper::showReportMBProgressHUDByCustomView(hud.get(), done ? 0 : 1);
            if (done) posted(vc);
        }), failed);
        return;
    }
    ZpApiUtil::reportArticle(articleId, base::weakly(self(), [hud, posted](WorkDetailViewController& vc, int64_t status) {
        if (status == 1 || status == 3) {
            Helper::showReportMBProgressHUDByCustomView(hud.get(), 0);
            posted(vc);
        } else {
            Helper::showReportMBProgressHUDByCustomView(hud.get(), 2);
        }
    }), failed);
}

void WorkDetailViewController::recommendArticle() {
    auto article = currentArticle();
    const int64_t articleId = article ? base::integerValue(*article, "article_id") : iArticle_id;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    // A refusal reads as the failure it is.
    ZpApiForThemeUtil::recommendArticle(
        articleId, [hud](bool done) { Helper::showRecommendMBProgressHUDByCustomView(hud.get(), done ? 0 : 1); },
        [hud](const std::optional<base::Error>&) { Helper::showRecommendMBProgressHUDByCustomView(hud.get(), 1); });
}

void WorkDetailViewController::addBlackList() {
    auto article = currentArticle();
    if (!article) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    ZpApiUtil::addUserBlackList(
        base::integerValue(*article, "user_id"),
        base::weakly(self(), [hud, article](WorkDetailViewController& vc, int64_t status) {
            if (status == 1 || status == 3) {
                Helper::showReportMBProgressHUDByCustomView(hud.get(), 3);
                nlohmann::json copy = *article;
                copy["is_in_blacklist"] = "1";
                vc.setCurrentArticle(copy);
                if (auto table = vc.currentTable()) table->reloadData();
                base::NotificationCenter::defaultCenter().post("NOTICE_REPORT_ARTICLE_USER_REFRESH", &vc,
                                                               nlohmann::json{{"NOTICE_FROM", "TUI_JIAN_REFRESH_NOTICE"}});
            } else {
                Helper::showReportMBProgressHUDByCustomView(hud.get(), 2);
            }
        }),
        [hud](const std::optional<base::Error>&) { Helper::showReportMBProgressHUDByCustomView(hud.get(), 1); });
}

void WorkDetailViewController::removeBlackList() {
    auto article = currentArticle();
    if (!article) return;
    ZpApiUtil::delUserBlackList(
        base::integerValue(*article, "user_id"),
        base::weakly(self(), [article](WorkDetailViewController& vc, int64_t status) {
            base::Log::linef("result == %ld", static_cast<long>(status));
            if (status == 1) {
                nlohmann::json copy = *article;
                copy["is_in_blacklist"] = "0";
                vc.setCurrentArticle(copy);
                if (auto table = vc.currentTable()) table->reloadData();
                vc.showNotice("移除成功");
            } else {
                vc.showNotice("移除失败");
            }
        }),
        base::weakly(self(), [](WorkDetailViewController& vc, const std::optional<base::Error>&) {
            vc.showNotice(kWorkDetailNetworkText);
        }));
}

void WorkDetailViewController::setShareImage(const gfx::Image& image) {
    auto& data = ext::Sharing::shared()->data();
    for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone, ext::kShareSina}) {
        data.setImage(platform, image);
    }
}

void WorkDetailViewController::shareBtnAction() {
    base::Log::line("单张作品的转发");
    auto article = currentArticle();
    if (!article) return;
    const int64_t articleId = base::integerValue(*article, "article_id");
    char link[64];
    std::snprintf(link, sizeof link, "/share/article.html?article_id=%ld", static_cast<long>(articleId));
    const std::string url = ServiceAddress::rootAddress() + link;
    const std::string title = workDetailText(base::valueForKey(*article, "name"));

    auto sharing = ext::Sharing::shared();
    ext::ShareSheetRequest request = kit::shareSheetRequest();
    request.delegate = std::static_pointer_cast<ext::ShareDelegate>(self());
    request.hasDelegate = true;
    sharing->data().clear();
    sharing->presentSnsIconSheetView(view().get(), request);
    sharing->setFinishToast(true, ext::kShareToastCenter);

    const nlohmann::json& nested = base::valueForKey(*article, "article");
    const nlohmann::json& pictures = base::valueForKey(nested, "pic_list");
    std::string firstPicture;
    if (pictures.is_array() && !pictures.empty()) firstPicture = base::stringValue(pictures[0], "path");
    const int64_t type = base::integerValue(*article, "type");
    sharing->data().setWechatMessageType(type == 4 ? 2 : 0);
    // A single-picture entry without its picture shares the app's picture, as an entry without
    // pictures does.
    const bool fetch = type == 4 ? !firstPicture.empty() : base::integerValue(nested, "file_count") != 0 && !firstPicture.empty();
    if (fetch) {
        std::weak_ptr<WorkDetailViewController> weak = self();
        net::fetchPicture(net::HttpClient::shared(), firstPicture, [weak](net::Response response) {
            if (!response.ok2xx()) return;
            gfx::Image image = gfx::Image::fromData(std::string_view(response.body));
            if (image.isNull()) return;
            // Completions come on the main thread; the share data is set there.
            auto vc = weak.lock();
            if (!vc) return;
            base::Log::line("没错");
            vc->setShareImage(image);
        });
    } else {
        setShareImage(gfx::Image::named("58.png"));
    }
    auto& data = sharing->data();
    for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone}) {
        data.setUrl(platform, url);
        data.setTitle(platform, title);
        data.setText(platform, kWorkDetailSlogan);
    }
    data.setText(ext::kShareSina, "#" + title + "#@Zingbo围脖君 " + kWorkDetailSlogan + url);
}

void WorkDetailViewController::showPicOfAllScreen(PicDetailAllOfScreenTap& tap) {
    base::Log::line("进入全屏");
    auto viewer = ui::ScreenRegistry::shared().make("Main", "AllScreenPictureVC");
    if (!viewer) {
        base::Log::line("full-screen viewer: not available in this build");
        return;
    }
    ui::setValueForKey(viewer.get(), "current_picData", std::any{tap.picDetailData});
    ui::setValueForKey(viewer.get(), "workDetaildata", std::any{tap.workDetailData});
    ui::setValueForKey(viewer.get(), "comeFrom", std::any{std::string("work")});
    ui::setValueForKey(viewer.get(), "currentPage", std::any{tap.num - PicDetailAllOfScreenTap::kFirstPicture});
    presentViewController(viewer, false);
}

void WorkDetailViewController::tapAuthorAction(TapAuthor& tap) {
    base::Log::line("他人个人中心的方法");
    base::Log::linef("author id = %ld", static_cast<long>(tap.user_id));
    auto centre = ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC");
    auto nav = navigationController();
    if (!centre || !nav) return;
    ui::setValueForKey(centre.get(), "user_id", std::any{tap.user_id});
    centre->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(centre, true);
}
