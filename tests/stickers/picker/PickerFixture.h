/*
 * Sets up the picker tests. PickerEditorHost plays the editor that presents the picker and records
 * each image handed back. The PickerTest fixture points the app at a FakeService, scripts its
 * kind, package and sticker replies as JSON, and presents the picker in a navigation controller
 * with its bar hidden. It also reads selection state back out of the list, the bar and the pager.
 * The host and service are fixture members, made anew for each test, while AppState and Settings
 * are reached through shared().
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/AppState.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Png.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "stickers/picker/ExpressionVC.h"
#include "stickers/picker/StickerTip.h"
#include "stickers/store/ExpressionDataBaseHelper.h"
#include "support/FakeService.h"
#include "support/UiDriver.h"

// The editor that presents the picker, as the editors do: the picker as the root of a
// navigation controller with its bar hidden, presented animated. It records what it gets.
class PickerEditorHost : public ui::ViewController, public ExpressionVCProtocol {
public:
    // Each call appends, so tests check both the count and the image; a failed pick arrives as an
    // empty image.
    void shouldGetExpression(const gfx::Image& image) override { got.push_back(image); }
    std::vector<gfx::Image> got;
    const char* typeName() const override { return "PickerEditorHost"; }
};

// The picker against a fake service: kinds 1..n ("kind<n>"), each with the packages of
// `packages` (ids and names), each package with `stickersPerPackage` stickers whose pictures
// the service serves as real PNG bytes.
class PickerTest : public ::testing::Test {
protected:
    // Clears cookies, points serviceBaseAddress at the fake service and accepts sticker-use posts.
    // It serves a red full picture and a blue thumbnail, so received pixels show which one
    // arrived.
    void SetUp() override {
        net::CookieJar::shared().removeAll();
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        service.reply("post_sticker_record", test::FakeReply::json(R"({"status":true,"result":1})"));
        servePicture("/pics/full.png", gfx::Color::red());
        servePicture("/pics/thumb.png", gfx::Color::blue());
    }
    // Drains the main run loop so that work queued by a test finishes before the fixture is
    // destroyed.
    void TearDown() override { base::RunLoop::main().runUntilIdle(); }

    void servePicture(const std::string& path, const gfx::Color& color) {
        // These pictures are 24×24, unlike the 8×8 files the tests save in the download folder.
        const auto bytes = gfx::Png::encode(gfx::Image::filled(24, 24, color));
        test::FakeReply reply;
        reply.body.assign(bytes.begin(), bytes.end());
        reply.contentType = "image/png";
        service.replyAt(path, reply);
    }

    // Names are kind1, kind2 and so on; a non-empty secondName renames kind 2 only, and the icon
    // paths are empty.
    static std::string kindsReply(int count, const std::string& secondName = "") {
        nlohmann::json result = nlohmann::json::array();
        for (int i = 1; i <= count; ++i) {
            result.push_back({{"kind_id", i},
                              {"kind_name", i == 2 && !secondName.empty() ? secondName : "kind" + std::to_string(i)},
                              {"path", ""},
                              {"path_r", ""}});
        }
        return nlohmann::json{{"status", true}, {"result", result}}.dump();
    }
    static std::string packagesReply(const std::vector<std::pair<int, std::string>>& packages) {
        nlohmann::json result = nlohmann::json::array();
        for (const auto& [id, name] : packages) result.push_back({{"exp_cat_id", id}, {"name", name}});
        return nlohmann::json{{"status", true}, {"result", result}}.dump();
    }
    // Sticker ids are packageId·100 + i, so package 12 gives 1201, 1202 and so on. Every picture
    // address points at the same served file and differs only in its s query value.
    std::string stickersReply(int packageId, int count, const std::string& picture = "full") const {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 1; i <= count; ++i) {
            list.push_back({{"exp_id", packageId * 100 + i},
                            {"path", service.url("/pics/" + picture + ".png") + "?s=" + std::to_string(packageId * 100 + i)},
                            {"path_t", service.url("/pics/thumb.png") + "?s=" + std::to_string(packageId * 100 + i)}});
        }
        return nlohmann::json{{"status", true}, {"result", {{"exp_cat_id", packageId}, {"list", list}}}}.dump();
    }
    // Standing replies: `kinds` kinds, the same packages in every kind, `perPackage` stickers.
    void script(int kinds, const std::vector<std::pair<int, std::string>>& packages, int perPackage = 5) {
        service.reply("list_my_expression_kind", test::FakeReply::json(kindsReply(kinds)));
        service.reply("show_my_expression_kind", test::FakeReply::json(packagesReply(packages)));
        for (const auto& [id, name] : packages) {
            // Sticker replies are matched on the exp_cat_id parameter, one for each package.
            service.replyWhen("show_expression_cat", "exp_cat_id", std::to_string(id),
                              test::FakeReply::json(stickersReply(id, perPackage)));
        }
    }

    // Shows the host and presents a new picker over it; returns when the picker has appeared.
    std::shared_ptr<ExpressionVC> present(test::UiDriver& d) {
        // The host is shown only when it is not in a window yet, so a second presentation in the
        // same test reuses it.
        if (!host->isViewLoaded() || !host->view()->window()) d.show(host);
        auto picker = std::make_shared<ExpressionVC>();
        picker->setExpressionDelegate(std::weak_ptr<ExpressionVCProtocol>(host));
        presentAgain(d, picker);
        return picker;
    }
    void presentAgain(test::UiDriver& d, const std::shared_ptr<ExpressionVC>& picker) {
        // Builds a new navigation controller each time. settle lets the replies land, then the
        // clock passes the presentation animation.
        auto nav = std::make_shared<ui::NavigationController>(picker);
        nav->setNavigationBarHidden(true);
        host->presentViewController(nav, true);
        d.settle();
        d.advance(ui::ViewController::kPresentDuration);
    }
    // The tip is already shown for this version, so it does not cover the picker.
    static void tipSeen() { StickerTip::shouldShowOnce(ExpressionVC::kTipEntry); }

    static AppState& app() { return AppState::shared(); }
    static std::vector<std::string> rowNames(const LeftTableView& list) {
        std::vector<std::string> out;
        // A null entry or a null name reads as an empty string.
        for (const auto& entry : list.leftExpNameList) out.push_back(entry && entry->name ? *entry->name : "");
        return out;
    }
    // Returns the index of the first marked row, or −1; highlightedKind does the same for the bar.
    static long selectedRow(const LeftTableView& list) {
        for (size_t i = 0; i < list.leftExpNameList.size(); ++i) {
            if (list.leftExpNameList[i] && list.leftExpNameList[i]->selected) return static_cast<long>(i);
        }
        return -1;
    }
    static long highlightedKind(const BottomVC& bar) {
        for (size_t i = 0; i < bar.kindArray.size(); ++i) {
            if (bar.kindArray[i] && bar.kindArray[i]->selected) return static_cast<long>(i);
        }
        return -1;
    }
    // Returns the indexes of the pages whose views are attached, in order.
    static std::vector<long> attachedPages(const CAPageExpression& pager) {
        std::vector<long> out;
        for (long i = 0; i < static_cast<long>(pager.controllerArray().size()); ++i) {
            if (pager.isPageAttached(i)) out.push_back(i);
        }
        return out;
    }

    test::FakeService service;
    std::shared_ptr<PickerEditorHost> host = std::make_shared<PickerEditorHost>();
};
