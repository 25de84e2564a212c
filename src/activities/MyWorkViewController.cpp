#include "activities/MyWorkViewController.h"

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
#include "model/AppState.h"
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
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextView.h"
#include "posts/PostTapCarriers.h"
#include "posts/VidOraXiangQingMoreViewController.h"
#include "posts/VidOraXiangQingUITapGestureRecognizer.h"
#include "service/ZPApiForActivity.h"
#include "service/ZpApiForThemeUtil.h"
#include "service/ZpApiUtil.h"

namespace {

constexpr const char* kMyWorkTitle = "我的作品";
constexpr const char* kMyWorkHint = "输入评论";
constexpr const char* kMyWorkNetworkText = "哎呀糟糕，网络不通Kiru爬不过去鸟！";
constexpr const char* kMyWorkSlogan = "生活除了诗和远方，还有脑洞大开的Zingbo！";

double myWorkScreenWidth() { return ui::Device::screenSize().width; }
double myWorkScreenHeight() { return ui::Device::screenSize().height; }

bool myWorkIsWaiting(const nlohmann::json& stored) { return !stored.is_object(); }

bool myWorkHasFeatured(const nlohmann::json& reply) {
    const nlohmann::json& comment = base::valueForKey(base::valueForKey(reply, "result"), "comment");
    return comment.is_object() && !comment.empty();
}

std::string myWorkText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return std::to_string(base::integerValue(value));
}

int64_t myWorkPrivilege(const std::shared_ptr<ZpUser>& user) { return user ? user->user_privilege : 0; }

void myWorkPostRefresh(ui::ViewController& vc) {
    base::NotificationCenter::defaultCenter().post("NOTICE_REPORT_ARTICLE_USER_REFRESH", &vc,
                                                   nlohmann::json{{"NOTICE_FROM", "TUI_JIAN_REFRESH_NOTICE"}});
}

}  // namespace

MyWorkViewController::MyWorkViewController() { setHidesBottomBarWhenPushed(true); }

MyWorkViewController::~MyWorkViewController() = default;

std::shared_ptr<MyWorkViewController> MyWorkViewController::self() {
    return std::static_pointer_cast<MyWorkViewController>(shared_from_this());
}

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
    auto me = self();
    std::weak_ptr<MyWorkViewController> weak = me;
    const double w = myWorkScreenWidth();
    const double h = myWorkScreenHeight();
    setAutomaticallyAdjustsScrollViewInsets(false);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->navigationBar()->setTranslucent(false);
    }
    auto back = std::make_shared<ui::Button>(gfx::Rect(0, 0, 40, 40));
    back->setTitle("", ui::ControlStateNormal);
    back->setBackgroundColor(gfx::Color::clear());
    back->setImage(gfx::Image::named("back_topic"), ui::ControlStateNormal);
    back->setImage(gfx::Image::named("back_topic_blank"), ui::ControlStateSelected);
    back->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->btnEventReturn();
    }, "btnEventReturn");
    navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(back)});
    auto more = std::make_shared<ui::Button>(gfx::Rect(0, 0, 40, 40));
    more->setTitle("", ui::ControlStateNormal);
    more->setBackgroundColor(gfx::Color::clear());
    more->setImage(gfx::Image::named("more_newTopic"), ui::ControlStateNormal);
    more->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->btnEventSetting();
    }, "btnEventSetting");
    navigationItem().setRightBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(more)});
    auto title = Utility::getNavigationItemTitleView();
    title->setText(kMyWorkTitle);
    navigationItem().setTitleView(title);
    setTitle(kMyWorkTitle);
    view()->setBackgroundColor(colorWithHex(0xEFEFF4));

    // The layout: the bottom bar with its comment button, and the cover behind the comment bar.
    bottomView = std::make_shared<ui::View>();
    bottomView->setBackgroundColor(gfx::Color::white());
    view()->addSubview(bottomView);
    endBottomButton = std::make_shared<ui::Button>();
    endBottomButton->setTitle("评论", ui::ControlStateNormal);
    endBottomButton->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    endBottomButton->setBackgroundColor(colorWithHex(0xF57B6E));
    endBottomButton->layer()->setCornerRadius(5);
    endBottomButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->endRemarkBtnAction();
    }, "endRemarkBtnAction:");
    bottomView->addSubview(endBottomButton);
    remarkButton = endBottomButton;
    viewCover = std::make_shared<ui::View>();
    viewCover->setBackgroundColor(gfx::Color::fromRGB255(0, 0, 0, 0.3f));
    viewCover->setHidden(true);
    viewCover->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto vc = weak.lock()) vc->tapCoverView();
    }));
    view()->addSubview(viewCover);

    datSource = std::make_shared<MyWorkTableViewDataSource>();
    datSource->setPParentVC(std::static_pointer_cast<MyWorkTableViewHost>(me));
    myWorkIDArr = nlohmann::json::array();
    currentUser = ZpUser::currentZpUser();

    commentInputView = std::make_shared<CommentInputVidOraXiangQing>(gfx::Point{0, h - kBarHeight - 64});
    commentInputView->setFrame({0, h - kBarHeight - 64, w, kBarHeight});
    commentInputView->setDelegate(std::static_pointer_cast<CommentInputVidOraXiangQingDelegate>(me));
    commentInputView->setBackgroundColor(gfx::Color::white());
    commentInputView->setHintText(kMyWorkHint);
    commentInputView->textViewInput().setBackgroundColor(colorWithHex(0xEFEFF4));
    view()->addSubview(commentInputView);
    commentInputView->setHidden(true);

    index = 0;
    checkGetMyWork();

    myWorkScrollView = std::make_shared<ui::ScrollView>(gfx::Rect{0, 0, w, view()->bounds().height()});
    myWorkScrollView->setPagingEnabled(true);
    myWorkScrollView->setShowsHorizontalScrollIndicator(false);
    myWorkScrollView->setDelegate(
        std::static_pointer_cast<ui::ScrollViewDelegate>(std::static_pointer_cast<ui::TableViewDelegate>(me)));
    view()->addSubview(myWorkScrollView);
    view()->bringSubviewToFront(bottomView.get());

    vcMore = ui::ScreenRegistry::shared().lastTopLevelObject<VidOraXiangQingMoreViewController>(
        VidOraXiangQingMoreViewController::kInterfaceFile);
    if (!vcMore) vcMore = std::make_shared<VidOraXiangQingMoreViewController>();
    vcMore->iActi = 0;  // post mode: order, share, follow, report, black list
    vcMore->blkTap = [weak] {
        if (auto vc = weak.lock()) vc->btnEventSetting();
    };
    vcMore->blkFun = [weak](long row) {
        auto vc = weak.lock();
        if (!vc) return;
        vc->btnEventSetting();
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
        base::RunLoop::main().post(base::weakly(vc, [row](MyWorkViewController& screen) {
            if (row == 2) screen.guanZhu();
            if (row == 3) screen.reportArticle();
            if (row == 4) {
                auto article = screen.currentArticle();
                if (article && base::boolValue(base::valueForKey(*article, "is_in_blacklist"))) {
                    screen.removeBlackList();
                } else {
                    screen.addBlackList();
                }
            }
        }));
    };
    addChildViewController(vcMore);
    view()->addSubview(vcMore->view());
    ui::pinToEdges(*vcMore->view());
    vcMore->didMoveToParentViewController(this);
    vcMore->view()->setHidden(true);

    auto& center = base::NotificationCenter::defaultCenter();
    for (const char* name : {ui::Keyboard::WillShowNotification, ui::Keyboard::WillHideNotification}) {
        observers_.push_back(center.addObserver(name, [weak](const base::Notification& n) {
            if (auto vc = weak.lock()) vc->keyboardChange(n);
        }));
    }
    observers_.push_back(center.addObserver("NOTICE_TIE_TIE_LABEL_HIT_EVENT", [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->labelHitNoticefacation(n);
    }));
    observers_.push_back(center.addObserver("cantPingFeng", [weak](const base::Notification&) {
        if (auto vc = weak.lock()) vc->showMessage();
    }));
}

void MyWorkViewController::viewDidLayoutSubviews() {
    const gfx::Rect b = view()->bounds();
    const double w = myWorkScreenWidth();
    bottomView->setFrame({0, b.height() - kBottomHeight, w, kBottomHeight});
    endBottomButton->setFrame({15, 10, w - 30, 40});
    viewCover->setFrame(b);
    if (emptyView) emptyView->setFrame({0, 0, w, b.height()});
}

void MyWorkViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->navigationBar()->setTranslucent(false);
    }
    if (auto tabs = AppState::shared().myTabController.lock()) tabs->tabBar()->setHidden(true);
}

// ---- pages

std::shared_ptr<ui::TableView> MyWorkViewController::currentTable() const {
    if (index < 0 || static_cast<size_t>(index) >= tableArr.size()) return nullptr;
    return tableArr[static_cast<size_t>(index)];
}

void MyWorkViewController::checkGetMyWork() {
    ZPApiForActivity::listOfUserArticleWithHd_id(
        base::integerValue(nlohmann::json(hd_id)),
        base::weakly(self(), [](MyWorkViewController& vc, const nlohmann::json& result) {
            if (result.is_array() && !result.empty()) {
                vc.myWorkIDArr = result;
                vc.makeMyWorkTableViewWithNum(static_cast<long>(result.size()));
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

void MyWorkViewController::makeMyWorkTableViewWithNum(long count) {
    const double w = myWorkScreenWidth();
    const double h = myWorkScreenHeight();
    myWorkScrollView->setContentSize({static_cast<double>(count) * w, 0});
    for (auto& t : tableArr) t->removeFromSuperview();
    tableArr.clear();
    dateSourceArr.clear();
    auto me = self();
    std::weak_ptr<MyWorkViewController> weak = me;
    for (long i = 0; i < count; ++i) {
        auto table = std::make_shared<ui::TableView>(gfx::Rect{static_cast<double>(i) * w, 0, w, h - 64 - kBottomHeight},
                                                     ui::TableViewStyle::Grouped);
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
        table->setTableHeaderView(std::make_shared<ui::View>(gfx::Rect{0, 0, w, 0.01}));
        table->setDataSource(datSource);
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
        auto header = std::make_shared<ui::RefreshHeader>([weak] {
            if (auto vc = weak.lock()) vc->headerRereshing();
        });
        header->setTitle("", ui::RefreshState::Idle);
        header->setBackgroundColor(colorWithHex(0xEFEFF4));
        header->stateLabel()->setHidden(true);
        header->lastUpdatedTimeLabel()->setHidden(true);
        ui::setRefreshHeader(*table, header);
        auto footer = std::make_shared<ui::RefreshBackFooter>([weak] {
            if (auto vc = weak.lock()) vc->footerRereshing();
        });
        footer->setTitle("加载更多数据...", ui::RefreshState::Idle);
        footer->setBackgroundColor(colorWithHex(0xEFEFF4));
        ui::setRefreshFooter(*table, footer);
        myWorkScrollView->addSubview(table);
        tableArr.push_back(table);
        dateSourceArr.push_back("0");
    }
}

// ---- loading

void MyWorkViewController::updataViewInfo() { loadFirstPage(Loader::View); }
void MyWorkViewController::headerRereshing() { loadFirstPage(Loader::Header); }

void MyWorkViewController::loadFirstPage(Loader loader) {
    _iPageNO = 0;
    const long page = index;
    if (page < 0 || static_cast<size_t>(page) >= myWorkIDArr.size()) return;
    iArticle_id = base::integerValue(myWorkIDArr[static_cast<size_t>(page)]);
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
        base::weakly(self(), [page, finish](MyWorkViewController& vc, const nlohmann::json& reply) {
            finish();
            vc.applyFirstPage(page, reply);
        }),
        [finish](const std::optional<base::Error>&) { finish(); });
}

void MyWorkViewController::applyFirstPage(long page, const nlohmann::json& reply) {
    if (page < 0 || static_cast<size_t>(page) >= dateSourceArr.size()) return;
    // A reply is kept for the page that asked for it; the shared data source and the counter
    // follow it only while that page is in view.
    dateSourceArr[static_cast<size_t>(page)] = reply;
    if (page != index) return;
    iACS = myWorkHasFeatured(reply) ? 0 : 1;
    datSource->setIACS(iACS);
    if (vcMore) vcMore->setIACS(iACS);
    datSource->setWork_status(base::integerValue(nlohmann::json(work_status)));
    datSource->setStopStar(true);
    datSource->setComeFrom(std::string("myWork"));
    datSource->updateDataSoureBegin(reply);
    updataRemarkWith(reply);
    _iPageNO = 1;
    tableArr[static_cast<size_t>(page)]->reloadData();
}

void MyWorkViewController::showStoredPage(long page) {
    const nlohmann::json& stored = dateSourceArr[static_cast<size_t>(page)];
    iArticle_id = base::integerValue(myWorkIDArr[static_cast<size_t>(page)]);
    _iPageNO = 1;
    iACS = myWorkHasFeatured(stored) ? 0 : 1;
    datSource->setIACS(iACS);
    if (vcMore) vcMore->setIACS(iACS);
    datSource->updateDataSoureBegin(stored);
    updataRemarkWith(stored);
    tableArr[static_cast<size_t>(page)]->reloadData();
}

void MyWorkViewController::scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) {
    isYDrag = scrollView.contentOffset().y != 0;
}

void MyWorkViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    // Page tables report here too; only the pager's own stops change the page (a table that
    // comes to rest at the top would otherwise read as page 0).
    if (&scrollView != myWorkScrollView.get()) return;
    const double x = scrollView.contentOffset().x;
    if (x == 0 && isYDrag) return;
    const long page = x == 0 ? 0 : static_cast<long>(x / myWorkScreenWidth());
    if (page < 0 || static_cast<size_t>(page) >= dateSourceArr.size()) return;
    index = page;
    if (myWorkIsWaiting(dateSourceArr[static_cast<size_t>(page)])) {
        updataViewInfo();
        return;
    }
    showStoredPage(page);
}

void MyWorkViewController::updataRemarkWith(const nlohmann::json&) {
    const std::string title = "评论(" + datSource->strCountComment + ")";
    endBottomButton->setTitle(title, ui::ControlStateNormal);
    endBottomButton->titleLabel()->setText(title);
}

void MyWorkViewController::showMessage() { showNotice("不能对自己的作品评分喔"); }

void MyWorkViewController::showNotice(const std::string& text) { TimedTextHUD::show(view().get(), text, kNoticeSeconds); }

// ---- the more menu

void MyWorkViewController::btnEventSetting() {
    auto record = datSource->getData({0, 0}).work;
    vcMore->setBGuanZhu(record && record->is_friend != 0);
    toggleMenu();
}

void MyWorkViewController::guanZhu() {
    auto article = currentArticle();
    if (!article) return;
    const int64_t add = base::integerValue(*article, "is_friend") == 0 ? 1 : 0;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    ZpApiUtil::changeFriendshipTask(
        base::integerValue(*article, "user_id"), add,
        base::weakly(self(), [hud, add, article](MyWorkViewController& vc, bool yes) {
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

void MyWorkViewController::reportArticle() {
    auto article = currentArticle();
    const int64_t articleId = article ? base::integerValue(*article, "article_id") : iArticle_id;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    auto failed = [hud](const std::optional<base::Error>&) { Helper::showReportMBProgressHUDByCustomView(hud.get(), 1); };
    const int64_t privilege = myWorkPrivilege(currentUser);
    if (privilege == 2 || privilege == 3) {
        // A refusal reads as the failure it is, not as thanks.
        ZpApiForThemeUtil::reportArticle(articleId, base::weakly(self(), [hud](MyWorkViewController& vc, bool done) {
            Helper::showReportMBProgressHUDByCustomView(hud.get(), done ? 0 : 1);
            if (done) myWorkPostRefresh(vc);
        }), failed);
        return;
    }
    ZpApiUtil::reportArticle(articleId, base::weakly(self(), [hud](MyWorkViewController& vc, int64_t status) {
        if (status == 1 || status == 3) {
            Helper::showReportMBProgressHUDByCustomView(hud.get(), 0);
            myWorkPostRefresh(vc);
        } else {
            Helper::showReportMBProgressHUDByCustomView(hud.get(), 2);
        }
    }), failed);
}

void MyWorkViewController::openBar() {
    viewCover->setHidden(false);
    commentInputView->setHidden(false);
    view()->bringSubviewToFront(viewCover.get());
    view()->bringSubviewToFront(commentInputView.get());
    commentInputView->showKeyboard();
}

void MyWorkViewController::endRemarkBtnAction() { openBar(); }

void MyWorkViewController::labelHitNoticefacation(const base::Notification& notification) {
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


void MyWorkViewController::tapCoverView() {
    clearText();
    commentInputView->hideKeyboard();
    commentInputView->setHidden(true);
    viewCover->setHidden(true);
}

void MyWorkViewController::keyboardChange(const base::Notification& notification) {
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
    std::weak_ptr<MyWorkViewController> weak = self();
    ui::View::animate(duration, 0, curve << 16, [weak, showing] {
        auto vc = weak.lock();
        if (!vc) return;
        const double w = myWorkScreenWidth();
        const double h = myWorkScreenHeight();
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

void MyWorkViewController::setTableViewOffset() {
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

void MyWorkViewController::commentInputViewChangedFrameHeight(CommentInputVidOraXiangQing&, float frameHeight,
                                                                  float prevFrameHeight) {
    base::Log::linef("输入框变动事件 height  == %f,prevHeight = = %f", frameHeight, prevFrameHeight);
    std::weak_ptr<MyWorkViewController> weak = self();
    ui::View::animate(0.3, [weak] {
        if (auto vc = weak.lock()) {
            vc->setTableViewOffset();
            vc->view()->layoutIfNeeded();
        }
    });
}

void MyWorkViewController::clearText() {
    iToUserID = 0;
    iToCommentID = 0;
    strUserName.clear();
    commentInputView->clearTextContent();
    commentInputView->setHintText(kMyWorkHint);
}

void MyWorkViewController::commentInputViewSendMessage(ui::TextView&, const std::string& text) {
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
        base::weakly(self(), [](MyWorkViewController& vc, const nlohmann::json& reply) {
            base::Log::line(" 贴贴回复 add_article_comment == " + base::jsonStringUTF8(reply));
            vc.showNotice("评论成功");
            base::RunLoop::main().post(base::weakly(vc.self(), [](MyWorkViewController& later) {
                if (auto table = later.currentTable()) {
                    if (auto header = ui::refreshHeader(*table)) header->beginRefreshing();
                }
            }));
        }),
        base::weakly(self(), [text, toUser, toComment, toName](MyWorkViewController& vc,
                                                               const std::optional<base::Error>& error) {
            base::Log::line(std::string(" 贴贴回复 error == ") + (error ? error->description() : "null"));
            // The text is not lost: it waits in the bar, with its reply target, for another try.
            vc.iToUserID = toUser;
            vc.iToCommentID = toComment;
            vc.strUserName = toName;
            if (toUser != 0) vc.commentInputView->setHintText("回复:" + toName);
            vc.commentInputView->textViewInput().setText(text);
            vc.showNotice(kMyWorkNetworkText);
        }));
}

void MyWorkViewController::btnEventPrize(VidOraXiangQingUIButton& button) {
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
        base::weakly(self(), [](MyWorkViewController& vc, const nlohmann::json& reply) {
            base::Log::line(" 点赞按钮的响应事件 == " + base::jsonStringUTF8(reply));
            vc.showNotice("点赞成功");
        }),
        base::weakly(self(), [](MyWorkViewController& vc, const std::optional<base::Error>& error) {
            base::Log::line(std::string(" 点赞按钮的响应事件 error == ") + (error ? error->description() : "null"));
            vc.showNotice("点赞异常");
        }));
}

void MyWorkViewController::tapCellMiddleView(VidOraXiangQingUITapGestureRecognizer& tap) {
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

void MyWorkViewController::btnEventReturn() {
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

void MyWorkViewController::toggleMenu() {
    auto menuView = vcMore->view();
    if (menuView->isHidden()) {
        menuView->setHidden(false);
        view()->bringSubviewToFront(menuView.get());
    } else {
        menuView->setHidden(true);
        view()->sendSubviewToBack(menuView.get());
    }
}

void MyWorkViewController::addBlackList() {
    auto article = currentArticle();
    if (!article) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    ZpApiUtil::addUserBlackList(
        base::integerValue(*article, "user_id"),
        base::weakly(self(), [hud, article](MyWorkViewController& vc, int64_t status) {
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

void MyWorkViewController::removeBlackList() {
    auto article = currentArticle();
    if (!article) return;
    ZpApiUtil::delUserBlackList(
        base::integerValue(*article, "user_id"),
        base::weakly(self(), [article](MyWorkViewController& vc, int64_t status) {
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
        base::weakly(self(), [](MyWorkViewController& vc, const std::optional<base::Error>&) {
            vc.showNotice(kMyWorkNetworkText);
        }));
}

void MyWorkViewController::setShareImage(const gfx::Image& image) {
    auto& data = ext::Sharing::shared()->data();
    for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone, ext::kShareSina}) {
        data.setImage(platform, image);
    }
}

void MyWorkViewController::shareBtnAction() {
    base::Log::line("单张作品的转发");
    auto article = currentArticle();
    if (!article) return;
    const int64_t articleId = base::integerValue(*article, "article_id");
    char link[64];
    std::snprintf(link, sizeof link, "/share/article.html?article_id=%ld", static_cast<long>(articleId));
    const std::string url = ServiceAddress::rootAddress() + link;
    const std::string title = myWorkText(base::valueForKey(*article, "name"));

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
        std::weak_ptr<MyWorkViewController> weak = self();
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
        data.setText(platform, kMyWorkSlogan);
    }
    data.setText(ext::kShareSina, "#" + title + "#@Zingbo围脖君 " + kMyWorkSlogan + url);
}

void MyWorkViewController::showPicOfAllScreen(PicDetailAllOfScreenTap& tap) {
    base::Log::line("进入全屏");
    auto viewer = ui::ScreenRegistry::shared().lastTopLevelObject<ui::ViewController>("AllScreenPictureVC");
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

void MyWorkViewController::tapAuthorAction(TapAuthor& tap) {
    base::Log::line("他人个人中心的方法");
    base::Log::linef("author id = %ld", static_cast<long>(tap.user_id));
    auto centre = ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC");
    auto nav = navigationController();
    if (!centre || !nav) return;
    ui::setValueForKey(centre.get(), "user_id", std::any{tap.user_id});
    centre->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(centre, true);
}

std::optional<nlohmann::json> MyWorkViewController::currentArticle() const {
    const long page = index;
    if (page < 0 || static_cast<size_t>(page) >= dateSourceArr.size()) return std::nullopt;
    const nlohmann::json& stored = dateSourceArr[static_cast<size_t>(page)];
    if (myWorkIsWaiting(stored)) return std::nullopt;
    const nlohmann::json& article = base::valueForKey(base::valueForKey(stored, "result"), "article");
    return article.is_object() ? article : nlohmann::json::object();
}

void MyWorkViewController::setCurrentArticle(const nlohmann::json& article) {
    const long page = index;
    if (page < 0 || static_cast<size_t>(page) >= dateSourceArr.size()) return;
    nlohmann::json& stored = dateSourceArr[static_cast<size_t>(page)];
    if (!stored.is_object()) return;
    if (!stored["result"].is_object()) stored["result"] = nlohmann::json::object();
    stored["result"]["article"] = article;
}

double MyWorkViewController::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0 && indexPath.row == 0) {
        auto record = datSource->getData(indexPath);
        if (!record.work) return 0;
        return MyWorkTableViewCell::getCellHeight(&tableView, *record.work, _ingComment);
    }
    auto cell = datSource->cellForRowAtIndexPath(tableView, indexPath);
    return static_cast<float>(cell->frame().height());
}

double MyWorkViewController::heightForHeaderInSection(ui::TableView&, long section) {
    if (section == 0) return 0.01;
    if (section == static_cast<long>(datSource->sections().size()) - 1) return 30;
    return 10;
}

std::shared_ptr<ui::View> MyWorkViewController::viewForHeaderInSection(ui::TableView&, long section) {
    const double w = myWorkScreenWidth();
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

void MyWorkViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void MyWorkViewController::footerRereshing() {
    std::weak_ptr<ui::TableView> table = currentTable();
    ZPApiForActivity::getWorkXiangQing(
        iArticle_id, _iPageNO, iACS,
        base::weakly(self(), [table](MyWorkViewController& vc, const nlohmann::json& reply) {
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

double MyWorkViewController::heightForFooterInSection(ui::TableView&, long) { return 0.01; }
