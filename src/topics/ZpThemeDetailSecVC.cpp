/*
 * Builds the second layout of a topic: a square picture header over two post lists, hot (index 0)
 * and new (index 1), held in a PagingHeaderView whose shown page picks the list. viewDidLoad
 * builds every view, then asks for the header detail and the first page of both lists. Each list
 * pages on its own through its ListPaging tickets and its own footer, and a reply is applied only
 * to the list whose index the callback captured. Row buttons reach the like, menu and share
 * handlers. Shares fill a SharePayload, present the share sheet, and add the picture later once it
 * has been fetched.
 */
#include "topics/ZpThemeDetailSecVC.h"

#include "kit/ShareSheet.h"
#include "kit/ActionItemData.h"
#include "kit/ActionSheetZingbo.h"
#include "kit/PicAndNumButton.h"
#include "model/ServiceAddress.h"
#include "model/ThemeHeaderDetial.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/base/Weak.h"
#include "platform/ext/PagingHeaderView.h"
#include "platform/ext/Sharing.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/net/Url.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/WebImage.h"
#include "posts/ThemeDetailCell.h"
#include "service/ZpApiForThemeUtil.h"
#include "service/ZpApiUtil.h"

namespace {

// Builds one menu entry from its title and the function name it carries; secMenuItemsFor builds
// every menu from these.
std::shared_ptr<ActionItemData> themeSecItem(const char* title, const char* function) {
    auto item = std::make_shared<ActionItemData>();
    item->strTitle = title;
    item->strFunction = function;
    return item;
}

}  // namespace

// ---- lists

ThemeDetailSecList::ThemeDetailSecList(const gfx::Rect& frame) : ui::TableView(frame, ui::TableViewStyle::Plain) {
    // Registering only ThemeDetailCell under its reuse identifier is what lets
    // cellForRowAtIndexPath cast the dequeued cell with static_pointer_cast.
    setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    setBackgroundColor(gfx::Color::fromRGB255(239, 239, 246));
    setOpaque(true);
    registerNib([] { return std::make_shared<ThemeDetailCell>(); }, ThemeDetailCell::kReuseIdentifier);
}

long ThemeDetailSecList::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(posts.size()); }

std::shared_ptr<ui::TableViewCell> ThemeDetailSecList::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<ThemeDetailCell>(
        tableView.dequeueReusableCellWithIdentifier(ThemeDetailCell::kReuseIdentifier, indexPath));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The cell gets the page as its delegate only while the page is still alive; the list holds
    // the page weakly because the page owns the list.
    if (auto page = themeDetail_pvc.lock()) cell->setThemeDetail_pvc(std::static_pointer_cast<ThemeDetailCellDelegate>(page));
    // posts.at throws out_of_range for a row past the posts rather than reading beyond them.
    cell->setVidOraAndShareData(posts.at(static_cast<size_t>(indexPath.row)));
    return cell;
}

double ThemeDetailSecList::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // The height comes from the post's own content, so rows of one list can differ in height.
    return ThemeDetailCell::getCellHeight(&tableView, *posts.at(static_cast<size_t>(indexPath.row)));
}

// ---- page

ZpThemeDetailSecVC::ZpThemeDetailSecVC() = default;
ZpThemeDetailSecVC::~ZpThemeDetailSecVC() = default;

std::shared_ptr<ZpThemeDetailSecVC> ZpThemeDetailSecVC::self() {
    // shared_from_this needs the page to be owned by a shared_ptr already; viewDidLoad calls this
    // many times to build weak callbacks.
    return std::static_pointer_cast<ZpThemeDetailSecVC>(shared_from_this());
}

// Accepts the key only with a plain value, which is copied into a new object, or a non-null shared
// pointer. Any other type, or a null pointer, returns false and keeps the current value, so
// huaTiData is never set to null here.
bool ZpThemeDetailSecVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key != "huaTiData") return false;
    if (const auto* topic = std::any_cast<HuaTiShouYeCellData>(&value)) {
        huaTiData = std::make_shared<HuaTiShouYeCellData>(*topic);
        return true;
    }
    std::shared_ptr<HuaTiShouYeCellData> shared;
    if (!ui::anyValue(value, shared) || !shared) return false;
    huaTiData = shared;
    return true;
}

// Index 0 is the hot list and any other index is the new list. Both pointers are set only in
// viewDidLoad, so calling this earlier dereferences null.
ThemeDetailSecList& ZpThemeDetailSecVC::listAt(int index) {
    if (index == 0) return *hotList_;
    return *newList_;
}

// Follows the tab that is shown, and falls back to the hot list before the paging view exists, so
// row actions always act on the visible list.
ui::TableView* ZpThemeDetailSecVC::postTable() { return &listAt(pagingView_ ? pagingView_->currentPage() : 0); }

std::vector<std::shared_ptr<VidoraAndShareData>>& ZpThemeDetailSecVC::shownPosts() {
    return listAt(pagingView_ ? pagingView_->currentPage() : 0).posts;
}

// This page shows every post of a reply, signed in or not: a local report only reloads.
void ZpThemeDetailSecVC::rebuildAfterLocalReport() {
    if (auto* table = postTable()) table->reloadData();
}

void ZpThemeDetailSecVC::viewDidLoad() {
    // Everything is sized from the screen, not from the view's bounds; the header is a W × W
    // square.
    const auto screen = ui::Device::screenSize();
    const double W = screen.width;
    const double H = screen.height;
    auto root = view();
    root->setBackgroundColor(gfx::Color::fromRGB255(239, 239, 246));
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    readCurrentUser();
    registerRowActions();
    // The menu's "reportUser" entry reaches this page through a weak handle, so the menu never
    // keeps the page alive.
    registerAction("reportUser", base::weakly(self(), [](ZpThemeDetailSecVC& page) { page.reportUser(); }));

    // The header: the topic's picture, a shade over its bottom, the post count.
    header_ = std::make_shared<ui::View>(gfx::Rect(0, 0, W, W));
    header_->setBackgroundColor(gfx::Color::white());
    header_->setClipsToBounds(true);
    headerImageView_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, W, W));
    headerImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    headerImageView_->setClipsToBounds(true);
    header_->addSubview(headerImageView_);
    // Covers the bottom 21% of the header; for W = 320 it starts at y 252.8 and is 67.2 high.
    auto shade = std::make_shared<ui::ImageView>(gfx::Rect(0, 0.79 * W, W, 0.21 * W));
    shade->setImage(gfx::Image::named("bottom_black.png"));
    shade->setContentMode(ui::ContentMode::ScaleAspectFill);
    header_->addSubview(shade);
    // Sits on the last 44 points of the header, with a 10-point left margin and a width of W − 60.
    countLabel_ = std::make_shared<ui::Label>(gfx::Rect(10, W - 44, W - 60, 44));
    countLabel_->setTextColor(gfx::Color::white());
    countLabel_->setFont(gfx::Font::system(15));
    header_->addSubview(countLabel_);

    hotList_ = std::make_shared<ThemeHotestView>(gfx::Rect(0, 0, W, H));
    newList_ = std::make_shared<ThemeNewestView>(gfx::Rect(0, 0, W, H));
    // Each list is its own data source and delegate and keeps a weak link to the page for its
    // cells.
    for (const std::shared_ptr<ThemeDetailSecList>& list : {std::shared_ptr<ThemeDetailSecList>(hotList_),
                                                            std::shared_ptr<ThemeDetailSecList>(newList_)}) {
        list->themeDetail_pvc = self();
        list->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(list));
        list->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(list));
    }

    std::vector<std::shared_ptr<ui::Button>> tabs;
    const char* titles[] = {"最热", "最新"};
    // Two half-width tabs, 45 high. The first starts selected and red, which matches list 0 (hot)
    // being shown first.
    for (int i = 0; i < 2; ++i) {
        auto tab = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(W / 2 * i, 0, W / 2, 45));
        tab->setBackgroundColor(gfx::Color::white());
        tab->setTitle(titles[i], ui::ControlStateNormal);
        tab->titleLabel()->setFont(gfx::Font::named("CourierNewPSMT", 16));
        tab->setTitleColor(i == 0 ? gfx::Color::fromRGB255(255, 0, 0) : gfx::Color::darkGray(), ui::ControlStateNormal);
        tab->setSelected(i == 0);
        tabs.push_back(tab);
    }
    // Takes the header, the header height W, the tabs, a 45-point tab bar and the lists in tab
    // order; listAt's index mapping depends on that order.
    pagingView_ = std::make_shared<ext::PagingHeaderView>(
        gfx::Rect(0, 0, W, H), header_, W, tabs, 45,
        std::vector<std::shared_ptr<ui::ScrollView>>{hotList_, newList_});
    // A pull stretches the topic picture.
    pagingView_->setStretchView(headerImageView_);
    for (int index : {0, 1}) {
        auto& list = listAt(index);
        // A footer pages its own list, whichever is shown when it starts.
        list.footer = std::make_shared<ui::RefreshAutoFooter>(
            base::weakly(self(), [index](ZpThemeDetailSecVC& page) { page.loadNextPage(index); }));
        // The footer shows no idle text and no loading text.
        list.footer->setTitle("", ui::RefreshState::Idle);
        list.footer->setRefreshingTitleHidden(true);
        ui::setRefreshFooter(list, list.footer);
    }

    auto topShade = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, W, 0.21 * W));
    topShade->setImage(gfx::Image::named("top_black.png"));
    pagingView_->addSubview(topShade);
    // Sits 53 from the right and 80 from the bottom. Its tag carries the topic id, which
    // showCreateShare reads back as "theme_id"; huaTiData must therefore be set before the view
    // loads.
    createButton_ = std::make_shared<PicAndNumButton>(gfx::Rect(W - 53, H - 80, 45, 45));
    createButton_->setImage(gfx::Image::named("shareCreate_Btn.png"), ui::ControlStateNormal);
    createButton_->setTag(static_cast<long>(huaTiData->topicId()));
    createButton_->addTarget(ui::ControlEventTouchUpInside,
                             base::weakly(self(), [](ZpThemeDetailSecVC& page, ui::Control&) { page.showCreateShare(); }));
    pagingView_->addSubview(createButton_);
    // The last row of either list scrolls clear of the floating create button.
    for (const std::shared_ptr<ui::ScrollView>& list : {std::shared_ptr<ui::ScrollView>(hotList_), std::shared_ptr<ui::ScrollView>(newList_)}) {
        gfx::Insets clearOfCreate = list->contentInset();
        // For H = 568 the button's top is 488, so each list's bottom inset grows by 80.
        clearOfCreate.bottom += H - createButton_->frame().minY();
        list->setContentInset(clearOfCreate);
    }
    auto strip = std::make_shared<ui::View>(gfx::Rect(0, 0, W, 64));
    strip->setBackgroundColor(gfx::Color::white());
    auto back = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(0, 20, 60, 44));
    back->setTitle("", ui::ControlStateNormal);
    back->setImage(gfx::Image::named("back_topic.png"), ui::ControlStateNormal);
    back->addTarget(ui::ControlEventTouchUpInside, base::weakly(self(), [](ZpThemeDetailSecVC& page, ui::Control&) { page.backLastVC(); }));
    auto share = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(W - 60, 20, 60, 44));
    share->setImage(gfx::Image::named("shareBtn_topic.png"), ui::ControlStateNormal);
    share->addTarget(ui::ControlEventTouchUpInside,
                     base::weakly(self(), [](ZpThemeDetailSecVC& page, ui::Control&) { page.shareThemeEvent(); }));
    // Starts with zero width at the centre; the header reply measures the name and sizes the
    // label.
    titleLabel_ = std::make_shared<ui::Label>(gfx::Rect(W / 2, 20, 0, 44));
    titleLabel_->setFont(gfx::Font::system(17));
    strip->addSubview(back);
    strip->addSubview(share);
    strip->addSubview(titleLabel_);
    pagingView_->addSubview(strip);
    root->addSubview(pagingView_);

    // The header, then the first page of each list: hot, then new.
    ZpApiForThemeUtil::getHeaderViewDetail(
        huaTiData->topicId(),
        base::weakly(self(),
                     [W](ZpThemeDetailSecVC& page, std::shared_ptr<ThemeHeaderDetial> header) {
                         // A null header leaves the title, picture and count as they are.
                         if (!header) return;
                         const std::string name = header->name.value_or("");
                         // Centres the title from its measured single-line width; for W = 320 and
                         // a width of 100, x is 110.
                         const double width = gfx::TextMeasurer::current()->singleLineSize(name, page.titleLabel_->font()).width;
                         page.titleLabel_->setFrame({(W - width) / 2, 20, width, 44});
                         page.titleLabel_->setText(name);
                         // Kept so that showCreateShare can pass it on as "theme_title".
                         page.createButton_->theme_title = name;
                         ui::setImageWithURL(*page.headerImageView_, header->path2.value_or(""), gfx::Image(),
                                             net::ImageOptions{});
                         // Shows "已有N个作品" in white, with N in red.
                         gfx::AttributedString count("", gfx::Font::system(15), gfx::Color::white());
                         count.append("已有", gfx::Font::system(15), gfx::Color::white());
                         count.append(std::to_string(header->cnt), gfx::Font::system(15), gfx::Color::fromRGB255(255, 0, 0));
                         count.append("个作品", gfx::Font::system(15), gfx::Color::white());
                         page.countLabel_->setAttributedText(count);
                     }),
        [](const std::optional<base::Error>&) {});
    // Both first pages are requested together. A failed header request is ignored and leaves the
    // defaults in place.
    refreshList(0);
    refreshList(1);
}

void ZpThemeDetailSecVC::viewWillAppear(bool animated) {
    ThemeDetailCellHost::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(true, false);
        nav->navigationBar()->setTranslucent(true);
    }
}

void ZpThemeDetailSecVC::refreshList(int index) {
    // The ticket marks this request; its reply is applied only when list.paging.arrived accepts
    // the ticket and the post count.
    const auto ticket = listAt(index).paging.refresh();
    ZpApiForThemeUtil::getThemeDetailListTask(
        huaTiData->topicId(), ticket.page, index == 0,
        base::weakly(self(),
                     [index, ticket](ZpThemeDetailSecVC& screen, std::vector<std::shared_ptr<VidoraAndShareData>> posts) {
                         auto& list = screen.listAt(index);
                         if (!list.paging.arrived(ticket, posts.size())) return;
                         // A refresh replaces the posts instead of appending to them.
                         list.posts = std::move(posts);
                         list.reloadData();
                         // An empty first page ends the list.
                         if (list.posts.empty()) list.footer->setHidden(true);
                         list.page = ticket.page;
                     }),
        base::weakly(self(), [index, ticket](ZpThemeDetailSecVC& screen, const std::optional<base::Error>&) {
            // On failure the ticket goes back to the paging, and the shown posts stay as they
            // were.
            screen.listAt(index).paging.failed(ticket);
        }));
}

void ZpThemeDetailSecVC::loadNextPage(int index) {
    auto& list = listAt(index);
    const auto ticket = list.paging.nextPage();
    if (!ticket) {
        // The list's first page or a page of it is on its way.
        list.footer->endRefreshing();
        return;
    }
    ZpApiForThemeUtil::getThemeDetailListTask(
        huaTiData->topicId(), ticket->page, index == 0,
        base::weakly(self(),
                     [index, ticket = *ticket](ZpThemeDetailSecVC& screen, std::vector<std::shared_ptr<VidoraAndShareData>> posts) {
                         auto& list = screen.listAt(index);
                         // Ends the footer's loading before the arrival check, so it stops even
                         // when the reply is dropped.
                         list.footer->endRefreshing();
                         if (!list.paging.arrived(ticket, posts.size())) return;
                         // An empty page ends the list.
                         if (posts.empty()) {
                             list.footer->setHidden(true);
                             return;
                         }
                         // A page of posts is appended, and list.page moves on only after
                         // something was added.
                         list.posts.insert(list.posts.end(), posts.begin(), posts.end());
                         list.reloadData();
                         list.page = ticket.page;
                     }),
        // A failed page ends the footer's loading and keeps the page number, so a pull asks again.
        base::weakly(self(), [index, ticket = *ticket](ZpThemeDetailSecVC& screen, const std::optional<base::Error>&) {
            auto& list = screen.listAt(index);
            list.footer->endRefreshing();
            list.paging.failed(ticket);
        }));
}

// Pages the list that is shown; each footer calls loadNextPage with its own bound index instead.
void ZpThemeDetailSecVC::footerRereshing() { loadNextPage(pagingView_ ? pagingView_->currentPage() : 0); }

void ZpThemeDetailSecVC::backLastVC() {
    auto nav = navigationController();
    if (!nav) return;
    // The bar was hidden in viewDidLoad and viewWillAppear, so it is shown again before the pop.
    nav->setNavigationBarHidden(false, false);
    setHidesBottomBarWhenPushed(false);
    nav->popViewControllerIfOnStack(this, true);
}

void ZpThemeDetailSecVC::showCreateShare() {
    auto form = ui::ScreenRegistry::shared().make("Main", "ShareUploadVC");
    // A screen that is not registered yields nothing, and nothing is presented.
    if (!form) return;
    ui::setValueForKey(form.get(), "theme_title", std::any(createButton_->theme_title));
    // The topic id comes back out of the button's long tag, converted to int64_t.
    ui::setValueForKey(form.get(), "theme_id", std::any(static_cast<int64_t>(createButton_->tag())));
    ui::setValueForKey(form.get(), "huaTiData", std::any(huaTiData));
    // The form is presented modally inside its own navigation controller.
    auto navigation = std::make_shared<ui::NavigationController>();
    navigation->setViewControllers({form}, false);
    presentViewController(navigation, true);
}

// ---- likes: sent signed in or not (the service judges by the cookie)

void ZpThemeDetailSecVC::sendLike(PicAndNumButton& sender, bool like) {
    auto post = sender.vidOraAndShareData;
    // A button with no post sends nothing.
    if (!post) return;
    auto weak = std::weak_ptr<ZpThemeDetailSecVC>(self());
    // The button is held weakly, so applyLike receives null if the row's button is gone by the
    // time the reply comes.
    auto button = std::weak_ptr<PicAndNumButton>(std::static_pointer_cast<PicAndNumButton>(sender.shared_from_this()));
    ZpApiForThemeUtil::getArticleLikeOrUnLike(
        post->article_id, like ? 1 : 0,
        [weak, post, button, like](bool done) {
            auto page = weak.lock();
            if (done && page) page->applyLike(post, like, button.lock().get());
        },
        nullptr);
}

void ZpThemeDetailSecVC::likeBtnAction(PicAndNumButton& sender) { sendLike(sender, true); }
void ZpThemeDetailSecVC::unLikeBtnAction(PicAndNumButton& sender) { sendLike(sender, false); }

// ---- menu

std::vector<std::shared_ptr<ActionItemData>> ZpThemeDetailSecVC::secMenuItemsFor(const VidoraAndShareData& post, long* tag) const {
    // Chooses the entries and the tag. The post's author gets 92 with "所有人可见" when the privilege
    // is 2, and 91 with "仅自己可见" otherwise. A viewer with privilege 2 gets 89 and privilege 3 gets
    // 90, both with a recommend entry. Other signed-in viewers get 88 and three entries. Signed
    // out also gives 88, with follow and user report routed to showLogin.
    const bool signedIn = currentUser != nullptr;
    long t = 88;
    std::vector<std::shared_ptr<ActionItemData>> items;
    // Because the id must be above 0, a zero or missing viewer id never counts as the author.
    if (currentUserId > 0 && currentUserId == post.user_id_art) {
        t = post.privilege == 2 ? 92 : 91;
        items = {themeSecItem(post.privilege == 2 ? "所有人可见" : "仅自己可见", "setVidOraPermission"),
                 themeSecItem("删除", "deleteVidOra")};
    } else if (signedIn && (currentUser->user_privilege == 2 || currentUser->user_privilege == 3)) {
        t = currentUser->user_privilege == 2 ? 89 : 90;
        items = {themeSecItem("关注", "guanZhu"), themeSecItem("推荐该作品", "recommendArticle"),
                 themeSecItem("举报该作品", "reportArticle"), themeSecItem("举报该用户", "reportUser")};
    } else if (signedIn) {
        items = {themeSecItem("关注", "guanZhu"), themeSecItem("举报该作品", "reportArticle"),
                 themeSecItem("举报该用户", "reportUser")};
    } else {
        items = {themeSecItem("关注", "showLogin"), themeSecItem("举报该作品", "reportArticleDealOnLacol"),
                 themeSecItem("举报该用户", "showLogin")};
    }
    if (tag) *tag = t;
    return items;
}

void ZpThemeDetailSecVC::moreBtnAction(PicAndNumButton& sender) {
    if (!sender.vidOraAndShareData) return;
    // Kept for the menu functions that run later; reportUser, for example, reads selectedArticle.
    selectedArticle = sender.vidOraAndShareData;
    selectUserId = selectedArticle->user_id_art;
    long tag = 0;
    auto items = secMenuItemsFor(*selectedArticle, &tag);
    // The tag is set only when a sheet is actually shown.
    if (auto sheet = showActionSheet(items)) sheet->setTag(tag);
}

void ZpThemeDetailSecVC::reportUser() {
    auto post = selectedArticle;
    if (!post) return;
    auto weak = std::weak_ptr<ZpThemeDetailSecVC>(self());
    ZpApiUtil::reportUserOrArticleTask(
        post->user_id_art, 0,
        [weak](bool done) {
            // A true reply thanks the viewer, while a false reply or an error shows "举报失败".
            if (auto page = weak.lock()) page->showNotice(done ? "感谢您的帮助" : "举报失败");
        },
        [weak](const std::optional<base::Error>&) {
            if (auto page = weak.lock()) page->showNotice("举报失败");
        });
}

// ---- shares

ZpThemeDetailSecVC::SharePayload ZpThemeDetailSecVC::themeSharePayload() const {
    SharePayload p;
    // The string id is form-encoded into the query; a missing id leaves an empty value.
    p.link = ServiceAddress::rootAddress() + "/share/theme.html?theme_id=" + net::formEncode(huaTiData->strID.value_or(""));
    p.wechat = kShareText;
    p.timeline = kShareText;
    p.qzone = std::string("#你的照片会说话#") + posts::kWeiboAccount + " 分享了一张很赞的照片!";
    // Sina gets text only, so the link is appended to its text.
    p.sina = p.qzone + " " + p.link;
    p.picture = huaTiData->strImagePath.value_or("");
    return p;
}

ZpThemeDetailSecVC::SharePayload ZpThemeDetailSecVC::postSharePayload(const VidoraAndShareData& post) const {
    SharePayload p = themeSharePayload();
    p.link = posts::shareAddressOf(post.article_id);
    // The timeline text ends on a half-width "!" instead of the full-width one.
    const std::string fullWidth = "！";
    // "！" is 3 bytes in UTF-8, so the last 3 bytes of kShareText are dropped before the "!" is
    // added.
    p.timeline = std::string(kShareText).substr(0, std::string(kShareText).size() - fullWidth.size()) + "!";
    p.sina = p.qzone + " " + p.link;
    // Uses the first picture's path, or nothing when the post has no picture or the path is
    // missing.
    p.picture = !post.picList.empty() && post.picList.front() && post.picList.front()->path ? *post.picList.front()->path : "";
    return p;
}

void ZpThemeDetailSecVC::share(const SharePayload& payload) {
    auto sharing = ext::Sharing::shared();
    if (!sharing) return;
    ext::ShareSheetRequest request = kit::shareSheetRequest();
    // The sheet is presented before its data is filled; the links and texts are set right after.
    sharing->presentSnsController(view().get(), request);
    sharing->setFinishToast(true, ext::kShareToastCenter);
    auto& data = sharing->data();
    data.setUrl(ext::kShareWechatSession, payload.link);
    data.setText(ext::kShareWechatSession, payload.wechat);
    data.setUrl(ext::kShareWechatTimeline, payload.link);
    data.setText(ext::kShareWechatTimeline, payload.timeline);
    data.setUrl(ext::kShareQzone, payload.link);
    data.setText(ext::kShareQzone, payload.qzone);
    data.setText(ext::kShareSina, payload.sina);
    // With no picture path nothing is fetched, and the share goes out without an image.
    if (payload.picture.empty()) return;
    std::weak_ptr<ext::Sharing> weakSharing = sharing;
    // The picture arrives later. It is set on all four platforms only if the sharing component
    // still exists and the image decoded.
    net::fetchDecodedPicture(net::HttpClient::shared(), payload.picture, [weakSharing](const gfx::Image& picture) {
        auto component = weakSharing.lock();
        if (!component || picture.isNull()) return;
        for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone, ext::kShareSina}) {
            component->data().setImage(platform, picture);
        }
    });
}

// Shares the topic itself, with its link to the topic page.
void ZpThemeDetailSecVC::shareThemeEvent() { share(themeSharePayload()); }

void ZpThemeDetailSecVC::shareBtnAction(PicAndNumButton& sender) {
    // A button with no post shares nothing.
    if (sender.vidOraAndShareData) share(postSharePayload(*sender.vidOraAndShareData));
}
