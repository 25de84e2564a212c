/*
 * Runs one topic's page: a square header picture, a description row with hot and new tabs and
 * administrator pictures, then the topic's posts in pages. viewDidLoad builds every view and wires
 * taps, the footer and the refresh notice to the page's own methods. The first viewWillAppear asks
 * for the header and page 0 of both lists. Replies fill a source list per tab, filterData derives
 * the selected tab's shown list from it, and the table's data source reads only that shown list.
 * iSelected_ (1 hot, 2 new) is the state every tab method, filter and table call shares; scrolling
 * drives the stretching header copy, the fading top bar and the floating tab bar.
 */
#include "topics/HuaTiErJiViewController.h"

#include <nlohmann/json.hpp>

#include "kit/ActionItemData.h"
#include "kit/ColorHex.h"
#include "kit/GifView.h"
#include "kit/PicAndNumButton.h"
#include "kit/TimedTextHUD.h"
#include "kit/ZingboFont.h"
#include "model/ServiceAddress.h"
#include "platform/base/FileManager.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Settings.h"
#include "platform/base/Weak.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Touch.h"
#include "platform/ui/WebImage.h"
#include "posts/GlobalReportBlackList.h"
#include "posts/ThemeDetailCell.h"
#include "service/ZpApiForThemeUtil.h"
#include "topics/HuaTiErJiTableViewCell.h"
#include "topics/TopicAdminListVC.h"
#include "topics/TopicMoreVC.h"

namespace {

// Marks the recruiting animation inside a row's administrator picture, so a reused row can find
// and remove it before the row is filled again.
constexpr long kHuaTiErJiGifTag = 4242;

// Read on each call; the header is square, so its width is also its height.
gfx::Size huaTiErJiScreen() { return ui::Device::screenSize(); }

// "    已有" + count + "作品": the words small and white, the count larger in coral.
gfx::AttributedString huaTiErJiCountText(int64_t count) {
    // Starts empty and appends three runs, so a count of 12 reads "    已有12作品" with only "12" in
    // the larger coral font; the clear background spans the whole length.
    gfx::AttributedString text("", getFont(3), gfx::Color::white());
    text.append("    已有", getFont(3), gfx::Color::white());
    text.append(std::to_string(count), getFont(2), colorWithHex(0xF57B6E));
    text.append("作品", getFont(3), gfx::Color::white());
    text.addBackgroundColor(gfx::Color::clear(), {0, text.length()});
    return text;
}

// Sets only the normal-state image; callers add the targets. Back, share and create all come from
// here.
std::shared_ptr<ui::Button> huaTiErJiBarButton(const gfx::Rect& frame, const char* image) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, frame);
    button->setImage(gfx::Image::named(image), ui::ControlStateNormal);
    return button;
}

}  // namespace

// ---- header picture view

HuaTiErJiTableViewHead::HuaTiErJiTableViewHead() = default;

// The view is a W by W square. The count label sits 10 points above the bottom edge (y = W - 34,
// 24 high), and the shade covers the bottom 21%. Their flexible top margins keep both on the
// bottom edge when the fixed copy is stretched during an overscroll.
void HuaTiErJiTableViewHead::viewDidLoad() {
    const double width = huaTiErJiScreen().width;
    view()->setFrame({0, 0, width, width});
    view()->setBackgroundColor(colorWithHex(0xEFEFF6));
    view()->setClipsToBounds(true);
    imgBackgroud = std::make_shared<ui::ImageView>(view()->bounds());
    imgBackgroud->setContentMode(ui::ContentMode::ScaleAspectFill);
    imgBackgroud->setClipsToBounds(true);
    labCount = std::make_shared<ui::Label>(gfx::Rect(0, width - 34, width, 24));
    labCount->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    // The count's words are white over the topic's own picture: a shade over the picture's
    // bottom (the second layout's) keeps them readable on a pale one.
    auto shade = std::make_shared<ui::ImageView>(gfx::Rect(0, 0.79 * width, width, 0.21 * width));
    shade->setImage(gfx::Image::named("bottom_black.png"));
    shade->setContentMode(ui::ContentMode::ScaleToFill);
    shade->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    shade->setUserInteractionEnabled(false);
    view()->addSubview(imgBackgroud);
    view()->addSubview(shade);
    view()->addSubview(labCount);
}

// Insets the picture's frame from the view's bounds by the four con values. scrollViewDidScroll
// sets leading and trailing to half a negative offset. For y = -40 both are -20, so the picture
// starts at x = -20 and is W + 40 wide, spreading past both sides.
void HuaTiErJiTableViewHead::applyConstraints() {
    const auto bounds = view()->bounds();
    imgBackgroud->setFrame({conLeadingImg, conTopImg, bounds.width() - conLeadingImg - conTrailingimg,
                            bounds.height() - conTopImg - conBottomImg});
}

// ---- page

HuaTiErJiViewController::HuaTiErJiViewController()
    : huaTiData_(std::make_shared<HuaTiShouYeCellData>()), adminArray_(std::make_shared<TopicAdmins>()) {}

HuaTiErJiViewController::~HuaTiErJiViewController() = default;

// Needs the page to be held by a shared_ptr, since shared_from_this fails otherwise. It is called
// in viewDidLoad for every callback and for the table's data source and delegate, so the page must
// be owned that way before its view loads.
std::shared_ptr<HuaTiErJiViewController> HuaTiErJiViewController::self() {
    return std::static_pointer_cast<HuaTiErJiViewController>(shared_from_this());
}

void HuaTiErJiViewController::setHuaTiData(const HuaTiShouYeCellData& topic) {
    // Holds a new copy, so whoever already holds the previous pointer (the topic menu after a
    // share tap) keeps the old topic.
    huaTiData_ = std::make_shared<HuaTiShouYeCellData>(topic);
}

// Returns true only for a key and type it can use. huaTiData takes the value or a shared pointer
// to it. strID takes a string, or an int64 written in decimal (42 becomes "42"). strID writes into
// the current topic, so a later huaTiData replaces it.
bool HuaTiErJiViewController::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "huaTiData") {
        if (const auto* topic = std::any_cast<HuaTiShouYeCellData>(&value)) return setHuaTiData(*topic), true;
        std::shared_ptr<HuaTiShouYeCellData> shared;
        if (ui::anyValue(value, shared) && shared) return setHuaTiData(*shared), true;
        return false;
    }
    if (key == "strID") {
        std::string text;
        int64_t number = 0;
        if (ui::anyValue(value, text)) {
            huaTiData_->strID = text;
        } else if (ui::anyValue(value, number)) {
            huaTiData_->strID = std::to_string(number);
        } else {
            return false;
        }
        return true;
    }
    return false;
}

void HuaTiErJiViewController::viewDidLoad() {
    const auto screen = huaTiErJiScreen();
    const double W = screen.width;
    const double H = screen.height;
    auto root = view();
    root->setBackgroundColor(colorWithHex(0xEFEFF6));
    // The page draws its own top bar, so the navigation bar is hidden here and again on each
    // appearance.
    setAutomaticallyAdjustsScrollViewInsets(false);
    if (auto nav = navigationController()) {
        nav->navigationBar()->setTranslucent(true);
        nav->setNavigationBarHidden(true, false);
    }

    // The order of the following addSubview calls sets the layers: table, fixed header copy, top
    // bar, back and share, floating tab bar, create, 创作, and the overlay last.
    tabView_ = std::make_shared<ui::TableView>(gfx::Rect(0, 0, W, H));
    tabView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    tabView_->setBackgroundColor(colorWithHex(0xEFEFF6));
    tabView_->registerNib([] { return std::make_shared<HuaTiErJiTableViewCell>(); }, HuaTiErJiTableViewCell::kInterfaceFile);
    tabView_->registerNib([] { return std::make_shared<ThemeDetailCell>(); }, ThemeDetailCell::kReuseIdentifier);
    tabView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tabView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    tabView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    root->addSubview(tabView_);
    // Pulling up at the list's end calls footerRereshing, which loads the next page of the tab
    // being shown.
    footer_ = std::make_shared<ui::RefreshBackFooter>(
        base::weakly(self(), [](HuaTiErJiViewController& page) { page.footerRereshing(); }));
    footer_->setTitle("加载更多数据...", ui::RefreshState::Idle);
    ui::setRefreshFooter(*tabView_, footer_);

    // The scrolling copy is section 0's header view; view() loads it now. The fixed copy stays
    // hidden and takes no touches; it is shown only during an overscroll.
    headViewScroll_ = std::make_shared<HuaTiErJiTableViewHead>();
    headViewScroll_->view();
    headViewFixed_ = std::make_shared<HuaTiErJiTableViewHead>();
    headViewFixed_->view()->setHidden(true);
    headViewFixed_->view()->setUserInteractionEnabled(false);

    viewTopNavigation_ = std::make_shared<ui::View>(gfx::Rect(0, 0, W, 64));
    viewTopNavigation_->setBackgroundColor(gfx::Color::white());
    viewTopNavigation_->setAutoresizingMask(ui::FlexibleWidth);
    // The title leaves 60 points on each side for the back and share buttons; the bar starts fully
    // transparent and scrolling fades it in.
    labNavigtionTitle_ = std::make_shared<ui::Label>(gfx::Rect(60, 20, W - 120, 44));
    labNavigtionTitle_->setTextAlignment(gfx::TextAlignment::Center);
    labNavigtionTitle_->setFont(getFont(4));
    labNavigtionTitle_->setText(huaTiData_->strName.value_or(""));
    viewTopNavigation_->addSubview(labNavigtionTitle_);
    viewTopNavigation_->setAlpha(0);
    root->addSubview(headViewFixed_->view());
    root->addSubview(viewTopNavigation_);

    btnReturn_ = huaTiErJiBarButton({5, 22, 40, 40}, "back_topic");
    btnReturn_->addTarget(ui::ControlEventTouchUpInside,
                          base::weakly(self(), [](HuaTiErJiViewController& page, ui::Control&) { page.btnEventReturn(); }));
    btnShare_ = huaTiErJiBarButton({W - 45, 22, 40, 40}, "shareBtn_topic");
    btnShare_->addTarget(ui::ControlEventTouchUpInside,
                         base::weakly(self(), [](HuaTiErJiViewController& page, ui::Control&) { page.btnEventShare(); }));
    root->addSubview(btnReturn_);
    root->addSubview(btnShare_);

    // The floating hot/new bar, shown once the description row has scrolled away.
    viewHotNew_ = std::make_shared<ui::View>(gfx::Rect(0, 64, W, 44));
    viewHotNew_->setBackgroundColor(gfx::Color::white());
    viewHotNew_->setHidden(true);
    // Each tab is half the width. Each marker is 40 by 2, centred under its half: for W = 375 the
    // hot marker's x is 375/4 - 20 = 73.75.
    btnLeftHot_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(0, 0, W / 2, 42));
    btnLeftHot_->setTitle("最热", ui::ControlStateNormal);
    btnLeftHot_->titleLabel()->setFont(getFont(2));
    btnLeftHot_->addTarget(ui::ControlEventTouchUpInside,
                           base::weakly(self(), [](HuaTiErJiViewController& page, ui::Control&) { page.selectHot(); }));
    btnRightNew_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(W / 2, 0, W / 2, 42));
    btnRightNew_->setTitle("最新", ui::ControlStateNormal);
    btnRightNew_->titleLabel()->setFont(getFont(2));
    btnRightNew_->addTarget(ui::ControlEventTouchUpInside,
                            base::weakly(self(), [](HuaTiErJiViewController& page, ui::Control&) { page.selectNew(); }));
    labLeft_ = std::make_shared<ui::Label>(gfx::Rect(W / 4 - 20, 42, 40, 2));
    labLeft_->setBackgroundColor(colorWithHex(0xF57B6E));
    labRight_ = std::make_shared<ui::Label>(gfx::Rect(W * 3 / 4 - 20, 42, 40, 2));
    labRight_->setBackgroundColor(colorWithHex(0xF57B6E));
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{btnLeftHot_, btnRightNew_, labLeft_, labRight_}) {
        viewHotNew_->addSubview(v);
    }
    // Paints the tabs from iSelected_ as it stands before any list has loaded.
    showTabColours(*btnLeftHot_, *btnRightNew_, *labLeft_, *labRight_);
    root->addSubview(viewHotNew_);

    // The create button, over the list.
    btnRoot_ = huaTiErJiBarButton({W - 41 - 25, H - 41 - 25, 41, 41}, "shareCreate_Btn");
    btnRoot_->addTarget(ui::ControlEventTouchUpInside,
                        base::weakly(self(), [](HuaTiErJiViewController& page, ui::Control&) { page.btnEventCreate(); }));
    auto press = std::make_shared<ui::LongPressGestureRecognizer>(
        base::weakly(self(), [](HuaTiErJiViewController& page, ui::GestureRecognizer& recognizer) {
            // Act once, when the press is recognised.
            if (recognizer.state() == ui::GestureState::Began) page.longPressCreate();
        }));
    press->minimumPressDuration = 0.8;
    btnRoot_->addGestureRecognizer(press);
    root->addSubview(btnRoot_);
    // The last row scrolls clear of the floating "+" (its share button and counts stay usable).
    gfx::Insets clearOfCreate = tabView_->contentInset();
    // Adds the space from the button's top to the screen's bottom, 41 + 25 = 66 points, to the
    // bottom inset.
    clearOfCreate.bottom += H - btnRoot_->frame().minY();
    tabView_->setContentInset(clearOfCreate);

    // The comic editor's way in: a small "创作" control in the top bar, beside the share button.
    btnChuangZuo_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(W - 90, 27, 44, 30));
    btnChuangZuo_->setTitle("创作", ui::ControlStateNormal);
    btnChuangZuo_->titleLabel()->setFont(getFont(3));
    btnChuangZuo_->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    btnChuangZuo_->setBackgroundColor(colorWithHex(0xF57B6E));
    btnChuangZuo_->layer()->setCornerRadius(15);
    btnChuangZuo_->addTarget(ui::ControlEventTouchUpInside,
                             base::weakly(self(), [](HuaTiErJiViewController& page, ui::Control&) { page.btnEventChuangZuo(); }));
    root->addSubview(btnChuangZuo_);

    readCurrentUser();
    registerRowActions();
    // These names match the strFunction values set in topicMenuItemsFor; choosing that action
    // sheet entry calls the registered method.
    registerAction("addTopicAdmin", base::weakly(self(), [](HuaTiErJiViewController& page) { page.addTopicAdmin(); }));
    registerAction("deleteTopicAdmin", base::weakly(self(), [](HuaTiErJiViewController& page) { page.deleteTopicAdmin(); }));
    // refreshObserver_ keeps the observer token for the page; each notice reloads both lists.
    refreshObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        "NOTICE_REFRESH_HUA_TI_ER_JI", base::weakly(self(), [](HuaTiErJiViewController& page, const base::Notification&) {
            page.refreshNoticefacation();
        }));

    // The topic menu in its overlay, hidden until the share button opens it.
    otherView_ = std::make_shared<ui::View>(gfx::Rect(0, 0, W, H));
    otherView_->setTag(kOverlayTag);
    otherView_->setHidden(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>(
        base::weakly(self(), [](HuaTiErJiViewController& page, ui::GestureRecognizer&) { page.hiddenTopicMore(); }));
    tap->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
    otherView_->addGestureRecognizer(tap);
    topicMoreVC_ = std::make_shared<TopicMoreVC>();
    topicMoreVC_->view()->setFrame({W - 150, 63.5, 150, 80});
    topicMoreVC_->view()->layer()->setShadowColor(gfx::Color::black());
    topicMoreVC_->view()->layer()->setShadowOffset({-2, 2});
    topicMoreVC_->view()->layer()->setShadowOpacity(0.2);
    topicMoreVC_->view()->setClipsToBounds(false);
    addChildViewController(topicMoreVC_);
    otherView_->addSubview(topicMoreVC_->view());
    topicMoreVC_->didMoveToParentViewController(this);
    // The triangle (y 56.5, 8 high) overlaps the menu's top (y 63.5) by 1 point and sits under the
    // share button.
    triangleImageView_ = std::make_shared<ui::ImageView>(gfx::Rect(W - 38, 56.5, 18, 8));
    triangleImageView_->setImage(gfx::Image::named("triangle"));
    otherView_->addSubview(triangleImageView_);
    root->addSubview(otherView_);
}

// The navigation bar is hidden again because a pushed screen may have shown it, and the user is
// reread because login may have changed. bFlagInit_ limits the header and list requests to the
// first appearance.
void HuaTiErJiViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->navigationBar()->setTranslucent(true);
        nav->setNavigationBarHidden(true, false);
    }
    readCurrentUser();
    if (!bFlagInit_) {
        requestHeader();
        refreshList(true);
        refreshList(false);
        bFlagInit_ = true;
    }
}

// The fixed copy's frame is reset to the plain square, and the table goes to the back so every bar
// and button stays above it.
void HuaTiErJiViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    const double W = huaTiErJiScreen().width;
    headViewFixed_->view()->setFrame({0, 0, W, W});
    view()->sendSubviewToBack(tabView_.get());
}

// A failed request is ignored: headData_ stays empty and section 0 shows no row.
void HuaTiErJiViewController::requestHeader() {
    ZpApiForThemeUtil::getHeaderViewDetail(
        huaTiData_->topicId(),
        base::weakly(self(), [](HuaTiErJiViewController& page, std::shared_ptr<ThemeHeaderDetial> header) {
            page.headerArrived(header);
        }),
        [](const std::optional<base::Error>&) {});
}

// Both header copies get the same picture and count, and the topic data takes the header's name,
// count and picture. Reloading section 0 matters because numberOfRowsInSection only gives the
// description row once headData_ is set.
void HuaTiErJiViewController::headerArrived(const std::shared_ptr<ThemeHeaderDetial>& header) {
    if (!header) return;
    headData_ = header;
    huaTiData_->strCount = std::to_string(header->cnt);
    huaTiData_->strImagePath = header->path2;
    huaTiData_->strName = header->name;
    labNavigtionTitle_->setText(header->name.value_or(""));
    const auto count = huaTiErJiCountText(header->cnt);
    for (const auto& head : {headViewFixed_, headViewScroll_}) {
        ui::setImageWithURL(*head->imgBackgroud, header->path2.value_or(""), gfx::Image::named("loadingNew.png"),
                            net::ImageOptions{.retryFailed = true});
        head->labCount->setAttributedText(count);
    }
    for (const auto& entry : header->admins) adminArray_->push_back(entry);
    tabView_->reloadSections({0}, ui::TableViewRowAnimation::None);
}

// pagingOf(hot).refresh() issues a ticket for page 0. A reply counts only if arrived accepts that
// ticket, so a reply overtaken by a later refresh is dropped. An accepted reply replaces the whole
// source list, and a failure hands the ticket back through failed.
void HuaTiErJiViewController::refreshList(bool hot) {
    const auto ticket = pagingOf(hot).refresh();
    ZpApiForThemeUtil::getThemeDetailListTask(
        huaTiData_->topicId(), ticket.page, hot,
        base::weakly(self(),
                     [hot, ticket](HuaTiErJiViewController& page, std::vector<std::shared_ptr<VidoraAndShareData>> posts) {
                         // A later refresh notice asked again: its page 0 fills the list.
                         if (!page.pagingOf(hot).arrived(ticket, posts.size())) return;
                         // filterData rebuilds only the selected tab's shown list; the other tab's
                         // list is rebuilt when selectHot or selectNew switches to it.
                         page.sourceOf(hot) = std::move(posts);
                         page.filterData();
                         page.tabView_->reloadData();
                     }),
        base::weakly(self(), [hot, ticket](HuaTiErJiViewController& page, const std::optional<base::Error>&) {
            page.pagingOf(hot).failed(ticket);
        }));
}

// nextPage gives no ticket while page 0 or another page of that list is pending; the footer is
// then ended at once. An accepted page is appended to the source list, not swapped in.
void HuaTiErJiViewController::requestNextPage(bool hot) {
    const auto ticket = pagingOf(hot).nextPage();
    if (!ticket) {
        // The list's first page or a page of it is on its way: this pull would ask one already asked.
        footer_->endRefreshing();
        return;
    }
    ZpApiForThemeUtil::getThemeDetailListTask(
        huaTiData_->topicId(), ticket->page, hot,
        base::weakly(self(),
                     [hot, ticket = *ticket](HuaTiErJiViewController& page,
                                             std::vector<std::shared_ptr<VidoraAndShareData>> posts) {
                         // The footer ends before the ticket check, so a dropped page still stops
                         // the spinner.
                         page.footer_->endRefreshing();
                         // A page of the list before a refresh notice is not the refreshed list's.
                         if (!page.pagingOf(hot).arrived(ticket, posts.size())) return;
                         auto& source = page.sourceOf(hot);
                         source.insert(source.end(), posts.begin(), posts.end());
                         page.filterData();
                         page.tabView_->reloadData();
                     }),
        base::weakly(self(), [hot, ticket = *ticket](HuaTiErJiViewController& page, const std::optional<base::Error>&) {
            page.footer_->endRefreshing();
            page.pagingOf(hot).failed(ticket);
        }));
}

// iSelected_ == 1 means the hot tab, so the pull loads the next page of the shown list.
void HuaTiErJiViewController::footerRereshing() { requestNextPage(iSelected_ == 1); }

// shownList and shownPosts read the same array, one for reading and one for changing; loadedPosts
// points at the unfiltered source behind it.
const std::vector<std::shared_ptr<VidoraAndShareData>>& HuaTiErJiViewController::shownList() const {
    return iSelected_ == 1 ? arrayHot_ : arrayNew_;
}

// Rebuilds the selected tab's shown list from its whole source, telling the filter whether a user
// is logged in.
void HuaTiErJiViewController::filterData() {
    auto& shown = iSelected_ == 1 ? arrayHot_ : arrayNew_;
    const auto& source = iSelected_ == 1 ? arrayHotSource_ : arrayNewSource_;
    shown = GlobalReportBlackList::filter(source, ZpUser::currentZpUser() != nullptr);
}

std::vector<std::shared_ptr<VidoraAndShareData>>& HuaTiErJiViewController::shownPosts() {
    return iSelected_ == 1 ? arrayHot_ : arrayNew_;
}

std::vector<std::shared_ptr<VidoraAndShareData>>* HuaTiErJiViewController::loadedPosts() {
    return iSelected_ == 1 ? &arrayHotSource_ : &arrayNewSource_;
}

// After a report is made on this page, the shown list is filtered again from the unchanged source.
void HuaTiErJiViewController::rebuildAfterLocalReport() {
    filterData();
    tabView_->reloadData();
}

// A refresh notice always switches to the new tab before both lists reload.
void HuaTiErJiViewController::refreshNoticefacation() {
    iSelected_ = 2;
    filterData();
    tabView_->reloadData();
    showTabColours(*btnLeftHot_, *btnRightNew_, *labLeft_, *labRight_);
    // Both lists load page 0 again, dropping whatever they were loading. Their posts stay until
    // it comes: should it fail, they are still shown and the next pull asks the page after them
    // (emptied first, a failed page 0 left an empty list).
    refreshList(true);
    refreshList(false);
}

void HuaTiErJiViewController::selectHot() {
    // A tap on the tab already shown does nothing. Otherwise the list is filtered again, since it
    // may not have been rebuilt since its last page arrived.
    if (iSelected_ == 1) return;
    iSelected_ = 1;
    filterData();
    tabView_->reloadData();
    showTabColours(*btnLeftHot_, *btnRightNew_, *labLeft_, *labRight_);
}

void HuaTiErJiViewController::selectNew() {
    if (iSelected_ == 2) return;
    iSelected_ = 2;
    filterData();
    tabView_->reloadData();
    showTabColours(*btnLeftHot_, *btnRightNew_, *labLeft_, *labRight_);
}

// Called for both the description row's tabs and the floating bar, so both show the same tab:
// coral title and a visible marker on the selected one, grey title and a hidden marker on the
// other.
void HuaTiErJiViewController::showTabColours(ui::Button& hot, ui::Button& fresh, ui::View& hotMarker, ui::View& newMarker) const {
    const bool hotShown = iSelected_ == 1;
    hot.setTitleColor(colorWithHex(hotShown ? 0xF57B6E : 0x595757), ui::ControlStateNormal);
    fresh.setTitleColor(colorWithHex(hotShown ? 0x595757 : 0xF57B6E), ui::ControlStateNormal);
    hotMarker.setHidden(!hotShown);
    newMarker.setHidden(hotShown);
}

// Section 0 holds the description row, and section 1 holds the posts.
long HuaTiErJiViewController::numberOfSectionsInTableView(ui::TableView&) { return 2; }

long HuaTiErJiViewController::numberOfRowsInSection(ui::TableView&, long section) {
    // No row until the header has arrived; the header view itself is still shown.
    if (section == 0) return headData_ ? 1 : 0;
    return static_cast<long>(shownList().size());
}

std::shared_ptr<ui::TableViewCell> HuaTiErJiViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                  const ui::IndexPath& indexPath) {
    // Section 1 rows get their post from the shown list by row index; the page receives their
    // callbacks.
    if (indexPath.section == 1) {
        auto cell = std::static_pointer_cast<ThemeDetailCell>(
            tableView.dequeueReusableCellWithIdentifier(ThemeDetailCell::kReuseIdentifier, indexPath));
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setThemeDetail_pvc(std::static_pointer_cast<ThemeDetailCellDelegate>(self()));
        cell->setVidOraAndShareData(shownList()[static_cast<size_t>(indexPath.row)]);
        return cell;
    }
    // The description row may be reused, so its callbacks and text are set on every call.
    auto row = std::static_pointer_cast<HuaTiErJiTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(HuaTiErJiTableViewCell::kInterfaceFile, indexPath));
    row->onHot = base::weakly(self(), [](HuaTiErJiViewController& page) { page.selectHot(); });
    row->onNew = base::weakly(self(), [](HuaTiErJiViewController& page) { page.selectNew(); });
    row->setStrDescirption(headData_->header_description);
    // setStrDescirption has just set the row's height, text height + 100, and it is recorded here.
    descriptionHeight_ = row->frame().height();
    // Removes a recruiting animation left from the row's previous use before choosing what to
    // show.
    if (auto gif = row->adminImage->viewWithTag(kHuaTiErJiGifTag)) gif->removeFromSuperview();
    const size_t admins = adminArray_->size();
    // The small picture is shown only for two or more administrators.
    row->adminSmallImage->setHidden(admins < 2);
    // One administrator: their square picture, and a tap opens their user page. Two or more: the
    // row rotates through them, and a tap opens the administrator list.
    if (admins == 1) {
        ui::setImageWithURL(*row->adminImage, adminArray_->front()->path_square.value_or(""), gfx::Image::named("btn-love.png"),
                            net::ImageOptions{.retryFailed = true});
        row->onAdminTap = base::weakly(self(), [](HuaTiErJiViewController& page) { page.tapAuthorAction(); });
    } else if (admins >= 2) {
        row->setArrayAdmins(adminArray_);
        row->onAdminTap = base::weakly(self(), [](HuaTiErJiViewController& page) { page.showAdminList(); });
    } else {
        // Nobody administers the topic yet: the recruiting animation, which leads to the page
        // on becoming an administrator.
        row->adminImage->setImage(gfx::Image());
        // An unreadable file gives empty bytes instead of stopping the row.
        const auto file = base::Settings::shared().resourcesRoot() / "zhaomu.gif";
        const auto bytes = base::FileManager::readFile(file).value_or(std::string());
        const auto picture = row->adminImage->bounds();
        // The animation is 3 points shorter than the picture.
        auto gif = std::make_shared<GifView>(gfx::Rect(0, 0, picture.width(), picture.height() - 3), bytes);
        gif->setContentMode(ui::ContentMode::ScaleAspectFit);
        gif->setTag(kHuaTiErJiGifTag);
        row->adminImage->addSubview(gif);
        row->onAdminTap = base::weakly(self(), [](HuaTiErJiViewController& page) { page.zhaomuH5(); });
    }
    showTabColours(*row->btnLeft, *row->btnRight, *row->labLeft, *row->labRight);
    showTabColours(*btnLeftHot_, *btnRightNew_, *labLeft_, *labRight_);
    return row;
}

// Post rows ask the post cell. The description row is measured with a throwaway row, because
// setStrDescirption sets the row's frame height. Before the header arrives it measures an empty
// description.
double HuaTiErJiViewController::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == 1) return ThemeDetailCell::getCellHeight(&tableView, *shownList()[static_cast<size_t>(indexPath.row)]);
    // The row's own height: its description's height + 100.
    HuaTiErJiTableViewCell measure;
    measure.setStrDescirption(headData_ ? headData_->header_description : std::nullopt);
    return measure.frame().height();
}

double HuaTiErJiViewController::heightForHeaderInSection(ui::TableView&, long section) {
    // Section 0's header is the W by W picture; every other header is 0.01 high.
    return section == 0 ? huaTiErJiScreen().width : 0.01;
}

double HuaTiErJiViewController::heightForFooterInSection(ui::TableView&, long) { return 0.01; }

std::shared_ptr<ui::View> HuaTiErJiViewController::viewForHeaderInSection(ui::TableView&, long section) {
    if (section == 0) return headViewScroll_->view();
    // Sections other than 0 get an empty clear view.
    auto empty = std::make_shared<ui::View>(gfx::Rect{});
    empty->setBackgroundColor(gfx::Color::clear());
    return empty;
}

void HuaTiErJiViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (!headViewFixed_) return;
    const double y = scrollView.contentOffset().y;
    const double W = huaTiErJiScreen().width;
    // Pulling down past the top (y < 0) shows the fixed copy, W - y high. For y = -40 it is W + 40
    // high, and applyConstraints widens its picture 20 points on each side. The height passes
    // through float, so it is rounded to float precision.
    if (y < 0) {
        headViewFixed_->view()->setHidden(false);
        headViewFixed_->view()->setFrame({0, 0, W, static_cast<double>(static_cast<float>(W - y))});
        headViewFixed_->conLeadingImg = y * 0.5;
        headViewFixed_->conTrailingimg = y * 0.5;
        headViewFixed_->applyConstraints();
    } else {
        headViewFixed_->view()->setHidden(true);
        // The top bar's alpha is y/W - 0.03: for W = 375 and y = 187.5 it is 0.47, and it reaches
        // 1 at y = 1.03 W.
        viewTopNavigation_->setAlpha(y / W - 0.03);
    }
    double h = 0;
    // h is the description row's height while the table has a cell for row 0, and otherwise 0.
    if (auto row = tabView_->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0))) h = row->frame().height();
    // The floating tabs show once the offset passes the header (W) plus the row (h), less 114
    // points; for W = 375 and h = 180 that is y > 441. With h at 0 the limit drops to W - 114.
    if (y > h + W - 50 - 64) {
        viewHotNew_->setHidden(false);
        view()->bringSubviewToFront(viewHotNew_.get());
        // The overlay is brought up again after the floating bar so an open menu stays on top.
        view()->bringSubviewToFront(otherView_.get());
    } else {
        viewHotNew_->setHidden(true);
        view()->sendSubviewToBack(viewHotNew_.get());
    }
    // Past half the header's height the back and share buttons switch to their other images.
    const bool blank = y > W * 0.5;
    btnReturn_->setImage(gfx::Image::named(blank ? "back_topic_blank" : "back_topic"), ui::ControlStateNormal);
    btnShare_->setImage(gfx::Image::named(blank ? "shareBtn_topic_blank" : "shareBtn_topic"), ui::ControlStateNormal);
}

bool HuaTiErJiViewController::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
    // A tap counts only when it lands on the overlay itself or on a table view, so taps inside the
    // menu do not close it. A touch whose view is gone is ignored.
    auto touched = touch.view.lock();
    if (!touched) return false;
    return touched->tag() == kOverlayTag || dynamic_cast<ui::TableView*>(touched.get()) != nullptr;
}

void HuaTiErJiViewController::btnEventReturn() {
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

// The menu gets the current topic before the overlay is toggled; the overlay comes to the front
// only when it opens.
void HuaTiErJiViewController::btnEventShare() {
    topicMoreVC_->huaTiData = huaTiData_;
    otherView_->setHidden(!otherView_->isHidden());
    if (!otherView_->isHidden()) view()->bringSubviewToFront(otherView_.get());
}

// Called from the overlay's tap, which only receives touches while the overlay is shown, so the
// toggle hides it.
void HuaTiErJiViewController::hiddenTopicMore() { otherView_->setHidden(!otherView_->isHidden()); }

void HuaTiErJiViewController::pushScreen(const std::shared_ptr<ui::ViewController>& screen, bool hideBottomBar) {
    auto nav = navigationController();
    // Nothing is pushed when either the screen or the navigation controller is missing.
    if (!screen || !nav) return;
    if (hideBottomBar) screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, true);
}

// Wraps the screen in a new navigation controller and presents that modally.
void HuaTiErJiViewController::presentInNavigation(const std::shared_ptr<ui::ViewController>& root) {
    if (!root) return;
    auto navigation = std::make_shared<ui::NavigationController>();
    navigation->setViewControllers({root}, false);
    presentViewController(navigation, true);
}

void HuaTiErJiViewController::btnEventCreate() {
    // Without a logged-in user, creating shows the login instead.
    if (!currentUser) {
        showLogin();
        return;
    }
    auto picker = ui::ScreenRegistry::shared().make("Main", "SharePicLibraryVC");
    if (!picker) return;
    picker->setHidesBottomBarWhenPushed(true);
    // A new picker starts with an empty choice.
    ui::setValueForKey(picker.get(), "bShowInRoot", std::any(true));
    // The picker gets a copy of the topic by value; the upload forms below get the shared pointer.
    ui::setValueForKey(picker.get(), "huaTiData", std::any(*huaTiData_));
    presentInNavigation(picker);
}

void HuaTiErJiViewController::longPressCreate() {
    if (!currentUser) {
        showLogin();
        return;
    }
    // isOnlyText_ stays set on the page after this press.
    isOnlyText_ = true;
    auto form = ui::ScreenRegistry::shared().make("Main", "ShareUploadVC");
    if (!form) return;
    ui::setValueForKey(form.get(), "isOnlyText", std::any(true));
    ui::setValueForKey(form.get(), "huaTiData", std::any(huaTiData_));
    presentInNavigation(form);
}

// The same upload form as the long press, without the text-only flag.
void HuaTiErJiViewController::btnEventShareHuaTi() {
    if (!currentUser) {
        showLogin();
        return;
    }
    auto form = ui::ScreenRegistry::shared().make("Main", "ShareUploadVC");
    if (!form) return;
    ui::setValueForKey(form.get(), "huaTiData", std::any(huaTiData_));
    presentInNavigation(form);
}

void HuaTiErJiViewController::btnEventChuangZuo() {
    auto& registry = ui::ScreenRegistry::shared();
    // Here the login screen is pushed from the registry's last LoginNewVC instead of through
    // showLogin.
    if (!currentUser) {
        pushScreen(registry.lastTopLevelObject<ui::ViewController>("LoginNewVC"), false);
        return;
    }
    auto container = registry.make("Camera", "CameraContainerVC");
    auto navigation = registry.make("Camera", "CameraNavigationC");
    if (!container || !navigation) return;
    ui::setValueForKey(container.get(), "huaTiData", std::any(*huaTiData_));
    // The camera container becomes the presented navigation's root, and the topic is handed to the
    // container.
    ui::setValueForKey(navigation.get(), "rootViewController", std::any(container));
    presentViewController(navigation, true);
}

void HuaTiErJiViewController::tapAuthorAction() {
    // Opens the user page of the first administrator in adminArray_.
    if (adminArray_->empty()) return;
    auto centre = ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC");
    if (!centre) return;
    ui::setValueForKey(centre.get(), "user_id", std::any(adminArray_->front()->user_id));
    pushScreen(centre, true);
}

void HuaTiErJiViewController::showAdminList() {
    auto list = std::make_shared<TopicAdminListVC>();
    // The list gets the topic's id (empty when unknown) and the whole header.
    list->themeId = huaTiData_->strID.value_or("");
    list->headerData = headData_;
    pushScreen(list, false);
}

void HuaTiErJiViewController::zhaomuH5() {
    auto page = ui::ScreenRegistry::shared().make("Main", "H5ViewController");
    if (!page) return;
    // The page's address is the service root plus a fixed path.
    ui::setValueForKey(page.get(), "url", std::any(std::string(ServiceAddress::rootAddress() + "/html/theme_admin/intro.html")));
    pushScreen(page, true);
}

void HuaTiErJiViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // Only post rows open a detail. A row index outside the shown list is ignored, since the list
    // may have changed since it was drawn.
    if (indexPath.section != 1) return;
    const auto& shown = shownList();
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= shown.size()) return;
    openPostDetail(shown[static_cast<size_t>(indexPath.row)]->article_id);
}

// ---- post actions of this page

std::vector<std::shared_ptr<ActionItemData>> HuaTiErJiViewController::topicMenuItemsFor(const VidoraAndShareData& post) const {
    // The appoint or cancel entry is added only when a logged-in user has privilege 2 and the post
    // is not their own. currentUserId must be at least 1, so an id of 0 never counts as own. A
    // post whose privilege is 5 gets the cancel entry.
    auto items = menuItemsFor(post);
    const bool own = currentUserId >= 1 && currentUserId == post.user_id_art;
    if (ZpUser::currentZpUser() && currentUser && currentUser->user_privilege == 2 && !own) {
        auto entry = std::make_shared<ActionItemData>();
        const bool topicAdmin = post.user_privilege == 5;
        entry->strTitle = topicAdmin ? "取消话题管理员" : "任命为话题管理员";
        entry->strFunction = topicAdmin ? "deleteTopicAdmin" : "addTopicAdmin";
        items.push_back(entry);
    }
    return items;
}

void HuaTiErJiViewController::moreBtnAction(PicAndNumButton& sender) {
    if (!sender.vidOraAndShareData) return;
    // The chosen post and its author are kept for the action sheet's entries, which
    // changeTopicAdmin reads.
    selectedArticle = sender.vidOraAndShareData;
    selectUserId = selectedArticle->user_id_art;
    showActionSheet(topicMenuItemsFor(*selectedArticle));
}

void HuaTiErJiViewController::addTopicAdmin() { changeTopicAdmin(true); }

void HuaTiErJiViewController::deleteTopicAdmin() { changeTopicAdmin(false); }

void HuaTiErJiViewController::changeTopicAdmin(bool add) {
    // Works on the post remembered by moreBtnAction, and does nothing if none was chosen.
    auto post = selectedArticle;
    if (!post) return;
    // The reply's flag picks both the reload and the notice; a failed request calls the empty
    // failed handler, so no notice is shown.
    auto done = base::weakly(self(), [add](HuaTiErJiViewController& page, bool accepted) {
        if (accepted) page.tabView_->reloadData();
        const char* text = add ? (accepted ? "添加成功" : "添加失败") : (accepted ? "取消成功" : "取消失败");
        page.showNotice(text);
    });
    auto failed = [](const std::optional<base::Error>&) {};
    if (add) ZpApiForThemeUtil::addTopicAdministrator(post->user_id_art, post->theme_id, done, failed);
    else ZpApiForThemeUtil::deleteTopicAdministrator(post->user_id_art, post->theme_id, done, failed);
}
