#pragma once
#include <algorithm>
#include <any>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "model/AppState.h"
#include "model/HuaTiShouYeCellData.h"
#include "model/ZpUser.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Png.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ViewController.h"
#include "support/FakeService.h"
#include "support/StandInScreen.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"
#include "topics/TopicsScreens.h"

namespace topics_test {

// A screen registered in place of another area's: it keeps what it was handed and shows a white view.
class StandIn : public test::StandInScreen {
public:
    using StandInScreen::StandInScreen;
    void viewDidLoad() override { view()->setBackgroundColor(gfx::Color::white()); }
};

// A stand-in navigation controller ("Camera"/"CameraNavigationC") whose root arrives by key.
class StandInNavigation : public ui::NavigationController, public ui::KeyValueCoding {
public:
    bool setValueForKey(const std::string& key, const std::any& value) override {
        std::shared_ptr<ui::ViewController> root;
        if (key != "rootViewController" || !ui::anyValue(value, root)) return false;
        setViewControllers({root}, false);
        return true;
    }
};

inline std::string topicPicture(const test::FakeService& service, int id) {
    return service.url("/pics/theme_" + std::to_string(id) + ".png");
}

inline nlohmann::json topicJson(int id, const std::string& name, int count = 10) {
    return {{"theme_id", id}, {"name", name}, {"path2", nullptr},
            {"article_count", count}};
}

inline nlohmann::json adminJson(int64_t userId, const std::string& nick, int64_t privilege = 5, int64_t friendFlag = 0) {
    return {{"user_id", userId},  {"nickname", nick},       {"gender_id", 1},   {"path_square", nullptr},
            {"privilege", privilege}, {"is_m_friend", friendFlag}, {"is_in_black", 0}};
}

// A picture of one colour, as the service sends a topic's picture.
inline test::FakeReply plainPicture(const gfx::Color& colour) {
    const auto png = gfx::Png::encode(gfx::Image::filled(60, 60, colour));
    return test::FakeReply::text(std::string(png.begin(), png.end()), "image/png");
}

// The median relative luminance (0 black … 1 white) of the pixels of a screenshot (scale 2)
// under a view: the ground a text of the view stands on, the text being a small part of it.
inline double groundLuminanceUnder(const gfx::Image& shot, const ui::View& view) {
    const gfx::Rect area = view.convertRectToView(view.bounds(), nullptr);
    auto linear = [](int c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    std::vector<double> values;
    for (int y = static_cast<int>(area.minY() * 2); y < static_cast<int>(area.maxY() * 2); ++y) {
        for (int x = static_cast<int>(area.minX() * 2); x < static_cast<int>(area.maxX() * 2); ++x) {
            const uint32_t p = shot.pixelARGB(x, y);
            values.push_back(0.2126 * linear((p >> 16) & 0xFF) + 0.7152 * linear((p >> 8) & 0xFF) + 0.0722 * linear(p & 0xFF));
        }
    }
    if (values.empty()) return 1;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// White text reads at 3:1 or better on a ground this dark or darker.
constexpr double kGroundForWhiteText = 1.05 / 3 - 0.05;

inline test::FakeReply ok(const nlohmann::json& result) {
    return test::FakeReply::json(nlohmann::json{{"status", true}, {"result", result}, {"error", nullptr}}.dump());
}

inline void signIn(int64_t id, int64_t privilege = 0) {
    auto user = ZpUser::user();
    user->user_id = id;
    user->user_privilege = privilege;
    user->user_nick = "看客";
    user->user_cookie = "sid=1";
    user->synchronize();
}

class TopicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        net::CookieJar::shared().removeAll();
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        topics::registerTopicsScreens();
    }
    void TearDown() override {
        base::RunLoop::main().runUntilIdle();
        gfx::TextMeasurer::setCurrent(nullptr);
        ZpUser::logout();
    }
    void useFixedMetrics() { gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>()); }
    std::vector<test::RecordedRequest> requestsFor(const std::string& action) const { return service.requestsFor(action); }
    // "http://127.0.0.1:<port>", the host of the service's pages.
    std::string serviceRoot() const {
        auto base = service.baseUrl();
        base.pop_back();
        return base;
    }
    // Registers a stand-in under the name; the latest one made is in made[id].
    void registerStandIn(const std::string& storyboard, const std::string& id) {
        ui::ScreenRegistry::shared().registerScreen(storyboard, id, [this, id] {
            auto screen = std::make_shared<StandIn>(id);
            made[id] = screen;
            return screen;
        });
    }
    void registerLoginStandIn() {
        ui::ScreenRegistry::shared().registerInterfaceScreen("LoginNewVC", [this] {
            auto screen = std::make_shared<StandIn>("LoginNewVC");
            made["LoginNewVC"] = screen;
            return screen;
        });
    }

    std::map<std::string, std::shared_ptr<StandIn>> made;
    test::FakeService service;
};

}  // namespace topics_test
