/*
 * Runs the elite feed screen. It fetches featured posts page by page, and page 0 also brings
 * featured themes and comic groups. Negative-id marker entries are inserted into the post list
 * after fixed post counts. The shared feed base passes those markers to cardCell and newCardCell,
 * which turn them into theme or collection cells bound to the stored arrays by index. Before each
 * appearance it compares a stored version record with the current version. When the stored one is
 * at or below the cutoff, it writes the current version and signs the user out, so this happens
 * once. The first appearance starts a pull-down refresh.
 */
#include "home_earlier/second_generation/HomeEliteTableVC.h"

#include <climits>

#include <nlohmann/json.hpp>

#include "kit/AttachIdButton.h"
#include "kit/Helper.h"
#include "kit/ShowMaskRecord.h"
#include "model/AppState.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "posts/VidOraListCells.h"
#include "service/ZPPersonUtil.h"
#include "service/ZpApiForHomeUtil.h"

namespace {

// The last version whose users are signed out once after the upgrade.
constexpr int kEliteLastSignedOutVersion = 1691;

// Only the background differs from the settings a fresh FeedSettings carries; every other field
// keeps its default.
HomeVidOraFeedTableVC::FeedSettings eliteFeedSettings() {
    HomeVidOraFeedTableVC::FeedSettings settings;
    settings.background = gfx::Color(0.94f, 0.94f, 0.97f);
    return settings;
}

}  // namespace

HomeEliteTableVC::HomeEliteTableVC() : HomeVidOraFeedTableVC(eliteFeedSettings()) {}
HomeEliteTableVC::~HomeEliteTableVC() = default;

// Works only once the object is owned by a shared_ptr, because shared_from_this needs an existing
// owner, so it cannot be used from the constructor. The static cast holds because the object is a
// HomeEliteTableVC.
std::shared_ptr<HomeEliteTableVC> HomeEliteTableVC::eliteSelf() {
    return std::static_pointer_cast<HomeEliteTableVC>(shared_from_this());
}

void HomeEliteTableVC::viewDidLoad() {
    // The two card cell classes are registered under their reuse identifiers before the shared
    // feed setup runs, so the dequeues in processThemeCell and processCollectionCell can return
    // them.
    tableView()->registerClass<VidOraListThemeCell>(VidOraListThemeCell::kReuseIdentifier);
    tableView()->registerClass<VidOraListCollectionCell>(VidOraListCollectionCell::kReuseIdentifier);
    HomeVidOraFeedTableVC::viewDidLoad();
}

void HomeEliteTableVC::viewWillAppear(bool animated) {
    HomeVidOraFeedTableVC::viewWillAppear(animated);
    // The one-time sign-out check runs before each appearance, ahead of the refresh that
    // viewDidAppear may start.
    showMaskAfterDelay();
}

void HomeEliteTableVC::viewDidAppear(bool animated) {
    HomeVidOraFeedTableVC::viewDidAppear(animated);
    auto user = ZpUser::currentZpUser();
    // The signed-in id is read again on every appearance; 0 stands for nobody signed in.
    currentUserId = user ? user->user_id : 0;
    // firstFlag lets only the first appearance start a pull-down refresh.
    if (firstFlag) {
        header_->beginRefreshing();
        firstFlag = false;
    }
    respondToGlobal();
}

// ---- pages

void HomeEliteTableVC::getListVidOra(const PageRequest& request) {
    // Requests one page. The success reply hands over posts, themes and groups, each possibly
    // absent. The failure reply ends the page as failed only while acceptReply still takes this
    // request.
    ZpApiForHomeUtil::homeEliteGroupTask(
        request.page,
        base::weakly(eliteSelf(),
                     [request](HomeEliteTableVC& vc, std::optional<ZpApiForHomeUtil::VidOraList> posts,
                               std::optional<ZpApiForHomeUtil::Themes> themes, std::optional<ZpApiForHomeUtil::Groups> groups) {
                         vc.pageArrived(request, std::move(posts), std::move(themes), std::move(groups));
                     }),
        base::weakly(eliteSelf(), [request](HomeEliteTableVC& vc, const std::optional<base::Error>&) {
            if (vc.acceptReply(request)) vc.pageFailed(request);
        }));
}

void HomeEliteTableVC::pageArrived(const PageRequest& request, std::optional<std::vector<std::shared_ptr<VidOraArticleInfo>>> posts,
                                   std::optional<std::vector<std::shared_ptr<ThemeFeatureDataInfo>>> themes,
                                   std::optional<std::vector<std::shared_ptr<ZPCartoonGroup>>> groups) {
    base::Log::line("GroupTaskFinish");
    // A reply for a request that acceptReply no longer takes is dropped before any state changes.
    if (!acceptReply(request)) return;
    // Absent posts count as a failed page. An empty list instead goes on and ends the page with
    // any set to false.
    if (!posts) {
        pageFailed(request);
        return;
    }
    beginPage(request);
    // A refresh restarts the count, so card positions are measured from the first post of the new
    // list.
    if (request.refresh) vidOraCount = 0;
    // Themes and groups come only with page 0. A missing array becomes empty, which turns off the
    // matching cards for the pages that follow.
    if (request.page == 0) {
        arrayAllTheme = themes ? std::move(*themes) : std::vector<std::shared_ptr<ThemeFeatureDataInfo>>{};
        arrayAllCollection = groups ? std::move(*groups) : std::vector<std::shared_ptr<ZPCartoonGroup>>{};
    }
    bool any = false;
    for (auto& post : *posts) {
        // Null entries and entries that are not posts neither enter the list nor advance the count
        // that places the cards.
        if (!post || !post->isPost()) continue;
        any = true;
        arrayAllVidOra.push_back(std::move(post));
        ++vidOraCount;
        // Markers go right after the post that brings the count to a card position. For example,
        // the 24th post with at least one theme and five groups is followed by -1 and then -15.
        for (const int64_t id : cardMarkersAfter(vidOraCount, arrayAllTheme.size(), arrayAllCollection.size())) {
            auto marker = std::make_shared<VidOraArticleInfo>();
            marker->vidOra_id = id;
            arrayAllVidOra.push_back(std::move(marker));
        }
    }
    endPage(request, any);
}

// Theme markers -1 to -3 come at counts 3 or 24, 6 or 27, and 9 or 30, each only when at least
// that many themes exist. Group markers -11 to -15 come at counts 8, 12, 16, 20 and 24, each only
// when at least that many groups exist. Theme markers are pushed first.
std::vector<int64_t> HomeEliteTableVC::cardMarkersAfter(int64_t count, size_t themes, size_t groups) {
    std::vector<int64_t> markers;
    if ((count == 3 || count == 24) && themes >= 1) markers.push_back(-1);
    if ((count == 6 || count == 27) && themes >= 2) markers.push_back(-2);
    if ((count == 9 || count == 30) && themes >= 3) markers.push_back(-3);
    const struct {
        int64_t count;
        size_t groups;
        int64_t marker;
    } groupCards[] = {{8, 1, -11}, {12, 2, -12}, {16, 3, -13}, {20, 4, -14}, {24, 5, -15}};
    for (const auto& card : groupCards)
        if (count == card.count && groups >= card.groups) markers.push_back(card.marker);
    return markers;
}

// ---- cards

std::shared_ptr<ui::TableViewCell> HomeEliteTableVC::cardCell(ui::TableView& tableView, const VidOraArticleInfo& marker) {
    // Markers at or below -11 are groups and the rest are themes: -13 maps to collection index 2,
    // and -2 to theme index 1.
    if (marker.vidOra_id <= -11) return processCollectionCell(tableView, static_cast<long>(-marker.vidOra_id - 11));
    return processThemeCell(tableView, static_cast<long>(-marker.vidOra_id - 1));
}

std::shared_ptr<ui::TableViewCell> HomeEliteTableVC::newCardCell(const VidOraArticleInfo& marker) {
    if (marker.vidOra_id <= -11) return std::make_shared<VidOraListCollectionCell>();
    return std::make_shared<VidOraListThemeCell>();
}

std::shared_ptr<ui::TableViewCell> HomeEliteTableVC::processThemeCell(ui::TableView& tableView, long themeIndex) {
    auto cell = std::dynamic_pointer_cast<VidOraListThemeCell>(
        tableView.dequeueReusableCellWithIdentifier(VidOraListThemeCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<VidOraListThemeCell>();
    // An index past the current themes returns the reused cell unfilled rather than reading
    // outside the array.
    if (themeIndex < 0 || static_cast<size_t>(themeIndex) >= arrayAllTheme.size()) return cell;
    const auto& theme = *arrayAllTheme[static_cast<size_t>(themeIndex)];
    Helper::setSdWebImageWithCompletionAnimation(cell->themeTopThumb.get(), theme.thumb_top.value_or(""));
    cell->describeLabel->setFont(gfx::Font::system(15));
    cell->describeLabel->setText(theme.descriptionTheme.value_or(""));
    cell->themeJoinNumberLabel->setAttributedText(gfx::AttributedString("#" + theme.title.value_or("")));
    auto& join = *cell->themeJoinBtn;
    join.anyId = theme.theme_id;
    // The image reflects whether theme_act_type is nonzero. The button carries the theme id, not
    // the array index.
    join.setImage(gfx::Image::named(theme.theme_act_type != 0 ? "Topic-enter" : "normalTopic-enter"), ui::ControlStateNormal);
    // Clears handlers a reused cell got for an earlier row, so one tap runs one handler.
    join.removeAllTargets();
    // The handler holds the controller weakly, so a cell kept by the controller's table does not
    // keep the controller alive in turn.
    std::weak_ptr<HomeEliteTableVC> weak = eliteSelf();
    join.addTarget(
        ui::ControlEventTouchUpInside,
        [weak](ui::Control& sender) {
            if (auto vc = weak.lock()) vc->showThemeDetail(static_cast<AttachIdButton&>(sender));
        },
        "showThemeDetail:");
    return cell;
}

std::shared_ptr<ui::TableViewCell> HomeEliteTableVC::processCollectionCell(ui::TableView& tableView, long collectionIndex) {
    auto cell = std::dynamic_pointer_cast<VidOraListCollectionCell>(
        tableView.dequeueReusableCellWithIdentifier(VidOraListCollectionCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<VidOraListCollectionCell>();
    if (collectionIndex < 0 || static_cast<size_t>(collectionIndex) >= arrayAllCollection.size()) return cell;
    const auto& group = *arrayAllCollection[static_cast<size_t>(collectionIndex)];
    cell->collectionDescLabel->setText(group.description2.value_or(""));
    Helper::setSdWebImageWithCompletionAnimation(cell->collectionIconImage.get(), group.icon_image.value_or(""));
    auto& button = *cell->backgroundBtn;
    // Unlike the theme button, this one carries the array index, which showCollectionDetail checks
    // again at tap time.
    button.anyId = collectionIndex;
    button.removeAllTargets();
    std::weak_ptr<HomeEliteTableVC> weak = eliteSelf();
    button.addTarget(
        ui::ControlEventTouchUpInside,
        [weak](ui::Control& sender) {
            if (auto vc = weak.lock()) vc->showCollectionDetail(static_cast<AttachIdButton&>(sender));
        },
        "showCollectionDetail:");
    return cell;
}

void HomeEliteTableVC::showCollectionDetail(AttachIdButton& sender) {
    // The array may have been replaced since the cell was filled, hence the range check before
    // reading.
    if (sender.anyId < 0 || static_cast<size_t>(sender.anyId) >= arrayAllCollection.size()) return;
    // Nothing is pushed when the registry makes no screen. The chosen group is handed over under
    // the key cartoonGroup.
    auto reader = ui::ScreenRegistry::shared().make(kStoryboard, "ListDetailVC");
    if (!reader) return;
    ui::setValueForKey(reader.get(), "cartoonGroup", std::any{arrayAllCollection[static_cast<size_t>(sender.anyId)]});
    pushScreen(reader);
}

// ---- one-time sign-out

std::optional<int> HomeEliteTableVC::versionNumber(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != '.') digits.push_back(c);
    size_t at = 0;
    while (at < digits.size() && (digits[at] < '0' || digits[at] > '9')) ++at;
    if (at == digits.size()) return std::nullopt;
    long long number = 0;
    for (; at < digits.size() && digits[at] >= '0' && digits[at] <= '9'; ++at) {
        number = number * 10 + (digits[at] - '0');
        // Stops as soon as the value passes INT_MAX, which also keeps the long long from
        // overflowing. Such a number always lies above the cutoff.
        if (number > INT_MAX) return INT_MAX;  // a longer number than a version ever has
    }
    return static_cast<int>(number);
}

void HomeEliteTableVC::showMaskAfterDelay() {
    auto& defaults = base::UserDefaults::standard();
    nlohmann::json record = nlohmann::json::object();
    // A missing or non-object record starts as an empty object, so the lookup below finds no
    // entry.
    if (auto stored = defaults.dictionaryForKey("showMask"); stored && stored->is_object()) record = *stored;
    const std::string version = ShowMaskRecord::versionText();
    auto entry = record.find(kMaskEntry);
    const std::string stored = entry != record.end() && entry->is_string() ? entry->get<std::string>() : "";
    // A stored value equal to the current version means the check already went through for this
    // version.
    if (stored == version) return;
    // Nothing to compare (no entry, or no digit in it): nobody is signed out.
    const auto number = versionNumber(stored);
    if (!number) return;
    base::Log::linef("number : %d", *number);
    // Newer stored versions return without rewriting the record. The comparison then repeats on
    // each appearance but never signs out.
    if (*number > kEliteLastSignedOutVersion) return;
    // The current version is written and saved before signing out, so the next appearance returns
    // at the equality check and the sign-out happens once.
    record[kMaskEntry] = version;
    defaults.setObject("showMask", record);
    defaults.synchronize();
    // The logout request's reply is ignored; the local sign-out below goes ahead without waiting
    // for it.
    ZPPersonUtil::postLogOutByApi("logout", [](const std::string&) {});
    tableView()->reloadData();
    AppState::shared().myPersonLoginInfo = nullptr;
    defaults.removeObjectForKey("cookie_key");
    defaults.removeObjectForKey("uid");
    defaults.synchronize();
    ZpUser::logout();
}
