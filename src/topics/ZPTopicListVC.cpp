/*
 * Shows the topic list as a table of ZPTopicListCell rows under a banner carousel, with pull-down
 * refresh and auto-loading pages at the bottom. pullDown asks for the first page and the banners,
 * and footerLoad asks for the next page. Both list requests carry paging_ tickets, so a reply to
 * an outdated request is dropped, and the accepted replies fill dataArray_, which the table
 * methods read by row. Taps on rows, join buttons, vote marks and banners, as well as ids left in
 * user defaults, all go through performSegueWithIdentifier to prepareForSegue, which hands the
 * chosen topic or id to the next screen. Failures end both refresh controls and show a short text
 * notice.
 */
#include "topics/ZPTopicListVC.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "kit/CycleScrollView.h"
#include "kit/Helper.h"
#include "model/DataTransform.h"
#include "model/LegacyRecords.h"
#include "model/ServiceAddress.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/WebImage.h"
#include "service/JsonTransform.h"
#include "service/ZGBAPIHelper.h"
#include "topics/ZPTopicDetailVC.h"
#include "topics/ZPTopicListCell.h"

namespace {

// Sends the parameters as one string: for example {{"page", 0}} becomes an object whose only key
// "value" holds the text that jSOnStringUTF8 makes of that object.
nlohmann::json topicListValue(const nlohmann::json& object) { return {{"value", jSOnStringUTF8(object)}}; }

// Keeps the non-null rows of reply.response->result. A missing envelope or result gives an empty
// vector, which looks the same as an empty list, so pullDown and footerLoad test
// reply.response->result themselves before calling this.
std::vector<std::shared_ptr<Result>> topicListRows(const LegacyReply& reply) {
    const auto& envelope = reply.response;
    std::vector<std::shared_ptr<Result>> rows;
    if (envelope && envelope->result) {
        for (const auto& row : *envelope->result) {
            if (row) rows.push_back(row);
        }
    }
    return rows;
}

}  // namespace

ZPTopicListVC::ZPTopicListVC() = default;
ZPTopicListVC::~ZPTopicListVC() = default;

// The controller must already be owned by a shared_ptr; otherwise shared_from_this throws
// std::bad_weak_ptr.
std::shared_ptr<ZPTopicListVC> ZPTopicListVC::self() { return std::static_pointer_cast<ZPTopicListVC>(shared_from_this()); }

double ZPTopicListVC::rowHeightForWidth(double width) {
    const double w = width - 16;
    // Must match ZPTopicListCell::layoutSubviews. For example, width 336 gives w = 320 and a
    // height of 124.2 + 101.3 + 71 ≈ 296.6.
    return w * 33 / 85 + (w - 16) / 3 + 24 + 28 + 19;
}

std::vector<std::shared_ptr<Result>> ZPTopicListVC::repeatedBanners(const std::vector<std::shared_ptr<Result>>& banners,
                                                                    bool* onlyOne) {
    // One banner becomes three copies, and two become A, B, A, B, with onlyOne set true in both
    // cases. Zero, three or more banners come back as given, with onlyOne false. onlyOne may be
    // null.
    if (onlyOne) *onlyOne = false;
    if (banners.size() == 1) {
        if (onlyOne) *onlyOne = true;
        return {banners[0], banners[0], banners[0]};
    }
    if (banners.size() == 2) {
        if (onlyOne) *onlyOne = true;
        return {banners[0], banners[1], banners[0], banners[1]};
    }
    return banners;
}

std::optional<int64_t> ZPTopicListVC::topicIdOf(const std::optional<nlohmann::json>& value) {
    // Accepts a JSON integer, a float with no fraction (12.0 → 12, 12.5 → none), or a string that
    // is only an optionally minus-signed decimal number ("42" → 42, while "42a", " 42" and "" →
    // none). Anything else, or no value, gives none.
    if (!value) return std::nullopt;
    if (value->is_number_integer()) return value->get<int64_t>();
    if (value->is_number_float()) {
        const double d = value->get<double>();
        if (d != static_cast<double>(static_cast<int64_t>(d))) return std::nullopt;
        return static_cast<int64_t>(d);
    }
    if (!value->is_string()) return std::nullopt;
    const auto& text = value->get_ref<const std::string&>();
    int64_t id = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || text.empty() || end != text.data() + text.size()) return std::nullopt;
    return id;
}

// ---- lifecycle

void ZPTopicListVC::viewDidLoad() {
    setTitle("话题");
    view()->setBackgroundColor(gfx::Color::fromRGB255(240, 240, 240));
    tableView_ = std::make_shared<ui::TableView>(view()->bounds());
    // The controller is its own data source and delegate; self() needs shared ownership, so
    // viewDidLoad must run only after the controller sits in a shared_ptr.
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->registerClass<ZPTopicListCell>(ZPTopicListCell::kReuseIdentifier);
    tableView_->setBackgroundColor(gfx::Color::fromRGB255(240, 240, 240));
    view()->addSubview(tableView_);

    header_ = std::make_shared<ui::RefreshHeader>(base::weakly(self(), [](ZPTopicListVC& vc) { vc.pullDown(); }));
    header_->setTitle("下拉刷新", ui::RefreshState::Idle);
    header_->setTitle("释放刷新", ui::RefreshState::Pulling);
    header_->setTitle("加载中", ui::RefreshState::Refreshing);
    header_->lastUpdatedTimeLabel()->setHidden(true);
    header_->stateLabel()->setFont(gfx::Font::system(14));
    ui::setRefreshHeader(*tableView_, header_);
    footer_ = std::make_shared<ui::RefreshAutoFooter>(base::weakly(self(), [](ZPTopicListVC& vc) { vc.footerLoad(); }));
    footer_->setTitle("", ui::RefreshState::Idle);
    footer_->setRefreshingTitleHidden(true);
    ui::setRefreshFooter(*tableView_, footer_);
    // Puts the header into its refreshing state, whose action here is pullDown, so the first page
    // and the banners are requested when the view loads.
    header_->beginRefreshing();

    const double w = view()->bounds().width();
    // Height is w × 311 / 800, for example 124.4 for a width of 320. bannersReplied sizes the
    // carousel and each banner image to this frame.
    myListHeaderView_ = std::make_shared<ui::View>(gfx::Rect(0, 0, w, w * 311 / 800));
    tableView_->setTableHeaderView(myListHeaderView_);
}

void ZPTopicListVC::viewDidLayoutSubviews() {
    // tableView_ is null until viewDidLoad has run. After that, each layout pass keeps the table
    // the size of the view, which heightForRowAtIndexPath relies on.
    if (tableView_) tableView_->setFrame(view()->bounds());
}

void ZPTopicListVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    Helper::setUserDefaultValue(false, "backFromCamera");
}

void ZPTopicListVC::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    auto& defaults = base::UserDefaults::standard();
    // A pushed value counts only as a non-empty string. It is removed after one look, whether or
    // not it held an id, so it can open at most one screen.
    if (auto pushed = defaults.objectForKey("topic_push_value"); pushed && pushed->is_string() && !pushed->get<std::string>().empty()) {
        // Only a topic id opens anything.
        if (auto id = topicIdOf(pushed)) performSegueWithIdentifier("segueToTopicDetailFromBanner", *id);
        defaults.removeObjectForKey("topic_push_value");
        defaults.synchronize();
    }
    // Unlike topic_push_value, a valid tip_join_mark stays in defaults here; prepareForSegue reads
    // the id back from it and removes it there.
    if (auto mark = defaults.objectForKey("tip_join_mark")) {
        if (topicIdOf(mark)) {
            performSegueWithIdentifier("segueToTopicDetail", std::string("fromTip"));
        } else {
            // Only a topic id opens anything; anything else goes.
            defaults.removeObjectForKey("tip_join_mark");
            defaults.synchronize();
        }
    }
}

void ZPTopicListVC::prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) {
    // Senders: an IndexPath for row taps, join buttons and the vote mark; the string "fromTip";
    // and an int64_t topic id for banners and pushes.
    auto destination = segue.destinationViewController();
    if (!destination) return;
    destination->setHidesBottomBarWhenPushed(true);
    const std::string& id = segue.identifier();
    auto detail = std::dynamic_pointer_cast<ZPTopicDetailVC>(destination);
    if (id == "segueToTopicDetail" && detail) {
        if (const auto* path = std::any_cast<ui::IndexPath>(&sender)) {
            // A row outside dataArray_ is ignored, and the detail screen then gets no topic.
            if (path->row >= 0 && static_cast<size_t>(path->row) < dataArray_.size()) {
                detail->setMainThem(dataArray_[static_cast<size_t>(path->row)]);
            }
        } else if (const auto* text = std::any_cast<std::string>(&sender); text && *text == "fromTip") {
            auto& defaults = base::UserDefaults::standard();
            const auto id = topicIdOf(defaults.objectForKey("tip_join_mark"));
            defaults.removeObjectForKey("tip_join_mark");
            defaults.synchronize();
            // A value that topicIdOf rejects by this time becomes theme id 0.
            detail->setThemeID(id.value_or(0));
            detail->isJoinFromTip = true;
        }
    } else if (id == "segueToTopicDetailFromBanner" && detail) {
        int64_t topic = 0;
        // setThemeID is called only when ui::anyValue reports that it filled topic from sender.
        if (ui::anyValue(sender, topic)) detail->setThemeID(topic);
    } else if (id == "topicVoteSegue") {
        if (const auto* path = std::any_cast<ui::IndexPath>(&sender)) {
            if (path->row >= 0 && static_cast<size_t>(path->row) < dataArray_.size()) {
                const auto& topic = *dataArray_[static_cast<size_t>(path->row)];
                // The vote screen is configured by key, so its type is not needed; xx_id is passed
                // as themeID.
                ui::setValueForKey(destination.get(), "theme_feature_img", std::any{topic.image.stringValue()});
                ui::setValueForKey(destination.get(), "themeID", std::any{topic.xx_id.integerValue()});
                ui::setValueForKey(destination.get(), "theme_title", std::any{topic.title.stringValue()});
            }
        }
    }
}

// ---- loading

void ZPTopicListVC::pullDown() {
    if (auto tabs = tabBarController()) tabs->performAction("removeRedDot");
    // The ticket from refresh() is what each reply is checked against, so a reply to an older
    // pull-down is dropped.
    const auto ticket = paging_.refresh();
    ZGBAPIHelper::callAPINamedWithHttpMethod(
        "list_singlepic2_theme", "GET", topicListValue({{"page", 0}}), DataTransform::Mapping::VerifedToMapping,
        base::weakly(self(), [ticket](ZPTopicListVC& vc, const LegacyReply& reply) {
            // A later pull-down is on its way: its reply fills the list.
            if (!vc.paging_.isCurrent(ticket)) return;
            // Topics that are not a list: the topics shown stay, and the page after them.
            if (!reply.response || !reply.response->result) {
                vc.paging_.failed(ticket);
                vc.requestFailed();
                return;
            }
            auto rows = topicListRows(reply);
            vc.paging_.arrived(ticket, rows.size());
            // The new first page replaces dataArray_ wholesale, and pages added by footer loads go
            // with it. When any footer load ran since the last successful refresh, the table is
            // reloaded once while dataArray_ is empty.
            vc.dataArray_.clear();
            if (vc.stateOfRefresh > 0) vc.tableView_->reloadData();
            vc.dataArray_ = std::move(rows);
            auto& defaults = base::UserDefaults::standard();
            // The largest xx_id of this page is written only when it exceeds the stored one: with
            // ids 5, 9 and 7 and 8 stored, 9 is written.
            const int64_t stored = defaults.integerForKey("record_max_topicid");
            int32_t largest = 0;
            for (const auto& row : vc.dataArray_) largest = std::max(largest, static_cast<int32_t>(row->xx_id.integerValue()));
            if (largest > stored) {
                defaults.setInteger("record_max_topicid", largest);
                defaults.synchronize();
            }
            vc.header_->endRefreshing();
            vc.tableView_->reloadData();
            // Reset only on success; a failed refresh keeps the footer-load count.
            vc.stateOfRefresh = 0;
        }),
        base::weakly(self(), [ticket](ZPTopicListVC& vc, bool, const base::Error&) {
            // requestFailed runs only when paging_.failed accepts the ticket.
            if (vc.paging_.failed(ticket)) vc.requestFailed();
        }));
    // Banners are requested alongside the list, with no ticket, so each banner reply rebuilds the
    // carousel in the order the replies arrive.
    ZGBAPIHelper::callAPINamedWithHttpMethod(
        "list_singlepic2_theme_banner", "GET", nlohmann::json::object(), DataTransform::Mapping::VerifedToMapping,
        base::weakly(self(), [](ZPTopicListVC& vc, const LegacyReply& reply) { vc.bannersReplied(reply); }),
        base::weakly(self(), [](ZPTopicListVC& vc, bool, const base::Error&) { vc.requestFailed(); }));
}

void ZPTopicListVC::footerLoad() {
    const auto ticket = paging_.nextPage(header_.get());
    if (!ticket) {
        // The first page or a page is on its way: this load would ask a page already asked.
        footer_->endRefreshing();
        return;
    }
    // Counted before the request is sent; the next successful pullDown reply reads this count and
    // resets it.
    stateOfRefresh += 1;
    // The footer never asks for page 0 (before any page came in it asks for −1).
    const int64_t page = ticket->page == 0 ? -1 : ticket->page;
    ZGBAPIHelper::callAPINamedWithHttpMethod(
        "list_singlepic2_theme", "GET", topicListValue({{"page", page}}), DataTransform::Mapping::VerifedToMapping,
        base::weakly(self(), [ticket = *ticket](ZPTopicListVC& vc, const LegacyReply& reply) {
            // A page whose topics are not a list failed: the same page is asked again.
            if (!reply.response || !reply.response->result) {
                // When paging_ does not accept the failure, only the footer's spinner stops, and
                // no notice is shown.
                if (vc.paging_.failed(ticket)) {
                    vc.requestFailed();
                } else {
                    vc.footer_->endRefreshing();
                }
                return;
            }
            auto rows = topicListRows(reply);
            // The spinner stops before the ticket check, so an outdated page still ends it.
            vc.footer_->endRefreshing();
            // A page of the list before the last pull-down is not the new list's.
            if (!vc.paging_.arrived(ticket, rows.size())) return;
            // An empty page is the end for now: the next load asks the same page again.
            vc.dataArray_.insert(vc.dataArray_.end(), rows.begin(), rows.end());
            vc.tableView_->reloadData();
        }),
        base::weakly(self(), [ticket = *ticket](ZPTopicListVC& vc, bool, const base::Error&) {
            if (vc.paging_.failed(ticket)) {
                vc.requestFailed();
            } else {
                vc.footer_->endRefreshing();
            }
        }));
}

void ZPTopicListVC::bannersReplied(const LegacyReply& reply) {
    bannerArr_ = topicListRows(reply);
    // An empty or missing list returns here, leaving any earlier carousel on screen.
    if (bannerArr_.empty()) return;
    bool onlyOne = false;
    bannerArr_ = repeatedBanners(bannerArr_, &onlyOne);
    const gfx::Rect frame = myListHeaderView_->frame();
    // The image views live in a shared vector captured by the fetch closure, so they outlive this
    // call; their count equals both titles.size() and bannerArr_.size().
    auto views = std::make_shared<std::vector<std::shared_ptr<ui::View>>>();
    std::vector<std::string> titles;
    const std::string base = ServiceAddress::baseAddress();
    for (const auto& banner : bannerArr_) {
        auto image = std::make_shared<ui::ImageView>(frame);
        image->setUserInteractionEnabled(true);
        image->setContentMode(ui::ContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
        ui::setImageWithURL(*image, base + banner->banner_path.stringValue(), gfx::Image::named("grey_placeholder_W.png"), {},
                            {}, ui::WebImageTransition::None);
        views->push_back(image);
        titles.push_back(banner->title.stringValue());
    }
    // A new reply replaces the carousel rather than stacking another one over it.
    if (myBannerScorll_) myBannerScorll_->removeFromSuperview();
    myBannerScorll_ = std::make_shared<CycleScrollView>(frame, 3.0, titles, onlyOne);
    myBannerScorll_->setFetchContentViewAtIndex([views](int64_t index) -> std::shared_ptr<ui::View> {
        if (index < 0 || static_cast<size_t>(index) >= views->size()) return nullptr;
        return (*views)[static_cast<size_t>(index)];
    });
    const auto count = static_cast<int64_t>(titles.size());
    myBannerScorll_->setTotalPagesCount([count] { return count; });
    // The tap closure holds the controller weakly and reads bannerArr_ at tap time, so indices
    // refer to the repeated list: with two banners, tap index 2 opens the first banner's theme_id.
    std::weak_ptr<ZPTopicListVC> weak = self();
    myBannerScorll_->setTapActionBlock([weak](int64_t index) {
        auto vc = weak.lock();
        if (!vc || index < 0 || static_cast<size_t>(index) >= vc->bannerArr_.size()) return;
        vc->performSegueWithIdentifier("segueToTopicDetailFromBanner", vc->bannerArr_[static_cast<size_t>(index)]->theme_id.integerValue());
    });
    if (myBannerScorll_->myBannerTitleLab()) myBannerScorll_->myBannerTitleLab()->setHidden(true);
    if (myBannerScorll_->myShadowView()) myBannerScorll_->myShadowView()->setHidden(true);
    myListHeaderView_->addSubview(myBannerScorll_);
}

void ZPTopicListVC::requestFailed() {
    // Ends both refresh controls, whichever request failed, then reloads so the table matches
    // dataArray_.
    header_->endRefreshing();
    footer_->endRefreshing();
    tableView_->reloadData();
    showFailure();
}

void ZPTopicListVC::showFailure() {
    // A notice still on screen is hidden without animation before the new one is added, so
    // successive failures don't stack notices.
    if (localHud_) localHud_->hide(false);
    localHud_ = std::make_shared<ui::ProgressHUD>(view()->bounds());
    localHud_->setRemoveFromSuperViewOnHide(true);
    view()->addSubview(localHud_);
    localHud_->setMode(ui::ProgressHUDMode::Text);
    localHud_->setLabelText("网络访问失败");
    localHud_->show(false);
    // Shows at once, then hides with animation after a 1.2 delay and removes itself from the view.
    localHud_->hide(true, 1.2);
}

void ZPTopicListVC::clickRefresh(ui::Control&) {
    // Only logs when a refresh is already running; otherwise it does nothing.
    if (header_->isRefreshing() || footer_->isRefreshing()) {
        base::Log::line("ZPTopicListVC: refreshing already");
    }
}

void ZPTopicListVC::joinTopicTouched(ui::Control& sender) {
    // The tag is the row set in cellForRowAtIndexPath, so the segue gets the same IndexPath a tap
    // on the row would give.
    performSegueWithIdentifier("segueToTopicDetail", ui::IndexPath::forRow(sender.tag(), 0));
}

// ---- table

long ZPTopicListVC::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(dataArray_.size()); }

double ZPTopicListVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // Every row has the same height, taken from the view's width, which equals the table's width
    // because viewDidLayoutSubviews sizes the table to the view.
    return rowHeightForWidth(view()->bounds().width());
}

std::shared_ptr<ui::TableViewCell> ZPTopicListVC::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(ZPTopicListCell::kReuseIdentifier, indexPath);
    auto topic = std::dynamic_pointer_cast<ZPTopicListCell>(cell);
    // A cell of another type, or a row past the end of dataArray_, comes back unconfigured.
    if (!topic || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArray_.size()) return cell;
    topic->cellConfigurationWithResult(*dataArray_[static_cast<size_t>(indexPath.row)]);
    topic->changeTags(indexPath.row);
    std::weak_ptr<ZPTopicListVC> weak = self();
    // Targets are cleared before adding, so a reused cell fires one action per tap rather than one
    // for each past configuration.
    topic->joinTopicBtn->removeAllTargets();
    topic->joinTopicBtn->setTag(indexPath.row);
    topic->joinTopicBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& c) {
        if (auto vc = weak.lock()) vc->joinTopicTouched(c);
    }, "joinTopicTouched:");
    topic->voteButtonState->removeAllTargets();
    // The vote mark's tag was set by changeTags, so its tap gives topicVoteSegue its row.
    topic->voteButtonState->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control& c) {
        if (auto vc = weak.lock()) vc->performSegueWithIdentifier("topicVoteSegue", ui::IndexPath::forRow(c.tag(), 0));
    }, "topicVoteSegue");
    return cell;
}

void ZPTopicListVC::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // prepareForSegue picks the topic from dataArray_ by this row.
    performSegueWithIdentifier("segueToTopicDetail", indexPath);
}
