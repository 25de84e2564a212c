/*
 * Runs the message centre list. viewDidLoad wires the pull-down header, the pull-up footer, the
 * new-fans banner and three notification observers, and viewWillAppear starts the first refresh.
 * getListFromNet fetches pages keyed by the last notice's message id, and paging_ hands out
 * tickets so that a reply superseded by a newer pull-down is dropped. Each row fill starts an
 * asynchronous emoji parse of the notice text, cached in parsed_ by message id and content, and
 * textArrived reloads the visible row once the text is ready. Taps open the post detail, the
 * author's centre, or the fans list (the login screen when signed out).
 */
#include "usercenter/screens/MessageListVC.h"

#include <algorithm>

#include "kit/ColorHex.h"
#include "kit/Helper.h"
#include "kit/TimedTextHUD.h"
#include "kit/UITapGestureRecognizerForUser.h"
#include "kit/Utility.h"
#include "model/AppState.h"
#include "model/PersonMessageCountData.h"
#include "model/ServiceAddress.h"
#include "model/ZpUser.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Weak.h"
#include "platform/ext/EmojiKeyboard.h"
#include "platform/ext/EmojiTable.h"
#include "platform/ext/EmojiText.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebImage.h"
#include "service/ZpApiUtil.h"
#include "usercenter/screens/MessageListCell.h"

namespace {

constexpr double kMessageNotice = 1.5;
// Side of the square empty-state picture, which is centred in the table's frame when no one is
// signed in.
constexpr double kMessageEmptySide = 250;
constexpr const char* kMessageEmptyPicture = "BGpersonCenter.png";

// Signed in means there is a current user whose user_id is non-zero. A user object with id 0
// counts as signed out.
bool messageSignedIn() {
    auto user = ZpUser::currentZpUser();
    return user && user->user_id != 0;
}

// Only http and https addresses go to the web image loader. A missing, empty or other-scheme path
// leaves the placeholder or the cleared image in place.
bool loadableAddress(const std::optional<std::string>& address) {
    return address && (address->rfind("http://", 0) == 0 || address->rfind("https://", 0) == 0);
}

}  // namespace

MessageListVC::MessageListVC() { setTitle("消息"); }

MessageListVC::~MessageListVC() = default;

// Every weak callback below starts here, so the controller must already be owned by a shared_ptr
// when viewDidLoad runs.
std::shared_ptr<MessageListVC> MessageListVC::self() { return std::static_pointer_cast<MessageListVC>(shared_from_this()); }

bool MessageListVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key != "user_id") return false;
    // Only the user_id key is taken, and any other key returns false. For user_id, the result is
    // anyValue's report of whether the value could be read.
    return ui::anyValue(value, user_id);
}

void MessageListVC::viewDidLoad() {
    setTitle("消息");
    auto titleLabel = Utility::getNavigationItemTitleView();
    titleLabel->setText("消息");
    navigationItem().setTitleView(titleLabel);
    if (auto nav = navigationController()) {
        nav->navigationBar()->setTranslucent(false);
        nav->interactivePopGestureRecognizer()->setEnabled(true);
        // The delegate is held weakly. gestureRecognizerShouldBegin lets the swipe-back start only
        // when there is a screen under this one.
        nav->interactivePopGestureRecognizer()->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self()));
    }
    // Starts from an empty list and the newest page, with the cursor at 0.
    messageArr.clear();
    message_id = 0;

    auto table = tableView();
    table->registerClass<MessageListCell>(MessageListCell::kIdentifier);
    table->setBackgroundColor(colorWithHex(0xEFEFF4));
    // The refresh controls call back through a weak reference, so a control that outlives the
    // screen does nothing.
    header_ = std::make_shared<ui::RefreshHeader>(base::weakly(self(), [](MessageListVC& vc) { vc.refreshPullDown(); }));
    header_->setTitle("", ui::RefreshState::Idle);
    header_->stateLabel()->setHidden(true);
    header_->lastUpdatedTimeLabel()->setHidden(true);
    ui::setRefreshHeader(*table, header_);
    footer_ = std::make_shared<ui::RefreshBackFooter>(base::weakly(self(), [](MessageListVC& vc) { vc.refreshPullUp(); }));
    footer_->setTitle("加载更多数据...", ui::RefreshState::Idle);
    ui::setRefreshFooter(*table, footer_);
    // isFirst makes the first viewWillAppear start a refresh. bRefresh asks for one on a later
    // appearance.
    isFirst = true;
    bRefresh = false;

    // The new fans entry: a caption, the count badge and an arrow-free row look.
    const double width = view()->bounds().width();
    bannerHeaderView = std::make_shared<ui::View>(gfx::Rect(0, 0, width, kHeaderHeight));
    bannerHeaderView->setBackgroundColor(gfx::Color::white());
    bannerHeaderView->setUserInteractionEnabled(true);
    auto caption = std::make_shared<ui::Label>(gfx::Rect(15, 0, 160, kHeaderHeight));
    caption->setFont(gfx::Font::system(15));
    caption->setTextColor(colorWithHex(0x3D3D3D));
    caption->setText("新的粉丝");
    bannerHeaderView->addSubview(caption);
    // The badge sits 20 pt from the banner's right edge. A corner radius of half its 22 pt height
    // turns it into a pill.
    fansCounts = std::make_shared<ui::Label>(gfx::Rect(width - 50, (kHeaderHeight - 22) / 2, 30, 22));
    fansCounts->setFont(gfx::Font::boldSystem(12));
    fansCounts->setTextColor(gfx::Color::white());
    fansCounts->setBackgroundColor(colorWithHex(0xF25A5A));
    fansCounts->setTextAlignment(gfx::TextAlignment::Center);
    fansCounts->setClipsToBounds(true);
    fansCounts->layer()->setCornerRadius(fansCounts->bounds().height() / 2);
    fansCounts->setHidden(true);
    bannerHeaderView->addSubview(fansCounts);
    auto line = std::make_shared<ui::View>(gfx::Rect(0, kHeaderHeight - 0.5, width, 0.5));
    line->setBackgroundColor(colorWithHex(0xDDDDDD));
    bannerHeaderView->addSubview(line);
    // Tapping anywhere on the banner opens the fans list, or the login screen when signed out.
    bannerHeaderView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        [weak = std::weak_ptr<MessageListVC>(self())](ui::GestureRecognizer&) {
            if (auto vc = weak.lock()) vc->showFansList();
        }));
    table->setTableHeaderView(bannerHeaderView);
    auto footerView = std::make_shared<ui::View>();
    footerView->setBackgroundColor(gfx::Color::clear());
    table->setTableFooterView(footerView);

    auto& center = base::NotificationCenter::defaultCenter();
    auto weak = std::weak_ptr<MessageListVC>(self());
    // Each observer reaches the screen through a weak pointer, and its token is kept in
    // observers_. A notification that arrives after the screen is gone does nothing.
    observers_.push_back(center.addObserver("cartoonListRefresh", [weak](const base::Notification&) {
        if (auto vc = weak.lock()) vc->clickRefresh();
    }));
    observers_.push_back(center.addObserver("personCenterNotification", [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->receiveMessage(n);
    }));
    observers_.push_back(center.addObserver("NOTICE_REPORT_ARTICLE_USER_REFRESH", [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->refreshVC(n);
    }));
    // The empty-state picture is a table subview whose frame numberOfRowsInSection sets. It starts
    // hidden.
    imgBackgroud = std::make_shared<ui::ImageView>(gfx::Image::named(kMessageEmptyPicture));
    imgBackgroud->setHidden(true);
    table->addSubview(imgBackgroud);
}

void MessageListVC::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    auto& state = AppState::shared();
    if (state.bIsPushNotification) state.bIsPushNotification = false;
    // The first appearance always refreshes. Later appearances refresh only after refreshVC has
    // set bRefresh, which is cleared before the refresh starts.
    if (isFirst) {
        header_->beginRefreshing();
        isFirst = false;
    } else if (bRefresh) {
        bRefresh = false;
        header_->beginRefreshing();
    }
    // The badge is shown whenever someone is signed in. redMindCounts later sets its text, or
    // hides it for a zero count.
    fansCounts->setHidden(!messageSignedIn());
}

bool MessageListVC::gestureRecognizerShouldBegin(ui::GestureRecognizer&) {
    auto nav = navigationController();
    return nav && nav->viewControllers().size() > 1;
}

// ---- loading

void MessageListVC::stopRefreshControl(const ui::ListPaging::Ticket& ticket) {
    // Refresh tickets come from the header and page tickets from the footer, so the control
    // matching the ticket is the one that stops.
    if (ticket.refresh) {
        header_->endRefreshing();
    } else {
        footer_->endRefreshing();
    }
}

void MessageListVC::showNotice(const std::string& text) { TimedTextHUD::show(view().get(), text, kMessageNotice); }

void MessageListVC::getListFromNet(int64_t messageId, const ui::ListPaging::Ticket& ticket) {
    // When signed out, the ticket is returned as failed so that paging_ is free for the next
    // request, and the spinning control stops.
    if (!messageSignedIn()) {
        paging_.failed(ticket);
        stopRefreshControl(ticket);
        showNotice("请先登录");
        return;
    }
    ZpApiUtil::getMessageListTask(
        messageId,
        base::weakly(self(),
                     [ticket](MessageListVC& vc, std::vector<std::shared_ptr<PersonMessageCountData>> page) {
                         // The control stops before the ticket check, so even a superseded reply
                         // ends its spinner.
                         vc.stopRefreshControl(ticket);
                         // A page asked before the latest pull-down belongs to the list it replaced.
                         if (!vc.paging_.arrived(ticket, page.size())) return;
                         // A refresh replaces the list and a later page appends to it. Null
                         // entries are skipped.
                         if (ticket.refresh) vc.messageArr.clear();
                         for (auto& notice : page) {
                             if (notice) vc.messageArr.push_back(notice);
                         }
                         // The cursor becomes the last notice's id. For example, a page ending
                         // with id 812 makes the next pull-up ask for the page after 812. An empty
                         // list resets the cursor to 0.
                         vc.message_id = vc.messageArr.empty() ? 0 : vc.messageArr.back()->message_id;
                         // An empty later page leaves the table alone. An empty refresh still
                         // reloads, so the old rows go away.
                         if (!vc.messageArr.empty() || ticket.refresh) vc.tableView()->reloadData();
                     }),
        base::weakly(self(), [ticket](MessageListVC& vc, const std::optional<base::Error>&) {
            vc.stopRefreshControl(ticket);
            // Only a failure of the current ticket shows the network notice. A superseded request
            // ends without one.
            if (!vc.paging_.failed(ticket)) return;
            vc.showNotice("哎呀糟糕，网络不通Kiru爬不过去鸟！");
        }));
}

void MessageListVC::refreshPullDown() {
    mPullType = 1;
    // Page 0 is asked under a fresh refresh ticket, which supersedes any page still on its way.
    // The new-fans count is asked at the same time.
    getListFromNet(0, paging_.refresh());
    redMindCounts();
}

void MessageListVC::refreshPullUp() {
    const auto ticket = paging_.nextPage(header_.get());
    if (!ticket) {
        // A page or a pull-down is on its way: this pull asks for nothing.
        footer_->endRefreshing();
        return;
    }
    mPullType = 2;
    // The footer's request continues after the last notice held.
    getListFromNet(message_id, *ticket);
}

void MessageListVC::redMindCounts() {
    // When signed out, the badge is hidden and no count is asked.
    if (!messageSignedIn()) {
        fansCounts->setHidden(true);
        return;
    }
    ZpApiUtil::getFansNewCountSuccess(base::weakly(self(),
                                                   [](MessageListVC& vc, int64_t count) {
                                                       // A non-zero count is shown as its decimal text, so
                                                       // 3 shows "3", and zero hides the badge. A failure
                                                       // only logs and leaves the badge as it was.
                                                       if (count != 0) {
                                                           vc.fansCounts->setText(std::to_string(count));
                                                           vc.fansCounts->setHidden(false);
                                                       } else {
                                                           vc.fansCounts->setHidden(true);
                                                       }
                                                   }),
                                      [](const std::optional<base::Error>&) { base::Log::line("新的粉丝数目（红点）解析失败"); });
}

// Starting the header runs refreshPullDown through its callback, so the cartoonListRefresh
// notification reloads page 0.
void MessageListVC::clickRefresh() { header_->beginRefreshing(); }

void MessageListVC::receiveMessage(const base::Notification& notification) {
    const auto& info = notification.userInfo();
    base::Log::line("通知中心，登陆或者退出  = " + base::jsonExcerpt(info));
    // A logout is only a userInfo object whose LOGOUT_KEY entry equals the string LOGOUT_KEY. Any
    // other post of this notification shows the badge.
    if (info.is_object() && info.value("LOGOUT_KEY", nlohmann::json()) == "LOGOUT_KEY") {
        // A page still on its way belongs to the user who left.
        paging_.reset();
        messageArr.clear();
        fansCounts->setHidden(true);
        tableView()->reloadData();
    } else {
        fansCounts->setHidden(false);
    }
}

// The refresh waits for the next viewWillAppear instead of running now.
void MessageListVC::refreshVC(const base::Notification&) { bRefresh = true; }

// ---- the notice text

void MessageListVC::parseMessageContent(const std::string& text, std::function<void(std::string)> done) {
    // The codes lose their kind: the parser knows them as "[code]".
    std::string plain;
    for (const auto& segment : ext::segmentsFromCommentMarkup(text)) {
        // Kinds 1 and 2 are emoji codes. A text with one such segment between "hi " and "!"
        // becomes "hi [code]!".
        if (segment.kind == 1 || segment.kind == 2) {
            plain += "[" + segment.content + "]";
        } else {
            plain += segment.content;
        }
    }
    // The parser answers later. Each emoji item becomes its name in brackets and every other item
    // keeps its text, so done receives the joined string.
    ext::EmojiKeyboard::shared()->parseLater(std::move(plain), [done = std::move(done)](const std::vector<ext::EmojiItem>& items) {
        std::string joined;
        for (const auto& item : items) {
            if (item.isEmoji()) {
                joined += "[" + item.emoji->name + "]";
            } else {
                joined += item.text;
            }
        }
        done(std::move(joined));
    });
}

std::string MessageListVC::displayTextFor(const PersonMessageCountData& notice) const {
    // Types 3 and 7 have fixed texts and never go to the parser.
    if (notice.type == 3) return "赞了您的作品";
    if (notice.type == 7) return "推荐了您的作品";
    auto it = parsed_.find(notice.message_id);
    // The cached text counts only if it was parsed from the notice's current content and has
    // already arrived. Otherwise the row shows an empty text until textArrived reloads it.
    if (it != parsed_.end() && it->second.content == notice.content.value_or("") && it->second.text) return *it->second.text;
    return "";
}

void MessageListVC::textArrived(int64_t messageId, const std::string& content, std::string text) {
    auto it = parsed_.find(messageId);
    // A reply for an entry that is gone, or that was since asked again with different content, is
    // dropped. This keeps an older parse from overwriting a newer one.
    if (it == parsed_.end() || it->second.content != content) return;
    it->second.text = std::move(text);
    // Only the row that still shows this notice takes the text.
    for (size_t row = 0; row < messageArr.size(); ++row) {
        const auto& notice = messageArr[row];
        if (notice->message_id != messageId || notice->content.value_or("") != content) continue;
        const auto path = ui::IndexPath::forRow(static_cast<long>(row), 0);
        // Only rows that currently have a cell are reloaded. Rows off screen pick up the text
        // through displayTextFor when they are next filled.
        if (tableView()->cellForRowAtIndexPath(path)) tableView()->reloadRowsAtIndexPaths({path}, ui::TableViewRowAnimation::None);
    }
}

// ---- rows

long MessageListVC::numberOfRowsInSection(ui::TableView& tableView, long) {
    // When signed out, the list is emptied here and the count is 0. The empty-state picture is
    // centred in the table's frame, for example at x = 62.5 on a 375 pt wide table.
    if (!messageSignedIn()) {
        messageArr.clear();
        const auto frame = tableView.frame();
        imgBackgroud->setFrame({(frame.width() - kMessageEmptySide) / 2, (frame.height() - kMessageEmptySide) / 2,
                                kMessageEmptySide, kMessageEmptySide});
        imgBackgroud->setHidden(false);
        return 0;
    }
    // When signed in, the picture is hidden and given an empty frame.
    imgBackgroud->setHidden(true);
    imgBackgroud->setFrame({});
    return static_cast<long>(messageArr.size());
}

double MessageListVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return MessageListCell::kHeight; }

std::shared_ptr<ui::TableViewCell> MessageListVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                       const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<MessageListCell>(
        tableView.dequeueReusableCellWithIdentifier(MessageListCell::kIdentifier, indexPath));
    // A cell is made if none is dequeued. An index outside messageArr gets the cell back unfilled.
    if (!cell) cell = std::make_shared<MessageListCell>();
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= messageArr.size()) return cell;
    const auto& notice = *messageArr[static_cast<size_t>(indexPath.row)];

    // The default avatar goes in first, so a reused row never shows the previous user's picture
    // while the new one loads or when the path can't be loaded.
    cell->personImageView->setImage(gfx::Image::named("person_avatar_default"));
    if (loadableAddress(notice.avatar_path)) ui::setImageWithURL(*cell->personImageView, *notice.avatar_path);
    // A fresh recogniser on every fill: a reused row acts on the user it shows now.
    for (const auto& old : cell->personImageView->gestureRecognizers()) cell->personImageView->removeGestureRecognizer(old.get());
    auto tap = std::make_shared<UITapGestureRecognizerForUser>([weak = std::weak_ptr<MessageListVC>(self())](ui::GestureRecognizer& r) {
        if (auto vc = weak.lock()) vc->showUserCenter(static_cast<UITapGestureRecognizerForUser&>(r));
    });
    // The recogniser carries the notice's user id, which showUserCenter reads.
    tap->user_id = notice.user_id;
    cell->personImageView->addGestureRecognizer(tap);

    cell->personName->setText(notice.nickname.value_or(""));
    // Genders 1 and 2 pick their own icons, and any other value gets the third icon.
    const char* sex = notice.author_gender == 1 ? "sex_male" : notice.author_gender == 2 ? "sex_female" : "sex_shemale";
    cell->sexImageView->setImage(gfx::Image::named(sex));

    // The parse starts only when there is no entry for this message id or its content has changed.
    // The entry is stored first with no text, so repeated fills while the parser works don't start
    // the parse again.
    if (notice.type != 3 && notice.type != 7) {
        const std::string content = notice.content.value_or("");
        auto it = parsed_.find(notice.message_id);
        if (it == parsed_.end() || it->second.content != content) {
            parsed_[notice.message_id] = ParsedText{content, std::nullopt};
            parseMessageContent(content, base::weakly(self(), [id = notice.message_id, content](MessageListVC& vc, std::string text) {
                                    vc.textArrived(id, content, std::move(text));
                                }));
        }
    }
    cell->messageType->setText(displayTextFor(notice));
    cell->datetime->setText(Helper::handleTime(notice.datetime.value_or("")));

    // A thumbnail path equal to the service's base address means the image is built from
    // data_content. Otherwise the old image is cleared and a loadable path is fetched.
    if (notice.path_t && *notice.path_t == ServiceAddress::baseAddress()) {
        cell->vidoraImageView->setImage(Utility::getImageFromString(notice.data_content.value_or("")));
    } else {
        cell->vidoraImageView->setImage({});
        if (loadableAddress(notice.path_t)) ui::setImageWithURL(*cell->vidoraImageView, *notice.path_t);
    }
    return cell;
}

void MessageListVC::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= messageArr.size()) return;
    // The detail screen receives the post id through key-value coding under iArticle_id. Nothing
    // is pushed if the registry can't make the screen or there is no navigation controller.
    const int64_t articleId = messageArr[static_cast<size_t>(indexPath.row)]->article_id;
    // The post detail belongs to the posts area, which registers it in the main storyboard.
    auto detail = ui::ScreenRegistry::shared().make(kStoryboard, "VidOraXiangQingViewController");
    auto nav = navigationController();
    if (!detail || !nav) return;
    ui::setValueForKey(detail.get(), "iArticle_id", articleId);
    detail->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(detail, true);
}

// ---- openings

void MessageListVC::showFansList() {
    auto nav = navigationController();
    if (!nav) return;
    auto& registry = ui::ScreenRegistry::shared();
    // When signed in, the fans screen is pushed after a messageCenterFans notification that asks
    // it to reload. When signed out, the login screen is pushed instead.
    if (messageSignedIn()) {
        auto fans = registry.make(kStoryboard, "fansChangeVC");
        if (!fans) return;
        fans->setHidesBottomBarWhenPushed(true);
        base::NotificationCenter::defaultCenter().post("messageCenterFans", this, {{"msgCenter", "needReload"}});
        nav->pushViewController(fans, true);
        return;
    }
    auto login = registry.lastTopLevelObject<ui::ViewController>("LoginNewVC");
    if (!login) return;
    login->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(login, true);
}

void MessageListVC::showUserCenter(UITapGestureRecognizerForUser& recognizer) {
    base::Log::linef("author id = %ld", static_cast<long>(recognizer.user_id));
    // Opens the centre of the user whose avatar was tapped, passing the recogniser's user_id under
    // the user_id key.
    auto centre = ui::ScreenRegistry::shared().make(kStoryboard, "otherUserCenterVC");
    auto nav = navigationController();
    if (!centre || !nav) return;
    ui::setValueForKey(centre.get(), "user_id", recognizer.user_id);
    centre->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(centre, true);
}
