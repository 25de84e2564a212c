/*
 * Tests the start-up splash picture that the app delegate fetches from a fake service. The flow
 * covers the get_splash check, the picture download, the cache file in the application support
 * directory and the path recorded under kLocalSplashPathKey. splashReply builds the check's JSON
 * reply and splashPng a solid 40 x 60 PNG, so a pixel colour tells which picture is shown: red for
 * a fresh download, blue for a cached file. Most cases build a fresh AppDelegate with a 375 x 667
 * window, call downloadSplashScreen and run the main loop until idle. They then compare the
 * requests the service saw, whether a splash view exists and what the defaults hold. Each case
 * removes the recorded path and the cache file so the next starts empty.
 */
#include "AppFixture.h"

#include <filesystem>
#include <fstream>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "stickers/store/DirectoryLocations.h"

namespace app_splash_test {

std::string splashPng(gfx::Color colour) {
    const auto png = gfx::Image::filled(40, 60, colour).pngData();
    return std::string(png.begin(), png.end());
}

// Wraps enabled and path in a result object beside status true and a null error; splashReply(0,
// ...) is a reply with the splash switched off.
std::string splashReply(int enabled, const std::string& path) {
    return nlohmann::json{{"status", true}, {"result", {{"enabled", enabled}, {"path", path}}}, {"error", nullptr}}.dump();
}

struct Splash : AppTest {
    std::filesystem::path cached() const {
        // The optional support directory is dereferenced without a check, so these tests need it
        // to be known.
        return *DirectoryLocations::applicationSupportDirectory() / "splash.png";
    }
    std::vector<std::string> actions() const {
        std::vector<std::string> out;
        // Only request paths are kept, so the comparisons ignore everything else about each
        // request.
        for (const auto& r : service.requests()) out.push_back(r.path);
        return out;
    }
};

TEST_F(Splash, ANewPictureSavedAndShownNamesTheHomeFolderOnce) {
    service.reply("get_splash", test::FakeReply::json(splashReply(1, "pics/a.png")));
    service.replyAt("/app/pics/a.png", test::FakeReply::text(splashPng(gfx::Color::red()), "image/png"));
    // Captures log lines so the look-ups of the home folder can be counted.
    base::LogCapture console;
    launch();
    d.settle();
    ASSERT_TRUE(delegate->splashView());  // saved, then loaded: two look-ups of the folder
    size_t homeLines = 0;
    // rfind at position 0 is a prefix test; saving and then loading the picture needs the folder
    // twice, yet the line must appear only once.
    for (const auto& line : console.lines()) homeLines += line.rfind("home dir = ", 0) == 0;
    EXPECT_EQ(homeLines, 1u);
}

TEST_F(Splash, TheCheckFetchesCachesAndShowsOnlyWhatItShould) {
    // Each case sets reachability, the check's reply, the served picture and any saved path. It
    // then names the requests expected, whether a splash view results and which path is recorded
    // afterwards, where nullptr means none.
    struct Case {
        const char* name;
        bool reachable;
        std::string reply;
        std::optional<std::string> picture;  // served at /app/pics/<name>.png
        const char* storedBefore;            // "localSplashPath" before the start
        bool unwritableFolder;
        std::vector<std::string> requests;
        bool shown;
        const char* storedAfter;
    };
    const std::string red = splashPng(gfx::Color::red());
    // Over the 8 megapixels a start-up picture may have (a picture to show elsewhere could).
    const auto bigJpeg = gfx::Image::filled(4100, 2100, gfx::Color::red()).jpegData(0.5);
    const std::string big(bigJpeg.begin(), bigJpeg.end());
    const Case cases[] = {
        {"no network: not even asked", false, splashReply(1, "pics/a.png"), red, nullptr, false, {}, false, nullptr},
        {"switched off", true, splashReply(0, "pics/a.png"), red, nullptr, false, {"/app/get_splash"}, false, nullptr},
        {"a new path: fetched, saved, recorded, shown", true, splashReply(1, "pics/a.png"), red, nullptr, false,
         {"/app/get_splash", "/app/pics/a.png"}, true, "pics/a.png"},
        {"the same path: the cached picture, no download", true, splashReply(1, "pics/a.png"), red, "pics/a.png", false,
         {"/app/get_splash"}, true, "pics/a.png"},
        {"a failed picture download: nothing", true, splashReply(1, "pics/missing.png"), std::nullopt, nullptr, false,
         {"/app/get_splash", "/app/pics/missing.png"}, false, nullptr},
        {"a picture that does not decode: nothing", true, splashReply(1, "pics/a.png"), std::string("not a picture"),
         nullptr, false, {"/app/get_splash", "/app/pics/a.png"}, false, nullptr},
        {"a picture of 4100 x 2100: nothing", true, splashReply(1, "pics/a.png"), big, nullptr, false,
         {"/app/get_splash", "/app/pics/a.png"}, false, nullptr},
        {"a failed save: shown, the path is not recorded", true, splashReply(1, "pics/a.png"), red, nullptr, true,
         {"/app/get_splash", "/app/pics/a.png"}, true, nullptr},
        {"a path cannot leave the service host", true, splashReply(1, "@evil.example/x.png"), red, nullptr, false,
         {"/app/get_splash", "/app/@evil.example/x.png"}, false, nullptr},
        {"a reply that is not JSON", true, "<html>", red, nullptr, false, {"/app/get_splash"}, false, nullptr},
        {"a null result", true, R"({"status":true,"result":null})", red, nullptr, false, {"/app/get_splash"}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The override decides whether the check is sent at all; the unreachable case expects no
        // request.
        net::Reachability::shared().setOverride(c.reachable);
        service.reply("get_splash", test::FakeReply::json(c.reply));
        // A picture is served only at pics/a.png; the case naming pics/missing.png asks for a path
        // never served, so its download fails.
        if (c.picture) {
            service.replyAt("/app/pics/a.png", test::FakeReply::text(*c.picture, "image/png"));
        }
        // A saved path comes with a blue cached file, so a blue splash proves the cache was used
        // instead of the red download.
        if (c.storedBefore) {
            defaults().setString(AppDelegate::kLocalSplashPathKey, c.storedBefore);
            const auto png = splashPng(gfx::Color::blue());
            std::filesystem::create_directories(cached().parent_path());
            std::ofstream(cached(), std::ios::binary) << png;
        }
        // A folder where the picture belongs: the save fails whoever runs the test.
        if (c.unwritableFolder) std::filesystem::create_directories(cached());
        // Clearing first limits actions() to what this case's check sends.
        service.clearRequests();
        // A new delegate per case keeps one case's splash view from being seen by the next.
        delegate = std::make_shared<AppDelegate>();
        delegate->setWindow(std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667)));
        delegate->downloadSplashScreen();
        base::RunLoop::main().runUntilIdle();  // the picture is written on a worker
        // The folder is removed straight after the check, so the cleanup below and later cases
        // find no directory where the file belongs.
        if (c.unwritableFolder) std::filesystem::remove(cached());

        EXPECT_EQ(actions(), c.requests);
        EXPECT_EQ(delegate->splashView() != nullptr, c.shown);
        // An unrecorded path is expected as nullopt, not as an empty string.
        EXPECT_EQ(defaults().stringForKey(AppDelegate::kLocalSplashPathKey),
                  c.storedAfter ? std::optional<std::string>(c.storedAfter) : std::nullopt);
        // Only a fresh save is read back from disk, since a case with a saved path wrote its blue
        // file itself.
        if (c.storedAfter && !c.storedBefore) {
            // What was written is the picture shown.
            EXPECT_EQ(gfx::Image::fromFile(cached()).colorAt(10, 10), gfx::Color::red());
        }
        if (auto view = delegate->splashView()) {
            // The cached picture, stretched over the window.
            EXPECT_EQ(view->frame(), gfx::Rect(0, 0, 375, 667));
            EXPECT_EQ(view->image().colorAt(10, 10), c.storedBefore ? gfx::Color::blue() : gfx::Color::red());
        }
        defaults().removeObjectForKey(AppDelegate::kLocalSplashPathKey);
        // Runs after every case, whether or not anything was written.
        std::filesystem::remove(cached());
    }
}

// The check's reply is read on the worker that fetches it, capped as every reply is: a reply of
// many list elements or a long text costs the waiting main thread no parsing, a number out of
// range costs its own field only, and a path longer than any address is no address.
TEST_F(Splash, TheReplyIsReadOffTheMainThreadAndALongPathIsNoAddress) {
    // The result holds 3000 zeros in a list beside valid fields; the first element is written
    // without a leading comma.
    std::string manyElements = R"({"status":true,"result":{"enabled":1,"path":"pics/a.png","list":[)";
    for (int i = 0; i < 3000; ++i) manyElements += i ? ",0" : "0";
    manyElements += "]}}";
    struct Case {
        const char* name;
        std::string reply;
        std::vector<std::string> requests;
        bool shown;
    } cases[] = {
        {"3000 list elements", manyElements, {"/app/get_splash", "/app/pics/a.png"}, true},
        {"a number out of range", R"({"status":true,"result":{"enabled":1,"path":"pics/a.png","id":1e999999}})",
         {"/app/get_splash", "/app/pics/a.png"}, true},
        {"a path of 9000 bytes", splashReply(1, "pics/" + std::string(9000, 'a') + ".png"), {"/app/get_splash"}, false},
    };
    // Every case is reachable and a.png is served red, so only the reply decides the outcome.
    net::Reachability::shared().setOverride(true);
    service.replyAt("/app/pics/a.png", test::FakeReply::text(splashPng(gfx::Color::red()), "image/png"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("get_splash", test::FakeReply::json(c.reply));
        service.clearRequests();
        delegate = std::make_shared<AppDelegate>();
        delegate->setWindow(std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667)));
        // The count of JSON bytes parsed on the main thread is taken before the check and must be
        // unchanged after it, whatever the reply.
        const size_t readOnMain = base::jsonBytesReadOnMainThread();
        delegate->downloadSplashScreen();
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(base::jsonBytesReadOnMainThread(), readOnMain) << "the reply was parsed on the main thread";
        EXPECT_EQ(actions(), c.requests);
        EXPECT_EQ(delegate->splashView() != nullptr, c.shown);
        // In these cases a path is recorded exactly when the splash is shown.
        EXPECT_EQ(defaults().stringForKey(AppDelegate::kLocalSplashPathKey).has_value(), c.shown);
        defaults().removeObjectForKey(AppDelegate::kLocalSplashPathKey);
        std::filesystem::remove(cached());
    }
}

TEST_F(Splash, ASavedPictureThatDoesNotDecodeIsRemovedAndNeverShownAgain) {
    const std::string png = splashPng(gfx::Color::red());
    // Each entry is saved as the cached file with its path recorded, while the service serves HTML
    // at that path, so neither the cache nor a new download yields a picture.
    const std::pair<const char*, std::string> saved[] = {
        {"not a picture", "not a picture"},
        {"cut short", png.substr(0, png.size() / 2)},
        {"empty", ""},
        {"a PNG header claiming 20000 x 20000", png.substr(0, 16) + std::string("\x00\x00\x4E\x20\x00\x00\x4E\x20", 8) +
                                                      png.substr(24)},
    };
    net::Reachability::shared().setOverride(true);
    for (const auto& [name, bytes] : saved) {
        SCOPED_TRACE(name);
        // The service still names the saved path, and now serves nothing that decodes there.
        service.reply("get_splash", test::FakeReply::json(splashReply(1, "pics/a.png")));
        service.replyAt("/app/pics/a.png", test::FakeReply::text("<html>gone</html>", "text/html"));
        defaults().setString(AppDelegate::kLocalSplashPathKey, "pics/a.png");
        std::filesystem::create_directories(cached().parent_path());
        std::ofstream(cached(), std::ios::binary) << bytes;

        // Two starts in a row: the first must remove the bad file and the recorded path, and the
        // second must then find nothing to show either.
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start);
            delegate = std::make_shared<AppDelegate>();
            delegate->setWindow(std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667)));
            delegate->downloadSplashScreen();
            base::RunLoop::main().runUntilIdle();  // read and decoded on a worker
            EXPECT_FALSE(delegate->splashView());
            EXPECT_FALSE(std::filesystem::exists(cached()));
            EXPECT_FALSE(defaults().stringForKey(AppDelegate::kLocalSplashPathKey));
        }
    }
}

TEST_F(Splash, TheFirstFrameShowsThePictureStillBeingDecoded) {
    // Start-up does not wait for the decode; a frame drawn before the worker reported waits
    // for it instead of showing the window without the splash.
    net::Reachability::shared().setOverride(true);
    service.reply("get_splash", test::FakeReply::json(splashReply(1, "pics/a.png")));
    service.replyAt("/app/pics/a.png", test::FakeReply::text(splashPng(gfx::Color::red()), "image/png"));
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "the saved picture" : "a new picture");
        if (saved) {
            defaults().setString(AppDelegate::kLocalSplashPathKey, "pics/a.png");
            std::filesystem::create_directories(cached().parent_path());
            std::ofstream(cached(), std::ios::binary) << splashPng(gfx::Color::blue());
        }
        delegate = std::make_shared<AppDelegate>();
        delegate->setWindow(std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667)));
        delegate->downloadSplashScreen();
        // Rendered right after downloadSplashScreen and before the main loop runs; the centre
        // pixel (187, 333) must already be the splash colour.
        const gfx::Image frame = ui::renderViewToPixels(*delegate->window(), 375, 667, true);
        EXPECT_EQ(frame.colorAt(187, 333), saved ? gfx::Color::blue() : gfx::Color::red());
        base::RunLoop::main().runUntilIdle();
        ASSERT_TRUE(delegate->splashView());
        // After the loop runs, the view holds that same picture.
        EXPECT_EQ(delegate->splashView()->image().colorAt(10, 10), saved ? gfx::Color::blue() : gfx::Color::red());
        defaults().removeObjectForKey(AppDelegate::kLocalSplashPathKey);
        std::filesystem::remove(cached());
    }
}

// With the check and picture served, a launch shows the splash as the window's top subview. It
// stays opaque at 1.9 s, is transparent by 2.1 s yet still attached, and is removed by 4.1 s.
TEST_F(Splash, StaysTwoSecondsThenFadesAndIsGoneAtFour) {
    service.reply("get_splash", test::FakeReply::json(splashReply(1, "pics/a.png")));
    service.replyAt("/app/pics/a.png", test::FakeReply::text(splashPng(gfx::Color::red()), "image/png"));
    launchToTabBar();
    auto splash = delegate->splashView();
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->superview().get(), &d.window());
    EXPECT_EQ(d.window().subviews().back(), splash) << "above the tab bar";
    d.advance(1.9);
    EXPECT_EQ(splash->alpha(), 1.0);
    d.advance(0.2);
    EXPECT_EQ(splash->alpha(), 0.0);
    EXPECT_TRUE(splash->superview());
    d.advance(2.0);
    EXPECT_FALSE(splash->superview());
    EXPECT_FALSE(delegate->splashView());
}

}  // namespace app_splash_test
