/*
 * Tests Utility's static helpers case by case: confirmation texts, picture ratio and layout
 * checks, picture-item lists built over real library assets, watermarking, one-time hint flags,
 * small lookups and the loading view. Several cases share process-wide stores such as
 * base::Settings, base::UserDefaults, the installed push client and the main run loop, so each
 * case sets the values it reads. The picture-item fixture must finish enumerating the saved-photos
 * album before any test body runs, because item() indexes the collected assets.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/Utility.h"
#include "model/VidoraAndShareData.h"
#include "model/WorkDetailData.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/ext/PushClient.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/store/Database.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "support/TestEnv.h"

namespace utility_test {

TEST(UtilityConfirmation, TextsByTitleBlackListAndPrivilegeForBothRecordKinds) {
    const char* kRefuseReport = "呔！大胆刁民！竟敢举报管理员？！你还没有那个权限！嘿嘿";
    const char* kRefuseBlock = "呔！大胆刁民！竟敢拉黑管理员？！你还没有那个权限！嘿嘿";
    struct Case {
        const char* title;
        int64_t blacklisted;
        int64_t privilege;
        const char* expected;
    };
    // Both record kinds must give the same text for each title. Privilege 2 and 3 get the refusal
    // texts for reporting and blocking. Among these rows, a blacklisted user changes only the
    // follow prompt, and the unfollow title ignores both fields.
    const Case cases[] = {
        {"关注", 0, 0, "十年修得同船渡，百年修得互关注！感谢关注~"},
        {"关注", 1, 2, "此用户在你的小黑屋里，确定要关注他吗？"},
        {"举报该作品", 0, 2, kRefuseReport},
        {"举报该作品", 0, 3, kRefuseReport},
        {"举报该作品", 0, 5, "是否举报该作品"},
        {"举报该作品", 1, 0, "是否举报该作品"},
        {"加入黑名单", 0, 2, kRefuseBlock},
        {"加入黑名单", 0, 3, kRefuseBlock},
        {"加入黑名单", 0, 1, "相逢相遇都是缘，你真的决定要拉黑我吗……"},
        {"已关注", 1, 3, "是否取消关注"},
        {"任命为话题管理员", 0, 0, "确认将用户任命为该话题管理员?"},
        {"取消话题管理员", 0, 0, "确认将用户取消该话题管理员?"},
        {"删除", 0, 2, "是否删除"},
        {"推荐该作品", 0, 0, "是否推荐该作品"},
    };
    for (const auto& c : cases) {
        VidoraAndShareData post;
        post.is_in_blacklist = c.blacklisted;
        post.user_privilege = c.privilege;
        WorkDetailData work;
        work.is_in_blacklist = c.blacklisted;
        work.user_privilege = c.privilege;
        EXPECT_EQ(Utility::alertViewString(c.title, post), c.expected) << c.title << c.privilege;
        EXPECT_EQ(Utility::workAlertViewString(c.title, work), c.expected) << c.title << c.privilege;
    }
}

TEST(UtilityPictureChecks, AcceptedSideRatios) {
    // 1009 × 1000 (ratio 1.009) passes but 1010 × 1000 (1.01) fails, so the match around 1:1 is
    // tighter than 0.01. 750 × 1000 passes while 800 × 1000 fails, so accepted ratios are
    // particular values, not a range. Every landscape size listed is refused.
    const std::tuple<int, int, bool> cases[] = {
        {1000, 1000, true}, {1010, 1000, false}, {1009, 1000, true},  {1080, 1920, true},
        {1000, 1500, true}, {750, 1000, true},   {1920, 1080, false}, {1500, 1000, false},
        {800, 1000, false},
    };
    for (const auto& [w, h, accepted] : cases) {
        EXPECT_EQ(Utility::checkImageWidthHeight(gfx::Image::filled(w, h, gfx::Color::white())), accepted)
            << w << "x" << h;
    }
    // An empty image is refused rather than judged by any ratio.
    EXPECT_FALSE(Utility::checkImageWidthHeight({}));
}

TEST(UtilityPictureChecks, DisplayRectangleInTheArea) {
    // 375 × 667 screen: the area is 375 × 562.
    struct Case {
        gfx::Size picture;
        gfx::Rect expected;
    };
    // Worked examples: 750 × 375 has ratio 2, so it spans 375 wide and 187.5 high, centred at y =
    // (562 − 187.5) / 2 = 187.25. 281 × 1124 has ratio 0.25, so it spans 562 high and 140.5 wide
    // at x = 117.25. 750 × 1124 equals 375 / 562 exactly and fills the area.
    const Case cases[] = {
        {{750, 375}, {0, (562 - 187.5) / 2, 375, 187.5}},  // wider: full width, centred
        {{281, 1124}, {(375 - 140.5) / 2, 0, 140.5, 562}},  // taller: full height, centred
        {{750, 1124}, {0, 0, 375, 562}},                   // the area's own ratio fills it
    };
    for (const auto& c : cases) {
        const gfx::Rect r = Utility::getRectView(c.picture);
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-3) << c.picture.width;
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-3) << c.picture.width;
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-3) << c.picture.width;
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-3) << c.picture.width;
    }
    // A zero side leaves no ratio to fit, so each such size must get an empty rectangle and the
    // logged error message.
    for (const gfx::Size unusable : {gfx::Size{0, 0}, gfx::Size{0, 100}, gfx::Size{100, 0}}) {
        base::LogCapture log;
        EXPECT_EQ(Utility::getRectView(unusable), gfx::Rect()) << unusable.width << "x" << unusable.height;
        EXPECT_TRUE(log.contains("计算图片大小出错"));
    }
}

// Picture items over real library assets (files in the saved-photos album).
struct UtilityPictureItems : ::testing::Test {
    // Assets found in the saved-photos group, in enumeration order. item() reads them with at(),
    // so a bad index throws.
    std::vector<media::AssetPtr> assets;

    void SetUp() override {
        const auto album = base::Settings::shared().albumFolder();
        std::filesystem::create_directories(album);
        const gfx::Color colors[] = {gfx::Color::red(), gfx::Color::green(), gfx::Color::blue()};
        for (size_t i = 0; i < std::size(colors); ++i) {
            const auto png = gfx::Image::filled(8, 8, colors[i]).pngData();
            // Three differently coloured 8 × 8 PNGs give three assets that differ in content and
            // file name.
            std::ofstream(album / ("IMG_000" + std::to_string(i + 1) + ".PNG"), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
        media::AssetsLibrary library;
        bool done = false;
        library.enumerateGroupsWithTypes(
            media::kAssetsGroupSavedPhotos,
            [&](const media::AssetsGroupPtr& group, bool*) {
                // A null group marks the end of enumeration. The failure handler below also sets
                // done, so an error ends the wait too.
                if (!group) {
                    done = true;
                    return;
                }
                group->enumerateAssetsUsingBlock([&](const media::AssetPtr& asset, size_t, bool*) {
                    if (asset) assets.push_back(asset);
                });
            },
            [&](const media::Error&) { done = true; });
        // Pumps the main run loop until enumeration ends. The count check then makes sure indices
        // 0 to 2 exist for item().
        ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done; }));
        ASSERT_EQ(assets.size(), 3u);
    }
    std::shared_ptr<PictureItem> item(size_t asset) {
        auto made = std::make_shared<PictureItem>();
        made->imageAsset = assets.at(asset);
        return made;
    }
};

TEST_F(UtilityPictureItems, ContainsAndDeleteMatchByAssetDescription) {
    Utility::PictureItems items = {item(0), item(1)};
    auto editor = std::make_shared<ui::ViewController>();
    auto host = std::make_shared<ui::View>();
    host->addSubview(editor->view());
    // Only the second item has an editor. Its view sits in a host, so deleting that item can be
    // seen to detach it.
    items[1]->subVC = editor;

    // Matching is by asset, and a null asset matches nothing.
    EXPECT_TRUE(Utility::checkContianObject(items, assets[1]));
    EXPECT_FALSE(Utility::checkContianObject(items, assets[2]));
    EXPECT_FALSE(Utility::checkContianObject(items, nullptr));

    // Absent or unknown asset: YES, nothing changes.
    for (const auto& asset : {media::AssetPtr(), assets[2]}) {
        // Deleting a null or absent asset still reports true and leaves both items in place.
        EXPECT_TRUE(Utility::deleteObject(items, asset));
        EXPECT_EQ(items.size(), 2u);
    }
    // Deleting assets[1] removes only its item and takes its editor's view out of the host.
    EXPECT_TRUE(Utility::deleteObject(items, assets[1]));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->imageAsset, assets[0]);
    EXPECT_EQ(editor->view()->superview(), nullptr);  // the dropped picture's editor left the screen
}

TEST_F(UtilityPictureItems, ShakeAndSelectionStates) {
    Utility::PictureItems empty;
    // An empty list has no selection, no item to return and nothing shaking.
    EXPECT_FALSE(Utility::checkAllObjectSelectedState(empty));
    EXPECT_EQ(Utility::getSelectedItem(empty), nullptr);
    EXPECT_FALSE(Utility::checkAllObjectShakeChangeState(empty));

    Utility::PictureItems items = {item(0), item(1), item(2)};
    // Nothing selected: NO, and the first item becomes the selected one.
    EXPECT_FALSE(Utility::checkAllObjectSelectedState(items));
    // The selection check has a side effect: when nothing is selected it marks the first item, so
    // the same call now returns true.
    EXPECT_TRUE(items[0]->bSelected);
    EXPECT_EQ(Utility::getSelectedItem(items), items[0]);
    EXPECT_TRUE(Utility::checkAllObjectSelectedState(items));

    // One shaking item is enough for the shake check to report true. The call also clears every
    // flag, so a second call reports false.
    items[1]->bShowShake = true;
    EXPECT_TRUE(Utility::checkAllObjectShakeChangeState(items));
    for (const auto& i : items) EXPECT_FALSE(i->bShowShake);
    EXPECT_FALSE(Utility::checkAllObjectShakeChangeState(items));

    // Reset: nothing selected, editors' views off the screen, an unloaded editor stays unloaded.
    auto shown = std::make_shared<ui::ViewController>();
    auto host = std::make_shared<ui::View>();
    host->addSubview(shown->view());
    items[1]->subVC = shown;
    // This editor's view is never requested, so the reset must leave it unloaded rather than load
    // it just to detach it.
    items[2]->subVC = std::make_shared<ui::ViewController>();
    items[2]->bSelected = true;
    Utility::resetAllSelectedItem(items);
    EXPECT_EQ(Utility::getSelectedItem(items), nullptr);
    EXPECT_EQ(shown->view()->superview(), nullptr);
    EXPECT_FALSE(items[2]->subVC->isViewLoaded());
}

TEST(UtilityWatermark, MarkAndNicknameSit20PointsAboveTheBottom) {
    const gfx::Color photo(0.1f, 0.3f, 0.6f);
    // A 300 × 100 point image; the result doubles to 600 × 200 pixels at scale 2 while keeping the
    // same point size.
    const gfx::Image picture = gfx::Image::filled(300, 100, photo);
    const gfx::Image marked = Utility::addText(picture, "<b>漫画小新</b> & co");
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked.pixelWidth(), 600);
    EXPECT_EQ(marked.pixelHeight(), 200);
    EXPECT_DOUBLE_EQ(marked.scale(), 2);
    auto near = [](const gfx::Color& a, const gfx::Color& b) {
        return std::abs(a.r - b.r) < 0.02 && std::abs(a.g - b.g) < 0.02 && std::abs(a.b - b.b) < 0.02;
    };
    // Above y = 80 the photo; the mark's coral bubble right below it.
    EXPECT_TRUE(near(marked.colorAtPoint({4, 79}), photo));
    // Point y = 80 is 20 points above the 100-point bottom, where the bubble begins. y = 79 must
    // still be the photo, and y = 88 must be the bubble's colour (245, 123, 110).
    EXPECT_TRUE(near(marked.colorAtPoint({4, 88}), gfx::Color(245 / 255.0f, 123 / 255.0f, 110 / 255.0f)));
    // The white text starts at x = 23 between y = 80 and 98, and nowhere above.
    auto whiteIn = [&](double y0, double y1) {
        // Scans in half-point steps from x = 23 to 120; any near-white pixel counts as text.
        for (double y = y0; y < y1; y += 0.5) {
            for (double x = 23; x < 120; x += 0.5) {
                const gfx::Color c = marked.colorAtPoint({x, y});
                if (c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(whiteIn(80, 98));
    // No near-white pixel may appear above the mark, so the text never spills onto the photo.
    EXPECT_FALSE(whiteIn(0, 79));
}

TEST(UtilityWatermark, RefusesMissingAndAbsurdPicturesBeforeDrawing) {
    struct Case {
        const char* name;
        gfx::Image picture;
    };
    // A 40000-point side is beyond any drawing at scale 2; it is only ever described (a
    // 1 × 1 bitmap shown at a tiny scale), never allocated.
    const Case cases[] = {
        {"none", gfx::Image()},
        {"under a point", gfx::Image::filled(1, 1, gfx::Color::red(), 2)},
        {"huge", gfx::Image::filled(40, 1, gfx::Color::red()).withScale(0.001, gfx::ImageOrientation::Up)},
        {"many pixels", gfx::Image::filled(8, 8, gfx::Color::red()).withScale(8.0 / 12000, gfx::ImageOrientation::Up)},
    };
    // Each case must be refused before drawing. No image at all. A 1 × 1 pixel at scale 2 is 0.5
    // point. 40 pixels at scale 0.001 are 40000 points wide. 8 pixels at scale 8 / 12000 are 12000
    // × 12000 points, which is 24000 × 24000 pixels at scale 2.
    for (const auto& c : cases) {
        base::LogCapture log;
        EXPECT_FALSE(Utility::addText(c.picture, "nick")) << c.name;
        // Every refusal must log the same message.
        EXPECT_TRUE(log.contains("watermark: no picture drawn")) << c.name;
    }
}

TEST(UtilityHints, OneTimeFlagsStoreTheirOwnKey) {
    const char* keys[] = {"HUA_TI_MENG_BAN_ONCE_NOTICE_1.0", "JING_XUAN_GUAN_ZHU_ONCE_NOTICE_1.0",
                          "FA_BU_YIN_DAO_ONCE_NOTICE_1.0"};
    auto& defaults = base::UserDefaults::standard();
    // Another string and a bool under two of the keys must still count as first launch, because
    // only the key's own string marks a hint as shown.
    defaults.setString(keys[1], "something else");
    defaults.setBool(keys[2], true);
    for (const char* key : keys) EXPECT_TRUE(Utility::getFirstLaunch(key)) << key;

    // setNotFirstLaunch must flush exactly once, measured by the change in flush count.
    const int flushes = defaults.flushCount();
    Utility::setNotFirstLaunch(keys[0]);
    EXPECT_EQ(defaults.flushCount(), flushes + 1);
    EXPECT_FALSE(Utility::getFirstLaunch(keys[0]));
    EXPECT_TRUE(Utility::getFirstLaunch(keys[1]));
    // After a restart (the store read again from its file).
    base::UserDefaults::setStandard(nullptr);
    // With the standard store reset, the flag is read back from its file, and the stored value is
    // the key string itself.
    EXPECT_FALSE(Utility::getFirstLaunch(keys[0]));
    EXPECT_EQ(base::UserDefaults::standard().stringForKey(keys[0]), keys[0]);
}

TEST(UtilitySmallOperations, TablesVersionsTextsAndJson) {
    auto db = store::Database::open(test::tempDir() / "t.sqlite");
    ASSERT_TRUE(db.ok());
    // Creates one table so isTable has a positive case.
    ASSERT_TRUE(db.value().executeScript("create table expression(id integer)").ok());
    {
        base::LogCapture log;
        EXPECT_TRUE(Utility::isTable(db.value(), "expression"));
        // The positive lookup logs a line containing "isTable 1".
        EXPECT_TRUE(log.contains("isTable 1"));
    }
    EXPECT_FALSE(Utility::isTable(db.value(), "history"));
    // The argument is used only as a name: a quote-laden value finds no table, and the next line
    // shows the table survives.
    EXPECT_FALSE(Utility::isTable(db.value(), "expression' or '1'='1"));  // a name, never SQL
    EXPECT_TRUE(Utility::isTable(db.value(), "expression"));             // and the table is still there

    auto& settings = base::Settings::shared();
    // The freshly installed client allows no types, so the setting starts false; allowing alerts
    // turns it true.
    auto push = std::make_shared<ext::StandInPushClient>();
    ext::PushClient::install(push);
    EXPECT_FALSE(Utility::getCurrentSystemPsuhSetting());
    push->setAllowedTypes(ext::PushTypeAlert);
    EXPECT_TRUE(Utility::getCurrentSystemPsuhSetting());
    settings.setString("systemVersion", "7.1.2");
    // "7.1.2" reads as 7.1, dropping the third part.
    EXPECT_FLOAT_EQ(Utility::getCurrentSystemVersion(), 7.1f);
    EXPECT_TRUE(Utility::getCurrentSystemPsuhSetting());
    // Clears the process-wide client this case installed.
    ext::PushClient::install(nullptr);

    settings.setString("build", "42");
    EXPECT_EQ(Utility::getAPPCurrentVersion(), "42");
    EXPECT_EQ(Utility::getAPPApiVersion(), "1.0");
    EXPECT_EQ(Utility::getAPPOSID(), "IOS_IPhone");
    // Screen values come from the 375 × 667 test screen, and the ratio is its width over 320.
    EXPECT_EQ(Utility::getScreenRect(), gfx::Rect(0, 0, 375, 667));
    EXPECT_FLOAT_EQ(Utility::getRatio(), 375.0f / 320.0f);

    // Every character must be in the allowed set. Empty input passes, and one bad character fails
    // the whole string.
    EXPECT_TRUE(Utility::validateNumber("", "0123456789"));
    EXPECT_TRUE(Utility::validateNumber("2015", "0123456789"));
    EXPECT_FALSE(Utility::validateNumber("20a5", "0123456789"));
    EXPECT_TRUE(Utility::validateNumber("漫漫", "漫画"));

    // Worked example: the compact JSON text has its spaces and backslashes removed. Key "a b"
    // becomes "ab", and the escaped value x/\"y\"\n loses its escapes to become x/"y"n.
    EXPECT_EQ(Utility::arrayChangeJSONStirng(nlohmann::json{{"a b", {1, 2}}, {"p", "x/\"y\"\n"}}),
              "{\"ab\":[1,2],\"p\":\"x/\"y\"n\"}");

    const gfx::Image one = Utility::imageWithColor(gfx::Color::red());
    EXPECT_EQ(one.pixelWidth(), 1);
    // A 1 × 1 pixel image, opaque red as ARGB 0xFFFF0000.
    EXPECT_EQ(one.pixelARGB(0, 0), 0xFFFF0000u);

    const auto text = Utility::compoundString("赞", gfx::Color::red(), gfx::Font::system(12), "12", gfx::Color::blue(),
                                              gfx::Font::system(10));
    EXPECT_EQ(text.text(), "赞12");
    // Index 1 falls in the second part only if positions count characters rather than UTF-8 bytes,
    // since the first part is one character of three bytes.
    EXPECT_EQ(text.colorAt(0), gfx::Color::red());
    EXPECT_EQ(text.fontAt(1), gfx::Font::system(10));
}

TEST(UtilitySmallOperations, LoadingViewTurnsItsPicturesAndIsRemembered) {
    // A null parent gives no loading view.
    EXPECT_EQ(Utility::addLoadingView(nullptr, {0, 0, 100, 100}), nullptr);
    auto parent = std::make_shared<ui::View>(gfx::Rect(0, 0, 375, 667));
    auto first = Utility::addLoadingView(parent.get(), {0, 0, 375, 667});
    auto second = Utility::addLoadingView(parent.get(), {10, 10, 200, 200});
    ASSERT_EQ(second->subviews().size(), 2u);
    // The first subview, 60 × 60, is centred in the 200 × 200 view: (200 − 60) / 2 = 70.
    EXPECT_EQ(second->subviews()[0]->frame(), gfx::Rect(70, 70, 60, 60));
    EXPECT_DOUBLE_EQ(second->subviews()[0]->alpha(), 0.8);
    auto turning = std::dynamic_pointer_cast<ui::ImageView>(second->subviews()[1]);
    ASSERT_TRUE(turning);
    EXPECT_EQ(turning->animationImages().size(), 10u);
    EXPECT_TRUE(turning->isAnimating());
    const gfx::Image frame0 = turning->displayedImage();
    // After 0.06 s the animation has moved past its first picture.
    base::RunLoop::main().advance(0.06);
    EXPECT_FALSE(turning->displayedImage().sameBitmap(frame0));
    // Only the remembered (latest) one is removed.
    Utility::removeLoadingView();
    // Only the most recent loading view is remembered, so the first one stays in the parent.
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_EQ(first->superview(), parent);
}

}  // namespace utility_test
