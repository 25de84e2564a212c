/*
 * Shared setup for the shop tests. Helpers make PNG bytes, a package's info.json, installed
 * package folders and real zip archives. ShopTest points the settings at a fake service, registers
 * the shop screens and records posted notifications so tests can count them. installPackage goes
 * through the same store import a finished download uses, so a test can start from installed
 * packages before it opens a screen.
 */
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zip.h>

#include "platform/base/Clock.h"
#include "platform/base/FileManager.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ViewController.h"
#include "stickers/shop/ShopScreens.h"
#include "stickers/store/JCoreDataManager.h"
#include "stickers/store/JExpressionPackageFetcher.h"
#include "stickers/store/StickerPaths.h"
#include "support/FakeService.h"
#include "support/StandInScreen.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"

namespace shop_test {

// Gives the encoded PNG bytes of a solid square that is side by side pixels. Tests change the
// colour or the size to tell pictures apart; the default is an 8×8 tile.
inline std::string png(const gfx::Color& color = gfx::Color::fromRGB255(120, 180, 240), int side = 8) {
    auto data = gfx::Image::filled(side, side, color).pngData();
    return std::string(data.begin(), data.end());
}

// "info.json" of an unpacked package with `stickers` stickers (images/<n>.png, <n>_t.png).
inline nlohmann::json packageInfo(const std::string& name, int stickers) {
    // Entries are numbered from 1. For example, stickers = 3 gives orders 1 to 3 with images/1.png
    // to images/3.png and the matching _t thumbnails, and zero gives an empty entry list.
    nlohmann::json entries = nlohmann::json::array();
    for (int i = 1; i <= stickers; ++i) {
        entries.push_back({{"order", i},
                           {"path", "images/" + std::to_string(i) + ".png"},
                           {"path_thumb", "images/" + std::to_string(i) + "_t.png"},
                           {"path_thumb_url", ""}});
    }
    return {{"order_index", 1}, {"name", name}, {"icon", "images/icon.png"}, {"version", 1}, {"entries", entries}};
}

// Installs a package as the download leaves it (files under JResources, imported, flagged),
// one second newer than the last.
inline void installPackage(int64_t id, const std::string& folder, int stickers, const std::string& name = "") {
    const auto dir = StickerPaths::jResourcesDirectory() / folder;
    std::filesystem::create_directories(dir / "images");
    // When no name is given, the package's display name falls back to its folder name.
    base::FileManager::writeAtomically(dir / "info.json", packageInfo(name.empty() ? folder : name, stickers).dump());
    base::FileManager::writeAtomically(dir / "images" / "icon.png", png());
    for (int i = 1; i <= stickers; ++i) {
        // Each full sticker is a 12×12 tile whose red channel is 10*i mod 255, so stickers differ
        // in colour (i = 2 gives 20). Thumbnails and the icon stay at the 8×8 default.
        base::FileManager::writeAtomically(dir / "images" / (std::to_string(i) + ".png"),
                                           png(gfx::Color::fromRGB255(10 * i % 255, 90, 90), 12));
        base::FileManager::writeAtomically(dir / "images" / (std::to_string(i) + "_t.png"), png());
    }
    // The clock moves on before each import, so packages installed one after another get
    // increasing times and sort newest first.
    test::clock().advance(1);
    JCoreDataManager::sharedManager()->copyServerDownloadedToCoreData(folder, id);
    // These defaults mark the id as downloaded at version 1, whatever the info.json says.
    base::UserDefaults::standard().setBool("download_" + std::to_string(id), true);
    base::UserDefaults::standard().setInteger(std::to_string(id) + "_version", 1);
}

// A real zip of a package folder's files; `info` replaces the package's description.
inline std::string packageZip(const std::string& name, int stickers, const std::string* info = nullptr) {
    // The file is named after the package, so archives for different packages do not overwrite
    // each other.
    const std::filesystem::path file = test::tempDir() / ("made-" + name + ".zip");
    int error = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_TRUE(za);
    if (!za) return {};
    std::vector<std::string> keep;
    // zip_source_buffer is given 0 for freeing, so libzip neither copies nor frees these bytes and
    // reads them at zip_close. The strings must live in keep until then.
    keep.push_back(info ? *info : packageInfo(name, stickers).dump());
    keep.push_back(png());
    auto add = [&](const std::string& entry, const std::string& bytes) {
        zip_source_t* source = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
        EXPECT_GE(zip_file_add(za, entry.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    };
    add("info.json", keep[0]);
    add("images/icon.png", keep[1]);
    for (int i = 1; i <= stickers; ++i) {
        // Every sticker and thumbnail reuses the icon's bytes.
        add("images/" + std::to_string(i) + ".png", keep[1]);
        add("images/" + std::to_string(i) + "_t.png", keep[1]);
    }
    EXPECT_EQ(zip_close(za), 0);
    // Gives the whole archive as bytes, or an empty string if the file cannot be read back.
    return base::FileManager::readFile(file).value_or("");
}

using test::StandInScreen;

inline void registerStandIn(const std::string& storyboard, const std::string& identifier, const std::string& title) {
    ui::ScreenRegistry::shared().registerScreen(storyboard, identifier,
                                                [title] { return std::make_shared<StandInScreen>(title); });
}

// A fake service the settings point at, the shop's screens registered, recorded notifications.
class ShopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cookies are cleared so that one test's session does not carry into the next.
        net::CookieJar::shared().removeAll();
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        stickers_shop::registerShopScreens();
        // Recording must be on before a test runs, or posted() has nothing to count.
        base::NotificationCenter::defaultCenter().setRecording(true);
    }
    // Pending main-loop work is drained so that callbacks queued during the test run before the
    // fixture is destroyed.
    void TearDown() override { base::RunLoop::main().runUntilIdle(); }

    size_t posted(const std::string& name) const {
        size_t n = 0;
        // Each recorded notification with a matching name adds 1, because the bool comparison
        // converts to 0 or 1.
        for (const auto& note : base::NotificationCenter::defaultCenter().recorded()) n += note.name == name;
        return n;
    }
    std::vector<test::RecordedRequest> requestsFor(const std::string& action) const { return service.requestsFor(action); }

    test::FakeService service;
};

}  // namespace shop_test
