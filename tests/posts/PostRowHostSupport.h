/*
 * Fixtures for the post row tests that need a live host screen. registerStandIns lets the screens
 * that row actions push be built as StandIn objects named after their ids, signIn stores a current
 * user, and postJson and record build one reply-list post. ListHost is a ThemeDetailCellHost whose
 * table shows one ThemeDetailCell per entry of shown, a list that fill derives from loaded through
 * GlobalReportBlackList::filter. RowHostTest wires it all together: SetUp registers the screens,
 * installs the sharing object, turns on notification recording and points the driver at the fake
 * service; open then builds, shows, fills and settles a fresh ListHost.
 */
#pragma once
#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PostsTestSupport.h"
#include "model/ZpUser.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ext/StandInSharing.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "posts/GlobalReportBlackList.h"
#include "posts/ThemeDetailCellHost.h"
#include "support/StandInScreen.h"

namespace posts_test {

using StandIn = test::StandInScreen;

// Four ids go under the "Main" group and LoginNewVC is registered as an interface screen; every
// factory returns a new StandIn carrying the id it was made for.
inline void registerStandIns() {
    auto& registry = ui::ScreenRegistry::shared();
    for (const char* id : {"otherUserCenterVC", "HuaTiErJiViewController", "sbLoginRegisterVC", "H5ViewController"}) {
        // The lambda copies the pointer id, which points at a string literal, so it stays valid
        // when the factory runs long after the loop has ended.
        registry.registerScreen("Main", id, [id] { return std::make_shared<StandIn>(id); });
    }
    registry.registerInterfaceScreen("LoginNewVC", [] { return std::make_shared<StandIn>("LoginNewVC"); });
}

// Every field is set before synchronize() is called; privilege defaults to 0, nickname and cookie
// are fixed, and finished_register is 1.
inline void signIn(int64_t userId, int64_t privilege = 0) {
    ZpUser user;
    user.user_id = userId;
    user.user_nick = "看帖的人";
    user.user_privilege = privilege;
    user.user_cookie = "ZGBSESSION=own";
    user.finished_register = 1;
    user.synchronize();
}

// One post of a reply list.
inline nlohmann::json postJson(int64_t id, int64_t author, int64_t type = 4) {
    // Type 4 gets one 1 × 1 picture and file_count 1; any other type gets an empty pic_list and
    // file_count 0. For example postJson(9, 3) gives the author nickname "作者3" and the description
    // "帖子9".
    return {{"article_id", id},
            {"type", type},
            {"theme_id", 57},
            {"name", "每日一画"},
            {"like_count", 3},
            {"unlike_count", 1},
            {"share_count", 2},
            {"nickname", "作者" + std::to_string(author)},
            {"user_id", author},
            {"article",
             {{"description", "帖子" + std::to_string(id)},
              {"createtime", "2016-06-01 10:20:00"},
              {"file_count", type == 4 ? 1 : 0},
              {"pic_list", type == 4 ? nlohmann::json::array({{{"path", "http://127.0.0.1:9/p.png"}, {"width_t", 1}, {"height_t", 1}}})
                                     : nlohmann::json::array()}}}};
}

// A post list screen with the post row actions: loaded and shown lists, one row per post.
class ListHost : public ThemeDetailCellHost, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // Every post handed to fill, before any filtering.
    std::vector<std::shared_ptr<VidoraAndShareData>> loaded;
    // What the table shows and what row indexes refer to: loaded minus whatever the filter drops.
    std::vector<std::shared_ptr<VidoraAndShareData>> shown;
    // Null until viewDidLoad, which is why fill checks it before reloading.
    std::shared_ptr<ui::TableView> table;

    ListHost() { setTitle("列表"); }
    // Works before viewDidLoad too, since the table then reads shown on its first load; once the
    // table exists, reloadData makes it show the new list. The filter is told whether a user is
    // signed in.
    void fill(const std::vector<std::shared_ptr<VidoraAndShareData>>& posts) {
        loaded = posts;
        shown = GlobalReportBlackList::filter(loaded, ZpUser::currentZpUser() != nullptr);
        if (table) table->reloadData();
    }
    void viewDidLoad() override {
        table = std::make_shared<ui::TableView>(view()->bounds());
        // shared_from_this requires the host to be owned by a shared_ptr already, as open does
        // with make_shared; the table gets this host as both its data source and its delegate.
        auto self = std::static_pointer_cast<ListHost>(shared_from_this());
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
        view()->addSubview(table);
        registerRowActions();
    }
    void viewWillAppear(bool animated) override {
        ThemeDetailCellHost::viewWillAppear(animated);
        readCurrentUser();
    }
    ui::TableView* postTable() override { return table.get(); }
    std::vector<std::shared_ptr<VidoraAndShareData>>& shownPosts() override { return shown; }
    std::vector<std::shared_ptr<VidoraAndShareData>>* loadedPosts() override { return &loaded; }
    // The row count follows shown, not loaded, so filtered posts get no row.
    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(shown.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
        // Reuses a cell from the table when the dequeued one is a ThemeDetailCell, otherwise makes
        // a new one.
        auto cell = std::dynamic_pointer_cast<ThemeDetailCell>(t.dequeueReusableCellWithIdentifier("themeDetailCell"));
        if (!cell) cell = std::make_shared<ThemeDetailCell>();
        // Each cell, new or reused, gets this host as its ThemeDetailCellDelegate, so the cell's
        // taps reach this host's row actions.
        cell->setThemeDetail_pvc(std::static_pointer_cast<ThemeDetailCellDelegate>(std::static_pointer_cast<ListHost>(shared_from_this())));
        cell->setVidOraAndShareData(shown[static_cast<size_t>(ip.row)]);
        return cell;
    }
    double heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
        // Reads the same shown entry as cellForRowAtIndexPath, so each row's height matches the
        // post its cell shows.
        return ThemeDetailCell::getCellHeight(&t, *shown[static_cast<size_t>(ip.row)]);
    }
    // Yields null when no ThemeDetailCell sits at that row; table must already exist, so
    // viewDidLoad has to have run.
    ThemeDetailCell* row(long index) {
        return dynamic_cast<ThemeDetailCell*>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(index, 0)).get());
    }
};

// Parses postJson into a record as a post of the following feed.
inline std::shared_ptr<VidoraAndShareData> record(int64_t id, int64_t author, int64_t type = 4) {
    return VidoraAndShareData::fromPost(postJson(id, author, type), VidoraAndShareData::kFollowingFeed);
}

class RowHostTest : public PostsTest {
protected:
    // Base setup runs first; screens are registered and sharing installed before any test shows a
    // host, and notifications are recorded from here on.
    void SetUp() override {
        PostsTest::SetUp();
        registerStandIns();
        ext::Sharing::install(sharing);
        base::NotificationCenter::defaultCenter().setRecording(true);
        driver.useService(service);
    }
    // Each call replaces host; fill runs after showInNavigation and settle after fill, in that
    // order, before the host is returned.
    std::shared_ptr<ListHost> open(const std::vector<std::shared_ptr<VidoraAndShareData>>& posts) {
        host = std::make_shared<ListHost>();
        driver.showInNavigation(host);
        host->fill(posts);
        driver.settle();
        return host;
    }
    // Button titles of the most recent sheet, in button order; empty when no sheet is up.
    std::vector<std::string> sheetTitles() {
        std::vector<std::string> titles;
        auto sheets = driver.sheets();
        if (sheets.empty()) return titles;
        for (long i = 0; i < sheets.back()->numberOfButtons(); ++i) titles.push_back(sheets.back()->buttonTitleAtIndex(i));
        return titles;
    }
    // Waits until at least count requests for this action were sent, then settles the driver once
    // more.
    void waitForAction(const std::string& action, size_t count = 1) {
        driver.waitFor([&] { return requestsFor(action).size() >= count; });
        driver.settle();
    }

    test::UiDriver driver;
    // Installed by SetUp through ext::Sharing::install.
    std::shared_ptr<ext::StandInSharing> sharing = std::make_shared<ext::StandInSharing>();
    std::shared_ptr<ListHost> host;
};

}  // namespace posts_test
