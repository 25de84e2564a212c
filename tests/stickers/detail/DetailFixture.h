#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "model/AppState.h"
#include "model/ZpUser.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Png.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "stickers/detail/ExpressionDetailScreens.h"
#include "stickers/detail/GRExpressionDetailCollectionViewController.h"
#include "stickers/picker/StickerTip.h"
#include "stickers/store/ExpressionDataBaseHelper.h"
#include "support/FakeService.h"
#include "support/StandInScreen.h"
#include "support/UiDriver.h"

// A screen registered by name in place of another area's screen; it keeps the values it was
// handed.
using DetailStandIn = test::StandInScreen;

class DetailTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cookies are removed first so that a session from an earlier test cannot make the detail
        // act as signed in.
        net::CookieJar::shared().removeAll();
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        stickers::registerExpressionDetailScreens();
        for (auto [board, id] : {std::pair{"Main", "sbLoginRegisterVC"}, std::pair{"Secondary", "zpThemeDetailNewVC"}}) {
            ui::ScreenRegistry::shared().registerScreen(board, id, [this] {
                auto screen = std::make_shared<DetailStandIn>();
                standIns.push_back(screen);
                return screen;
            });
        }
        // Sticker posts get a successful reply by default, so a tapped sticker never waits on an
        // unanswered request.
        service.reply("post_sticker_record", test::FakeReply::json(R"({"status":true,"result":1})"));
        // Only s1 to s8 are served here; a reply with more stickers needs its extra pictures
        // served by the test.
        for (int i = 1; i <= 8; ++i) servePicture("/pics/s" + std::to_string(i) + ".png");
        servePicture("/pics/banner.png");
        // Marking the tip as already shown keeps it from covering the detail while the tests tap.
        StickerTip::shouldShowOnce(GRExpressionDetailCollectionViewController::kTipEntry);  // tip seen
    }
    // Drains queued work so callbacks from this test do not run during the next one.
    void TearDown() override { base::RunLoop::main().runUntilIdle(); }

    void servePicture(const std::string& path) {
        // Each served picture is a plain 16 x 16 green PNG, which lets a test tell a downloaded
        // picture from a red stored one.
        const auto bytes = gfx::Png::encode(gfx::Image::filled(16, 16, gfx::Color::green()));
        test::FakeReply reply;
        reply.body.assign(bytes.begin(), bytes.end());
        reply.contentType = "image/png";
        service.replyAt(path, reply);
    }
    // The detail reply of package 12 (kind 3) with `count` stickers.
    std::string detailReply(int act, int count, int userData = 0, int days = 0, int themeId = 55) const {
        // Sticker i gets id 1200 + i and the address of /pics/s<i>.png for both sizes, so with
        // count 3 the ids are 1201 to 1203.
        nlohmann::json list = nlohmann::json::array();
        for (int i = 1; i <= count; ++i) {
            list.push_back({{"exp_id", 1200 + i},
                            {"path", service.url("/pics/s" + std::to_string(i) + ".png")},
                            {"path_t", service.url("/pics/s" + std::to_string(i) + ".png")}});
        }
        // act is the check-in kind, data the number of days, user_data the days already done and
        // theme_id the theme the check-in leads to.
        return nlohmann::json{{"status", true},
                              {"result",
                               {{"exp_cat_id", 12},
                                {"kind_id", 3},
                                {"name", "小熊"},
                                {"tips", "限时打卡"},
                                {"description", "一只小熊"},
                                {"banner_path", service.url("/pics/banner.png")},
                                {"act", act},
                                {"data", days},
                                {"user_data", userData},
                                {"theme_id", themeId},
                                {"list", list}}}}
            .dump();
    }
    // A user counts as signed in once a user id and session cookie are saved through synchronize.
    static void signIn() {
        auto user = ZpUser::user();
        user->user_id = 42;
        user->user_cookie = "ZGBSESSION=abc";
        user->synchronize();
    }
    // Shows the detail of package 12 pushed on a navigation stack (a plain screen below).
    std::shared_ptr<GRExpressionDetailCollectionViewController> open(test::UiDriver& d, int64_t fromFlag = 0) {
        // A plain screen sits below the detail, so the detail is second on the stack and a pop has
        // somewhere to go.
        auto below = std::make_shared<ui::ViewController>();
        below->setTitle("商城");
        auto nav = d.showInNavigation(below);
        auto detail = std::dynamic_pointer_cast<GRExpressionDetailCollectionViewController>(
            ui::ScreenRegistry::shared().make(GRExpressionDetailCollectionViewController::kStoryboard,
                                              GRExpressionDetailCollectionViewController::kIdentifier));
        // The package id and the optional flag are set by key, the way the detail receives them
        // when made from the registry.
        ui::setValueForKey(detail.get(), "expPackID", int64_t{12});
        if (fromFlag) ui::setValueForKey(detail.get(), "fromFlag", int64_t{fromFlag});
        nav->pushViewController(detail, true);
        d.settle();
        // The first settle starts the push; the clock then runs through the push animation and a
        // second settle lets the detail appear.
        d.advance(ui::ViewController::kPushDuration);
        d.settle();
        // Runs past the 1.5 s first-appearance spinner plus 0.3 s more, so the header and button
        // are final when open() returns.
        d.advance(1.5 + 0.3);  // the first-appearance spinner
        return detail;
    }

    // Stands in for the app service; replies are set by action name or by picture path.
    test::FakeService service;
    // Filled by the registered factories in the order the screens were made.
    std::vector<std::shared_ptr<DetailStandIn>> standIns;
};
