// The user centre's paged lists asked one page at a time: a pull-up during the first page or a
// pull-down asks nothing, a pull-down supersedes a page on its way, and a page that brought no
// rows is asked again (support/PagedListScenarios.h).
#include <memory>
#include <string>
#include <vector>

#include "PersonCenterTestSupport.h"
#include "model/BlackListData.h"
#include "model/FansListCountData.h"
#include "model/PersonMessageCountData.h"
#include "model/VidoraAndShareData.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "support/PagedListScenarios.h"
#include "usercenter/screens/BlackListTableViewController.h"
#include "usercenter/screens/FansChangeListVC.h"
#include "usercenter/screens/MessageListVC.h"
#include "usercenter/screens/OtherUserCenterVC.h"
#include "usercenter/screens/ZpPersonCenterVC.h"

namespace user_centre_list_paging_test {

using nlohmann::json;

// Wraps a payload in the service's envelope: status true, the payload as result, and a null error.
test::FakeReply resultOf(json result) {
    return test::FakeReply::json(json{{"status", true}, {"result", std::move(result)}, {"error", nullptr}}.dump());
}

// Builds one row per id, in order, with the given maker and wraps them as a result list; an empty
// ids gives an empty list, the page that brought no rows.
test::FakeReply rowsOf(const std::vector<int64_t>& ids, const std::function<json(int64_t)>& row) {
    json list = json::array();
    for (auto id : ids) list.push_back(row(id));
    return resultOf(std::move(list));
}

// The page key carries the page index itself; for example, the third page asks page 2.
std::string pageNumber(int k, const std::vector<int64_t>&) { return std::to_string(k); }
// The first request sends 0, and later ones send the id of the last row shown; after rows 1 to 10
// the next request carries 10. It relies on at least one row being shown once k is above zero.
std::string lastShown(int k, const std::vector<int64_t>& shown) { return k == 0 ? "0" : std::to_string(shown.back()); }

constexpr const char* kNetworkText = "哎呀糟糕，网络不通Kiru爬不过去鸟！";

// Each instance runs the shared paging scenarios against the list named by its parameter.
class UserCentreListPagingTest : public usercenter_test::CentreTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        CentreTest::SetUp();
        // Every list runs with user 10001 signed in and the centre's profile and fan-count
        // requests answered, so only each list's own action is left for the scenarios to control.
        usercenter_test::saveUser(10001);
        service.reply("show_user_center_info", test::FakeReply::json(usercenter_test::profile("漫画小新").dump()));
        service.reply("get_fans_cnt", test::FakeReply::json(R"({"status":true,"result":0})"));
    }

    // The screen pushed over a root, without waiting: its first page may be held.
    void show(const std::shared_ptr<ui::ViewController>& screen) {
        auto root = std::make_shared<ui::ViewController>();
        driver.showInNavigation(root);
        driver.settle();
        driver.navigation()->pushViewController(screen, false);
    }

    test::PagedList list(const std::string& name) {
        test::PagedList l;
        l.name = name;
        // An object where a list is expected, for scenarios that feed a malformed page.
        l.notAList = resultOf(json::object());
        // An unknown name returns a description with only name and notAList set.
        if (name == "other centre") {
            l.action = "list_user_article";
            l.pageKey = "page";
            l.pageSize = 4;
            l.open = [this] {
                screen = ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC");
                // user_id is set by key to 10002, a user other than the signed-in 10001, and the
                // posts below carry that same user.
                ui::setValueForKey(screen.get(), "user_id", int64_t{10002});
                show(screen);
            };
            l.header = [this] { return other()->header(); };
            l.footer = [this] { return other()->footer(); };
            l.rows = [](const std::vector<int64_t>& ids) {
                return rowsOf(ids, [](int64_t id) { return usercenter_test::post(id, 0, 10002); });
            };
            // Post and black-list lists page by index; the message and fan lists below page by the
            // last shown id through lastShown.
            l.pageValue = pageNumber;
            l.shown = [this] {
                std::vector<int64_t> ids;
                for (const auto& post : other()->arrayTheme) ids.push_back(post->article_id);
                return ids;
            };
            l.failureText = "加载失败，请检查网络！";
        } else if (name == "own centre") {
            l.action = "list_user_article";
            l.pageKey = "page";
            l.pageSize = 4;
            l.open = [this] {
                auto centre = std::dynamic_pointer_cast<ZpPersonCenterVC>(ui::ScreenRegistry::shared().make("Main", "ZpPersonCenterVC"));
                screen = centre;
                show(centre);
            };
            l.header = [this] { return own()->header(); };
            l.footer = [this] { return own()->footer(); };
            l.rows = [](const std::vector<int64_t>& ids) { return rowsOf(ids, [](int64_t id) { return usercenter_test::post(id); }); };
            l.pageValue = pageNumber;
            l.shown = [this] {
                std::vector<int64_t> ids;
                for (const auto& post : own()->arrayTheme) ids.push_back(post->article_id);
                return ids;
            };
            l.failureText = kNetworkText;
        } else if (name == "messages") {
            l.action = "get_message";
            // This list pages by message_id, so each request names the last message shown rather
            // than a page number.
            l.pageKey = "message_id";
            l.pageSize = 10;
            l.open = [this] {
                screen = ui::ScreenRegistry::shared().make("Main", "MessageListVC");
                show(screen);
            };
            l.header = [this] { return messages()->header(); };
            l.footer = [this] { return messages()->footer(); };
            l.rows = [](const std::vector<int64_t>& ids) {
                return rowsOf(ids, [](int64_t id) {
                    return json{{"id", id}, {"nickname", "画手"}, {"user_id", 10021}, {"avatar_path", ""}, {"content", "评论"},
                                {"datetime", "2016-05-03 20:29:40"}, {"article_id", 2000 + id}, {"gender", 1},
                                {"path_t", "upload/p.jpg"}, {"type", 1}};
                });
            };
            l.pageValue = lastShown;
            l.shown = [this] {
                std::vector<int64_t> ids;
                // Shown ids come from message_id, the same value lastShown sends as the cursor.
                for (const auto& notice : messages()->messageArr) ids.push_back(notice->message_id);
                return ids;
            };
            l.failureText = kNetworkText;
        } else if (name == "new fans") {
            l.action = "get_fans";
            l.pageKey = "message_id";
            l.pageSize = 12;
            l.open = [this] {
                screen = ui::ScreenRegistry::shared().make("Main", "fansChangeVC");
                show(screen);
            };
            l.header = [this] { return fans()->header(); };
            l.footer = [this] { return fans()->footer(); };
            l.rows = [](const std::vector<int64_t>& ids) {
                return rowsOf(ids, [](int64_t id) {
                    return json{{"id", id},          {"user_id", 20000 + id}, {"nickname", "粉丝"}, {"avatar_path", ""},
                                {"content", "关注了你"}, {"gender", 1},           {"status", false}};
                });
            };
            l.pageValue = lastShown;
            l.shown = [this] {
                std::vector<int64_t> ids;
                // The rows send their number as "id", yet the screen holds it as message_id, which
                // is the value read here and sent by lastShown.
                for (const auto& fan : fans()->fansList) ids.push_back(fan->message_id);
                return ids;
            };
            l.failureText = "无法获取";
        } else if (name == "black list") {
            l.action = "list_user_blacklist";
            l.pageKey = "page";
            l.pageSize = 10;
            l.open = [this] {
                screen = std::make_shared<BlackListTableViewController>();
                show(screen);
            };
            l.header = [this] { return blackList()->header(); };
            l.footer = [this] { return blackList()->footer(); };
            l.rows = [](const std::vector<int64_t>& ids) {
                return rowsOf(ids, [](int64_t id) {
                    return json{{"user_id", id}, {"nickname", "拉黑"}, {"path_square", ""}, {"gender_id", 1}};
                });
            };
            l.pageValue = pageNumber;
            l.shown = [this] {
                std::vector<int64_t> ids;
                // Black-list rows send user_id, which the screen holds as iUserID.
                for (const auto& user : blackList()->arrayList) ids.push_back(user->iUserID);
                return ids;
            };
            l.failureText = kNetworkText;
        }
        return l;
    }

    // Each accessor casts the current screen and yields null when it is of another type, so only
    // the accessor matching the parameter's list is used.
    std::shared_ptr<OtherUserCenterVC> other() const { return std::dynamic_pointer_cast<OtherUserCenterVC>(screen); }
    std::shared_ptr<ZpPersonCenterVC> own() const { return std::dynamic_pointer_cast<ZpPersonCenterVC>(screen); }
    std::shared_ptr<MessageListVC> messages() const { return std::dynamic_pointer_cast<MessageListVC>(screen); }
    std::shared_ptr<FansChangeListVC> fans() const { return std::dynamic_pointer_cast<FansChangeListVC>(screen); }
    std::shared_ptr<BlackListTableViewController> blackList() const {
        return std::dynamic_pointer_cast<BlackListTableViewController>(screen);
    }

    // Set by the open closure; the other closures read it afterwards, so open must run before
    // header, footer or shown are called.
    std::shared_ptr<ui::ViewController> screen;
};

// A fresh description is built for each parameter, so each test's closures capture this fixture's
// screen.
TEST_P(UserCentreListPagingTest, OnePageAtATime) { test::expectOnePageAtATime(service, driver, list(GetParam())); }

TEST_P(UserCentreListPagingTest, APullUpWhileAPageIsOnItsWayAsksNothing) {
    test::expectAPullUpDuringAPageAsksNothing(service, driver, list(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Lists, UserCentreListPagingTest, ::testing::Values("own centre", "other centre", "messages", "new fans", "black list"),
                         [](const auto& info) {
                             // Test parameter names may hold only letters, digits and underscores,
                             // so spaces become underscores; for example, "new fans" becomes
                             // new_fans.
                             std::string name = info.param;
                             for (auto& c : name) {
                                 if (c == ' ') c = '_';
                             }
                             return name;
                         });

}  // namespace user_centre_list_paging_test
